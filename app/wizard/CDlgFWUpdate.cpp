/*
 * Runs the firmware update page. On initialisation or first activation it fills a list with one
 * row per selected printer, marks printers whose serial appears on another port as ignored, and
 * starts a worker thread with the sheet. The worker reports through OnUpgradeStarted and
 * OnWorkerEnded, which only post messages back to the page's thread. The page's poll timer asks
 * the sheet's engine binding for each printer's status and percent, stores them on the record and
 * in m_progress, and ShowRow redraws each row from LookOf until its status is final. A limit
 * timer, armed when a printer starts or the worker ends, marks unfinished printers timed out. Once
 * every record shows its result, ShowFinishedState turns the sheet to Finish, and the paint
 * handlers swap the waiting animation for the outcome's icon.
 */
#include "app/wizard/CDlgFWUpdate.h"

#include <iterator>

#include "app/htmlview/Brisk2Image.h"
#include "app/program/AppSettings.h"
#include "app/program/LanguageFiles.h"
#include "app/wizard/CZELClientHelper.h"
#include "app/wizard/CZELPropertySheet.h"
#include "app/wizard/UpdateWorker.h"
#include "app/wizard/WizardResources.h"
#include "app/wizard/WizardUi.h"
#include "engine/core/EngineStatus.h"
#include "win/clock.h"
#include "win/debug.h"
#include "win/font.h"
#include "win/gdiplus.h"
#include "win/imagelist.h"
#include "win/listview.h"
#include "win/menu.h"
#include "win/resource.h"
#include "win/thread.h"

namespace {

// Set by MarkDuplicates; it maps to Ignored, and the poll never asks the engine about it.
constexpr int kIgnoredStatus = 27;
// The in-progress bar, used both for new rows and for progress updates.
constexpr COLORREF kBlueBar = RGB(80, 186, 243);

// What a row shows for an engine status.
enum class UpdateRowKind {
    NoResponse,
    InvalidFirmware,
    TimedOut,
    WriteError,
    AuthFailure,
    NotRequired,
    Ignored,
    Complete,
    InProgress,
    Unchanged
};

// Maps a raw engine status to what its row shows; unlisted statuses give Unchanged and leave the
// row as it is. For example 18 gives Complete, and 10 gives TimedOut.
UpdateRowKind UpdateRowKindOf(int status)
{
    switch (status) {
    case 0:
    case 1:
    case 2:
    case 5:
    case 9:
    case 24:
        return UpdateRowKind::NoResponse;
    case 3:
    case 4:
    case 11:
    case 12:
    case 25:
        return UpdateRowKind::InvalidFirmware;
    case 10:
        return UpdateRowKind::TimedOut;
    case 20:
    case 22:
    case 23:
        return UpdateRowKind::WriteError;
    case 26:
        return UpdateRowKind::AuthFailure;
    case 6:
    case 8:
        return UpdateRowKind::NotRequired;
    case kIgnoredStatus:
        return UpdateRowKind::Ignored;
    case 18:
        return UpdateRowKind::Complete;
    case 7:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 19:
    case 21:
        return UpdateRowKind::InProgress;
    default:
        return UpdateRowKind::Unchanged;
    }
}

// Final covers the failures as well as NotRequired, Ignored and Complete.
bool IsFinalUpdateStatus(int status)
{
    const UpdateRowKind kind = UpdateRowKindOf(status);
    return kind != UpdateRowKind::InProgress && kind != UpdateRowKind::Unchanged;
}

// A final result that reads "Failed(...)".
bool IsFailedUpdateStatus(int status)
{
    // NotRequired, Ignored and Complete are final but not failures.
    switch (UpdateRowKindOf(status)) {
    case UpdateRowKind::NoResponse:
    case UpdateRowKind::InvalidFirmware:
    case UpdateRowKind::TimedOut:
    case UpdateRowKind::WriteError:
    case UpdateRowKind::AuthFailure:
        return true;
    default:
        return false;
    }
}

// With the default texts, a timeout reads "Failed(Timeout in progress)".
CString FailedText(const wchar_t* key, const wchar_t* defaultValue)
{
    CString text;
    text.Format(L"%s(%s)", LoadUiString(L"FWAPP_FAILED", L"Failed").GetString(),
                LoadUiString(key, defaultValue).GetString());
    return text;
}

// The controls whose layout is mirrored right to left.
constexpr int kMirroredControls[] = {
    kIdcUpdateMessage, kIdcUpdateGroup,      kIdcUpdateVersionLabel, kIdcUpdateWaitingMarker, kIdcUpdateList,
    kIdcUpdateTitle,   kIdcUpdateModelLabel, kIdcUpdateModel,        kIdcUpdateResultMarker,  kIdcUpdateVersion};
// The model and target-version lines with their labels.
constexpr int kLabelIds[4] = {kIdcUpdateModelLabel, kIdcUpdateModel, kIdcUpdateVersionLabel, kIdcUpdateVersion};

}  // namespace

