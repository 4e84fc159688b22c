/*
 * Finds which records of a device list denote the same device as a probe record. Records are
 * bucketed by address text, MAC address and a parsed address form, so a lookup tests only
 * candidates rather than every record. Remove and Add take a record out of the buckets and put it
 * back by its index, using its current fields; a record should change only between those two
 * calls. The form buckets are built the first time a probe needs them and kept current by Index
 * afterwards. Each candidate is confirmed through SameDeviceRule; First gives the lowest matching
 * index or npos, and All gives every match in ascending order.
 */
#include "scout/dialog/DeviceIdentity.h"

#include <algorithm>

#include "scout/framework/Cmn/NetSDK/SIPAddress.h"

// Parses the text as an address or a host name and returns its toString(true) form. When parsing
// fails it returns nullopt, so the record takes part in no form comparison.
std::optional<std::wstring> DeviceAddressForm(const CString& address)
{
    using HalvernFramework::NetSDK::SIPAddress;
    SIPAddress parsed;
    if (!SIPAddress::FromStringOrHostName(address.GetString(), parsed))
        return std::nullopt;
    return std::wstring(parsed.toString(true).c_str());
}

namespace {

bool IsNetwork(const PrinterInfo& record)
{
    return record.iotype == L"Network";
}

// A bucket that becomes empty is erased, so Bucket returns nullptr for it and lookups skip it.
template <class Buckets> void Put(Buckets& buckets, const CString& key, size_t i, bool add)
{
    const std::wstring text = key.GetString();
    if (add) {
        buckets[text].insert(i);
        return;
    }
    const auto found = buckets.find(text);
    if (found == buckets.end())
        return;
    found->second.erase(i);
    if (found->second.empty())
        buckets.erase(found);
}

template <class Buckets> const std::set<size_t>* Bucket(const Buckets& buckets, const std::wstring& key)
{
    const auto found = buckets.find(key);
    return found == buckets.end() ? nullptr : &found->second;
}

}  // namespace

// Every record is indexed at construction. Form buckets are not built here but on first need.
DeviceIdentityIndex::DeviceIdentityIndex(const PrinterInfoList& list) : m_list(list), m_forms(list.size())
{
    for (size_t i = 0; i < m_list.size(); ++i)
        Index(i, true);
}

void DeviceIdentityIndex::Remove(size_t i)
{
    Index(i, false);
    // The cached form is cleared, so a record changed before Add is parsed anew.
    m_forms[i] = Form();
}

void DeviceIdentityIndex::Add(size_t i)
{
    Index(i, true);
}

void DeviceIdentityIndex::Index(size_t i, bool add)
{
    const PrinterInfo& record = m_list[i];
    Put(m_byAddress, record.ipaddress, i, add);
    // Records that are not "Network" go only into the address buckets, never into the MAC or form
    // buckets.
    if (!IsNetwork(record)) {
        Put(m_otherByAddress, record.ipaddress, i, add);
        return;
    }
    const bool withMac = !record.macaddress.IsEmpty();
    if (add)
        ++m_network;
    else
        --m_network;
    Put(m_networkByAddress, record.ipaddress, i, add);
    if (withMac) {
        Put(m_networkByMac, record.macaddress, i, add);
    } else {
        if (add)
            ++m_noMac;
        else
            --m_noMac;
        Put(m_noMacByAddress, record.ipaddress, i, add);
    }
    // Once the form buckets are in use they stay whole; a record that
    // leaves them takes the form it was put in by (never resolved anew).
    const bool inAll = m_formsAll;
    const bool inNoMac = m_formsNoMac && !withMac;
    if (!inAll && !inNoMac)
        return;
    // A form that was never resolved means the record was never put into a form bucket, so there
    // is nothing to take out.
    if (!add && !m_forms[i].known)
        return;
    const std::optional<std::wstring>& form = FormOf(i);
    if (!form)
        return;
    const CString key(form->c_str());
    if (inAll)
        Put(m_networkByForm, key, i, add);
    if (inNoMac)
        Put(m_noMacByForm, key, i, add);
}

// Parses at most once per index and caches the result, nullopt included. The returned reference
// points into m_forms.
const std::optional<std::wstring>& DeviceIdentityIndex::FormOf(size_t i)
{
    Form& form = m_forms[i];
    if (!form.known) {
        form.form = DeviceAddressForm(m_list[i].ipaddress);
        form.known = true;
    }
    return form.form;
}

