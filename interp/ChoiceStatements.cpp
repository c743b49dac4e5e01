// SPDX-License-Identifier: GPL-3.0-or-later
// Choice menus at run time: "menu" shows the menu whose record the pre-scan
// made for this line and waits for a pick; each "item"/"itemif" line, reached
// at the end of the previous item's branch, shows the current menu again.
#include <cstring>

#include "interp/Scenario.h"

// menu -> PageStartPos, find the record by the position after the line, show it.
void Scenario::MenuStatement() {
    PageStartPos = StatementPos;
    PageState = 2;
    const std::int32_t after = static_cast<std::int32_t>(std::ftell(ScriptFile));
    for (int i = 0; i < MenuCount && i < kMenuCapacity; ++i) {
        if (Menus[i].MenuPosition == after) {
            ShowMenu(i);
            return;
        }
    }
}

// item / itemif -> the end of a branch: the current menu again, if there is one.
void Scenario::ItemStatement() {
    PageStartPos = StatementPos;
    PageState = 2;
    if (CurrentMenuIndex >= 0 && CurrentMenuIndex < kMenuCapacity) ShowMenu(CurrentMenuIndex);
}

// The choice rules: an item with text and no condition shows; one with text
// and a condition shows when the condition holds; one with a condition and no
// text is automatic: when its condition holds it is taken at once, without
// the menu on screen. Conditions that do not lie inside the record's token
// table are false.
bool Scenario::ItemConditionHolds(const ChoiceMenu& m, int item) {
    const int first = m.CondFirst[item], count = m.CondCount[item];
    if (first < 0 || count > kMaxTokens || first > ChoiceMenu::kCondTokenCapacity - count) return false;
    return Evaluate(m.CondTokens + first, count) != 0;
}

// A pick of item (1..10) is counted; the cancel item (0) only becomes the last pick.
void Scenario::CountPick(ChoiceMenu& m, int item) {
    if (item > 0 && item <= ChoiceMenu::kItemCount) {
        m.PickCount[item] += 1;
        m.SecondPickCount[item] += 1;
    }
    if (item >= 0 && item <= ChoiceMenu::kItemCount) m.LastPicked = item;
}

// Shows menu i and goes on after the picked item's line. Loading a slot or
// quitting during the wait abandons the menu at the new position.
void Scenario::ShowMenu(int i) {
    LastMenuIndex = i;
    ChoiceMenu& m = Menus[i];
    const bool offered = m.ItemText[0][0] != 0;
    const bool cancellable = m.ItemText[0][0] == '0' && m.ItemText[0][1] == 0;
    Handover([&] { Host.Text.BeginChoices(offered, cancellable); });

    ChoiceList list;
    int taken = -1;
    for (int d = 1; d <= ChoiceMenu::kItemCount; ++d) {
        m.ItemShown[d] = 0;
        const bool hasText = m.ItemText[d][0] != 0;
        const bool conditional = m.CondCount[d] > 0;
        if (hasText && !conditional) {
            m.ItemShown[d] = 1;
        } else if (hasText) {
            m.ItemShown[d] = ItemConditionHolds(m, d) ? 1 : 0;
        } else if (conditional && ItemConditionHolds(m, d)) {
            taken = d;
            break;
        }
        if (m.ItemShown[d] && list.Count < ChoiceList::kMaxItems) {
            ChoiceList::Item& item = list.Items[list.Count++];
            item.Number = d;
            const std::size_t n = strnlen(m.ItemText[d], sizeof item.Text - 1);
            std::memcpy(item.Text, m.ItemText[d], n);
            item.PickCount = m.PickCount[d];
        }
    }

    if (taken > 0) {
        CountPick(m, taken);
    } else {
        // A host may answer while it shows the items (a test's does).
        Reader.ChosenItem = -1;
        Handover([&] { Host.Text.ShowChoices(list); });
        // A half-width character in an item has asked for the end: the story
        // goes on at once (to its end procedure) instead of waiting for a
        // pick. Nothing is counted.
        if (EndRequested) {
            taken = 0;
        } else {
            while (Reader.ChosenItem < 0) {
                SuspendForUser(Wait::Choice);
                if (PendingSeek >= 0) {
                    std::fseek(ScriptFile, PendingSeek, SEEK_SET);
                    PendingSeek = -1;
                    return;
                }
                if (Terminated()) return;
            }
            taken = Reader.ChosenItem;
            CountPick(m, taken);
        }
    }
    CurrentMenuIndex = i;
    CaseSkip[CaseLevel] = 0;
    CaseOpen[CaseLevel] = 1;
    if (taken >= 0 && taken <= ChoiceMenu::kItemCount) std::fseek(ScriptFile, m.ItemPosition[taken], SEEK_SET);
}
