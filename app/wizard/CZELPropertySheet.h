// The wizard sheet: a property sheet in wizard mode with the welcome,
// agreement, device-list and update pages (the result page is a member that
// is never added). It holds what the update runs share: the engine library
// and its binding, the printers chosen for the update (the selection map,
// by port key), the current device and the remembered network login. It
// sets the wizard buttons per page, decides what Next does, asks before
// closing, refuses to close while an update runs and starts the window skin.
// The no-UI run uses the sheet's state without making its window.
#pragma once

#include <deque>
#include <map>
#include <memory>

#include "app/discovery/AppDeviceInfoRecord.h"
#include "app/htmlview/BitmapSkinButton.h"
#include "app/program/CFwUpdateImpl.h"
#include "app/wizard/CDlgDeviceList.h"
#include "app/wizard/CDlgError.h"
#include "app/wizard/CDlgFWUpdate.h"
#include "app/wizard/CDlgLicense.h"
#include "app/wizard/CDlgWelcome.h"
#include "app/wizard/UpdatePageHooks.h"
#include "app/wizard/WizardResources.h"
#include "win/classlib/classlib.h"
#include "win/cstring.h"
#include "win/types.h"

// The pages by index.
enum WizardPageIndex { kWelcomePage = 0, kAgreementPage = 1, kDeviceListPage = 2, kUpdatePage = 3 };
// The most printers one update takes.
constexpr int kMaxSelectedPrinters = 10;

class CZELPropertySheet : public CPropertySheet {
public:
    // Caption resource 131, no parent, the first page: the four pages added,
    // no Help, icon 246, GDI+ started and the sheet's font made.
    explicit CZELPropertySheet(UINT captionId = kIdsSheetCaption, CWnd* parent = nullptr, UINT selectPage = 0);
    CZELPropertySheet(LPCWSTR caption, CWnd* parent = nullptr, UINT selectPage = 0);
    // Frees the engine library and shuts GDI+ down.
    ~CZELPropertySheet() override;
    CZELPropertySheet(const CZELPropertySheet&) = delete;
    CZELPropertySheet& operator=(const CZELPropertySheet&) = delete;

    // "TesselDLL.dll" by its bare name (the program's folder first); the
    // handle is kept, null when it does not load.
    HMODULE LoadEngineLibrary();
    // The binding, made on first need; false while the library is not loaded.
    bool CreateEngineBinding();
    CFwUpdateImpl* Binding() const { return m_binding.get(); }

    // The caption, the button texts and states for the page shown (the
    // update page's whenever the wizard started on a command-line target).
    // A page that is becoming active names itself: the sheet still shows
    // the page before it.
    void UpdateWizardButtons(CPropertyPage* activating = nullptr);
    // True: Cancel and Back enabled; false: Cancel, Next and Back disabled.
    void EnableWizardButtons(bool enable);
    // The record of a command-line target into the current device.
    void AddTargetDevice(const AppDeviceInfoRecord& record);
    // Whether the chosen network printer under the key may be updated: no
    // web login asked, the remembered login accepted, or the login dialog
    // answered OK. False for a key that is no chosen network printer. Without
    // the engine the answer is true with an empty login (each printer's
    // update then fails on its own).
    bool NetworkLoginCheck(const CString& portKey);
    // The login dialog's accepted login: remembered, and into the chosen
    // record of that address with the engine's Encrypt of the password.
    void StoreNetworkCredentials(const CString& portKey, const CString& user, const CString& password);
    // Logical pixels per inch of the screen over 96 (1.0 without a screen).
    double GetDpiScale() const;
    // Places Finish (the sheet's client coordinates, which a mirrored sheet
    // counts from its right edge) at least as large as its pictures: a
    // smaller place grows away from the given edge, its right one when
    // keepRight is set, else its left one, and downwards.
    void PlaceFinishButton(RECT place, bool keepRight);

    bool IsClosing() const { return m_closing; }
    bool NoConfirmation() const { return m_noConfirmation; }
    void SetNoConfirmation(bool value) { m_noConfirmation = value; }
    const CString& RememberedUser() const { return m_user; }
    const CString& RememberedPassword() const { return m_password; }
    int SelectedCount() const { return m_selectedCount; }

    // The wizard's commands (Back, Next, Cancel, Finish).
    virtual void OnWizBack();
    virtual void OnWizNext();
    virtual void OnWizCancel();
    virtual void OnWizFinish();

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // The chosen printers by port key, in key order. The records belong to
    // whoever entered them (the sheet's copies of the device-list rows, or
    // the current device) and outlive the update.
    std::map<CString, AppDeviceInfoRecord*> selection;
    // The records of the printers taken from the device list, which the
    // selection points to: the sheet's own copies, so that no search of the
    // page rebuilds them under the update. Declared before the pages, they
    // outlive the update page's worker.
    std::deque<AppDeviceInfoRecord> chosenRecords;
    // The device the sheet works on (a command-line target).
    AppDeviceInfoRecord currentDevice;
    // The update page's hooks for the worker, when there is one.
    IUpdatePageHooks* updatePage = nullptr;

    CDlgWelcome welcomePage;
    CDlgLicense agreementPage;
    CDlgDeviceList deviceListPage;
    CDlgFWUpdate firmwarePage;
    CDlgError resultPage;

protected:
    afx_msg void OnSysCommand(UINT id, LPARAM lParam);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
    DECLARE_MESSAGE_MAP()

private:
    void Construct();
    // Back, Next and Cancel moved left and grown; mirrored in a
    // right-to-left language with Cancel at the left.
    void MoveWizardButtons();
    // The command-line target found (its retry prompt repeated until then)
    // and entered as the one chosen printer with its login checked. False
    // when the prompt was cancelled or the login refused (the map cleared).
    bool TakeCommandLineTarget();
    // The printers the device-list page hands over (CheckedDevices: 1 to 10
    // checked rows, in the list's order) into the selection map as the
    // sheet's own copies of their records, then
    // each network printer's login checked; false when a login was refused
    // (the map cleared). Nothing is taken while the page's search is
    // pending.
    bool TakeChosenRows();
    // Asks with the message dialog's code 0 whether to leave.
    bool ConfirmLeaving();
    void ShowButton(int id, bool show);
    void SetButtonText(int id, const CString& text, bool sheetFont = false);

    HMODULE m_engine = nullptr;
    std::unique_ptr<CFwUpdateImpl> m_binding;
    CString m_user;
    CString m_password;
    int m_selectedCount = 0;
    bool m_noConfirmation = false;
    bool m_closing = false;
    bool m_backHidden = false;
    HICON m_icon = nullptr;
    CFont m_font;
    CBrush m_white;
    CBrush m_red;
    CBitmapSkinButton m_nextButton;
    CBitmapSkinButton m_finishButton;
    ULONG_PTR m_gdiplus = 0;
};
