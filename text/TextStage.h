// SPDX-License-Identifier: GPL-3.0-or-later
// TextStage: the story's text on screen. It owns the message window, the
// typing pace and the hero's names, implements the interpreter's text role
// (story lines, page waits, choices, the text display on and off) and keeps
// the state of the choices on screen for the window's input handlers.
//
// The pictures it draws over and the music skip mode silences belong to
// others: the window wires them in (Picture, ChoiceArea, SkipEnded,
// LineShown, and the text out's ShownText and PageFinished) before the
// interpreter starts.
//
// Threads: GUI thread, but for InSkipMode and SetSkipMode (atomic).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "graphics/BGraphic.h"
#include "interp/Host.h"
#include "platform/Types.h"
#include "text/HeroNames.h"
#include "text/MessageWindow.h"
#include "text/TextPace.h"

class TextStage : public TextRole {
public:
    // folder: the game folder (with a trailing separator) holding the glyph files.
    explicit TextStage(const char* folder);
    TextStage(const TextStage&) = delete;
    TextStage& operator=(const TextStage&) = delete;

    // ---- Wiring ------------------------------------------------------------------------
    TMyGraphic* Picture = nullptr;            // the screen picture the window is drawn over
    const TRect* ChoiceArea = nullptr;        // the active area the choice grid must fit
    std::function<void()> SkipEnded;          // skip mode ended by a click or a menu
    std::function<void()> LineShown;          // a story line went over the picture
    // The text as the reader sees it, in Shift_JIS: each story line (hero
    // names substituted) and each choice item as it is shown, and each
    // page's lines together when the page waits for the reader.
    std::function<void(const std::string&)> ShownText;
    std::function<void(const std::string&)> PageFinished;

    // ---- The text role -------------------------------------------------------------------
    bool InSkipMode() const override { return Pace.SkipMode != 0; }
    void SetSkipMode(std::uint8_t value) override { Pace.SkipMode = value; }
    void ShowText(const char* text) override;
    void PreparePageWait(bool clearFirst) override;
    void NextTextLine() override;
    void BeginChoices(bool offered, bool cancellable) override;
    void ShowChoices(const ChoiceList& items) override;
    void SetTextMode(bool shown) override;
    void ApplyWindowState(std::int32_t state) override { MessageWindow->SetState(state); }
    void ClearMessageWindow(int mode) override { MessageWindow->Clear(mode); }
    void SetTextSpeed(bool fast) override { Pace.FastText = fast ? 1 : 0; }
    void SetCharDelay(std::int32_t ms) override { Pace.CharDelay = ms; }

    // ---- The reader's own operations ---------------------------------------------------------
    // The message window shown or hidden by the reader (Home, a click, the menu).
    void ShowByUser();
    void HideByUser();
    // A click during skip mode: it ends at the next story line.
    void RequestSkipStop() { StopSkipRequest = 1; }
    // Skip mode for read text only (Ctrl held): it ends before the first
    // line not read, as well as wherever skip mode ends.
    void BeginReadSkip() {
        ReadSkip = true;
        StopSkipRequest = 0;
        SetSkipMode(1);
    }
    bool ReadSkipping() const { return ReadSkip && InSkipMode(); }
    // A click (or Enter, Space) while a page is being typed, when the reader
    // wants one to show the page (Pace.ClickShowsPage): the rest of it comes
    // at once. False when that does not apply and the click goes on as ever.
    bool ShowRestOfPage();
    // A line has been shown since the reader was last asked (a page end, a choice).
    bool PageInProgress() const { return PageTyping; }
    // The reader's preference: the skip of Ctrl passes text not read too
    // (it still ends at every choice).
    bool SkipUnread = false;
    // Skip mode for all text up to the next choice (the pop-up's item).
    void BeginSkip() {
        ReadSkip = false;
        SetSkipMode(1);
    }
    void UnreadLine() override;
    // The highlighted item becomes the pick: the page is cleared and the
    // item's number returned (-1: nothing highlighted, nothing changes).
    std::int32_t PickChoice();
    // The menu's cancel item becomes the pick: the page is cleared. False
    // (nothing changes) for a menu without one.
    bool CancelChoice();
    // The text display is off ("text frame off"): clicks and keys do nothing.
    bool InputBlocked() const { return Blocked != 0; }
    bool TextShown() const { return MessageWindow->DisplayState >= 2; }
    // The text display as the reader and the script last set it (the
    // pop-up's "表示" / "非表示").
    bool TextOn() const { return TextDisplayOn; }

    // ---- Auto mode: a page wait ends by itself --------------------------------------------
    // The pause before it does, for the page on screen: the base and so much
    // for each character on it (the reader's preferences).
    std::uint32_t AutoPause() const;
    bool AutoMode = false;
    std::int32_t AutoPauseBaseMs = 1000;
    std::int32_t AutoPausePerCharacterMs = 60;

    // ---- State -------------------------------------------------------------------------------
    TextPace Pace;
    THeroNames HeroNames{};
    std::unique_ptr<TMessageWindow> MessageWindow;
    std::int32_t HoverChoice = -1;     // the item under the pointer or the keyboard's highlight
    bool CancelOffered = false;        // the pop-up's cancel item is offered

private:
    // Skip mode (either kind) ends; the music silenced for it comes back.
    void EndSkip();
    // The reader is asked again: a click shows no more of the page.
    void PageTypingEnds();
    std::string PageText;              // the lines of the page on screen, one a line
    bool PageTyping = false;           // a line has been shown since the reader last waited
    std::int32_t SavedWindowState = -1;  // the state to bring back at the next line (-1: none)
    std::uint8_t StopSkipRequest = 0;
    bool ReadSkip = false;             // the skip mode on is one of read text
    std::uint8_t Blocked = 1;
    bool TextDisplayOn = false;
    bool Cancellable = false;          // the menu on screen has a cancel item
};
