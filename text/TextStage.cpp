// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/TextStage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "text/Glyphs.h"

namespace {
// The message window on the page.
constexpr TRect kMessageRect{10, 376, 630, 464};

// The characters of a line that reach the window: the centring mark "$$"
// and half-width characters are not drawn, nor a lead byte cut off at the end.
std::string DrawnCharacters(const char* text) {
    // An empty text fails the first comparison, so the second byte is not read past the
    // terminator.
    if (text[0] == '$' && text[1] == '$') text += 2;
    std::string drawn;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
        if (!Glyphs::IsLeadByte(*p)) {
            ++p;
            continue;
        }
        // Without this stop, the step of two bytes would jump over the terminator and read on
        // beyond the text.
        if (p[1] == 0) break;
        drawn.push_back(static_cast<char>(p[0]));
        drawn.push_back(static_cast<char>(p[1]));
        p += 2;
    }
    return drawn;
}
}  // namespace

TextStage::TextStage(const char* folder) : MessageWindow(std::make_unique<TMessageWindow>(kMessageRect, folder)) {
    SetDefaultNames(HeroNames);
}

// A lone "$" returns before the skip and window checks, so a pending stop request or saved window
// state stays in place until the next line that prints.
void TextStage::ShowText(const char* line) {
    TMessageWindow& w = *MessageWindow;
    // "$" alone clears the window instead of printing.
    if (std::strcmp(line, "$") == 0) {
        w.Clear(TMessageWindow::ClearPage);
        PageText.clear();
        return;
    }
    // A click during skip mode ends it at the next text line.
    if (StopSkipRequest) {
        StopSkipRequest = 0;
        EndSkip();
    }
    // The text display was switched back on: bring the window up.
    if (SavedWindowState >= 0) {
        w.Clear(TMessageWindow::ClearPage);
        w.RestoreBackground(1);
        w.SetState(SavedWindowState);
        // The order matters: Refresh builds its picture from the panel made here, and it draws
        // only once SetState has made the window shown.
        w.CaptureBackground(Picture);
        w.Refresh(1);
        SavedWindowState = -1;
    }
    w.SetTarget(Picture);
    PageTyping = true;

    char text[kRequestTextCapacity];
    // The names are substituted in place, so this works on a copy; a line longer than the buffer
    // is cut to fit.
    std::snprintf(text, sizeof text, "%s", line);
    SubstituteHeroNames(text, sizeof text, HeroNames);
    w.PrintLine(text, false);
    if (LineShown) LineShown();
    if (ShownText || PageFinished) {
        const std::string drawn = DrawnCharacters(text);
        if (ShownText) ShownText(drawn);
        if (PageFinished) {
            if (!PageText.empty()) PageText.push_back('\n');
            PageText += drawn;
        }
    }
    // PrintLine writes on the current line, so the count moves on only afterwards; at 4 the next
    // story line starts a new page.
    w.NextLine();
}

void TextStage::UnreadLine() {
    if (!ReadSkipping() || SkipUnread) return;
    StopSkipRequest = 0;
    EndSkip();
}

void TextStage::EndSkip() {
    ReadSkip = false;
    SetSkipMode(0);
    if (SkipEnded) SkipEnded();
}

bool TextStage::ShowRestOfPage() {
    if (!Pace.ClickShowsPage || !PageTyping || !TextShown()) return false;
    // Nothing is drawn here. The flag only takes the pauses out of the typing in progress, and
    // PageTypingEnds resets it so that the next page is typed at normal pace.
    Pace.RestOfPageAtOnce = true;
    return true;
}

void TextStage::PageTypingEnds() {
    PageTyping = false;
    Pace.RestOfPageAtOnce = false;
}

void TextStage::PreparePageWait(bool clearFirst) {
    PageTypingEnds();
    if (PageFinished && !PageText.empty()) PageFinished(PageText);
    PageText.clear();
    if (clearFirst) MessageWindow->Clear(TMessageWindow::ClearPanel);
    MessageWindow->SetTarget(Picture);
}