void DeviceIdentityIndex::BuildForms(bool withoutMacOnly)
{
    // The no-MAC form buckets are also built by a full build, so asking for them after either
    // build returns at once.
    if (withoutMacOnly ? m_formsNoMac || m_formsAll : m_formsAll)
        return;
    for (size_t i = 0; i < m_list.size(); ++i) {
        const PrinterInfo& record = m_list[i];
        if (!IsNetwork(record))
            continue;
        const bool withMac = !record.macaddress.IsEmpty();
        if (withoutMacOnly && withMac)
            continue;
        const std::optional<std::wstring>& form = FormOf(i);
        if (!form)
            continue;
        if (!withoutMacOnly)
            m_networkByForm[*form].insert(i);
        // Skipped when the no-MAC buckets already exist, so a full build after a no-MAC build adds
        // only the network-wide buckets.
        if (!withMac && !m_formsNoMac)
            m_noMacByForm[*form].insert(i);
    }
    m_formsNoMac = true;
    if (!withoutMacOnly)
        m_formsAll = true;
}

std::vector<const std::set<size_t>*> DeviceIdentityIndex::Candidates(const PrinterInfo& probe,
                                                                     DeviceAddressFormCache& probeForm)
{
    std::vector<const std::set<size_t>*> buckets;
    const std::wstring address = probe.ipaddress.GetString();
    // The probe not "Network": any record with its address text.
    if (!IsNetwork(probe)) {
        buckets.push_back(Bucket(m_byAddress, address));
        return buckets;
    }
    // A record that is not "Network": its address text.
    buckets.push_back(Bucket(m_otherByAddress, address));
    if (!probe.macaddress.IsEmpty()) {
        // "Network" with a MAC address: those with one by it alone; those
        // without one by address text or form.
        buckets.push_back(Bucket(m_networkByMac, probe.macaddress.GetString()));
        buckets.push_back(Bucket(m_noMacByAddress, address));
        // The form is parsed and the buckets are built only when some record lacks a MAC address
        // and the probe has a form.
        if (m_noMac > 0 && probeForm.Get()) {
            BuildForms(true);
            buckets.push_back(Bucket(m_noMacByForm, *probeForm.Get()));
        }
    } else {
        // Without a MAC address: every "Network" record by address text or form.
        buckets.push_back(Bucket(m_networkByAddress, address));
        if (m_network > 0 && probeForm.Get()) {
            BuildForms(false);
            buckets.push_back(Bucket(m_networkByForm, *probeForm.Get()));
        }
    }
    return buckets;
}

bool DeviceIdentityIndex::Matches(size_t i, const PrinterInfo& probe, DeviceAddressFormCache& probeForm)
{
    return SameDeviceRule(
        m_list[i], probe, [&]() -> const std::optional<std::wstring>& { return FormOf(i); },
        [&]() -> const std::optional<std::wstring>& { return probeForm.Get(); });
}

size_t DeviceIdentityIndex::First(const PrinterInfo& probe, DeviceAddressFormCache& probeForm)
{
    // Buckets are ordered sets, so within a bucket the scan stops at the first index not below the
    // best so far. Across buckets first only shrinks; for example, if one bucket yields 7 and a
    // later one holds {3, 9}, the result becomes 3.
    size_t first = npos;
    for (const std::set<size_t>* bucket : Candidates(probe, probeForm)) {
        if (!bucket)
            continue;
        // Every member is a match by the way it was put in; the rule
        // checks it all the same.
        for (size_t i : *bucket) {
            if (i >= first)
                break;
            if (Matches(i, probe, probeForm)) {
                first = i;
                break;
            }
        }
    }
    return first;
}

std::vector<size_t> DeviceIdentityIndex::All(const PrinterInfo& probe, DeviceAddressFormCache& probeForm)
{
    std::vector<size_t> all;
    for (const std::set<size_t>* bucket : Candidates(probe, probeForm)) {
        if (bucket)
            all.insert(all.end(), bucket->begin(), bucket->end());
    }
    // A record without a MAC address can sit in both an address bucket and a form bucket, so
    // duplicates are removed before the rule filters the candidates.
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    all.erase(std::remove_if(all.begin(), all.end(), [&](size_t i) { return !Matches(i, probe, probeForm); }),
              all.end());
    return all;
}
