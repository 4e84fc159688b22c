// The rule that tells whether two records are the same device, and an index
// of a list of records that finds the records a given one is the same device
// as by key (address text, MAC address, the address's resolved form) instead
// of comparing it with every record. The index gives exactly the positions a
// walk over the list with the rule would find, in the list's order; each
// record's address is resolved at most once while it is indexed.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "scout/service/PrinterInfo.h"

// The form in which two device addresses are compared when their texts
// differ: the address the text gives, or the first one its host name
// resolves to, with its scope; nothing when it neither parses nor resolves.
std::optional<std::wstring> DeviceAddressForm(const CString& address);

// An address's form, resolved the first time it is asked for; the address
// text outlives the cache and does not change meanwhile.
class DeviceAddressFormCache {
public:
    explicit DeviceAddressFormCache(const CString& address) : m_address(&address) {}
    const std::optional<std::wstring>& Get()
    {
        if (!m_known) {
            m_form = DeviceAddressForm(*m_address);
            m_known = true;
        }
        return m_form;
    }

private:
    const CString* m_address;
    bool m_known = false;
    std::optional<std::wstring> m_form;
};

// Whether a and b are the same device. Either not "Network": the same
// address text. Both "Network" with both MAC addresses: the same MAC address
// (the addresses do not matter then). Otherwise the same address text, or
// both addresses resolve to the same form. formA and formB give the forms
// (a const std::optional<std::wstring>&) and are asked only when needed.
template <class FormA, class FormB>
bool SameDeviceRule(const PrinterInfo& a, const PrinterInfo& b, FormA&& formA, FormB&& formB)
{
    if (a.iotype != L"Network" || b.iotype != L"Network")
        return a.ipaddress == b.ipaddress;
    if (!a.macaddress.IsEmpty() && !b.macaddress.IsEmpty())
        return a.macaddress == b.macaddress;
    if (a.ipaddress == b.ipaddress)
        return true;
    const std::optional<std::wstring>& first = formA();
    if (!first)
        return false;
    const std::optional<std::wstring>& second = formB();
    return second && *first == *second;
}

class DeviceIdentityIndex {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    // Indexes every record of the list, which the index refers to.
    explicit DeviceIdentityIndex(const PrinterInfoList& list);
    DeviceIdentityIndex(const DeviceIdentityIndex&) = delete;
    DeviceIdentityIndex& operator=(const DeviceIdentityIndex&) = delete;

    // A record changes in place: Remove(i) before, Add(i) after.
    void Remove(size_t i);
    void Add(size_t i);

    // Whether the record at i is the same device as probe.
    bool Matches(size_t i, const PrinterInfo& probe, DeviceAddressFormCache& probeForm);
    // The first position whose record is the same device as probe, npos
    // for none.
    size_t First(const PrinterInfo& probe, DeviceAddressFormCache& probeForm);
    // Every such position, ascending.
    std::vector<size_t> All(const PrinterInfo& probe, DeviceAddressFormCache& probeForm);

private:
    using Buckets = std::unordered_map<std::wstring, std::set<size_t>>;
    struct Form {
        bool known = false;
        std::optional<std::wstring> form;
    };
    // The buckets a probe's matches are in (the form buckets built first
    // when the probe's address has a form).
    std::vector<const std::set<size_t>*> Candidates(const PrinterInfo& probe, DeviceAddressFormCache& probeForm);
    const std::optional<std::wstring>& FormOf(size_t i);
    void Index(size_t i, bool add);
    void BuildForms(bool withoutMacOnly);

    const PrinterInfoList& m_list;
    std::vector<Form> m_forms;
    // How many "Network" records there are, and of them without a MAC address.
    size_t m_network = 0;
    size_t m_noMac = 0;
    // Every record by address text; those that are not "Network" by
    // address text; the "Network" ones by address text and by MAC address
    // (those with one), those without a MAC address by address text.
    Buckets m_byAddress, m_otherByAddress, m_networkByAddress, m_networkByMac, m_noMacByAddress;
    // By resolved form, built when a probe first needs them: every
    // "Network" record's, and those of the ones without a MAC address.
    Buckets m_networkByForm, m_noMacByForm;
    bool m_formsAll = false;
    bool m_formsNoMac = false;
};
