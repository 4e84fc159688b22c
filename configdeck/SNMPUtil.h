// The SNMP settings accessors of the settings page. Each call starts the
// framework, opens the vendor's settings store, makes its one or two store
// calls and releases both again, so nothing stays open while the sheet is
// shown. A framework that does not start or a store that cannot be opened
// leaves the settings object at its empty defaults.
#pragma once

#include "scout/framework/Cmn/SNMPSDK2/SSNMPRes.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPSessionSettings.h"
#include "win/cstring.h"

class CSNMPUtil {
public:
    CSNMPUtil() = default;
    virtual ~CSNMPUtil() = default;

    // The stored version of the vendor's record: 1, 2 or 3; 0 when nothing
    // (or anything else) is stored, or the store cannot be had.
    static unsigned GetVersion(const CString& vendor);

protected:
    // A write that did not happen: the debugger output names the vendor and
    // the store's result, since the user is not told.
    static void ReportFailedWrite(const CString& vendor, int result);
};

// Result of a write that cannot reach the store at all (the framework does
// not start, the store cannot be opened).
constexpr int kSNMPStoreUnavailable = -1;

class CSNMPV12Util : public CSNMPUtil {
public:
    explicit CSNMPV12Util(const CString& vendor) : m_vendor(vendor) {}

    // Reads the community whatever version is stored; the stored version.
    unsigned GetSettings(HalvernFramework::SNMPSDK2::SSNMPv1SessionSettings& settings);
    // Stores version 1 and the community; the store's result (0 stored).
    int SetSettings(const HalvernFramework::SNMPSDK2::SSNMPv1SessionSettings& settings);

private:
    CString m_vendor;
};

class CSNMPV3Util : public CSNMPUtil {
public:
    explicit CSNMPV3Util(const CString& vendor) : m_vendor(vendor) {}

    // Reads the USM values whatever version is stored; the stored version.
    unsigned GetSettings(HalvernFramework::SNMPSDK2::SSNMPv3USMSessionSettings& settings);
    // Stores version 3 and the USM values; the store's result (0 stored).
    int SetSettings(const HalvernFramework::SNMPSDK2::SSNMPv3USMSessionSettings& settings);

private:
    CString m_vendor;
};
