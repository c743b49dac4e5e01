// SPDX-License-Identifier: GPL-3.0-or-later
// TMainForm: mouse and key input and the pop-up menu.
#include <cstdio>
#include <cstring>

#include "app/MainForm.h"
#include "interp/Scenario.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Encoding.h"
#include "platform/Files.h"
#include "platform/Keys.h"
#include "save/SlotFile.h"

namespace {

constexpr const char kQuitQuestion[] = "ゲームを終了しますか？";

// Full-width digits for the slot captions "ロード１" .. "セーブ２０".
std::string FullWidthNumber(int n) {
    static const char* const kDigits[] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
    std::string s;
    if (n >= 10) s += kDigits[n / 10];
    s += kDigits[n % 10];
    return s;
}

}  // namespace

void TMainForm::BuildPopupMenu() {
    TMenuItem& root = PopupMenu1.Items;
    cancel = root.Add("cancel", "キャンセル(&C)");
    cancel->Enabled = false;
    NextSelect = root.Add("NextSelect", "次の選択枝まで進む(&N)");
    root.Add("N2", "-");
    Sload = root.Add("Sload", "ロード(&L)");
    Sload->Enabled = false;
    for (int n = 1; n <= kSlotCount; ++n) Load[n] = Sload->Add("Load" + std::to_string(n), "ロード" + FullWidthNumber(n));
    SSave = root.Add("SSave", "セーブ(&S)");
    SSave->Enabled = false;
    for (int n = 1; n <= kSlotCount; ++n) Save[n] = SSave->Add("Save" + std::to_string(n), "セーブ" + FullWidthNumber(n));
    root.Add("N3", "-");
    DispMenu = root.Add("DispMenu", "解像度設定(&D)");
    res1 = DispMenu->Add("res1", "フルスクリーン");
    res2 = DispMenu->Add("res2", "ハーフスクリーン");
    FirstRes = DispMenu->Add("FirstRes", "最初の解像度");
    FirstRes->Checked = true;
    MusicMenu = root.Add("MusicMenu", "音源設定(&M)");
    CD1 = MusicMenu->Add("CD1", "CD-DA");
    Midi = MusicMenu->Add("Midi", "ＭＩＤＩ");
    Midi->Checked = true;
    None = MusicMenu->Add("None", "なし");
    frameon = root.Add("frameon", "テキスト(&T)");
    Fast = frameon->Add("Fast", "速い");
    Normal = frameon->Add("Normal", "普通");
    Normal->Checked = true;
    frameon->Add("N5", "-");
    TextON = frameon->Add("TextON", "表示");
    TextOFF = frameon->Add("TextOFF", "非表示");
    TextOFF->Checked = true;
    root.Add("N4", "-");
    help = root.Add("help", "ヘルプ(&H)");
    SQuit = root.Add("SQuit", "ゲームの終了(&Q)");
    root.Add("N6", "-");
    Prefs = root.Add("Prefs", "環境設定(&P)…");
    Prefs->OnClick = [this] { OpenPreferences(); };

    cancel->OnClick = [this] {
        if (Reader.Waiting() && !Text.InputBlocked() && Reader.WaitMode == Wait::Choice) CancelChoice();
    };
    NextSelect->OnClick = [this] {
        if (Reader.Suspended() && Reader.WaitMode == Wait::PageEnd) {
            Audio.SetMusicSource(kSourceSkipping);
            Text.BeginSkip();
            Reader.Continue();
        }
    };
    // The slot items as the files stand now: a load item for each slot in
    // use, captioned with its time stamp; a check mark on each save item
    // whose slot is in use.
    Sload->OnClick = [this] {
        for (int n = 1; n <= kSlotCount; ++n) {
            char stamp[kSlotStampSize];
            Load[n]->Enabled = ReadSlotTimestamp(SaveFolder, n, stamp);
            if (Load[n]->Enabled) Load[n]->Caption = SjisToUtf8(SlotCaption(stamp).c_str());
        }
    };
    SSave->OnClick = [this] {
        // In use: the slot's file opens for reading, as for the load items.
        char stamp[kSlotStampSize];
        for (int n = 1; n <= kSlotCount; ++n) Save[n]->Checked = ReadSlotTimestamp(SaveFolder, n, stamp);
    };
    for (int n = 1; n <= kSlotCount; ++n) {
        Load[n]->OnClick = [this, n] { LoadSlot(n); };
        Save[n]->OnClick = [this, n] { SaveSlot(n); };
    }
    res1->OnClick = [this] { Displays->FullScreen(); };
    res2->OnClick = [this] { Displays->HalfScreen(); };
    FirstRes->OnClick = [this] { Displays->Restore(Mouse.QuitRequested != 0); };
    // The source in effect changes nothing on the device, but it is still
    // the player's choice that "usr0.dat" keeps (a missing sound output may
    // have forced none before).
    CD1->OnClick = [this] { Audio.SetMusicSource(kSourceCd); };
    Midi->OnClick = [this] { Audio.SetMusicSource(kSourceMidi); };
    None->OnClick = [this] { Audio.SetMusicSource(kSourceNone); };
    Fast->OnClick = [this] { Text.SetTextSpeed(true); };
    Normal->OnClick = [this] { Text.SetTextSpeed(false); };
    TextON->OnClick = [this] {
        if (!Text.TextShown()) Text.ShowByUser();
    };
    TextOFF->OnClick = [this] {
        if (Text.TextShown()) Text.HideByUser();
    };
    help->OnClick = [this] {
        if (Displays->Current() != kDisplayWindow) Displays->Restore(Mouse.QuitRequested != 0);
        // The help file's readable twin beside it, opened by the desktop.
        if (!Application || Application->HelpFile.empty()) return;
        const std::string document = Application->HelpDocument();
        if (document.empty())
            ShowMessage(Application->HelpLookedFor() + "（.htm、.pdf、.txt）というファイルがありません。");
        else if (!Application->HelpCommand(3, 0))
            ShowMessage(document + "を開けません。xdg-open が要ります。");
    };
    SQuit->OnClick = [this] {
        if (TitleMenuActive) {
            Mouse.QuitRequested = 1;
            Reader.ChosenItem = 0;
            Text.HoverChoice = -1;
            return;
        }
        if (!ScenarioThread) return;
        if (Preferences.AskBeforeQuit && !AskYesNo(kQuitQuestion)) return;
        if (Reader.Suspended()) Text.HoverChoice = -1;
        Reader.RequestEnd();
    };
}

