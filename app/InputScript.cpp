// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/InputScript.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <sstream>

#include "app/MainForm.h"
#include "platform/Application.h"
#include "platform/Clock.h"

namespace {

// Reads a text of input actions and plays them into the main window. ParseInputScript turns each
// line into an InputAction and stops at the first bad one. InputPlayer performs them one at a
// time: OnIdle checks that the form is ready, posts the work, and PerformNext delivers it. Posted,
// Releasing, Waiting and Closing each hold OnIdle back, so an action cannot start in the middle of
// another. When the list runs out, the form is closed.
constexpr int kCoordinateLimit = 32767;

}  // namespace

// Gives the Windows virtual-key code for a name in any letter case. 0 means an unknown name, and
// the parser relies on that.
std::uint16_t KeyCodeByName(const std::string& raw) {
    std::string n;
    // tolower is undefined for negative values, which a plain char may hold for non-ASCII bytes.
    for (char c : raw) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    struct Named {
        const char* Name;
        std::uint16_t Code;
    };
    static const Named kNames[] = {
        {"enter", 13},    {"return", 13}, {"space", 32},    {"escape", 27},  {"esc", 27},
        {"home", 36},     {"end", 35},    {"left", 37},     {"up", 38},      {"right", 39},
        {"down", 40},     {"tab", 9},     {"backspace", 8}, {"delete", 46},  {"pageup", 33},
        {"pagedown", 34}, {"insert", 45}, {"menu", 93}, {"shift", 16},  {"ctrl", 17},    {"control", 17},
        {"alt", 18},
    };
    for (const Named& k : kNames)
        if (n == k.Name) return k.Code;
    if (n.size() == 1 && n[0] >= '0' && n[0] <= '9') return static_cast<std::uint16_t>(48 + n[0] - '0');
    // Letters use the code of their capital: "c" gives 65 + 2 = 67.
    if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z') return static_cast<std::uint16_t>(65 + n[0] - 'a');
    // The keypad digits have their own codes: "kp5" gives 101.
    if (n.size() == 3 && n[0] == 'k' && n[1] == 'p' && n[2] >= '0' && n[2] <= '9')
        return static_cast<std::uint16_t>(96 + n[2] - '0');
    if (n.size() >= 2 && n[0] == 'f') {
        // atoi would also accept "f5x" or "f05"; comparing with the rebuilt name refuses them.
        // "f1" gives 112 and "f12" 123. A lone "f" was already taken as a letter.
        int f = std::atoi(n.c_str() + 1);
        if (f >= 1 && f <= 12 && n == "f" + std::to_string(f)) return static_cast<std::uint16_t>(111 + f);
    }
    return 0;
}