BEGIN_MESSAGE_MAP(CDlgFWUpdate, CPropertyPage)
ON_WM_TIMER()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_WM_DESTROY()
ON_MESSAGE(CDlgFWUpdate::kUpgradeStartedMessage, &CDlgFWUpdate::OnUpgradeStartedMessage)
ON_MESSAGE(CDlgFWUpdate::kWorkerEndedMessage, &CDlgFWUpdate::OnWorkerEndedMessage)
ON_NOTIFY(HDN_ITEMCHANGINGW, 0, &CDlgFWUpdate::OnListHeaderChanging)
ON_NOTIFY(HDN_ITEMCHANGINGA, 0, &CDlgFWUpdate::OnListHeaderChanging)
END_MESSAGE_MAP()

CDlgFWUpdate::CDlgFWUpdate() : CPropertyPage(kIddUpdate)
{
    m_psp.dwFlags &= ~PSP_HASHELP;
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&m_gdiplus, &input, nullptr);
}

CDlgFWUpdate::~CDlgFWUpdate()
{
    // Waits for the worker before GDI+ shuts down, so the thread does not outlive the page it
    // reports to.
    JoinWorker();
    Gdiplus::GdiplusShutdown(m_gdiplus);
}

void CDlgFWUpdate::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, kTitleId, m_title);
    DDX_Control(dx, kMessageId, m_message);
    for (int i = 0; i < 4; ++i)
        DDX_Control(dx, kLabelIds[i], m_labels[i]);
    DDX_Control(dx, kListId, m_list);
}

// Null until OnInitDialog or OnSetActive finds a CZELPropertySheet parent.
CZELPropertySheet* CDlgFWUpdate::Sheet() const
{
    return m_sheet;
}

// Connection kind 1, or an empty or placeholder location, gives the port name alone; otherwise,
// for example, port "USB001" at "Lab" gives "USB001(Lab)". The label is also the row's key in
// FindRow, so records with equal labels share one row.
CString CDlgFWUpdate::RowLabel(const AppDeviceInfoRecord& record)
{
    if (record.connectionKind == 1 || record.location == L"Not Configured" || record.location == L"Not Available" ||
        record.location.IsEmpty())
        return record.portName;
    CString label;
    label.Format(L"%s(%s)", record.portName.GetString(), record.location.GetString());
    return label;
}

// Looks for pairs with the same serial, compared without case, on different ports. A first record
// without a serial is skipped, and a second without one never matches.
void CDlgFWUpdate::MarkDuplicates(std::map<CString, AppDeviceInfoRecord*>& selection)
{
    for (auto a = selection.begin(); a != selection.end(); ++a) {
        AppDeviceInfoRecord* first = a->second;
        if (!first || first->serialNumber.IsEmpty())
            continue;
        for (auto b = std::next(a); b != selection.end(); ++b) {
            AppDeviceInfoRecord* second = b->second;
            if (!second || second->portName.CompareNoCase(first->portName) == 0 ||
                second->serialNumber.CompareNoCase(first->serialNumber) != 0)
                continue;
            // The connection-kind-1 record is kept: with the first of kind 1 and the second of
            // kind 2, the second is ignored, and the other way round the first is ignored. When
            // both are kind 1, neither is marked.
            if (second->connectionKind != 1)
                SetRecordStatus(*second, kIgnoredStatus);
            else if (first->connectionKind != 1)
                SetRecordStatus(*first, kIgnoredStatus);
        }
    }
}