void TMainForm::FormCloseQuery(bool& canClose) {
    if (ClosingByProgram || !Preferences.AskBeforeQuit || TitleMenuActive || !ScenarioThread) return;
    AskingToClose = true;
    const bool yes = AskYesNo(kQuitQuestion);
    AskingToClose = false;
    canClose = yes || ClosingByProgram;
}

void TMainForm::CloseByProgram() {
    ClosingByProgram = true;
    // The open question is answered once the application is ending; its
    // close then goes on.
    if (AskingToClose) {
        if (Application) Application->Terminate();
        return;
    }
    Close();
}

// The highlighted item is the pick (nothing highlighted: the wait goes on).
void TMainForm::PickChoice() {
    const std::int32_t item = Text.PickChoice();
    if (item >= 0) Reader.Answer(item);
    else Reader.Continue();
}

// The cancel item is the pick (a menu without one: the wait goes on).
void TMainForm::CancelChoice() {
    if (Text.CancelChoice()) Reader.Answer(0);
    else Reader.Continue();
}

void TMainForm::FormMouseDown(TMouseButton button, TShiftState shift, int X, int Y) {
    Mouse.X = X;
    Mouse.Y = Y;
    EndAutoMode();
    if (Text.InSkipMode()) Text.RequestSkipStop();
    if (button == TMouseButton::mbLeft) Mouse.LeftDown = Mouse.Pressed = 1;
    // A right press that ends a wait (a cancelled choice) must not open the
    // pop-up over the next one when its release comes.
    if (button == TMouseButton::mbRight) RightPressWait = PopupMenu1.AutoPopup ? WaitSerial : -1;
    // While a page is typed (the reader's preference): the rest of it at once.
    if (button == TMouseButton::mbLeft && Reader.InputEnabled == 0 && Text.ShowRestOfPage()) return;
    // The reader's input is taken only while the interpreter waits for it
    // (see ReaderWait): the wait members stay put until the handler returns.
    if (Reader.InputEnabled == 0 || Text.InputBlocked()) return;
    TMessageWindow& w = *Text.MessageWindow;

    if (Reader.RegionWait) {
        if (!Reader.AnswerRegion(Screen->ClickMapRegion(X - Screen->OffsetX, Y - Screen->OffsetY))) return;
    }
    if (!Text.TextShown()) {
        Text.ShowByUser();
        return;
    }
    switch (Reader.WaitMode) {
        case Wait::Choice:
            if (!Reader.Suspended()) return;
            if (button == TMouseButton::mbLeft) {
                if (w.HitTest(TMessageWindow::AreaButtons, X, Y)) {
                    w.ButtonsDown(shift, X, Y);
                    w.BacklogTouched = 1;
                    return;
                }
                PickChoice();
            } else if (button == TMouseButton::mbRight) {
                CancelChoice();
            } else {
                Reader.Continue();
            }
            Text.CancelOffered = false;
            return;
        case Wait::PageEnd: {
            if (button != TMouseButton::mbLeft) return;
            if (w.HitTest(TMessageWindow::AreaButtons, X, Y)) {
                w.ButtonsDown(shift, X, Y);
                return;
            }
            const int px = X - Screen->OffsetX, py = Y - Screen->OffsetY;
            const TRect& m = w.WaitMarkRect;
            if (px >= m.Left && px < m.Right && py >= m.Top && py < m.Bottom) w.WaitMarkSet = 1 - w.WaitMarkSet;
            Reader.Continue();
            return;
        }
        case Wait::AnyClick:
            Reader.Continue();
            return;
        case Wait::Nothing:
            return;
    }
}