// Appends to actions. On false, the actions of the lines before the bad one are still in there.
bool ParseInputScript(const std::string& text, std::vector<InputAction>& actions, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so the number in a message is the line in the text.
        ++number;
        // getline leaves the '\r' of a CRLF line end, which would otherwise become part of a
        // "type" text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string verb;
        if (!(words >> verb) || verb[0] == '#') continue;
        InputAction a;
        a.Line = number;
        // Returns false so that "return fail(...)" sets the message and ends the parse in one
        // statement.
        auto fail = [&](const std::string& why) {
            error = "input line " + std::to_string(number) + ": " + why;
            return false;
        };
        // Reads an X Y pair. optional matters only when nothing follows the verb; a single number
        // or a third word is refused either way.
        auto point = [&](bool optional) {
            std::string first, second, rest;
            if (!(words >> first)) return optional;
            // Both numbers whole, and nothing after them.
            std::size_t usedX = 0, usedY = 0;
            if (!(words >> second) || (words >> rest)) return false;
            try {
                // Far outside any window, but never near int's ends, where
                // adding the picture's offset would overflow.
                a.X = std::clamp(std::stoi(first, &usedX), -kCoordinateLimit, kCoordinateLimit);
                a.Y = std::clamp(std::stoi(second, &usedY), -kCoordinateLimit, kCoordinateLimit);
            } catch (const std::exception&) {
                // stoi throws for a word that is no number and for one beyond int, so 40000 is
                // clamped to 32767 while 99999999999 is refused.
                return false;
            }
            // stoi stops at the first foreign character: "12abc" uses 2 of 5 characters and is
            // refused.
            return usedX == first.size() && usedY == second.size();
        };
        if (verb == "click" || verb == "rclick" || verb == "tap") {
            a.What = verb == "click"  ? InputAction::Kind::Click
                     : verb == "tap" ? InputAction::Kind::Tap
                                     : InputAction::Kind::RightClick;
            if (!point(true)) return fail(verb + " takes no position or an X Y pair");
        } else if (verb == "move") {
            a.What = InputAction::Kind::Move;
            if (!point(false)) return fail("move needs X Y");
        } else if (verb == "key") {
            a.What = InputAction::Kind::Key;
            std::string name;
            if (!(words >> name)) return fail("key needs a key name");
            // Modifiers first: "shift+f10".
            for (std::size_t plus; (plus = name.find('+')) != std::string::npos && plus + 1 < name.size();) {
                // Each round takes one modifier off the front: "ctrl+shift+a" sets ssCtrl, then
                // ssShift, and leaves "a". A '+' at the very end stops the loop and stays in the
                // name, which is then an unknown key.
                const std::uint16_t modifier = KeyCodeByName(name.substr(0, plus));
                if (modifier == 16) a.Shift |= ssShift;
                else if (modifier == 17) a.Shift |= ssCtrl;
                else if (modifier == 18) a.Shift |= ssAlt;
                else return fail("unknown modifier in \"" + name + "\"");
                name = name.substr(plus + 1);
            }
            if (!(a.Key = KeyCodeByName(name))) return fail("unknown key \"" + name + "\"");
        } else if (verb == "hold" || verb == "release") {
            a.What = verb == "hold" ? InputAction::Kind::Hold : InputAction::Kind::Release;
            std::string name;
            // No modifiers are split off here, so "shift+a" is an unknown key; hold shift on a
            // line of its own instead.
            if (!(words >> name) || !(a.Key = KeyCodeByName(name))) return fail("unknown key \"" + name + "\"");
        } else if (verb == "wheel") {
            a.What = InputAction::Kind::Wheel;
            std::string way;
            words >> way;
            if (way != "up" && way != "down") return fail("wheel needs up or down");
            // A wheel action has no modifiers, so Shift carries the direction. Down is -1 stored
            // as unsigned, which PerformNext casts back to int.
            a.Shift = way == "up" ? 1u : static_cast<unsigned>(-1);
            if (!point(true)) return fail("wheel takes no position or an X Y pair");
        } else if (verb == "menu") {
            a.What = InputAction::Kind::Menu;
            if (!(words >> a.Text)) return fail("menu needs an item name");
        } else if (verb == "type") {
            a.What = InputAction::Kind::Type;
            // Taken from the raw line, not from words, so that spaces survive. Just one separating
            // space is dropped: two spaces after the verb leave one in the text.
            std::size_t at = line.find("type") + 4;
            if (at < line.size() && line[at] == ' ') ++at;
            a.Text = line.substr(at);
        } else if (verb == "grab") {
            a.What = InputAction::Kind::Grab;
            if (!(words >> a.Text)) return fail("grab needs a file");
        } else if (verb == "typing") {
            a.What = InputAction::Kind::Typing;
            std::string rest;
            if (words >> rest) return fail("typing takes nothing after it");
        } else if (verb == "wait") {
            a.What = InputAction::Kind::Wait;
            std::string rest;
            // "1.5" reads as 1 with ".5" left over, and is refused by the last test.
            if (!(words >> a.X) || a.X < 0 || a.X > InputPlayer::kLongestWaitMs || (words >> rest))
                return fail("wait needs milliseconds, 0 to " + std::to_string(InputPlayer::kLongestWaitMs));
        } else {
            return fail("unknown action \"" + verb + "\"");
        }
        actions.push_back(a);
    }
    return true;
}

InputPlayer::InputPlayer(TMainForm& form, std::vector<InputAction> actions) : Form(form), Actions(std::move(actions)) {
    WaitTimer.SetEnabled(false);
    WaitTimer.OnTimer = [this] {
        // The timer is used as a single shot, so it is switched off before anything else runs.
        WaitTimer.SetEnabled(false);
        Waiting = false;
        OnIdle();
    };
}

// Tells whether the next action may be performed now. An exhausted list also needs a waiting form,
// so the program is not closed in the middle of something.
bool InputPlayer::Due() const {
    if (Next >= Actions.size() || Actions[Next].What != InputAction::Kind::Typing) return Form.WaitingForReader();
    const bool typingTakesInput =
        Form.Text.Pace.ClickShowsPage && Form.Text.PageInProgress() && Form.Reader.InputEnabled == 0;
    // If no page is being typed out, a typing action becomes due at the first wait after the one
    // the last action was performed in. Otherwise a script would hang on text that appears at
    // once.
    return typingTakesInput || (Form.WaitingForReader() && Form.WaitCount() != LastActionWait);
}

void InputPlayer::OnIdle() {
    // Idle calls can come many times before the posted work runs; Posted keeps them from queueing
    // it twice.
    if (Posted || Closing || Releasing || Waiting || !Due()) return;
    Posted = true;
    Application->Post([this] {
        Posted = false;
        // Still due once everything queued before has been handled?
        if (!Due()) return;
        // A typing action is only a condition. It is stepped over, and the action after it is
        // performed in the same turn, while the page is still being typed.
        if (Next < Actions.size() && Actions[Next].What == InputAction::Kind::Typing) ++Next;
        PerformNext();
    });
}

