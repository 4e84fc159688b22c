// The record of one found device, and the IPv4 address-text helpers.
#pragma once

#include <deque>
#include <vector>

#include "win/cstring.h"

// A plain value: copying copies every field. Discovery fills it, the
// device-list XML is its text form (one element per written field).
struct PrinterInfo {
    CString devicename;
    CString modelname;
    CString location;
    CString ipaddress;  // network: the address text; USB: the port name (USB001)
    CString status;
    CString macaddress;
    CString deviceid;
    CString ext;
    CString ipv6address;
    CString systemdescription;
    CString serialnumber;
    CString iotype;  // "Network" or "Local"
    int basiccolumn = 0;
    CString column1;
    CString column2;
    CString column3;
    CString column4;
    CString column5;
    int checked = 0;
    int selected = 0;
    int focused = 0;
    int loggedin = 0;
    CString listedprintername;
    CString drivername;
    CString printername;
    CString discoveredmodelname;
    CString devicepath;
    CString scannerport;
    CString port;
    int mode = 0;
    int statuscode = 0;
    CString statusmessage;
    CString vid;
    CString pid;
    CString iodetail;
    CString vendor;
    CString productname;
    bool infoready = false;
};

// Device lists keep display order. A record is some 40 texts: the search
// dialog puts each new row at the front of its list, which a deque takes
// without moving the records behind it.
typedef std::deque<PrinterInfo> PrinterInfoList;

// The parts of a dotted address text.
struct IPAddressParts {
    int valid = 0;  // 1 when the text had three dots
    CString octet1;
    CString octet2;
    CString octet3;
    CString octet4;
};

int IsDigitChar(wchar_t c);
// 1 for a dotted IPv4 text of four groups of one to three digits, each at
// most 255, not starting with '0'; else 0 (NULL included).
int IsValidIPv4Address(const wchar_t* text);
// The four parts around the first three dots; padMode 1 pads each to three
// characters with leading '0', any other mode gives them bare.
IPAddressParts SplitIPAddress(const CString& text, int padMode);
