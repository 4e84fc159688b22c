// The update page (template 225), the wizard's last page: one row per chosen
// printer with a progress cell, the update worker started once, the engine
// polled every 1500 ms (timer 1009) and a 20-minute limit (timer 1010); once
// every printer shows a final result the wizard turns into its finished
// state (Finish alone at Cancel's place). A waiting animation beside the
// message turns into the small finish icon at the end.
//
// Threads: the worker writes the records' engine status (atomically) and
// reaches the page only through IUpdatePageHooks, whose calls post
// messages to the page's window (its timers can be set by its own thread
// only). The worker is joined before the page's window goes.
#pragma once

#include <atomic>
#include <map>

#include "app/discovery/AppDeviceInfoRecord.h"
#include "app/htmlview/MarkupStatic.h"
#include "app/htmlview/OwnerListCtrl.h"
#include "app/wizard/UpdatePageHooks.h"
#include "app/wizard/WizardResources.h"
#include "win/classlib/classlib.h"
#include "win/classlib/imagelist.h"

class CZELPropertySheet;

class CDlgFWUpdate : public CPropertyPage, public IUpdatePageHooks {
public:
    // The polling timer and the time limit.
    static constexpr UINT_PTR kPollTimer = 1009;
    static constexpr UINT kPollPeriodMs = 1500;
    static constexpr UINT_PTR kLimitTimer = 1010;
    static constexpr UINT kLimitMs = 20 * 60 * 1000;
    // What the worker's hooks post to the page.
    static constexpr UINT kUpgradeStartedMessage = WM_APP + 0x160;
    static constexpr UINT kWorkerEndedMessage = WM_APP + 0x161;
    // The controls.
    static constexpr int kTitleId = kIdcUpdateTitle;
    static constexpr int kMessageId = kIdcUpdateMessage;
    static constexpr int kListId = kIdcUpdateList;
    static constexpr int kWaitingMarkerId = kIdcUpdateWaitingMarker;
    static constexpr int kResultMarkerId = kIdcUpdateResultMarker;
    // The list's columns: the label, the result icon, the progress cell, the percentage.
    static constexpr int kLabelColumn = 1;
    static constexpr int kIconColumn = 2;
    static constexpr int kProgressColumn = 3;
    static constexpr int kPercentColumn = 4;
    // The image list's pictures.
    enum ResultIcon { kSuccessIcon = 0, kFailureIcon = 1, kSkippedIcon = 2 };
    // How the update ended, by the printers' final results: none failed (the
    // tick and "Update Complete"), some failed (the warning) or every one
    // failed (the error); both of the latter under the errors heading.
    enum class Outcome { kNoneFailed, kSomeFailed, kAllFailed };

    CDlgFWUpdate();
    // Joins a worker that still runs.
    ~CDlgFWUpdate() override;
    CDlgFWUpdate(const CDlgFWUpdate&) = delete;
    CDlgFWUpdate& operator=(const CDlgFWUpdate&) = delete;

    BOOL OnSetActive() override;

    void SetStartNeeded(bool value) { m_startNeeded = value; }
    bool StartNeeded() const { return m_startNeeded; }
    // Polling has stopped (all results shown, or the limit ran out).
    bool Finished() const { return m_finished; }
    // Every printer shows its result: the wizard's finished state.
    bool ShowsFinishedState() const { return m_allDone; }
    // A worker runs that has not reported its end.
    bool WorkerRunning() const { return m_workerRunning.load(); }
    int AnimationFrame() const { return m_frame; }
    COwnerListCtrl& List() { return m_list; }

    // Starts the update worker once per page, with the sheet as its
    // argument, and the polling timer.
    void StartUpgradeThread();

    // The label of a printer's row: the USB port, or the network address
    // with the location when it has one.
    static CString RowLabel(const AppDeviceInfoRecord& record);
    // Marks the second entry of each pair of one printer (equal, non-empty
    // serial numbers) with 27: the network one of a USB and a network entry,
    // the later of two network entries.
    static void MarkDuplicates(std::map<CString, AppDeviceInfoRecord*>& selection);

    // What a row shows for a status: the progress cell's text, bar colour
    // and position, the percentage column and the icon; a final look sets
    // the result-shown flag. A row in progress changes only for a new
    // percentage of at most 100 (changes false otherwise).
    struct RowLook {
        CString text;
        COLORREF bar = 0;
        int position = 0;
        CString percent;
        int icon = -1;
        bool final = false;
        bool changes = false;
    };
    static RowLook LookOf(int status, int progress, int lastProgress);
    // What a successful poll of the printer under key does: its status and
    // percentage kept, its row shown.
    void ApplyAnswer(const CString& key, int status, int mainPercent);

    // The worker's hooks (worker thread).
    void OnWorkerEnded() override;
    void OnUpgradeStarted(const CString& portKey) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnUpgradeStartedMessage(WPARAM, LPARAM);
    afx_msg LRESULT OnWorkerEndedMessage(WPARAM, LPARAM);
    // The list's header asks before a column changes: the columns keep the
    // widths the page gives them (the first one stays hidden).
    afx_msg void OnListHeaderChanging(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    CZELPropertySheet* Sheet() const;
    void LoadTexts();
    void SetUpColumns();
    // The locations read afresh, then a row per entry whose label has none.
    void FillRows();
    int FindRow(const CString& label) const;
    // The row of the record as its status says; final statuses set the
    // record's result-shown flag.
    void ShowRow(AppDeviceInfoRecord& record, int row, int progress);
    void TakeAnswer(const CString& key, AppDeviceInfoRecord& record, int status, int mainPercent);
    bool AllResultsShown() const;
    // Finish alone, the result texts, the polling stopped.
    void ShowFinishedState();
    void StopPolling();
    void JoinWorker();
    // The top-left corner of a hidden marker in the page's drawing, mirrored right to left.
    POINT MarkerPlace(int id) const;

    bool m_startNeeded = false;
    bool m_started = false;
    bool m_finished = false;
    bool m_firstTick = true;
    bool m_firstFinish = true;
    bool m_allDone = false;
    Outcome m_outcome = Outcome::kNoneFailed;
    int m_frame = 0;          // the waiting animation's frame, 1 to 4 (0 before the first answer)
    bool m_answered = false;  // a printer answered in this poll
    std::atomic<bool> m_workerRunning{false};
    HANDLE m_worker = nullptr;
    CZELPropertySheet* m_sheet = nullptr;
    // Each printer's main percentage of its own last query, by port key.
    std::map<CString, int> m_progress;
    // The printers the worker started, by their places in the map.
    std::map<size_t, bool> m_startedEntries;
    CFont m_font, m_titleFont, m_textFont;
    CBrush m_background;
    CMarkupStatic m_title, m_message, m_labels[4];
    COwnerListCtrl m_list;
    CImageList m_images;
    ULONG_PTR m_gdiplus = 0;
};
