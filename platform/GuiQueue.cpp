// SPDX-License-Identifier: GPL-3.0-or-later
// The queue of hand-overs from other threads to the GUI thread. A caller
// queues its call and blocks on a condition variable until the GUI thread
// has run it, so everything either side wrote before the hand-over is seen
// by the other after it.
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/Internal.h"

namespace {

struct Request {
    const std::function<void()>* Fn;
    bool Done = false;
    std::exception_ptr Error;
};

std::mutex queueMutex;
std::condition_variable queueChanged;   // GUI side: work arrived or state changed
std::condition_variable requestDone;    // caller side: a request finished
std::deque<Request*> pending;
std::deque<std::function<void()>> posted;  // PostToGui: nobody waits for them
unsigned stateGeneration = 0;
std::thread::id guiThread = std::this_thread::get_id();
std::function<void()> flushHook;
std::function<void()> wakeHook;

}  // namespace

namespace platform_internal {

void SetGuiThreadToCurrent() { guiThread = std::this_thread::get_id(); }
void SetWakeHook(std::function<void()> hook) { wakeHook = std::move(hook); }

bool IsGuiThread() { return std::this_thread::get_id() == guiThread; }

void RunOnGui(const std::function<void()>& fn) {
    if (IsGuiThread()) {
        fn();
        return;
    }
    Request r{&fn, false, nullptr};
    {
        std::lock_guard lock(queueMutex);
        pending.push_back(&r);
    }
    queueChanged.notify_all();
    WakeGui();
    std::unique_lock lock(queueMutex);
    requestDone.wait(lock, [&] { return r.Done; });
    if (r.Error) std::rethrow_exception(r.Error);
}

void PostToGui(std::function<void()> fn) {
    {
        std::lock_guard lock(queueMutex);
        posted.push_back(std::move(fn));
    }
    queueChanged.notify_all();
    WakeGui();
}

void ServeGuiQueue() {
    for (;;) {
        Request* r = nullptr;
        std::function<void()> post;
        {
            std::lock_guard lock(queueMutex);
            if (!posted.empty()) {
                post = std::move(posted.front());
                posted.pop_front();
            } else if (!pending.empty()) {
                r = pending.front();
                pending.pop_front();
            } else {
                return;
            }
        }
        if (post) {
            try {
                post();
            } catch (...) {
            }
            continue;
        }
        try {
            (*r->Fn)();
        } catch (...) {
            r->Error = std::current_exception();
        }
        {
            std::lock_guard lock(queueMutex);
            r->Done = true;
        }
        requestDone.notify_all();
    }
}

void WakeGui() {
    if (wakeHook) wakeHook();
}

void NotifyStateChanged() {
    {
        std::lock_guard lock(queueMutex);
        ++stateGeneration;
    }
    queueChanged.notify_all();
    WakeGui();
}

void WaitForGuiWork(int ms) {
    {
        std::unique_lock lock(queueMutex);
        unsigned seen = stateGeneration;
        queueChanged.wait_for(lock, std::chrono::milliseconds(ms),
                              [&] { return !pending.empty() || !posted.empty() || stateGeneration != seen; });
    }
    ServeGuiQueue();
}

void SetFlushHook(std::function<void()> hook) { flushHook = std::move(hook); }

void FlushWindowIfGuiThread() {
    if (flushHook && IsGuiThread()) flushHook();
}

}  // namespace platform_internal