BOOL CDlgFWUpdate::OnInitDialog()
{
    OutputDebugStringW(L" TesselApp ======= CDlgFWUpdate::OnInitDialog()\n");
    // The base call runs DoDataExchange, so the controls are attached before use.
    CPropertyPage::OnInitDialog();
    m_sheet = dynamic_cast<CZELPropertySheet*>(GetParentSheet());
    for (int id : {kIdcUpdateVersionLabel, kIdcUpdateVersion, kIdcUpdateGroup})
        if (CWnd* item = GetDlgItem(id))
            item->ShowWindow(gAppSettings.allowSameVersionFlag ? SW_HIDE : SW_SHOW);
    // The list shows; the user does not act on it.
    m_list.EnableWindow(FALSE);
    m_background.CreateSolidBrush(RGB(255, 255, 255));
    CreateWizardFont(m_font, 15, FW_NORMAL);
    CreateWizardFont(m_titleFont, 16, FW_BOLD);
    CreateWizardFont(m_textFont, 12, FW_NORMAL);
    LoadTexts();
    // The buttons stay off while the update runs; ShowFinishedState later posts Finish.
    if (m_sheet)
        m_sheet->EnableWizardButtons(false);
    if (gAppSettings.rightToLeft) {
        MirrorWizardWindow(this);
        for (int id : kMirroredControls)
            MirrorWizardWindow(GetDlgItem(id));
    }
    m_title.SetBkMode(1);
    FitMarkupLines(this, {kIdcUpdateModelLabel, kIdcUpdateModel, kIdcUpdateVersionLabel, kIdcUpdateVersion}, 12);
    // The columns must exist before FillRows sets subitem text.
    SetUpColumns();
    if (m_sheet)
        MarkDuplicates(m_sheet->selection);
    FillRows();
    // Sets m_started, so a later activation does not start the worker again.
    StartUpgradeThread();
    return TRUE;
}

BOOL CDlgFWUpdate::OnSetActive()
{
    CPropertyPage::OnSetActive();
    if (!m_sheet)
        m_sheet = dynamic_cast<CZELPropertySheet*>(GetParentSheet());
    if (!m_sheet)
        return TRUE;
    // Closing from the sheet's system menu is greyed while this page is shown.
    if (HMENU menu = GetSystemMenu(m_sheet->m_hWnd, FALSE))
        EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    m_sheet->UpdateWizardButtons(this);
    // Until the update has finished, each activation turns the buttons off again.
    if (!m_finished)
        m_sheet->EnableWizardButtons(false);
    if (m_startNeeded) {
        // The page starts its worker once; a start at the dialog's
        // initialisation has done all this already.
        if (!m_started) {
            LoadTexts();
            FillRows();
            MarkDuplicates(m_sheet->selection);
            StartUpgradeThread();
        }
        m_startNeeded = false;
    }
    return TRUE;
}

void CDlgFWUpdate::LoadTexts()
{
    m_title.SetFont(&m_titleFont);
    m_title.SetWindowText(LoadUiString(L"FWAPP_FW_UPGRADE_TITLE"));
    SetWindowText(LoadUiString(L"FWAPP_MAINHEADING "));
    CString heading;
    // The warning line is wrapped in font markup whose colour is formatted from 255 as 0x0000FF.
    heading.Format(L"%s\r\n<font color=0x%06X>%s</font>", LoadUiString(L"FWAPP_FW_UPGRADE_HEADING").GetString(), 255,
                   LoadUiString(L"FWAPP_FW_UPGRADE_WARNING").GetString());
    m_message.SetFont(&m_textFont);
    m_message.SetWindowText(heading);
    // Each value line is read from the ini and prefixed with ": ".
    const CString texts[4] = {
        LoadUiString(L"FWAPP_DL_HEADING_MODEL_NAME"),
        L": Halvern " + ReadIniString(L"ModelID", L"", 256),
        LoadUiString(L"FWAPP_FW_UPGRADE_DEV_UPGRADING"),
        L": " + ReadIniString(L"FW_VERSION", L"", 256),
    };
    for (int i = 0; i < 4; ++i) {
        m_labels[i].SetFont(&m_textFont);
        m_labels[i].SetWindowText(texts[i]);
    }
    // Black on white for the message and the four label lines.
    for (CMarkupStatic* item : {&m_message, &m_labels[0], &m_labels[1], &m_labels[2], &m_labels[3]}) {
        item->SetBkColor(RGB(255, 255, 255));
        item->SetTextColor(RGB(0, 0, 0));
    }
}

void CDlgFWUpdate::SetUpColumns()
{
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_INFOTIP | LVS_EX_GRIDLINES);
    m_list.SetFont(&m_font);
    // Column 0 has zero width, so nothing in it shows.
    m_list.InsertColumn(0, L"", LVCFMT_CENTER, 0);
    m_list.InsertColumn(kLabelColumn, LoadUiString(L"FWAPP_FW_UPGRADE_DEV_INFO"), LVCFMT_LEFT, 193);
    m_list.InsertColumn(kIconColumn, L"", LVCFMT_CENTER, 22);
    m_list.InsertColumn(kProgressColumn, LoadUiString(L"FWAPP_FWUPDATEPROGRESS", L"Result"), LVCFMT_LEFT, 318);
    m_list.InsertColumn(kPercentColumn, L"", LVCFMT_LEFT, 54);
    // Three 16x16 images, whose load order below fixes the indices that look.icon refers to.
    m_images.Create(16, 16, ILC_COLOR8 | ILC_MASK, 3, 0);
    for (int id : {249, 248, 250}) {
        HBITMAP bitmap = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
        ImageList_Add(m_images.GetSafeHandle(), bitmap, nullptr);
        // The image list keeps its own copy of the added image, so the loaded bitmap is freed.
        if (bitmap)
            DeleteObject(bitmap);
    }
    m_list.SetImageList(&m_images, LVSIL_SMALL);
    m_list.EnableToolTips(TRUE);
}

