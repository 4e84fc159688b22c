#include "kernel/mutex_lock_files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "posix/edge.h"
#include "win/error.h"
#include "win/wtext.h"

namespace tessel::platform::detail {

namespace {

// Leaves room for the suffixes within the system's 255-byte file names.
constexpr size_t kMaxFileName = 200;

std::string FileNameOf(const std::wstring& name)
{
    std::string utf8 = WideToUtf8(name);
    std::string out;
    for (unsigned char c : utf8) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.';
        if (plain && !(out.empty() && c == '.')) {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    if (out.size() > kMaxFileName) {
        // Too long for a file name: keep a readable start and tell names apart by a hash of the whole.
        uint64_t hash = 14695981039346656037ull;  // FNV-1a
        for (unsigned char c : utf8)
            hash = (hash ^ c) * 1099511628211ull;
        char tail[20];
        snprintf(tail, sizeof tail, "~%016llx", static_cast<unsigned long long>(hash));
        out = out.substr(0, kMaxFileName - 17) + tail;
    }
    return out;
}

int OpenFile(const std::string& path, bool create)
{
    return open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600);
}

int Flock(int fd, int operation)
{
    int rc;
    do {
        rc = flock(fd, operation);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

// Holds the folder's gate: existence checks and removals happen one process at a time.
class Gate {
public:
    explicit Gate(const std::string& folder) : fd_(OpenFile(folder + "/.gate", true))
    {
        if (fd_ >= 0 && Flock(fd_, LOCK_EX) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~Gate()
    {
        if (fd_ >= 0)
            close(fd_);  // also drops the lock
    }
    bool Held() const { return fd_ >= 0; }

private:
    int fd_;
};

}  // namespace

MutexLockFiles::MutexLockFiles(std::string base, int existenceFd, int ownerFd, bool owned)
    : base_(std::move(base)), existenceFd_(existenceFd), ownerFd_(ownerFd), owned_(owned)
{
}

std::unique_ptr<MutexLockFiles> MutexLockFiles::Open(const std::wstring& name, bool create, bool own, bool* existed)
{
    std::string folder;
    const DWORD made = RuntimeFolder(folder);
    if (made != ERROR_SUCCESS) {
        SetLastError(made);
        return nullptr;
    }
    Gate gate(folder);
    if (!gate.Held()) {
        SetLastErrorFromErrno(errno, folder + "/.gate");
        return nullptr;
    }
    std::string base = folder + "/" + FileNameOf(name);
    int existence = OpenFile(base + ".mutex", create);
    if (existence < 0) {
        SetLastErrorFromErrno(errno, base + ".mutex");
        return nullptr;
    }
    // Under the gate only holders keep locks on the file, and they keep shared ones.
    *existed = Flock(existence, LOCK_EX | LOCK_NB) != 0;
    if (!*existed && !create) {
        unlink((base + ".mutex").c_str());  // left by a process that died
        unlink((base + ".owner").c_str());
        close(existence);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    int owner = OpenFile(base + ".owner", true);
    if (owner < 0 || Flock(existence, LOCK_SH | LOCK_NB) != 0) {
        SetLastErrorFromErrno(errno, base + ".owner");
        if (owner >= 0)
            close(owner);
        close(existence);
        return nullptr;
    }
    bool owned = false;
    if (!*existed) {
        // A new name starts unowned, whatever a process that died left in the file.
        if (pwrite(owner, "0", 1, 0) != 1) {
            // Only the abandonment report could be wrong.
        }
        if (own)
            owned = Flock(owner, LOCK_EX | LOCK_NB) == 0;
    }
    return std::unique_ptr<MutexLockFiles>(new MutexLockFiles(std::move(base), existence, owner, owned));
}

MutexLockFiles::~MutexLockFiles()
{
    if (owned_)
        Disown(false);
    std::string folder = base_.substr(0, base_.rfind('/'));
    Gate gate(folder);
    // The last holder removes the name: nobody else holds the existence lock,
    // and nobody can take it while we hold the gate.
    if (gate.Held() && Flock(existenceFd_, LOCK_EX | LOCK_NB) == 0) {
        unlink((base_ + ".mutex").c_str());
        unlink((base_ + ".owner").c_str());
    }
    close(ownerFd_);
    close(existenceFd_);
}

bool MutexLockFiles::TryOwn(bool* abandoned)
{
    *abandoned = false;
    if (!owned_) {
        if (Flock(ownerFd_, LOCK_EX | LOCK_NB) != 0)
            return false;
        owned_ = true;
    }
    char mark = 0;
    *abandoned = pread(ownerFd_, &mark, 1, 0) == 1 && mark == '1';
    return true;
}

void MutexLockFiles::MarkOwned()
{
    if (pwrite(ownerFd_, "1", 1, 0) != 1) {
        // A full disk only loses the abandonment report; ownership is the lock itself.
    }
}

void MutexLockFiles::Disown(bool clean)
{
    if (!owned_)
        return;
    if (clean && pwrite(ownerFd_, "0", 1, 0) != 1) {
        // As in MarkOwned.
    }
    Flock(ownerFd_, LOCK_UN);
    owned_ = false;
}

}  // namespace tessel::platform::detail
