#include "platform/Clock.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/Internal.h"

namespace {
std::atomic<bool> virtualMode{false};
std::atomic<std::uint32_t> virtualTicks{0};
const auto startTime = std::chrono::steady_clock::now();
}  // namespace

namespace Clock {

std::uint32_t GetTickCount() {
    if (virtualMode.load(std::memory_order_relaxed)) return virtualTicks.load();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - startTime);
    return static_cast<std::uint32_t>(ms.count());
}

void Sleep(std::uint32_t ms) {
    if (virtualMode.load(std::memory_order_relaxed)) {
        virtualTicks.fetch_add(ms);
        return;
    }
    platform_internal::FlushWindowIfGuiThread();
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void UseVirtual(bool on) { virtualMode = on; }
bool IsVirtual() { return virtualMode; }

}  // namespace Clock
