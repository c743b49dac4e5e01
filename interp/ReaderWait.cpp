// SPDX-License-Identifier: GPL-3.0-or-later
#include "interp/ReaderWait.h"

#include "interp/Scenario.h"

// The mode is stored before the thread suspends, so the window's handlers find it during the wait.
void ReaderWait::Begin(Wait mode) {
    WaitMode = mode;
    BeginRegionWait();
}

void ReaderWait::BeginRegionWait() {
    // Opened first because Suspend returns only after a resume.
    InputEnabled = 1;
    Thread->Suspend();
    InputEnabled = 0;
}

bool ReaderWait::Suspended() const { return Thread && Thread->Suspended(); }

void ReaderWait::Resume() {
    if (Thread) Thread->Resume();
}

void ReaderWait::Answer(std::int32_t item) {
    if (!Suspended()) return;
    ChosenItem = item;
    WaitMode = Wait::Nothing;
    Resume();
}

void ReaderWait::Continue() {
    if (!Suspended()) return;
    WaitMode = Wait::Nothing;
    Resume();
}

bool ReaderWait::AnswerRegion(std::int32_t region) {
    ClickedRegion = region;
    // Region 0 is recorded too, but RegionWait stays set.
    if (region == 0) return false;
    RegionWait = 0;
    if (Suspended()) Resume();
    return true;
}

void ReaderWait::RequestEnd() {
    if (!Thread) return;
    // Set even while the interpreter runs; the pick and seek change only during a suspension.
    Thread->EndRequested = 1;
    if (!Suspended()) return;
    ChosenItem = 0;
    Thread->PendingSeek = 0;
    Resume();
}

void ReaderWait::SetFormReady() {
    // Set before resuming: RunScript suspends only while this is 0.
    FormReady = 1;
    if (Suspended()) Resume();
}