std::uint32_t TextStage::AutoPause() const {
    const auto base = static_cast<std::int64_t>(std::max<std::int32_t>(0, AutoPauseBaseMs));
    const auto each = static_cast<std::int64_t>(std::max<std::int32_t>(0, AutoPausePerCharacterMs));
    // With the defaults, a page of 50 characters gives 1000 + 60 * 50 = 4000 ms. Negative settings
    // count as 0, the 64-bit sum keeps large ones from overflowing, and the result is capped at
    // ten minutes.
    return static_cast<std::uint32_t>(std::min<std::int64_t>(base + each * MessageWindow->PageCharacters(), 600000));
}

void TextStage::NextTextLine() { MessageWindow->NextLine(); }

void TextStage::BeginChoices(bool offered, bool cancellable) {
    TMessageWindow& w = *MessageWindow;
    PageTypingEnds();
    // A menu always ends skip mode.
    ReadSkip = false;
    if (Pace.SkipMode) EndSkip();
    // Setting both arrays to "not drawn" leaves them equal, so ChoicesChanged finds no difference
    // left over from an earlier menu.
    std::memset(w.ChoiceState, 0xFF, sizeof w.ChoiceState);
    std::memset(w.ChoicePrevState, 0xFF, sizeof w.ChoicePrevState);
    Cancellable = cancellable;
    if (offered) CancelOffered = true;
}

void TextStage::ShowChoices(const ChoiceList& items) {
    TMessageWindow& w = *MessageWindow;
    w.Clear(TMessageWindow::ClearPage);
    // Items go into a grid of 231 x 22 cells from (12, 12), column by
    // column, as far as the active area holds them.
    const TRect area = ChoiceArea ? *ChoiceArea : TRect{0, 0, kScreenWidth, kScreenHeight};
    int cellX = 12, cellY = 12;
    for (int i = 0; i < items.Count && i < ChoiceList::kMaxItems; ++i) {
        // The cell position only measures room and is not passed to AddChoice. For a 640 x 480
        // area the limits are 409 and 458: columns start at 12 and 243, rows run from 12 to 452,
        // and a third column at 474 ends the loop.
        if (cellX >= area.Right - 231 || cellY >= area.Bottom - 22) break;
        const ChoiceList::Item& item = items.Items[i];
        char text[ChoiceList::kTextCapacity];
        const std::size_t n = strnlen(item.Text, sizeof text - 1);
        std::memcpy(text, item.Text, n);
        text[n] = 0;
        w.AddChoice(text, item.Number, item.PickCount);
        if (ShownText) ShownText(DrawnCharacters(text));
        cellY += 22;
        if (cellY >= area.Bottom - 22) {
            cellY = 12;
            cellX += 231;
        }
    }
    w.Refresh(1);
}

std::int32_t TextStage::PickChoice() {
    if (HoverChoice < 0) return -1;
    MessageWindow->Clear(TMessageWindow::ClearPage);
    const std::int32_t item = HoverChoice;
    // Resetting the highlight makes a second call return -1 until another item is highlighted.
    HoverChoice = -1;
    return item;
}

bool TextStage::CancelChoice() {
    if (!Cancellable) return false;
    MessageWindow->Clear(TMessageWindow::ClearPage);
    HoverChoice = -1;
    return true;
}

void TextStage::SetTextMode(bool shown) {
    const std::int32_t state = MessageWindow->DisplayState;
    if (shown) {
        if (state >= 2) return;
        TextDisplayOn = true;
        // Switching on is deferred: the state is only saved here, and ShowText applies it with the
        // next printed line. Adding 2 keeps bit 0, so 1 becomes 3.
        SavedWindowState = state + 2;
        Blocked = 0;
    } else {
        if (state <= 1) return;
        Blocked = 1;
        TextDisplayOn = false;
        // RestoreBackground works only while the window is shown, so it has to run before the
        // state drops by 2.
        MessageWindow->RestoreBackground(1);
        MessageWindow->SetState(state - 2);
    }
}

void TextStage::ShowByUser() {
    TextDisplayOn = true;
    // Show comes first because Refresh does nothing for a hidden window.
    MessageWindow->Show();
    MessageWindow->SetTarget(Picture);
    MessageWindow->Refresh(1);
}

void TextStage::HideByUser() {
    TextDisplayOn = false;
    MessageWindow->RestoreBackground(1);
    MessageWindow->Hide();
}
