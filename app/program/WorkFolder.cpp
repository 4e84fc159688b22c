/*
 * Keeps the work folder, its prepared mark and the last diagnosis URL in one function-local
 * object. Every getter and setter takes its mutex, and the getters return copies made while the
 * lock is held.
 */
#include "app/program/WorkFolder.h"

#include <mutex>

namespace {

struct ServiceState {
    std::mutex lock;
    CString workFolder;
    bool prepared = false;
    CString diagnosisUrl;
};

// Constructed on the first call, and C++ makes that construction thread-safe, so any worker thread
// may be the first caller.
ServiceState& State()
{
    static ServiceState state;
    return state;
}

}  // namespace

CString WorkFolder()
{
    std::lock_guard<std::mutex> held(State().lock);
    return State().workFolder;
}

void SetWorkFolder(const CString& folder, bool prepared)
{
    std::lock_guard<std::mutex> held(State().lock);
    State().workFolder = folder;
    State().prepared = prepared;
}

CString PreparedWorkFolder()
{
    std::lock_guard<std::mutex> held(State().lock);
    // An unprepared folder reads as empty here, while WorkFolder still returns it.
    return State().prepared ? State().workFolder : CString();
}

CString StoredDiagnosisUrl()
{
    std::lock_guard<std::mutex> held(State().lock);
    return State().diagnosisUrl;
}

void StoreDiagnosisUrl(const CString& url)
{
    std::lock_guard<std::mutex> held(State().lock);
    State().diagnosisUrl = url;
}
