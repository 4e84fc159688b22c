// TesselApp's call-back object for ScoutDlg's search dialog: it offers only
// the package's printers that the device-list page does not know yet, lets
// the dialog add without asking, and shows TesselApp's own box for an empty
// address.
#pragma once

#include "app/wizard/CDlgDeviceList.h"
#include "scout/service/IAppHandler.h"

class MyAppHandler : public IAppHandler {
public:
    explicit MyAppHandler(int count) : m_count(count) {}
    ~MyAppHandler() override = default;

    // A non-empty map replaces the handler's copy; an empty one leaves it.
    void SetDeviceMap(DeviceRecordMap map);
    // Nonzero when the device ID or the ext holds currentModelId (an empty
    // one matches every device) and no printer of the map has the device's
    // address; 0 also for a text that does not parse.
    int OnAddDevice(HGLOBAL deviceXml, HGLOBAL* contentXml) override;
    // A non-null window is kept as the owner of the handler's boxes.
    void SetParentWindow(HWND window) override;
    // "addbtn.onclick": handled, 6 (the dialog adds without asking);
    // "iptext1.onempty": handled, TesselApp's box and its answer; any other
    // event: 2, handled untouched. Names are compared ignoring case.
    int OnControlEvent(const wchar_t* eventName, HGLOBAL deviceListDocument, const wchar_t* text,
                       int* handled) override;
    int SetOwnerWindow(HWND window) override;

    HWND Window() const { return m_window; }
    int Count() const { return m_count; }
    const DeviceRecordMap& DeviceMap() const { return m_devices; }

private:
    HWND m_window = nullptr;
    int m_count;
    DeviceRecordMap m_devices;
};
