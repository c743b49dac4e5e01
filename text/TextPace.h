// SPDX-License-Identifier: GPL-3.0-or-later
// How fast text reaches the window: the typing delay, the fast-text setting
// and skip mode, shared by the message window and the screen's captions.
#pragma once
#include <atomic>
#include <cstdint>

struct TextPace {
    std::int32_t CharDelay = 18;  // ms per typed character ("text wait")
    std::uint8_t FastText = 0;    // the pop-up's "速い": 36 ms less per character
    // Nothing waits for a page click, and text and transitions do not pause.
    // Read by the interpreter thread too.
    std::atomic<std::uint8_t> SkipMode{0};
    // The reader's preference: a click while a page is typed shows the rest
    // of it at once. The typing's pauses then take the reader's input.
    bool ClickShowsPage = false;
    // Such a click came: the page's lines are typed without pauses until it
    // waits for the reader (a page end or a choice). GUI thread.
    bool RestOfPageAtOnce = false;

    // The pause after one typed character (skip mode not counted).
    std::uint32_t CharacterPause() const {
        if (!FastText) return CharDelay > 0 ? static_cast<std::uint32_t>(CharDelay) : 0u;
        return CharDelay >= 36 ? static_cast<std::uint32_t>(CharDelay - 36) : 0u;
    }
};