// A linear search of the label column; -1 when no row has the label.
int CDlgFWUpdate::FindRow(const CString& label) const
{
    const int rows = m_list.GetItemCount();
    for (int row = 0; row < rows; ++row)
        if (m_list.GetItemText(row, kLabelColumn) == label)
            return row;
    return -1;
}

void CDlgFWUpdate::FillRows()
{
    if (!m_sheet)
        return;
    // Locations are filled for every record before any label is built, because RowLabel depends on
    // them.
    CZELClientHelper helper;
    for (auto& [key, record] : m_sheet->selection)
        if (record)
            helper.GetPrinterLocation(record);
    const CString download = LoadUiString(L"FWAPP_FW_UPGRADE_SUB_PROG_DOWNLOAD");
    for (auto& [key, record] : m_sheet->selection) {
        if (!record)
            continue;
        const CString label = RowLabel(*record);
        // Records whose label already has a row get none of their own.
        if (FindRow(label) >= 0)
            continue;
        const int row = m_list.InsertItem(m_list.GetItemCount(), L"");
        if (row < 0)
            continue;
        m_list.SetItemText(row, kLabelColumn, label);
        const COLORREF bar = kBlueBar;
        // Each new row starts with the download text and the blue bar at position 1, showing 0%.
        m_list.SetCellProgress(row, kProgressColumn, 1, download, GetRValue(bar), GetGValue(bar), GetBValue(bar));
        m_list.SetItemText(row, kPercentColumn, L"0%");
    }
    const int rows = m_list.GetItemCount();
    for (int j = 0; j < rows; ++j) {
        CString tip;
        tip.Format(L"This is %d,%d", 1, j);
        m_list.SetCellToolTip(1, j, tip);
    }
}

void CDlgFWUpdate::StartUpgradeThread()
{
    // Only one start: not after a start, not while a worker runs, and not without a sheet.
    if (m_started || m_workerRunning.load() || !m_sheet)
        return;
    // The binding is made here, before the worker reads it.
    m_sheet->CreateEngineBinding();
    // Cleared again in OnDestroy.
    m_sheet->updatePage = this;
    // Killed first, so the poll period restarts from this call.
    KillTimer(kPollTimer);
    SetTimer(kPollTimer, kPollPeriodMs);
    m_started = true;
    // Set before CreateThread, so the worker's own clearing in OnWorkerEnded cannot be overwritten
    // afterwards.
    m_workerRunning = true;
    m_worker = CreateThread(nullptr, 0, OnStartFirmwareUpgradeThread, m_sheet, 0, nullptr);
    // When no thread is created, the worker-ended message is posted here, so unstarted printers
    // are still marked failed and the limit timer is still armed.
    if (!m_worker) {
        m_workerRunning = false;
        PostMessage(kWorkerEndedMessage);
    }
}

// Only clears the flag and posts, so the sheet and the list are touched only on the page's thread.
void CDlgFWUpdate::OnWorkerEnded()
{
    m_workerRunning = false;
    ::PostMessageW(m_hWnd, kWorkerEndedMessage, 0, 0);
}

void CDlgFWUpdate::OnUpgradeStarted(const CString& portKey)
{
    // The map does not change while the worker runs.
    const auto& selection = m_sheet->selection;
    const auto found = selection.find(portKey);
    // The key's position in the map's order. OnWorkerEndedMessage counts positions the same way,
    // and a key not found gives the map's size.
    const auto place = static_cast<WPARAM>(std::distance(selection.begin(), found));
    ::PostMessageW(m_hWnd, kUpgradeStartedMessage, place, 0);
}

LRESULT CDlgFWUpdate::OnUpgradeStartedMessage(WPARAM place, LPARAM)
{
    m_startedEntries[static_cast<size_t>(place)] = true;
    // SetTimer with the same id restarts the limit, so each started printer gives the whole update
    // a fresh limit.
    if (!m_finished)
        SetTimer(kLimitTimer, kLimitMs);
    return 0;
}