void InputPlayer::PerformNext() {
    if (Next >= Actions.size()) {
        // Set before closing, so that idle calls made meanwhile do not close the form again.
        Closing = true;
        Form.CloseByProgram();
        return;
    }
    // Next moves on before the action is delivered, because a handler may run its own message loop
    // and bring OnIdle back in here.
    const InputAction& a = Actions[Next++];
    // Noted before delivery: the action may end this wait and begin another, which Due must see as
    // a new one.
    LastActionWait = Form.WaitCount();
    // Script positions are relative to the picture. With an offset of (80, 60), "click 100 50"
    // lands at (180, 110).
    const int x = a.X + Form.Screen->OffsetX, y = a.Y + Form.Screen->OffsetY;
    using M = TForm::MouseAction;
    switch (a.What) {
        case InputAction::Kind::Click:
        case InputAction::Kind::RightClick: {
            const TMouseButton b =
                a.What == InputAction::Kind::Click ? TMouseButton::mbLeft : TMouseButton::mbRight;
            Form.SendMouse(M::Move, b, x, y);
            // The release is queued before the press is delivered, so a press
            // handler that runs its own message loop until the button is up
            // (the history buttons) sees it arrive, as from a real mouse.
            Releasing = true;
            // Releasing keeps the next action from coming between press and release while a
            // handler's loop is running.
            Application->Post([this, b, x, y] {
                Form.SendMouse(M::Release, b, x, y);
                Releasing = false;
            });
            Form.SendMouse(M::Press, b, x, y);
            break;
        }
        case InputAction::Kind::Tap:
            // A quick tap: the press and its release arrive together, as an
            // X server delivers them in one batch.
            Form.SendMouse(M::Move, TMouseButton::mbLeft, x, y);
            Form.SendMouse(M::Press, TMouseButton::mbLeft, x, y);
            Form.SendMouse(M::Release, TMouseButton::mbLeft, x, y);
            break;
        case InputAction::Kind::Move:
            Form.SendMouse(M::Move, TMouseButton::mbLeft, x, y);
            break;
        case InputAction::Kind::Key:
            Form.SendKey(a.Key, a.Shift);
            break;
        case InputAction::Kind::Hold:
        case InputAction::Kind::Release:
            Form.SendKeyState(a.Key, a.What == InputAction::Kind::Hold);
            break;
        case InputAction::Kind::Wheel:
            Form.SendWheel(static_cast<int>(a.Shift), x, y);
            break;
        case InputAction::Kind::Menu:
            // A menu pick, text or grab that fails is only reported, and the script goes on.
            if (!Form.PopupMenu1.AutoPopup)
                std::fprintf(stderr, "input line %d: the pop-up menu is not available now\n", a.Line);
            else if (!Form.PopupMenu1.PickByName(a.Text))
                std::fprintf(stderr, "input line %d: menu item %s cannot be picked now\n", a.Line, a.Text.c_str());
            break;
        case InputAction::Kind::Type:
            if (!Form.SendText(a.Text)) std::fprintf(stderr, "input line %d: no edit box has the focus\n", a.Line);
            break;
        case InputAction::Kind::Grab:
            if (!Form.SaveWindowGrab(a.Text.c_str()))
                std::fprintf(stderr, "input line %d: cannot write %s\n", a.Line, a.Text.c_str());
            break;
        case InputAction::Kind::Wait:
            Wait(a.X);
            break;
        case InputAction::Kind::Typing:
            // Taken in OnIdle; one met here (the second of two in a row) does nothing.
            break;
    }
}

void InputPlayer::Wait(int ms) {
    if (!Clock::IsVirtual()) {
        // The window goes on meanwhile; the next action waits for the timer.
        if (ms <= 0) return;
        // Holds OnIdle back until the timer's handler clears it.
        Waiting = true;
        WaitTimer.SetInterval(ms);
        WaitTimer.SetEnabled(true);
        return;
    }
    // The virtual clock passes the time at once, the window's timer ticking
    // at each of its intervals within it.
    const int interval = Form.Timer1.Interval();
    // TickPhase is the time passed since the last tick. With an interval of 50, a phase of 30 and
    // a wait of 100, the steps are 20 and 50 with a tick after each, and 30 remain. An interval of
    // 0 would never end the loop, so it is left out.
    while (interval > 0 && TickPhase + ms >= interval) {
        const int step = interval - TickPhase;
        Clock::Sleep(static_cast<std::uint32_t>(step));
        ms -= step;
        TickPhase = 0;
        // Called after the clock has moved, so the handler sees the time of its tick.
        Form.Timer1Timer();
    }
    Clock::Sleep(static_cast<std::uint32_t>(ms));
    // The remainder carries over: with an interval of 50, two waits of 30 give one tick, in the
    // second wait, and leave a phase of 10.
    TickPhase += ms;
}
