/*
 * Holds one lazily created DeviceListUtil behind an atomic pointer and merges device records by
 * key. GetInstance and ReleaseInstance share GetInstanceLock for creation and deletion.
 * MergeDeviceList fills a sorted map from key to the chosen record, then moves the survivors out.
 */
#include "engine/util/DeviceListUtil.h"

#include <atomic>
#include <map>

#include "engine/util/SyncLock.h"

namespace {

std::atomic<DeviceListUtil*> g_instance{nullptr};

}  // namespace

// Double-checked: the lock-free acquire load serves the common case, and the relaxed reload under
// the lock is enough because the lock orders it against the store.
DeviceListUtil* DeviceListUtil::GetInstance()
{
    DeviceListUtil* instance = g_instance.load(std::memory_order_acquire);
    if (instance)
        return instance;
    ScopedSyncLock held(GetInstanceLock());
    instance = g_instance.load(std::memory_order_relaxed);
    if (!instance) {
        instance = new DeviceListUtil;
        g_instance.store(instance, std::memory_order_release);
    }
    return instance;
}

void DeviceListUtil::ReleaseInstance()
{
    if (!g_instance.load(std::memory_order_acquire))
        return;
    ScopedSyncLock held(GetInstanceLock());
    delete g_instance.exchange(nullptr, std::memory_order_acq_rel);
}

std::vector<DeviceInfoRecord>& DeviceListUtil::MergeDeviceList(std::vector<DeviceInfoRecord>& out,
                                                               const std::vector<DeviceInfoRecord>& in)
{
    std::map<CString, DeviceInfoRecord> kept;
    for (const DeviceInfoRecord& record : in) {
        const CString& key = record.connectionKind ? record.portName : record.ipAddress;
        auto found = kept.find(key);
        if (found == kept.end()) {
            kept.emplace(key, record);
            continue;
        }
        const bool replace =
            record.connectionKind ? !found->second.spareFlag1 : record.spareFlag1 || found->second.spareValue4 == 0;
        if (replace)
            found->second = record;
    }
    // Building into a separate vector and moving it into out last lets out be the same vector as
    // in.
    std::vector<DeviceInfoRecord> merged;
    merged.reserve(kept.size());
    for (auto& entry : kept)
        merged.push_back(std::move(entry.second));
    out = std::move(merged);
    return out;
}
