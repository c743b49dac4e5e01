// The main window's text and choice hand-overs. They run on the GUI thread
// while the interpreter is blocked in the hand-over, so they may read and
// write its state (ShowChoices evaluates item conditions with its Tokens).
#include <cstdio>
#include <cstring>

#include "app/MainForm.h"
#include "interp/Scenario.h"

namespace {

// Skip mode ends: music silenced while skipping comes back on the source
// the menu's check marks show.
void RestoreSkippedMusic(TMainForm& form) {
    if (form.MusicSource != 3) return;
    form.SetMusicSource(form.CD1->Checked ? 1 : form.Midi->Checked ? 0 : 2);
}

}  // namespace

void TMainForm::ShowText(const char* line) {
    TMessageWindow& w = *MessageWindow;
    // "$" alone clears the window instead of printing.
    if (std::strcmp(line, "$") == 0) {
        w.Clear(TMessageWindow::ClearPage);
        return;
    }
    // A click during skip mode ends it at the next text line.
    if (StopSkipRequest) {
        StopSkipRequest = 0;
        SetSkipMode(0);
        RestoreSkippedMusic(*this);
    }
    // The text display was switched back on: bring the window up.
    if (SavedWindowState >= 0) {
        w.Clear(TMessageWindow::ClearPage);
        w.RestoreBackground(1);
        SetWindowState(SavedWindowState);
        w.CaptureBackground(&ScreenImage());
        w.Refresh(1);
        SavedWindowState = -1;
    }
    w.SetTarget(&ScreenImage());

    char text[kRequestTextCapacity];
    std::snprintf(text, sizeof text, "%s", line);
    SubstituteHeroNames(text, sizeof text, HeroNames);
    w.PrintLine(text, false);
    // The page last operated on needs its layers composed again.
    const std::int32_t page = Screen->DstPage;
    if (::Screen::ValidPage(page) && Screen->Pages[page]) Screen->Pages[page]->NeedsRebuild = true;
    w.NextLine();
}

void TMainForm::PreparePageWait(bool clearFirst) {
    if (clearFirst) MessageWindow->Clear(TMessageWindow::ClearPanel);
    MessageWindow->SetTarget(&ScreenImage());
}

void TMainForm::NextTextLine() { MessageWindow->NextLine(); }

void TMainForm::ShowChoices(ChoiceMenu& m) {
    CurrentMenu = &m;
    TMessageWindow& w = *MessageWindow;
    // A menu always ends skip mode.
    if (Pace.SkipMode) {
        SetSkipMode(0);
        RestoreSkippedMusic(*this);
    }
    std::memset(w.ChoiceState, 0xFF, sizeof w.ChoiceState);
    std::memset(w.ChoicePrevState, 0xFF, sizeof w.ChoicePrevState);
    if (m.ItemText[0][0]) cancel->Enabled = true;

    // An item's condition, evaluated by the interpreter over its Tokens.
    // Conditions that do not lie inside the record's token table are false.
    auto holds = [&](int d) {
        Scenario* s = ScenarioThread;
        const int first = m.CondFirst[d], count = m.CondCount[d];
        if (!s || first < 0 || count > kMaxTokens || first > ChoiceMenu::kCondTokenCapacity - count) return false;
        return s->Evaluate(m.CondTokens + first, count) != 0;
    };
    for (int d = 1; d <= ChoiceMenu::kItemCount; ++d) {
        m.ItemShown[d] = 0;
        const bool hasText = m.ItemText[d][0] != 0;
        const bool conditional = m.CondCount[d] > 0;
        if (hasText && !conditional) {
            m.ItemShown[d] = 1;
        } else if (hasText) {
            m.ItemShown[d] = holds(d) ? 1 : 0;
        } else if (conditional && holds(d)) {
            // An automatic item is taken at once, without showing the menu.
            ChosenItem = d;
            m.PickCount[d] += 1;
            m.SecondPickCount[d] += 1;
            m.LastPicked = d;
            HoverChoice = -1;
            WaitMode = Wait::Nothing;
            if (ScenarioThread) ScenarioThread->ChoiceTaken = 1;
            return;
        }
    }

    w.Clear(TMessageWindow::ClearPage);
    // Items go into a grid of 231 x 22 cells from (12, 12), column by
    // column, as far as page 7's active area holds them.
    const TRect& area = Screen->PageRects[7];
    int cellX = 12, cellY = 12;
    for (int d = 1; d <= ChoiceMenu::kItemCount; ++d) {
        if (!m.ItemShown[d]) continue;
        if (cellX >= area.Right - 231 || cellY >= area.Bottom - 22) break;
        char text[sizeof m.ItemText[0]];
        const std::size_t n = strnlen(m.ItemText[d], sizeof text - 1);
        std::memcpy(text, m.ItemText[d], n);
        text[n] = 0;
        w.AddChoice(text, d, m.PickCount[d]);
        cellY += 22;
        if (cellY >= area.Bottom - 22) {
            cellY = 12;
            cellX += 231;
        }
    }
    w.Refresh(1);
    // A half-width character in an item has asked the interpreter to end the
    // program: it goes on at once (to its end procedure) instead of waiting
    // for a pick. Nothing is counted.
    if (ScenarioThread && ScenarioThread->EndRequested) {
        ChosenItem = 0;
        HoverChoice = -1;
        WaitMode = Wait::Nothing;
        ScenarioThread->ChoiceTaken = 1;
    }
}
