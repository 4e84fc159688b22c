// The device-list page's location readers: network printers' locations
// asked beside the page's thread, never more than kLocationReadsInFlight at
// once, each answer posted to the page as kLocationMessage (the pool of
// scout/service/QuestionPoolT.h).
#pragma once

#include <cstddef>

#include "app/wizard/CDlgDeviceList.h"
#include "scout/service/QuestionPoolT.h"
#include "win/cstring.h"

struct LocationAsking {
    struct Question {
        CString port;
        int row = 0;
        CString community;
    };
    struct Answer {
        CString port;
        int row;
        CString location;
    };
    static constexpr size_t kInFlight = CDlgDeviceList::kLocationReadsInFlight;
};

extern template class QuestionPoolT<LocationAsking>;

class LocationReads : public QuestionPoolT<LocationAsking> {
public:
    explicit LocationReads(HWND page);
};
