// SPDX-License-Identifier: GPL-3.0-or-later
// TThread: a worker thread with a counting suspension
// and its synchronous hand-over to the GUI thread.
//
// Suspend, Resume, Synchronize and the end of a thread meet on one mutex and
// condition variable, so whatever one side wrote before a hand-over or a
// resume is seen by the other side after it.
#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class TThread {
public:
    // The thread does not run until Start(). A derived class calls Start()
    // as the last step of its constructor (a thread starts only after its
    // whole construction). With CreateSuspended the thread
    // starts suspended and Execute begins at the first Resume.
    explicit TThread(bool CreateSuspended);
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    void Start();

    // Suspends the calling thread (the thread itself) until a matching Resume.
    void Suspend();
    // Suspends the calling thread while pred() holds. pred is tested under
    // the suspension lock, so a Resume issued after the condition changed
    // (by a party that checks Suspended() first) cannot be lost.
    void SuspendWhile(const std::function<bool()>& pred);
    // Undoes one Suspend. Does nothing when the thread is not suspended.
    void Resume();
    bool Suspended() const;

    // Sets the terminate flag; Execute tests it with Terminated(). Sleeps of
    // the clock end at once from then on (Clock::EndSleeps).
    void Terminate();
    bool Terminated() const { return TerminateFlag.load(); }

    // Runs fn on the GUI thread while this thread waits for it to return.
    void Synchronize(const std::function<void()>& fn);

    // Release the object once Execute has returned (on the GUI thread).
    bool FreeOnTerminate = false;
    // Runs on the GUI thread after Execute returns, before the object is released.
    std::function<void()> OnTerminate;

    bool Finished() const { return FinishedFlag.load(); }
    // Blocks until Execute has returned. Not for the GUI thread while the
    // thread may still need a hand-over (use FinishAll there).
    void WaitFor();

    // GUI thread, after the message loop has ended: serves hand-overs until
    // every thread has finished, terminating and resuming threads that are
    // left suspended, then releases the FreeOnTerminate ones.
    static void FinishAll();
    // GUI thread: releases FreeOnTerminate threads that have finished.
    static void ReapFinished();

protected:
    virtual void Execute() = 0;

private:
    void Run();

    std::thread Worker;
    mutable std::mutex StateMutex;
    std::condition_variable StateChanged;
    int SuspendCount = 0;
    bool StartSuspended;
    std::atomic<bool> TerminateFlag{false};
    std::atomic<bool> FinishedFlag{false};
    std::atomic<bool> Reaped{false};
};