LRESULT CDlgFWUpdate::OnWorkerEndedMessage(WPARAM, LPARAM)
{
    // The worker has ended, so this wait is short and the handle is closed.
    JoinWorker();
    if (!m_sheet)
        return 0;
    // A printer the worker did not start gets no further answer from the
    // engine: without a final status it has failed.
    size_t place = 0;
    for (auto& [key, record] : m_sheet->selection) {
        // Positions are counted in the same map order that OnUpgradeStarted used.
        if (record && !m_startedEntries.count(place) && !IsFinalUpdateStatus(RecordStatus(*record)))
            SetRecordStatus(*record, kStatusBadInputFile);
        ++place;
    }
    // The limit runs from the worker's end.
    if (!m_finished)
        SetTimer(kLimitTimer, kLimitMs);
    return 0;
}

// Returning TRUE for HDN_ITEMCHANGING refuses the change, so the list's columns cannot be resized.
void CDlgFWUpdate::OnListHeaderChanging(NMHDR* header, LRESULT* result)
{
    // Handled: the change is refused. Only the update list's own header.
    const auto listHeader =
        m_list.m_hWnd ? reinterpret_cast<HWND>(::SendMessageW(m_list.m_hWnd, LVM_GETHEADER, 0, 0)) : nullptr;
    *result = header && listHeader && header->hwndFrom == listHeader ? TRUE : FALSE;
}

void CDlgFWUpdate::JoinWorker()
{
    if (!m_worker)
        return;
    // The worker's steps are bounded by the engine's own time-outs.
    WaitForSingleObject(m_worker, INFINITE);
    CloseHandle(m_worker);
    m_worker = nullptr;
}

// False without a sheet; an empty selection counts as all shown.
bool CDlgFWUpdate::AllResultsShown() const
{
    if (!m_sheet)
        return false;
    for (const auto& [key, record] : m_sheet->selection)
        if (record && !record->resultShown)
            return false;
    return true;
}

void CDlgFWUpdate::OnTimer(UINT_PTR id)
{
    // Other timers go to the base class.
    if (id != kPollTimer && id != kLimitTimer) {
        CPropertyPage::OnTimer(id);
        return;
    }
    if (!m_sheet)
        return;
    if (m_sheet->IsClosing())
        Sleep(1000);
    if (m_firstTick) {
        m_firstTick = false;
        const int rows = m_list.GetItemCount();
        // A one-off pause on the page's thread that grows with the rows: 2 s for 1 or 2 rows, 3 s
        // for 3, 4 s for 4, and 5 s for none or five and more.
        Sleep(rows >= 1 && rows <= 2 ? 2000 : rows == 3 ? 3000 : rows == 4 ? 4000 : 5000);
    }
    // Kept for OnPaint and OnEraseBkgnd.
    m_allDone = AllResultsShown();
    if (m_allDone) {
        ShowFinishedState();
        return;
    }
    CFwUpdateImpl* binding = m_sheet->Binding();
    const bool workerRunning = m_workerRunning.load();
    // TakeAnswer sets it when any printer answers on this tick.
    m_answered = false;
    for (auto& [key, record] : m_sheet->selection) {
        if (!record)
            continue;
        const int status = RecordStatus(*record);
        // While the worker runs it still decides (28) or starts (7) a
        // printer: the page asks only about the others. Once the limit has
        // set a status the engine is not asked again.
        const bool workerDecides = workerRunning && (status == kStatusNew || status == kStatusUpdateNeeded);
        // The engine is asked only on poll ticks before the update has finished, and never about
        // ignored rows or rows already showing a result.
        if (id == kPollTimer && !m_finished && binding && status != kIgnoredStatus && !record->resultShown &&
            !workerDecides) {
            int answer = 0, mainPercent = 0, subPercent = 0;
            bool answered = binding->GetUpgradeProgress(&answer, record->portName, &mainPercent, &subPercent);
            if (!answered) {
                // One retry after two seconds, again on the page's thread.
                Sleep(2000);
                answered = binding->GetUpgradeProgress(&answer, record->portName, &mainPercent, &subPercent);
            }
            if (answered)
                TakeAnswer(key, *record, answer, mainPercent);
        }
        // Every row is redrawn on every tick, even without an answer; this is what draws statuses
        // set by the limit or by the worker's end. m_progress[key] inserts 0 for a key not yet
        // seen.
        ShowRow(*record, FindRow(RowLabel(*record)), m_progress[key]);
    }
    // The animation turns one frame a poll, however many printers answered.
    if (m_answered)
        m_frame = m_frame % 4 + 1;
    if (id == kLimitTimer) {
        OutputDebugStringW(L" TesselApp CDlgFWUpdate ID_FW_URGRADE_TIMER\n");
        // Sets m_finished as well, so later polls no longer ask the engine.
        StopPolling();
        for (auto& [key, record] : m_sheet->selection)
            if (record && !record->resultShown)
                SetRecordStatus(*record, kStatusTimeout);
        // Only the poll timer is restarted: its next tick draws the timeout rows, after which
        // AllResultsShown can lead to ShowFinishedState.
        SetTimer(kPollTimer, kPollPeriodMs);
    }
}

