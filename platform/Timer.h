// SPDX-License-Identifier: GPL-3.0-or-later
// TTimer: calls OnTimer on the GUI thread every Interval milliseconds while enabled.
#pragma once
#include <functional>

class TTimer {
public:
    TTimer();
    ~TTimer();
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    void SetInterval(int ms);
    int Interval() const { return IntervalMs; }
    void SetEnabled(bool on);
    bool Enabled() const { return EnabledFlag; }
    std::function<void()> OnTimer;

private:
    void Apply();
    int IntervalMs = 1000;
    bool EnabledFlag = true;
    struct Impl;
    Impl* P;
};
