// SPDX-License-Identifier: GPL-3.0-or-later
// Glue between the pieces of the platform layer. Not for game code.
#pragma once
#include <functional>

class TBitmap;
class TForm;
struct TRect;

namespace platform_internal {

// True on the thread that created the application object.
bool IsGuiThread();
// Runs fn on the GUI thread and returns when it has returned. On the GUI
// thread itself fn runs at once. An exception thrown by fn is rethrown here.
void RunOnGui(const std::function<void()>& fn);
// Queues fn to run on the GUI thread and returns at once: for threads that
// must never wait (the audio thread's end-of-play reports).
void PostToGui(std::function<void()> fn);
// Runs the hand-overs and posts that other threads have queued; GUI thread only.
void ServeGuiQueue();
// Wakes the GUI event loop so it looks at its queue and idle work again.
void WakeGui();
// Waits (GUI thread) until a hand-over is queued or NotifyStateChanged is
// called, or ms milliseconds pass; serves queued hand-overs.
void WaitForGuiWork(int ms);
// Waits up to ms milliseconds for a wake-up of the GUI loop (another
// thread's hand-over or post, an end signal, Clock::EndSleeps) and serves
// it as the loop does; the toolkit's own events (input, timers, repaints)
// wait for the loop. False when there is no loop to serve (the caller then
// sleeps plainly).
bool ServeEventsFor(int ms);
// The same for every event the loop has (the toolkit's too), until one has
// been handled or ms milliseconds have passed. False when there is no loop.
bool ServeAllEventsFor(int ms);
// Something other threads wait on changed (a thread suspended or ended).
void NotifyStateChanged();
// Paints the window's pending changes now, when called on the GUI thread.
void FlushWindowIfGuiThread();
void SetFlushHook(std::function<void()> hook);
// The window's widget (a QWidget), parent of its edit boxes.
void* FormWidgetOf(TForm& form);
// The window's pixels as its backing store holds them from the paints so
// far, read without painting (TForm::GrabWindow paints the whole window
// anew); false when the store is no image.
bool StoredWindow(TForm& form, TBitmap& out);
// A rectangle of client coordinates as widget pixels, through the scale.
void ClientToWidget(TForm& form, const TRect& r, int& x, int& y, int& w, int& h);

}  // namespace platform_internal