// A final status moves the bar to 100 and always changes the row. In progress, for example, at 35
// after 20, the row shows the upgrading text, the bar at 35 and " 35%"; below 20 it shows the
// download text, and an unchanged or over-100 percent leaves the row as it is.
CDlgFWUpdate::RowLook CDlgFWUpdate::LookOf(int status, int progress, int lastProgress)
{
    RowLook look;
    look.final = true;
    look.position = 100;
    // A failed row: the red bar, the failure icon, and the text.
    auto failed = [&look](const wchar_t* key, const wchar_t* fallback) {
        look.text = FailedText(key, fallback);
        look.bar = RGB(237, 28, 36);
        look.icon = kFailureIcon;
    };
    switch (UpdateRowKindOf(status)) {
    case UpdateRowKind::NoResponse:
        failed(L"FWAPP_NORESPONSE", L"No Response from printer");
        break;
    case UpdateRowKind::InvalidFirmware:
        failed(L"FWAPP_INVALIDFW", L"Invalid Firmware");
        break;
    case UpdateRowKind::TimedOut:
        failed(L"FWAPP_TIMEOUT", L"Timeout in progress");
        break;
    case UpdateRowKind::WriteError:
        failed(L"FWAPP_FWWRITEERR", L"Firmware Write Error");
        break;
    case UpdateRowKind::AuthFailure:
        failed(L"FWAPP_AUTHFAIL", L"Authentication Failure");
        break;
    case UpdateRowKind::NotRequired:
        look.text = LoadUiString(L"FWAPP_NOTREQUIRED", L"Not required");
        look.bar = RGB(255, 244, 0);
        look.icon = kSkippedIcon;
        break;
    case UpdateRowKind::Ignored:
        look.text = LoadUiString(L"FWAPP_IGNORED", L"Ignored");
        look.bar = RGB(255, 242, 0);
        look.icon = kSkippedIcon;
        break;
    case UpdateRowKind::Complete:
        look.text = LoadUiString(L"FWAPP_COMPLETE", L"Complete");
        look.bar = RGB(34, 177, 76);
        look.icon = kSuccessIcon;
        break;
    case UpdateRowKind::InProgress:
        look.final = false;
        look.changes = progress <= 100 && status != 0 && progress != lastProgress;
        if (!look.changes)
            break;
        look.text = LoadUiString(progress < 20 ? L"FWAPP_FW_UPGRADE_SUB_PROG_DOWNLOAD"
                                               : L"FWAPP_FW_UPGRADE_SUB_PROG_UPGRADING");
        look.bar = kBlueBar;
        look.position = progress;
        look.percent.Format(L" %d%%", progress);
        break;
    case UpdateRowKind::Unchanged:
        look.final = false;
        break;
    }
    if (look.final)
        look.changes = true;
    return look;
}

void CDlgFWUpdate::ShowRow(AppDeviceInfoRecord& record, int row, int progress)
{
    // Once a final result is drawn, the row is frozen.
    if (record.resultShown)
        return;
    const RowLook look = LookOf(RecordStatus(record), progress, record.lastProgress);
    if (!look.changes)
        return;
    // The record is updated even when no row matches its label.
    if (look.final)
        record.resultShown = 1;
    else
        record.lastProgress = progress;
    // A record without a row changes state but draws nothing.
    if (row < 0)
        return;
    const BYTE red = GetRValue(look.bar), green = GetGValue(look.bar), blue = GetBValue(look.bar);
    m_list.SetCellProgress(row, kProgressColumn, 1, look.text, red, green, blue);
    m_list.SetCellProgressPos(row, kProgressColumn, look.position, red, green, blue);
    m_list.SetItemText(row, kPercentColumn, look.percent);
    // Only a final result sets the icon column.
    if (look.final) {
        LVITEMW item{};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        item.iSubItem = kIconColumn;
        item.iImage = look.icon;
        m_list.SetItem(&item);
    }
}

