// SPDX-License-Identifier: GPL-3.0-or-later
// The single-instance lock: a lock file named after the mutex in
// $XDG_RUNTIME_DIR (or /tmp/kador-UID when unset), held with flock for the
// life of the object. The kernel drops the lock when the process ends.
//
// The copy holding it listens on a local socket beside the lock file; a
// second start asks it there to bring its window to the front.
#pragma once
#include <functional>
#include <memory>
#include <string>

class SingleInstanceLock {
public:
    SingleInstanceLock();
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // True when this process now holds the lock named name; false when
    // another process holds it or the lock file cannot be made.
    bool Acquire(const char* name);
    // Acquire failed because another process holds the lock.
    bool HeldByAnother() const { return Busy; }
    void Release();
    // Where the lock file for name lies.
    static std::string LockPath(const char* name);
    // Where the lock's holder listens.
    static std::string SocketPath(const char* name);

    // With the lock held, on the GUI thread once the application exists:
    // a request of a second start runs raise there, and is answered. False
    // when the socket cannot be made (the program goes on without it).
    bool Listen(std::function<void()> raise);
    // A second start: asks the holder of the lock name to raise its window;
    // true when it answered within timeoutMs that it did.
    static bool AskToRaise(const char* name, int timeoutMs = 2000);
    // No more requests are taken (the window is going).
    void StopListening();

private:
    int Fd = -1;
    bool Busy = false;
    std::string Name;
    int ListenFd = -1;
    struct Listener;
    std::unique_ptr<Listener> Listening;
};
