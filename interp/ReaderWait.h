// SPDX-License-Identifier: GPL-3.0-or-later
// ReaderWait: the interpreter waiting for the reader, and the one way the
// window answers it.
//
// The interpreter begins a wait (Begin): it says what the next click or key
// answers (WaitMode), opens the input (InputEnabled) and suspends its thread.
// The window's handlers act only while InputEnabled is set and the thread is
// suspended (Waiting); they end the wait with Answer (a pick), AnswerRegion
// (a click on a region of the click map), Continue (a click that answers a
// page end or "key sense"; a choice wait without a pick begins again) or
// RequestEnd (the story goes to its end procedure). The object belongs to the window and
// outlives every interpreter: once the thread has gone, nothing waits.
//
// Threads: Begin runs on the interpreter thread; everything else on the GUI
// thread. The interpreter writes WaitMode, ChosenItem and ClickedRegion only
// before it suspends itself and reads them after it has been resumed; the GUI
// side changes them, and the interpreter's PendingSeek and EndRequested, only
// through this object and only while the interpreter is suspended or blocked
// in a hand-over. InputEnabled, FormReady and EndRequested are read on both
// threads while the other runs, and are atomic. The first thing the
// interpreter does after a resume is to clear InputEnabled and hand over,
// which waits for the handler in progress to return, so no handler reads a
// member the interpreter is writing again.
#pragma once
#include <atomic>
#include <cstdint>

#include "interp/Host.h"

class Scenario;

class ReaderWait {
public:
    // ---- Interpreter thread ----------------------------------------------------------
    // The interpreter that waits: its constructor attaches it, its
    // destructor (or the window, when the thread has ended) detaches it.
    void Attach(Scenario& scenario) { Thread = &scenario; }
    void Detach(const Scenario& scenario) {
        if (Thread == &scenario) Thread = nullptr;
    }
    // Sets WaitMode, opens the input, suspends until the wait is ended.
    void Begin(Wait mode);
    // The same without a mode: the region wait of a click map.
    void BeginRegionWait();

    // ---- GUI thread ---------------------------------------------------------------------
    // The interpreter is suspended in a wait (or in its wait for the window).
    bool Suspended() const;
    // Suspended with its input open: the window may answer.
    bool Waiting() const { return Suspended() && InputEnabled.load() != 0; }
    // Ends a choice wait with the reader's pick: the item's number, 0 the
    // cancel item.
    void Answer(std::int32_t item);
    // Ends the wait without a pick: a page end or "key sense" is answered, a
    // choice wait begins again, an interpreter told to terminate goes on.
    void Continue();
    // A click on region of the click map while RegionWait is set; region 0
    // does not end the wait. True when it did.
    bool AnswerRegion(std::int32_t region);
    // Asks the story to end: it goes to its end procedure at its next
    // statement; a wait in progress ends with no item picked and the script
    // read again from its start.
    void RequestEnd();
    // The window exists: the interpreter's first wait ends.
    void SetFormReady();

    // ---- Shared state ----------------------------------------------------------------
    std::atomic<std::int32_t> FormReady{0};
    std::atomic<std::uint8_t> InputEnabled{0};
    Wait WaitMode = Wait::Nothing;
    std::int32_t ChosenItem = 0;     // the picked item; -1 while none is
    std::int32_t ClickedRegion = 0;  // region of the last "graphic map" click
    std::uint8_t RegionWait = 0;     // a map's regions answer clicks (until one is hit)
    // The lines on the window hold one not read before (set by the
    // interpreter as it shows it, cleared once a wait or page has passed).
    std::atomic<std::uint8_t> PageUnread{0};

private:
    void Resume();
    Scenario* Thread = nullptr;
};