void TMainForm::FormMouseUp(TMouseButton button, TShiftState shift, int X, int Y) {
    Mouse.X = X;
    Mouse.Y = Y;
    Mouse.LeftDown = 0;
    if (Reader.InputEnabled == 1 && !Text.InputBlocked() &&
        Text.MessageWindow->HitTest(TMessageWindow::AreaButtons, X, Y))
        Text.MessageWindow->ButtonsUp(shift, X, Y);
}

void TMainForm::FormMouseMove(TShiftState shift, int X, int Y) {
    Mouse.X = X;
    Mouse.Y = Y;
    if (Reader.InputEnabled == 0 || Text.InputBlocked()) return;
    TMessageWindow& w = *Text.MessageWindow;
    Text.HoverChoice = -1;
    if (Reader.ChosenItem < 0) {
        if (w.HitTest(TMessageWindow::AreaWindow, X, Y)) {
            if (w.BacklogTouched) {
                w.BacklogTouched = 0;
                w.BacklogScroll = 0;
                std::memset(w.ChoicePrevState, 0xFF, 8);
                std::memset(w.ChoiceState, 0xFF, 8);
                w.Clear(TMessageWindow::ClearPanel);
            }
            w.TrackMouse(shift, X, Y);
            Text.HoverChoice = w.SelectedChoice;
        }
    } else if (w.HitTest(TMessageWindow::AreaWindowDrag, X, Y)) {
        w.TrackMouse(shift, X, Y);
    }
}

void TMainForm::FormKeyDown(WORD& Key, TShiftState shift) {
    // "A" turns auto mode on and off; any other key ends it (and does what it does).
    if (Key == VirtualKey::LetterA && !(shift & (ssCtrl | ssAlt))) {
        ToggleAutoMode();
        return;
    }
    if (Key != VirtualKey::Shift && Key != VirtualKey::Control && Key != VirtualKey::Alt) EndAutoMode();
    // Ctrl held skips read text (its repeats while held change nothing).
    if (Key == VirtualKey::Control) {
        if (!ControlDown) {
            ControlDown = true;
            AutoTimer.SetEnabled(true);
            StartReadSkip();
        }
        return;
    }
    // The window's own keys work at any time; the game uses none of them.
    if (Key == VirtualKey::F11 || (Key == VirtualKey::Return && (shift & ssAlt))) {
        Displays->Toggle();
        return;
    }
    switch (Key) {
        case VirtualKey::F12: TakeScreenshot(); return;
        case VirtualKey::F5: QuickSave(); return;
        case VirtualKey::F9: QuickLoad(); return;
        case VirtualKey::F2: OpenPreferences(); return;
        case VirtualKey::Menu: OpenPopupByKey(); return;
        case VirtualKey::F10:
            if (shift & ssShift) OpenPopupByKey();
            return;
        default: break;
    }
    if (PointerWait && KeyOnSystemScreen(Key)) return;
    if ((Key == VirtualKey::Return || Key == VirtualKey::Space) && Reader.InputEnabled == 0 && Text.ShowRestOfPage())
        return;
    if (Reader.InputEnabled == 0 || Text.InputBlocked()) return;
    TMessageWindow& w = *Text.MessageWindow;
    int direction = -1;
    switch (Key) {
        case VirtualKey::PageUp:
        case VirtualKey::PageDown:
            ScrollHistory(Key == VirtualKey::PageUp, 1);
            return;
        case VirtualKey::Return:
        case VirtualKey::Space:
            if (Reader.Suspended()) PickChoice();
            return;
        case VirtualKey::Escape:
            if (Reader.WaitMode == Wait::Choice && Reader.Suspended()) {
                CancelChoice();
                Text.CancelOffered = false;
            }
            return;
        case VirtualKey::Home:
            if (!Text.TextShown()) Text.ShowByUser();
            else Text.HideByUser();
            return;
        // The arrows, and the digits of the arrows on a number pad.
        case VirtualKey::Up: case VirtualKey::Digit(8): case VirtualKey::Numpad(8): direction = 0; break;
        case VirtualKey::Left: case VirtualKey::Digit(4): case VirtualKey::Numpad(4): direction = 1; break;
        case VirtualKey::Right: case VirtualKey::Digit(6): case VirtualKey::Numpad(6): direction = 2; break;
        case VirtualKey::Down: case VirtualKey::Digit(2): case VirtualKey::Numpad(2): direction = 3; break;
        default: return;
    }
    if (Reader.ChosenItem >= 0) return;
    w.MoveChoice(direction);
    if (w.BacklogTouched) {
        w.BacklogTouched = 0;
        w.BacklogScroll = 0;
        std::memset(w.ChoicePrevState, 0xFF, 8);
        w.Clear(TMessageWindow::ClearPage);
    }
    if (w.ChoicesChanged()) Screen->Present(Screen->ScreenImage(), w.WindowRect);
    Text.HoverChoice = w.SelectedChoice;
}

