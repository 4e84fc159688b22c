// An SNMP agent as the SNMP layer sees it: its address, the local address the
// request left from (empty: the default route) and the values it returned.
#pragma once

#include <map>

#include "hfdll/HFDLLExport.h"
#include "hfdll/SNMPSDK/SSNMPOidValue.h"
#include "hfdll/THFString.h"

namespace HalvernFramework::SNMPSDK {

class HFDLL_API SSNMPHost {
public:
    typedef std::map<Inner::THFString<wchar_t>, SSNMPOidValue> OidValues;

    SSNMPHost(const Inner::THFString<wchar_t>& ipAddress, const Inner::THFString<wchar_t>& localIpAddress);
    SSNMPHost(const SSNMPHost& other);
    SSNMPHost& operator=(const SSNMPHost& other);
    virtual ~SSNMPHost();

    const Inner::THFString<wchar_t>& getIpAddress() const { return m_ipAddress; }
    const Inner::THFString<wchar_t>& getLinkLocalIpAddress() const { return m_linkLocalIpAddress; }
    const Inner::THFString<wchar_t>& getLocalIpAddress() const { return m_localIpAddress; }
    OidValues& getOidValues() { return m_oidValues; }
    const OidValues& getOidValues() const { return m_oidValues; }

    // Network discovery rewrites an answer's addresses before it reads it.
    void setIpAddress(const Inner::THFString<wchar_t>& text) { m_ipAddress = text; }
    void setLinkLocalIpAddress(const Inner::THFString<wchar_t>& text) { m_linkLocalIpAddress = text; }
    void setLocalIpAddress(const Inner::THFString<wchar_t>& text) { m_localIpAddress = text; }

    // Copies the value stored under oid into value; false, value untouched, when none.
    bool findOidValue(const Inner::THFString<wchar_t>& oid, SSNMPOidValue& value) const;

private:
    Inner::THFString<wchar_t> m_ipAddress;
    Inner::THFString<wchar_t> m_linkLocalIpAddress;
    Inner::THFString<wchar_t> m_localIpAddress;
    OidValues m_oidValues;
};

// Told of each agent that answers an asynchronous request; true asks to
// stop receiving.
class HFDLL_API ISSNMPFunctor {
public:
    ISSNMPFunctor() : m_executeCallCount(0) {}
    ISSNMPFunctor(const ISSNMPFunctor& other) = default;
    ISSNMPFunctor& operator=(const ISSNMPFunctor& other) = default;
    virtual ~ISSNMPFunctor() {}
    virtual bool operator()(const SSNMPHost& host) = 0;

    bool do_work(const SSNMPHost& host)
    {
        ++m_executeCallCount;
        return (*this)(host);
    }
    unsigned getExecuteCallCount() const { return m_executeCallCount; }

private:
    unsigned m_executeCallCount;
};

// Nothing in the framework implements or calls it; kept for its importers.
class HFDLL_API ISSNMPOidValuesFunctor {
public:
    virtual ~ISSNMPOidValuesFunctor() {}
    virtual bool operator()(const SSNMPHost::OidValues& values) = 0;
};

}  // namespace HalvernFramework::SNMPSDK
