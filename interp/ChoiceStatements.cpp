// Choice menus at run time: "menu" shows the menu whose record the pre-scan
// made for this line and waits for a pick; each "item"/"itemif" line, reached
// at the end of the previous item's branch, shows the current menu again.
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

// Shows menu i and goes on after the picked item's line. Loading a slot or
// quitting during the wait abandons the menu at the new position.
void Scenario::ShowMenu(int i) {
    LastMenuIndex = i;
    Handover([this, i] { Host.ShowChoices(Menus[i]); });
    if (ChoiceTaken) {
        ChoiceTaken = 0;
    } else {
        do {
            Host.ChosenItem = -1;
            Host.WaitMode = Wait::Choice;
            SuspendForUser();
            if (PendingSeek >= 0) {
                std::fseek(ScriptFile, PendingSeek, SEEK_SET);
                PendingSeek = -1;
                return;
            }
            if (Terminated()) return;
        } while (Host.ChosenItem < 0);
    }
    CurrentMenuIndex = i;
    CaseSkip[CaseLevel] = 0;
    CaseOpen[CaseLevel] = 1;
    const int item = Host.ChosenItem;
    if (item >= 0 && item <= ChoiceMenu::kItemCount) std::fseek(ScriptFile, Menus[i].ItemPosition[item], SEEK_SET);
}