void TMainForm::FormKeyUp(WORD Key, TShiftState) {
    if (Key != VirtualKey::Control || !ControlDown) return;
    ControlDown = false;
    // The skip ends at the next line, as after a click.
    if (Text.ReadSkipping()) Text.RequestSkipStop();
}

// At a page wait whose lines have all been read before: the skip of read
// text begins, and passes the page.
void TMainForm::StartReadSkip() {
    if (!ControlDown || Text.InSkipMode() || !Reader.Waiting() || Reader.WaitMode != Wait::PageEnd ||
        !(Text.SkipUnread || (ReadLinesKept && !Reader.PageUnread)) || Text.InputBlocked())
        return;
    Audio.SetMusicSource(kSourceSkipping);
    Text.BeginReadSkip();
    Reader.Continue();
}

void TMainForm::FormMouseWheel(int steps, TShiftState, int, int) {
    if (steps != 0) ScrollHistory(steps > 0, steps > 0 ? steps : -steps);
}

void TMainForm::ScrollHistory(bool back, int steps) {
    if (Reader.InputEnabled == 0 || Text.InputBlocked() || !Reader.Suspended() || !Text.TextShown()) return;
    TMessageWindow& w = *Text.MessageWindow;
    bool moved = false;
    for (int i = 0; i < steps && i < TMessageWindow::kHistoryLines; ++i) moved = w.ScrollHistory(back) || moved;
    // Over a choice menu the items come back at the next move, as after the buttons.
    if (moved && Reader.WaitMode == Wait::Choice) w.BacklogTouched = 1;
}

// The pop-up opens at the pointer, as after a right click; the interpreter
// offers it only while it waits for the reader.
void TMainForm::OpenPopupByKey() {
    if (!PopupMenu1.AutoPopup || PopupMenu1.IsOpen()) return;
    int x = 0, y = 0;
    ClientToScreen(Mouse.X, Mouse.Y, x, y);
    PopupMenu1.Popup(x, y);
}

// A system screen waits for the pointer: the arrows move it onto the next
// button that way (which lights it, as the mouse does), Enter clicks there.
bool TMainForm::KeyOnSystemScreen(WORD key) {
    if (!Mouse.Buttons || Mouse.ButtonCount <= 0) return false;
    int dx = 0, dy = 0;
    switch (key) {
        case VirtualKey::Up: dy = -1; break;
        case VirtualKey::Down: dy = 1; break;
        case VirtualKey::Left: dx = -1; break;
        case VirtualKey::Right: dx = 1; break;
        case VirtualKey::Return: {
            if (Mouse.LitButton < 0) return true;
            const int x = Mouse.X, y = Mouse.Y;
            // The release comes after the press has been taken, as from a mouse.
            if (Application)
                Application->Post([this, x, y] { SendMouse(MouseAction::Release, TMouseButton::mbLeft, x, y); });
            SendMouse(MouseAction::Press, TMouseButton::mbLeft, x, y);
            return true;
        }
        default: return false;
    }
    const int to = NextButton(Mouse.Buttons, Mouse.ButtonCount, Mouse.LitButton, dx, dy);
    if (to < 0) return true;
    const ButtonRect& b = Mouse.Buttons[to];
    SendMouse(MouseAction::Move, TMouseButton::mbLeft, Screen->OffsetX + (b.Left + b.Right) / 2,
              Screen->OffsetY + (b.Top + b.Bottom) / 2);
    return true;
}
