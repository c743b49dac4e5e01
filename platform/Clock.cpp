// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Clock.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/Application.h"
#include "platform/Internal.h"

namespace {
// Supplies tick counts and sleeps from either the steady clock or a virtual counter that sleeping
// advances. Real sleeps wait on one condition variable or inside the GUI event loop, and EndSleeps
// wakes both kinds and leaves a flag that cuts later ones short.
std::atomic<bool> virtualMode{false};
std::atomic<std::uint32_t> virtualTicks{0};
const auto startTime = std::chrono::steady_clock::now();

std::mutex sleepMutex;
std::condition_variable sleepWake;
bool sleepsEnded = false;
}  // namespace

namespace Clock {

std::uint32_t GetTickCount() {
    if (virtualMode.load(std::memory_order_relaxed)) return virtualTicks.load();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - startTime);
    // The cast wraps after about 49.7 days, so elapsed time should be taken by unsigned
    // subtraction.
    return static_cast<std::uint32_t>(ms.count());
}

void Sleep(std::uint32_t ms) {
    if (virtualMode.load(std::memory_order_relaxed)) {
        virtualTicks.fetch_add(ms);
        return;
    }
    platform_internal::FlushWindowIfGuiThread();
    if (ms == 0) return;
    std::unique_lock lock(sleepMutex);
    // The predicate is tested before waiting, so a sleep begun after EndSleeps returns at once,
    // and stray wake-ups do not shorten one.
    sleepWake.wait_for(lock, std::chrono::milliseconds(ms), [] { return sleepsEnded; });
}

namespace {
// A sleep until ms have passed in which serve(ms left) waits for what wakes
// the GUI thread and handles it; false when it cannot (the sleep goes on plain).
void SleepServing(std::uint32_t ms, bool (*serve)(int)) {
    if (virtualMode.load(std::memory_order_relaxed) || !platform_internal::IsGuiThread()) return Sleep(ms);
    platform_internal::FlushWindowIfGuiThread();
    // A fixed deadline makes time spent handling events count towards the sleep.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        {
            // The lock is released before serving, because a handler may itself call Sleep, which
            // takes the same mutex.
            std::lock_guard lock(sleepMutex);
            if (sleepsEnded) return;
        }
        if (Application && Application->Terminated()) return;
        // Rounding up turns 0.4 ms left into a wait of 1 instead of ending early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        const auto wait = static_cast<int>(left.count());
        if (!serve(wait)) return Sleep(static_cast<std::uint32_t>(wait));
    }
}
}  // namespace

void SleepServingEvents(std::uint32_t ms) { SleepServing(ms, platform_internal::ServeEventsFor); }

void SleepServingAllEvents(std::uint32_t ms) { SleepServing(ms, platform_internal::ServeAllEventsFor); }

void EndSleeps() {
    {
        // Setting the flag under the mutex keeps a sleeper from missing the notification between
        // its test and its wait.
        std::lock_guard lock(sleepMutex);
        sleepsEnded = true;
    }
    sleepWake.notify_all();
    // A sleep that serves the event loop waits there.
    platform_internal::WakeGui();
}

void UseVirtual(bool on) { virtualMode = on; }
bool IsVirtual() { return virtualMode; }

}  // namespace Clock
