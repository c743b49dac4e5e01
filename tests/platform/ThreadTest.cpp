// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/Application.h"
#include "platform/Thread.h"

namespace {

// Runs lambdas as thread bodies to check suspending, resuming, hand-overs to the GUI thread and
// the final clean-up. The wrapper starts its thread on construction and waits for it on
// destruction, so whatever a body captures by reference must be declared before the thread. A body
// that calls Synchronize also needs the test's own thread to serve it, through PumpUntil or
// FinishAll.
class LambdaThread : public TThread {
public:
    explicit LambdaThread(std::function<void(LambdaThread&)> body, bool suspended = false)
        : TThread(suspended), Body(std::move(body)) {
        // Body is already set here, which matters because the new thread may enter Execute at
        // once.
        Start();
    }
    // Body is destroyed after this wait, so the thread can't still be running it.
    ~LambdaThread() override { WaitFor(); }

protected:
    void Execute() override { Body(*this); }

private:
    std::function<void(LambdaThread&)> Body;
};

// Runs the GUI event loop until done() or the deadline; false on timeout.
bool PumpUntil(const std::function<bool()>& done, int ms = 5000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Application->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

// The start-up handshake: the thread waits while the flag is 0; the other side
// sets the flag, then resumes the thread only if it is suspended.
TEST(Thread, HandshakeCannotLoseTheWakeUpInEitherOrder) {
    for (int round = 0; round < 200; ++round) {
        std::atomic<int> ready{0};
        std::atomic<bool> ran{false};
        LambdaThread t([&](LambdaThread& self) {
            self.SuspendWhile([&] { return ready.load() == 0; });
            ran = true;
        });
        // Odd rounds wait 5 to 995 microseconds and even rounds not at all, so the flag meets the
        // thread at different points of its start.
        if (round % 2) std::this_thread::sleep_for(std::chrono::microseconds(round * 5));
        ready = 1;
        if (t.Suspended()) t.Resume();
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!ran && std::chrono::steady_clock::now() < end) std::this_thread::yield();
        ASSERT_TRUE(ran) << "lost wake-up in round " << round;
    }
}

TEST(Thread, WindowFirstMeansTheThreadNeverSuspends) {
    std::atomic<int> ready{1};
    std::atomic<bool> suspendedEver{false};
    LambdaThread t([&](LambdaThread& self) { self.SuspendWhile([&] { return ready.load() == 0; }); });
    // Nobody calls Resume here, so this returns only because the body never suspended.
    t.WaitFor();
    EXPECT_FALSE(t.Suspended());
    (void)suspendedEver;
}

TEST(Thread, ResumeOfARunningThreadIsNotBanked) {
    // 0 holds the body in its loop, 1 lets it reach Suspend, and 3 shows that it got past it.
    std::atomic<int> stage{0};
    LambdaThread t([&](LambdaThread& self) {
        while (stage.load() == 0) std::this_thread::yield();
        self.Suspend();
        stage = 3;
    });
    t.Resume();  // not suspended: nothing happens
    stage = 1;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!t.Suspended() && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    ASSERT_TRUE(t.Suspended());
    // Time for a remembered Resume to show itself by moving stage to 3.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(stage.load(), 1) << "the earlier Resume must not end this Suspend";
    t.Resume();
    t.WaitFor();
    EXPECT_EQ(stage.load(), 3);
}

TEST(Thread, SynchronizeRunsOnTheGuiThreadWhileTheCallerBlocks) {
    const auto gui = std::this_thread::get_id();
    std::atomic<bool> after{false};
    bool onGui = false, callerWasBlocked = false;
    LambdaThread t([&](LambdaThread& self) {
        self.Synchronize([&] {
            onGui = std::this_thread::get_id() == gui;
            // A caller that was not blocked would have time to set after during this sleep.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            callerWasBlocked = !after.load();
        });
        after = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return after.load(); }));
    t.WaitFor();
    EXPECT_TRUE(onGui);
    EXPECT_TRUE(callerWasBlocked);
}

TEST(Thread, FinishAllServesHandOversAndEndsSuspendedThreads) {
    std::atomic<int> served{0};
    auto* waiting = new LambdaThread([&](LambdaThread& self) {
        self.Suspend();  // nobody will answer this wait
        while (!self.Terminated()) std::this_thread::yield();
        self.Synchronize([&] { ++served; });
    });
    waiting->FreeOnTerminate = true;
    auto* late = new LambdaThread([&](LambdaThread& self) {
        for (int i = 0; i < 3; ++i) self.Synchronize([&] { ++served; });
    });
    // Still in time after the start: the body can't end until this thread serves its calls in
    // FinishAll.
    late->FreeOnTerminate = true;
    TThread::FinishAll();  // deletes both
    // One call from the suspended thread, made after it was terminated, plus three from the other.
    EXPECT_EQ(served.load(), 4);
}
