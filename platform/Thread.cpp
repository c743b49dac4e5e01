// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Thread.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

#include "platform/Clock.h"
#include "platform/Internal.h"

namespace {
// Guards registry alone. Code that deletes or joins a thread must release it first, because
// ~TThread locks it too and the mutex is not recursive.
std::mutex registryMutex;
std::vector<TThread*> registry;  // threads started and not yet released
}  // namespace

TThread::TThread(bool CreateSuspended) : StartSuspended(CreateSuspended) {}

TThread::~TThread() {
    // Destroying a joinable std::thread ends the program, so the worker is joined, or detached
    // when the object is deleted from its own thread, which cannot join itself.
    if (Worker.joinable()) {
        if (Worker.get_id() == std::this_thread::get_id()) Worker.detach();
        else Worker.join();
    }
    std::lock_guard lock(registryMutex);
    registry.erase(std::remove(registry.begin(), registry.end(), this), registry.end());
}

void TThread::Start() {
    {
        std::lock_guard lock(registryMutex);
        registry.push_back(this);
    }
    // Set before the worker exists, so Run finds the count at 1 and holds Execute back until the
    // first Resume.
    if (StartSuspended) SuspendCount = 1;
    Worker = std::thread([this] { Run(); });
}

void TThread::Run() {
    {
        std::unique_lock lock(StateMutex);
        StateChanged.wait(lock, [&] { return SuspendCount == 0; });
    }
    // An exception leaving a thread's function would end the whole program, so it is reported and
    // the normal ending still follows.
    try {
        Execute();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kador: thread stopped by an exception: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "kador: thread stopped by an exception\n");
    }
    if (OnTerminate) {
        try {
            Synchronize(OnTerminate);
        } catch (...) {
        }
    }
    // Set only after OnTerminate has returned: from here on ReapFinished may delete the object.
    FinishedFlag = true;
    platform_internal::NotifyStateChanged();
}

void TThread::Suspend() {
    SuspendWhile([] { return true; });
}

void TThread::SuspendWhile(const std::function<bool()>& pred) {
    std::unique_lock lock(StateMutex);
    if (!pred()) return;
    // Waits for the count to fall back to its value on entry, so suspensions nest: entered at 1,
    // it raises the count to 2 and returns at 1. A Resume that comes while the lock is released is
    // not lost, as the wait tests the count before sleeping.
    const int target = SuspendCount;
    ++SuspendCount;
    lock.unlock();
    platform_internal::NotifyStateChanged();
    lock.lock();
    StateChanged.wait(lock, [&] { return SuspendCount <= target; });
}

void TThread::Resume() {
    {
        std::lock_guard lock(StateMutex);
        if (SuspendCount == 0) return;
        --SuspendCount;
    }
    StateChanged.notify_all();
}

bool TThread::Suspended() const {
    std::lock_guard lock(StateMutex);
    return SuspendCount > 0;
}

void TThread::Terminate() {
    TerminateFlag = true;
    // The program is ending: a sleep of this thread (a pause, a fade) must
    // not keep it alive, nor what is left of its end procedure.
    Clock::EndSleeps();
}

void TThread::Synchronize(const std::function<void()>& fn) { platform_internal::RunOnGui(fn); }

void TThread::WaitFor() {
    if (Worker.joinable() && Worker.get_id() != std::this_thread::get_id()) Worker.join();
}

void TThread::ReapFinished() {
    std::vector<TThread*> done;
    {
        std::lock_guard lock(registryMutex);
        // The exchange on Reaped lets just one caller collect a given thread, so none is deleted
        // twice.
        for (TThread* t : registry)
            if (t->Finished() && t->FreeOnTerminate && !t->Reaped.exchange(true)) done.push_back(t);
    }
    for (TThread* t : done) delete t;
}

void TThread::FinishAll() {
    for (;;) {
        platform_internal::ServeGuiQueue();
        bool running = false;
        {
            std::lock_guard lock(registryMutex);
            for (TThread* t : registry) {
                if (t->Finished()) continue;
                running = true;
                if (t->Suspended()) {
                    // Nobody is left to answer its wait: let it end.
                    t->Terminate();
                    // Undoes one suspension per pass; a thread suspended more deeply is resumed
                    // again on the next rounds.
                    t->Resume();
                }
            }
        }
        ReapFinished();
        if (!running) break;
        platform_internal::WaitForGuiWork(50);
    }
    // Finished turns true shortly before the worker really returns, so the remaining threads are
    // joined as well, from a copy and without the lock.
    std::vector<TThread*> rest;
    {
        std::lock_guard lock(registryMutex);
        rest = registry;
    }
    for (TThread* t : rest) t->WaitFor();
}
