// SPDX-License-Identifier: GPL-3.0-or-later
// Milliseconds for pacing. The real clock follows the steady clock; the
// virtual clock (tests, --fast) makes Sleep return at once and advance the
// ticks by the time slept, so a timed sequence keeps its arithmetic but
// costs no real time.
#pragma once
#include <cstdint>

namespace Clock {

// Milliseconds since the clock started, wrapping as a 32-bit tick count does.
std::uint32_t GetTickCount();
// Sleeps ms milliseconds (virtual: advances the ticks). On the GUI thread the
// window's pending repaints are flushed first, so timed sequences are seen.
// Once the program is ending (EndSleeps) a sleep returns at once.
void Sleep(std::uint32_t ms);

// Sleeps as Sleep does, but on the GUI thread what wakes the event loop
// meanwhile is served at once (another thread's hand-over or post, an end
// signal); the toolkit's own events (the user's input, timers) wait for the
// next return to the loop, as in a plain sleep. It returns early once sleeps
// have ended or the application is terminated. Elsewhere (and under the
// virtual clock) it is Sleep.
void SleepServingEvents(std::uint32_t ms);
// The same, serving every event of the window meanwhile: the reader's clicks
// and keys are handled during the sleep, not after it.
void SleepServingAllEvents(std::uint32_t ms);

// The program is ending (a thread was asked to end): sleeps in progress
// wake and later ones return at once, so no pause or fade outlives a closed
// window. For the life of the process.
void EndSleeps();

void UseVirtual(bool on);
bool IsVirtual();

}  // namespace Clock
