// The single-instance lock: a lock file named after the mutex in
// $XDG_RUNTIME_DIR (or /tmp/kador-UID when unset), held with flock for the
// life of the object. The kernel drops the lock when the process ends.
#pragma once
#include <string>

class SingleInstanceLock {
public:
    SingleInstanceLock() = default;
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // True when this process now holds the lock named name; false when
    // another process holds it or the lock file cannot be made.
    bool Acquire(const char* name);
    void Release();
    // Where the lock file for name lies.
    static std::string LockPath(const char* name);

private:
    int Fd = -1;
};
