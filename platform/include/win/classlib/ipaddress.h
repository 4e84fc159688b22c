// The class library's object of the IP address control (win/ipaddress.h).
#pragma once

#include "win/classlib/wnd.h"
#include "win/ipaddress.h"

class CIPAddressCtrl : public CWnd {
    DECLARE_DYNAMIC(CIPAddressCtrl)

public:
    CIPAddressCtrl() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    void ClearAddress() { SendMessage(IPM_CLEARADDRESS); }
    void SetAddress(DWORD address) { SendMessage(IPM_SETADDRESS, 0, static_cast<LPARAM>(address)); }
    void SetAddress(BYTE field0, BYTE field1, BYTE field2, BYTE field3)
    {
        SendMessage(IPM_SETADDRESS, 0, MAKEIPADDRESS(field0, field1, field2, field3));
    }
    // The number of filled fields; blank fields read as 0.
    int GetAddress(DWORD& address) const
    {
        return static_cast<int>(SendMessage(IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address)));
    }
    int GetAddress(BYTE& field0, BYTE& field1, BYTE& field2, BYTE& field3) const;
};
