#include "win/netsnmp.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "posix/edge.h"
#include "win/debug.h"

namespace tessel::platform {

namespace {

constexpr const char* kLogToken = "tessel-debug-output";

std::mutex& StartLock()
{
    static std::mutex* lock = new std::mutex;  // used until the last static destructor
    return *lock;
}

// The folder net-snmp may keep its state in while the process runs.
struct PrivateFolder {
    std::string path;
    ~PrivateFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
};

std::string MakePrivateFolder()
{
    static PrivateFolder folder;
    const std::optional<std::string> tmp = ReadEnvironment("TMPDIR");
    std::string pattern = (tmp && !tmp->empty() ? *tmp : std::string("/tmp")) + "/netsnmp-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return "/nonexistent/netsnmp";
    folder.path = pattern;
    // Made here so that net-snmp has nothing to create (and log) itself.
    mkdir((pattern + "/cert_indexes").c_str(), 0700);
    mkdir((pattern + "/mibs").c_str(), 0700);
    return pattern;
}

int ToDebugOutput(netsnmp_log_handler*, int, const char* text)
{
    OutputDebugStringA(text);
    return 1;
}

// The handler lives in net-snmp's list, which every user of the process
// shares; found again by its token. A user that switches every log off
// (snmp_disable_log) leaves net-snmp writing to standard error: enabled again
// here. Called under the start lock.
void Route()
{
    netsnmp_log_handler* handler = netsnmp_find_loghandler(kLogToken);
    if (!handler) {
        handler = netsnmp_register_loghandler(NETSNMP_LOGHANDLER_NONE, LOG_DEBUG);
        if (!handler)
            return;
        handler->handler = ToDebugOutput;
        handler->token = strdup(kLogToken);
    }
    netsnmp_enable_this_loghandler(handler);
}

}  // namespace

void RouteNetSnmpLog()
{
    std::lock_guard<std::mutex> guard(StartLock());
    Route();
}

void StartNetSnmp(const char* application)
{
    std::lock_guard<std::mutex> guard(StartLock());
    Route();
    if (netsnmp_ds_get_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_APPTYPE))
        return;  // started already, by this or another part of the process
    const std::string folder = MakePrivateFolder();
    for (int setting :
         {NETSNMP_DS_LIB_DONT_READ_CONFIGS, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD,
          NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, NETSNMP_DS_LIB_DONT_PERSIST_STATE,
          NETSNMP_DS_LIB_DONT_LOAD_HOST_FILES, NETSNMP_DS_LIB_NO_TOKEN_WARNINGS, NETSNMP_DS_LIB_ALARM_DONT_USE_SIG})
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, setting, 1);
    netsnmp_ds_set_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_PERSISTENT_DIR, folder.c_str());
    netsnmp_set_mib_directory((folder + "/mibs").c_str());
    // net-snmp reads the MIB modules to load only from the environment: none.
    // (Not under the environment lock while net-snmp starts: its log lines
    // reach the debugger output, which reads the environment.)
    std::optional<std::string> saved;
    {
        std::lock_guard<std::mutex> environment(EnvironmentLock());
        if (const char* mibs = getenv("MIBS"))
            saved = mibs;
        setenv("MIBS", "", 1);
    }
    init_snmp(application ? application : "");
    std::lock_guard<std::mutex> environment(EnvironmentLock());
    if (saved)
        setenv("MIBS", saved->c_str(), 1);
    else
        unsetenv("MIBS");
}

void AddNetSnmpUserWithoutName()
{
    std::lock_guard<std::mutex> guard(StartLock());
    static bool added = false;
    if (added)
        return;
    if (usmUser* user = usm_create_user()) {
        usm_add_user(user);
        added = true;
    }
}

}  // namespace tessel::platform
