#include "platform/prefs/backend/PreferenceFileLock.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

// The bytes of the lock file that stand for each lock.
constexpr off_t kStartByte = 0;
constexpr off_t kSessionByte = 1;

// Another copy's start takes a few milliseconds; one stuck far longer (stopped in a debugger,
// say) must not freeze this one, which then goes on as if the file were in use.
constexpr auto kStartWait = std::chrono::seconds(5);
constexpr auto kPollInterval = std::chrono::milliseconds(2);

#if defined(F_OFD_SETLK) && !defined(__EMSCRIPTEN__)
// Open-file-description locks: held by this open file, not by the process, so that no other
// open or close of the same file in this process can drop them.
bool SetLock(int fd, off_t byte, short type) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}
#else
// The browser runs one copy of the game: there is nobody to share the file with.
bool SetLock(int, off_t, short) {
    return true;
}
#endif

} // namespace

PreferenceFileLock::Taken PreferenceFileLock::BeginStart(const std::string& storePath,
                                                         std::string& why) {
    Release();
    const std::string name = storePath + ".lock";
    fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd_ < 0) {
        why = "cannot open " + name + ": " + std::strerror(errno);
        return Taken::Unlockable;
    }
    const auto deadline = std::chrono::steady_clock::now() + kStartWait;
    while (!SetLock(fd_, kStartByte, F_WRLCK)) {
        if (errno != EAGAIN && errno != EACCES && errno != EINTR) {
            why = "cannot lock " + name + ": " + std::strerror(errno);
            Release();
            return Taken::Unlockable;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            // The file stays open, so that this copy's session lock still tells later ones.
            why = "another copy of the game has been starting on it for too long";
            return Taken::Busy;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    return Taken::Locked;
}

bool PreferenceFileLock::Alone() {
    return fd_ >= 0 && SetLock(fd_, kSessionByte, F_WRLCK);
}

void PreferenceFileLock::EndStart() {
    if (fd_ < 0) {
        return;
    }
    // Shared: every other copy that starts while this one runs sees it there. A whole lock
    // turns shared in one step, and no other start can come between, since this copy still
    // holds the start lock.
    SetLock(fd_, kSessionByte, F_RDLCK);
    SetLock(fd_, kStartByte, F_UNLCK);
}

void PreferenceFileLock::Release() {
    if (fd_ >= 0) {
        ::close(fd_); // drops every lock of this open file
        fd_ = -1;
    }
}