// Shared by the poll and ApplyAnswer; Invalidate(FALSE) repaints the animation without erasing the
// background.
void CDlgFWUpdate::TakeAnswer(const CString& key, AppDeviceInfoRecord& record, int status, int mainPercent)
{
    m_answered = true;
    Invalidate(FALSE);
    SetRecordStatus(record, status);
    m_progress[key] = mainPercent;
}

// Unknown keys and null records are ignored. Unlike the poll, each answer here turns the animation
// a frame and draws its row at once.
void CDlgFWUpdate::ApplyAnswer(const CString& key, int status, int mainPercent)
{
    if (!m_sheet)
        return;
    const auto found = m_sheet->selection.find(key);
    if (found == m_sheet->selection.end() || !found->second)
        return;
    TakeAnswer(key, *found->second, status, mainPercent);
    m_frame = m_frame % 4 + 1;
    ShowRow(*found->second, FindRow(RowLabel(*found->second)), mainPercent);
}

void CDlgFWUpdate::StopPolling()
{
    // With m_finished set, OnSetActive no longer disables the buttons.
    m_finished = true;
    KillTimer(kPollTimer);
    KillTimer(kLimitTimer);
}

void CDlgFWUpdate::ShowFinishedState()
{
    // Finish is offered through a posted message, so it takes effect when the sheet next handles
    // its queue.
    m_sheet->PostMessage(PSM_SETWIZBUTTONS, 0, PSWIZB_FINISH);
    for (int id : {IDCANCEL, ID_WIZNEXT, ID_WIZBACK})
        if (CWnd* button = m_sheet->GetDlgItem(id))
            button->ShowWindow(SW_HIDE);
    CWnd* finish = m_sheet->GetDlgItem(ID_WIZFINISH);
    CWnd* cancel = m_sheet->GetDlgItem(IDCANCEL);
    // In both directions: where Finish stands unmoved in a mirrored sheet it
    // covers Cancel's old place and is smaller than its pictures.
    if (m_firstFinish && finish && cancel) {
        RECT place{}, own{};
        cancel->GetWindowRect(&place);
        m_sheet->ScreenToClient(&place);
        finish->GetWindowRect(&own);
        // At Cancel's height: 10 pixels lower would leave it against the sheet's
        // bottom edge. Grown to its pictures, towards the page's middle.
        m_sheet->PlaceFinishButton(
            RECT{place.left - 10, place.top, place.left + own.right - own.left, place.top + own.bottom - own.top + 5},
            true);
        m_firstFinish = false;
    }
    if (finish) {
        finish->SetFont(&m_font);
        finish->SetWindowText(LoadUiString(L"BTN_FINISH"));
    }
    // Null records are not counted.
    int successes = 0, failures = 0, entries = 0;
    for (const auto& [key, record] : m_sheet->selection) {
        if (!record)
            continue;
        ++entries;
        const int status = RecordStatus(*record);
        successes += status == kStatusSucceeded;
        failures += IsFailedUpdateStatus(status);
    }
    // Of 3 entries, 0 failed gives kNoneFailed, 1 gives kSomeFailed and 3 gives kAllFailed; an
    // empty selection gives kNoneFailed.
    m_outcome = failures == 0 ? Outcome::kNoneFailed : failures < entries ? Outcome::kSomeFailed : Outcome::kAllFailed;
    CString message = LoadUiString(L"FWAPP_ERR_UPGRADED_SUCCESSFULLY", L"Firmware update is completed.") + L"\r\n" +
                      LoadUiString(L"FWAPP_GENERALMSG2", L"Please check below result for more details.");
    // The third line appears whenever any entry did not succeed, including rows that were not
    // required or were ignored.
    if (successes != entries)
        message += L"\r\n" + LoadUiString(L"FWAPP_GENERALMSG3",
                                          L"If there is any issue, please turn off/on printer, then try again.");
    m_message.SetFont(&m_textFont);
    m_message.SetWindowText(message);
    m_title.SetFont(&m_titleFont);
    // Completion is claimed only when no printer failed.
    m_title.SetWindowText(m_outcome == Outcome::kNoneFailed
                              ? LoadUiString(L"FWAPP_SUCCESSHEADING", L"Update Complete")
                              : LoadUiString(L"FWAPP_UPDATE_ERRORS_HEADING", L"Update Ended with Errors"));
    // Erased as well, so OnEraseBkgnd redraws the background for the outcome.
    Invalidate(TRUE);
    // Both timers stop here, so the finished state is shown once.
    StopPolling();
}

