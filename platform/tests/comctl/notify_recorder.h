// A parent that records the WM_NOTIFY it gets, as the structures held at
// the moment, and answers them as a test says.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "testing/control_fixture.h"

// One notification, copied while it is being sent; item, subItem and width stay -1, and the other
// fields 0, when the code's structure carries no such field.
struct Notified {
    HWND from = nullptr;
    UINT code = 0;
    int item = -1;
    int subItem = -1;
    UINT newState = 0;
    UINT oldState = 0;
    UINT changed = 0;
    DWORD stage = 0;
    int width = -1;  // a header notification's width, -1 without one
};

class NotifyRecorder {
public:
    // The hook captures this, so the recorder must outlive the notifications it hears; the
    // destructor removes the hook so the log never calls into a recorder that is gone.
    explicit NotifyRecorder(WindowLog& log) : log_(log)
    {
        log_.answer = [this](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            // Only WM_NOTIFY with a structure is recorded; any other message gets no answer from
            // here.
            if (message != WM_NOTIFY || !lParam)
                return std::nullopt;
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            // The fields are copied before answer runs, so seen holds them as they were sent even
            // if the answer changes the structure.
            seen.push_back(Read(header));
            if (answer)
                return answer(header);
            return std::nullopt;
        };
    }
    ~NotifyRecorder() { log_.answer = nullptr; }

    // The notifications of these codes, in order.
    std::vector<Notified> Of(const std::vector<UINT>& codes) const
    {
        std::vector<Notified> found;
        // The outer loop runs over seen, so results keep arrival order whatever the order of
        // codes; a code listed twice adds each match twice.
        for (const Notified& n : seen) {
            for (UINT code : codes) {
                if (n.code == code)
                    found.push_back(n);
            }
        }
        return found;
    }
    std::vector<UINT> Codes(const std::vector<UINT>& codes) const
    {
        std::vector<UINT> found;
        for (const Notified& n : Of(codes))
            found.push_back(n.code);
        return found;
    }

    std::vector<Notified> seen;
    std::function<std::optional<LRESULT>(NMHDR*)> answer;

private:
    static Notified Read(const NMHDR* header)
    {
        Notified n;
        n.from = header->hwndFrom;
        n.code = header->code;
        // The code picks the layout: list-view changes, column clicks and NM_CLICK are read as
        // NMLISTVIEW, custom draw as NMCUSTOMDRAW, and header codes as NMHEADERW.
        switch (header->code) {
        case LVN_ITEMCHANGING:
        case LVN_ITEMCHANGED:
        case LVN_COLUMNCLICK:
        case NM_CLICK: {
            auto* nm = reinterpret_cast<const NMLISTVIEW*>(header);
            n.item = nm->iItem;
            n.subItem = nm->iSubItem;
            n.newState = nm->uNewState;
            n.oldState = nm->uOldState;
            n.changed = nm->uChanged;
            break;
        }
        case NM_CUSTOMDRAW: {
            auto* nm = reinterpret_cast<const NMCUSTOMDRAW*>(header);
            n.stage = nm->dwDrawStage;
            n.item = static_cast<int>(nm->dwItemSpec);
            if (nm->dwDrawStage & CDDS_SUBITEM)  // only list views draw sub-items
                n.subItem = reinterpret_cast<const NMLVCUSTOMDRAW*>(header)->iSubItem;
            break;
        }
        default:
            // Header codes count down from HDN_FIRST, so this takes the 100 codes from HDN_FIRST
            // down to HDN_FIRST - 99.
            if (header->code <= HDN_FIRST && header->code > HDN_FIRST - 100) {
                auto* nm = reinterpret_cast<const NMHEADERW*>(header);
                n.item = nm->iItem;
                // pitem may be absent, and its width counts only with HDI_WIDTH in the mask;
                // otherwise width stays -1.
                if (nm->pitem && (nm->pitem->mask & HDI_WIDTH))
                    n.width = nm->pitem->cxy;
            }
            break;
        }
        return n;
    }

    WindowLog& log_;
};
