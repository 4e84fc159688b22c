/*
 * Every accessor hands its store calls to WithStore as a lambda and sets a local default first. A
 * framework that does not start, or a store that is not opened, therefore leaves version 0 or
 * result kSNMPStoreUnavailable in place. The setters pass any result other than SSNMPRes::SUCCESS
 * to ReportFailedWrite, which writes one debugger line; the getters report nothing.
 */
#include "configdeck/SNMPUtil.h"

#include "scout/framework/Cmn/Common/SInit.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPConfigStorage.h"
#include "win/debug.h"

using namespace HalvernFramework;
using namespace HalvernFramework::SNMPSDK2;

namespace {

// Runs use(store) inside the accessors' frame: the framework started, the
// vendor's store opened, then the store released before the framework.
// False, without calling use, when either cannot be had.
template <class Use> bool WithStore(const CString& vendor, Use use)
{
    // init is declared before store, so the reverse order of destruction releases the store first
    // and the framework after it.
    SInit init;
    if (!init.ensureInitialized())
        return false;
    SSharedPtr<SSNMPConfigStorage> store = SSNMPConfigStorageFactory::CreateDefault(HFString(vendor.GetString()));
    if (!store)
        return false;
    use(*store);
    return true;
}

}  // namespace

unsigned CSNMPUtil::GetVersion(const CString& vendor)
{
    unsigned version = 0;
    WithStore(vendor, [&](SSNMPConfigStorage& store) { version = store.getVersion(); });
    return version;
}

void CSNMPUtil::ReportFailedWrite(const CString& vendor, int result)
{
    CString line;
    line.Format(L"ConfigDeck: the SNMP settings of vendor '%s' were not stored (result %d)\n", vendor.GetString(),
                result);
    OutputDebugStringW(line);
}

unsigned CSNMPV12Util::GetSettings(SSNMPv1SessionSettings& settings)
{
    unsigned version = 0;
    // The version and the settings are read from the same opened store, so both describe one state
    // of the record.
    WithStore(m_vendor, [&](SSNMPConfigStorage& store) {
        version = store.getVersion();
        store.getSNMPSettings(settings);
    });
    return version;
}

int CSNMPV12Util::SetSettings(const SSNMPv1SessionSettings& settings)
{
    // Starting from kSNMPStoreUnavailable means a write that never reached the store is reported
    // as well, with result -1.
    int result = kSNMPStoreUnavailable;
    WithStore(m_vendor, [&](SSNMPConfigStorage& store) { result = store.setSNMPSettings(settings); });
    if (result != SSNMPRes::SUCCESS)
        ReportFailedWrite(m_vendor, result);
    return result;
}

unsigned CSNMPV3Util::GetSettings(SSNMPv3USMSessionSettings& settings)
{
    unsigned version = 0;
    WithStore(m_vendor, [&](SSNMPConfigStorage& store) {
        version = store.getVersion();
        store.getSNMPSettings(settings);
    });
    return version;
}

int CSNMPV3Util::SetSettings(const SSNMPv3USMSessionSettings& settings)
{
    int result = kSNMPStoreUnavailable;
    WithStore(m_vendor, [&](SSNMPConfigStorage& store) { result = store.setSNMPSettings(settings); });
    if (result != SSNMPRes::SUCCESS)
        ReportFailedWrite(m_vendor, result);
    return result;
}