HBRUSH CDlgFWUpdate::OnCtlColor(CDC*, CWnd*, UINT)
{
    return m_background;
}

// The marker's top-left relative to the page window, with x measured from the right edge when the
// page is mirrored.
POINT CDlgFWUpdate::MarkerPlace(int id) const
{
    RECT page{}, marker{};
    GetWindowRect(&page);
    if (CWnd* item = GetDlgItem(id))
        item->GetWindowRect(&marker);
    // A mirrored page draws from its right edge.
    if ((GetExStyle() & WS_EX_LAYOUTRTL) != 0)
        return POINT{page.right - marker.right, marker.top - page.top};
    return POINT{marker.left - page.left, marker.top - page.top};
}

namespace {

// The picture scaled into the marker's rectangle, its top-left corner at place.
void DrawAtMarker(HDC dc, const CWnd* page, int id, POINT place, LPCWSTR name)
{
    // Only the marker's size is used; its place comes from the caller.
    RECT marker{};
    if (CWnd* item = page->GetDlgItem(id))
        item->GetWindowRect(&marker);
    // Loaded only to read the picture's size; a picture that fails to load draws nothing.
    CBrisk2_Image probe(L"PNG", name);
    if (probe.GetLastStatus() != Gdiplus::Ok)
        return;
    const int width = marker.right - marker.left, height = marker.bottom - marker.top;
    DrawWizardPng(dc, name, place.x, place.y, width - static_cast<int>(probe.GetWidth()),
                  height - static_cast<int>(probe.GetHeight()));
}

}  // namespace

void CDlgFWUpdate::OnPaint()
{
    CPaintDC dc(this);
    static const wchar_t* const frames[] = {L"IDB_PNG_WAITING1_ICON", L"IDB_PNG_WAITING2_ICON",
                                            L"IDB_PNG_WAITING3_ICON", L"IDB_PNG_WAITING4_ICON"};
    // When all is done, the blank picture covers the animation. Some failures draw no icon here
    // and leave the background's warning showing.
    if (m_allDone) {
        DrawAtMarker(dc.GetSafeHdc(), this, kWaitingMarkerId, MarkerPlace(kWaitingMarkerId),
                     L"IDB_PNG_WAITINGBLANK_ICON");
        // The outcome's icon; the warning of some failures is the background's own.
        if (m_outcome == Outcome::kNoneFailed)
            DrawAtMarker(dc.GetSafeHdc(), this, kResultMarkerId, MarkerPlace(kResultMarkerId),
                         L"IDB_PNG_FINISH_ICON_SMALL");
        else if (m_outcome == Outcome::kAllFailed)
            DrawAtMarker(dc.GetSafeHdc(), this, kResultMarkerId, MarkerPlace(kResultMarkerId), L"IDB_PNG_ERROR_ICON");
    } else if (m_frame >= 1 && m_frame <= 4) {
        // Frames 1 to 4 pick pictures 0 to 3; any other value draws nothing.
        DrawAtMarker(dc.GetSafeHdc(), this, kWaitingMarkerId, MarkerPlace(kWaitingMarkerId), frames[m_frame - 1]);
    }
}

BOOL CDlgFWUpdate::OnEraseBkgnd(CDC* dc)
{
    Default();
    const HDC hdc = dc->GetSafeHdc();
    const bool mirrored = (GetExStyle() & WS_EX_LAYOUTRTL) != 0;
    DrawWizardPng(hdc, L"IDB_PNG_WELCOME_BG_LOGO", mirrored ? -1 : 0, 0, mirrored ? 1 : 0, -11);
    // Under the error icon of an update that failed throughout, no warning shows.
    if (!(m_allDone && m_outcome == Outcome::kAllFailed))
        DrawAtMarker(hdc, this, kResultMarkerId, MarkerPlace(kResultMarkerId), L"IDB_PNG_WARNING_S_ICON");
    // The first frame is the base under the animation that OnPaint draws.
    DrawAtMarker(hdc, this, kWaitingMarkerId, MarkerPlace(kWaitingMarkerId), L"IDB_PNG_WAITING1_ICON");
    return TRUE;
}

void CDlgFWUpdate::OnDestroy()
{
    // The worker is joined before the window goes, and the sheet's updatePage is cleared only
    // while it still points at this page.
    JoinWorker();
    KillTimer(kPollTimer);
    KillTimer(kLimitTimer);
    if (m_sheet && m_sheet->updatePage == this)
        m_sheet->updatePage = nullptr;
    CPropertyPage::OnDestroy();
}
