// The lock that copies of the game running at once take on their preferences file.
//
// Two locks in a small file beside the store ("<path>.lock", never moved or set aside): the start
// lock, held only while a copy looks at the file and makes or opens it, so that starts happen
// one at a time; and the session lock, held shared by every copy that has the file open. A
// copy that can take the session lock whole knows that no other copy uses the file, and only
// then may it judge the file damaged and set it aside, or make a new one in its place. The
// system drops both locks of a copy that dies, however it ends.
#pragma once

#include <string>

class PreferenceFileLock {
public:
    PreferenceFileLock() = default;
    PreferenceFileLock(const PreferenceFileLock&) = delete;
    PreferenceFileLock& operator=(const PreferenceFileLock&) = delete;
    ~PreferenceFileLock() { Release(); }

    enum class Taken {
        Locked,     // the start lock is this copy's
        Unlockable, // no lock file can be made: a folder where no store can be written either
        Busy,       // another copy kept the start lock far longer than a start takes
    };
    // Opens (or makes) the lock file of the store at `storePath` and waits for the start lock;
    // `why` says what went wrong when it was not taken.
    Taken BeginStart(const std::string& storePath, std::string& why);
    // True when this copy alone has the file: no other copy holds the session lock.
    bool Alone();
    // From the end of the start until Release: the session lock, shared, and the start lock
    // given back to the next copy that starts.
    void EndStart();
    // Both locks go, and the lock file is closed (it stays on the disk for the next start).
    void Release();

private:
    int fd_ = -1;
};
