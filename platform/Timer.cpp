// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Timer.h"

#include <QTimer>

// Drives OnTimer from a QTimer whose running state Apply derives anew from the stored interval and
// enabled flag after each change.
struct TTimer::Impl {
    QTimer Timer;
};

TTimer::TTimer() : P(new Impl) {
    QObject::connect(&P->Timer, &QTimer::timeout, [this] {
        if (OnTimer) OnTimer();
    });
    Apply();
}

TTimer::~TTimer() { delete P; }

void TTimer::SetInterval(int ms) {
    IntervalMs = ms;
    Apply();
}

void TTimer::SetEnabled(bool on) {
    EnabledFlag = on;
    Apply();
}

void TTimer::Apply() {
    // Starting a running QTimer again begins a full new interval.
    if (EnabledFlag && IntervalMs > 0) P->Timer.start(IntervalMs);
    else P->Timer.stop();
}
