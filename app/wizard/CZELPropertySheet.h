// The wizard sheet's state that the update runs share: the engine library and
// its binding, the printers chosen for the update (the selection map, by port
// key) and the current device. The no-UI run uses the sheet without a window;
// the pages and the sheet's window come with the wizard's windows.
#pragma once

#include <map>
#include <memory>

#include "app/discovery/AppDeviceInfoRecord.h"
#include "app/wizard/CFwUpdateImpl.h"
#include "win/cstring.h"
#include "win/types.h"

// What the update worker tells the update page; the no-UI run has none.
class IUpdatePageHooks {
public:
    // The worker has ended (also early): the page drops its reference.
    virtual void OnWorkerEnded() = 0;
    // A printer's upgrade started: the page (re)arms its 20-minute limit.
    virtual void OnUpgradeStarted() = 0;

protected:
    ~IUpdatePageHooks() = default;
};

class CZELPropertySheet {
public:
    CZELPropertySheet() = default;
    // Frees the engine library.
    ~CZELPropertySheet();
    CZELPropertySheet(const CZELPropertySheet&) = delete;
    CZELPropertySheet& operator=(const CZELPropertySheet&) = delete;

    // "TesselDLL.dll" by its bare name (the program's folder first); the
    // handle is kept, null when it does not load.
    HMODULE LoadEngineLibrary();
    // The binding, made on first need; false while the library is not loaded.
    bool CreateEngineBinding();
    CFwUpdateImpl* Binding() const { return m_binding.get(); }

    // The chosen printers by port key, in key order. The records belong to
    // whoever entered them and outlive the update.
    std::map<CString, AppDeviceInfoRecord*> selection;
    // The device the sheet works on (the no-UI run's target).
    AppDeviceInfoRecord currentDevice;
    // The update page, when there is one.
    IUpdatePageHooks* updatePage = nullptr;

private:
    HMODULE m_engine = nullptr;
    std::unique_ptr<CFwUpdateImpl> m_binding;
};
