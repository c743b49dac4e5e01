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

// Full-width digits for the slot captions "ロード１" .. "セーブ２０".
std::string FullWidthNumber(int n) {
    static const char* const kDigits[] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
    std::string s;
    if (n >= 10) s += kDigits[n / 10];
    s += kDigits[n % 10];
    return s;
}

bool HasCancelItem(const ChoiceMenu* menu) { return menu && std::strcmp(menu->ItemText[0], "0") == 0; }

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

    cancel->OnClick = [this] {
        if (InputEnabled == 1 && InputBlocked == 0 && InterpreterSuspended() && WaitMode == Wait::Choice) {
            CancelChoice();
            ResumeInterpreter();
        }
    };
    NextSelect->OnClick = [this] {
        if (InterpreterSuspended() && WaitMode == Wait::PageEnd) {
            SetMusicSource(3);
            WaitMode = Wait::Nothing;
            Pace.SkipMode = 1;
            ScenarioThread->Resume();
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
    res1->OnClick = [this] { res1Click(); };
    res2->OnClick = [this] { res2Click(); };
    FirstRes->OnClick = [this] { RestoreDisplayMode(); };
    CD1->OnClick = [this] {
        if (MusicSource != 1) SetMusicSource(1);
    };
    Midi->OnClick = [this] {
        if (MusicSource != 0) SetMusicSource(0);
    };
    None->OnClick = [this] {
        if (MusicSource != 2) SetMusicSource(2);
    };
    Fast->OnClick = [this] { SetTextSpeed(1); };
    Normal->OnClick = [this] { SetTextSpeed(0); };
    TextON->OnClick = [this] {
        if (MessageWindow->DisplayState < 2) ShowMessageWindowByUser();
    };
    TextOFF->OnClick = [this] {
        if (MessageWindow->DisplayState >= 2) HideMessageWindowByUser();
    };
    help->OnClick = [this] {
        if (res1->Checked || res2->Checked) RestoreDisplayMode();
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
            QuitRequested = 1;
            ChosenItem = 0;
            HoverChoice = -1;
            return;
        }
        if (!ScenarioThread) return;
        ScenarioThread->EndRequested = 1;
        if (ScenarioThread->Suspended()) ResumeToEnd();
    };
}

void TMainForm::PickChoice() {
    MessageWindow->Clear(TMessageWindow::ClearPage);
    ChosenItem = HoverChoice;
    if (CurrentMenu && HoverChoice >= 0 && HoverChoice <= ChoiceMenu::kItemCount) {
        CurrentMenu->PickCount[HoverChoice] += 1;
        CurrentMenu->SecondPickCount[HoverChoice] += 1;
        CurrentMenu->LastPicked = HoverChoice;
    }
    HoverChoice = -1;
    WaitMode = Wait::Nothing;
}

void TMainForm::CancelChoice() {
    if (!HasCancelItem(CurrentMenu)) return;
    MessageWindow->Clear(TMessageWindow::ClearPage);
    ChosenItem = 0;
    CurrentMenu->LastPicked = 0;
    HoverChoice = -1;
    WaitMode = Wait::Nothing;
}

void TMainForm::ShowMessageWindowByUser() {
    TextON->Checked = true;
    TextOFF->Checked = false;
    MessageWindow->Show();
    MessageWindow->SetTarget(&ScreenImage());
    MessageWindow->Refresh(1);
}

void TMainForm::HideMessageWindowByUser() {
    TextON->Checked = false;
    TextOFF->Checked = true;
    MessageWindow->RestoreBackground(1);
    MessageWindow->Hide();
}

void TMainForm::FormMouseDown(TMouseButton button, TShiftState shift, int X, int Y) {
    MouseX = X;
    MouseY = Y;
    if (Pace.SkipMode) StopSkipRequest = 1;
    if (button == TMouseButton::mbLeft) LeftButtonDown = 1;
    // A right press that ends a wait (a cancelled choice) must not open the
    // pop-up over the next one when its release comes.
    if (button == TMouseButton::mbRight) RightPressWait = PopupMenu1.AutoPopup ? WaitSerial : -1;
    // InputEnabled is set just before the interpreter suspends itself for
    // the reader, and its first step after a resume is to clear it and hand
    // over: a handler that finds it set reads wait members that stay put
    // until the handler returns.
    if (InputEnabled == 0 || InputBlocked == 1) return;

    if (RegionWait) {
        ClickedRegion = ClickMapRegion(X - Screen->OffsetX, Y - Screen->OffsetY);
        if (ClickedRegion == 0) return;
        if (InterpreterSuspended()) ScenarioThread->Resume();
        RegionWait = 0;
    }
    if (MessageWindow->DisplayState < 2) {
        ShowMessageWindowByUser();
        return;
    }
    switch (WaitMode) {
        case Wait::Choice:
            if (!InterpreterSuspended()) return;
            if (button == TMouseButton::mbLeft) {
                if (MessageWindow->HitTest(TMessageWindow::AreaButtons, X, Y)) {
                    MessageWindow->ButtonsDown(shift, X, Y);
                    MessageWindow->BacklogTouched = 1;
                    return;
                }
                if (HoverChoice >= 0) PickChoice();
            } else if (button == TMouseButton::mbRight) {
                CancelChoice();
            }
            WaitMode = Wait::Nothing;
            ScenarioThread->Resume();
            cancel->Enabled = false;
            return;
        case Wait::PageEnd: {
            if (button != TMouseButton::mbLeft) return;
            if (MessageWindow->HitTest(TMessageWindow::AreaButtons, X, Y)) {
                MessageWindow->ButtonsDown(shift, X, Y);
                return;
            }
            const int px = X - Screen->OffsetX, py = Y - Screen->OffsetY;
            const TRect& m = MessageWindow->WaitMarkRect;
            if (px >= m.Left && px < m.Right && py >= m.Top && py < m.Bottom)
                MessageWindow->WaitMarkSet = 1 - MessageWindow->WaitMarkSet;
            ResumeInterpreter();
            return;
        }
        case Wait::AnyClick:
            ResumeInterpreter();
            return;
        case Wait::Nothing:
            return;
    }
}

// A map that cannot be read leaves an empty map behind: every click then
// reads region 0, rather than the regions of an earlier picture.
void TMainForm::LoadClickMap(const char* file) {
    const std::string path = BGraphic::ImagePath(file);
    const bool inside = StaysInFolder(file);
    if (!inside || !ClickMap.LoadBmpFile(path.c_str()) || ClickMap.PixelFormat() != TPixelFormat::pf4bit) {
        const bool missing = !inside || !FileExists(ResolvePath(path.c_str()).c_str());
        ClickMap.SetPixelFormat(TPixelFormat::pf4bit);
        ClickMap.SetSize(0, 0);
        SetFormStyle(TFormStyle::fsNormal);
        if (missing) {
            ShowMessage(BGraphic::ImagePath(SjisToUtf8(file).c_str()) + "というファイルがありません。");
        } else {
            ShowMessage("指定ファイルが読み込めません。");
        }
    }
    RegionWait = 1;
    ClickedRegion = 0;
}


// The region under a picture point: the high nibble of the ClickMap byte for
// an even x, the low one for an odd x; 0 outside the map.
std::int32_t TMainForm::ClickMapRegion(int x, int y) const {
    if (ClickMap.PixelFormat() != TPixelFormat::pf4bit) return 0;
    if (x < 0 || y < 0 || x >= ClickMap.Width() || y >= ClickMap.Height()) return 0;
    const std::uint8_t b = ClickMap.ScanLine(y)[x / 2];
    return (x % 2 == 0) ? b >> 4 : b & 0x0F;
}

void TMainForm::FormMouseUp(TMouseButton button, TShiftState shift, int X, int Y) {
    MouseX = X;
    MouseY = Y;
    LeftButtonDown = 0;
    if (InputEnabled == 1 && InputBlocked == 0 && MessageWindow->HitTest(TMessageWindow::AreaButtons, X, Y))
        MessageWindow->ButtonsUp(shift, X, Y);
}

void TMainForm::FormMouseMove(TShiftState shift, int X, int Y) {
    MouseX = X;
    MouseY = Y;
    if (InputEnabled == 0 || InputBlocked == 1) return;
    HoverChoice = -1;
    if (ChosenItem < 0) {
        if (MessageWindow->HitTest(TMessageWindow::AreaWindow, X, Y)) {
            if (MessageWindow->BacklogTouched) {
                MessageWindow->BacklogTouched = 0;
                MessageWindow->BacklogScroll = 0;
                std::memset(MessageWindow->ChoicePrevState, 0xFF, 8);
                std::memset(MessageWindow->ChoiceState, 0xFF, 8);
                MessageWindow->Clear(TMessageWindow::ClearPanel);
            }
            MessageWindow->TrackMouse(shift, X, Y);
            HoverChoice = MessageWindow->SelectedChoice;
        }
    } else if (MessageWindow->HitTest(TMessageWindow::AreaWindowDrag, X, Y)) {
        MessageWindow->TrackMouse(shift, X, Y);
    }
}

void TMainForm::FormKeyDown(WORD& Key, TShiftState shift) {
    // The window's own keys work at any time; the game uses none of them.
    if (Key == VirtualKey::F11 || (Key == VirtualKey::Return && (shift & ssAlt))) {
        ToggleFullScreen();
        return;
    }
    if (Key == VirtualKey::F12) {
        TakeScreenshot();
        return;
    }
    if (InputEnabled == 0 || InputBlocked == 1) return;
    int direction = -1;
    switch (Key) {
        case VirtualKey::Return:
        case VirtualKey::Space:
            if (InterpreterSuspended()) {
                if (HoverChoice >= 0) PickChoice();
                ResumeInterpreter();
            }
            return;
        case VirtualKey::Escape:
            if (WaitMode == Wait::Choice && InterpreterSuspended()) {
                CancelChoice();
                ResumeInterpreter();
                cancel->Enabled = false;
            }
            return;
        case VirtualKey::Home:
            if (MessageWindow->DisplayState < 2) ShowMessageWindowByUser();
            else HideMessageWindowByUser();
            return;
        // The arrows, and the digits of the arrows on a number pad.
        case VirtualKey::Up: case VirtualKey::Digit(8): case VirtualKey::Numpad(8): direction = 0; break;
        case VirtualKey::Left: case VirtualKey::Digit(4): case VirtualKey::Numpad(4): direction = 1; break;
        case VirtualKey::Right: case VirtualKey::Digit(6): case VirtualKey::Numpad(6): direction = 2; break;
        case VirtualKey::Down: case VirtualKey::Digit(2): case VirtualKey::Numpad(2): direction = 3; break;
        default: return;
    }
    if (ChosenItem >= 0) return;
    MessageWindow->MoveChoice(direction);
    if (MessageWindow->BacklogTouched) {
        MessageWindow->BacklogTouched = 0;
        MessageWindow->BacklogScroll = 0;
        std::memset(MessageWindow->ChoicePrevState, 0xFF, 8);
        MessageWindow->Clear(TMessageWindow::ClearPage);
    }
    if (MessageWindow->ChoicesChanged()) Present(ScreenImage(), MessageWindow->WindowRect);
    HoverChoice = MessageWindow->SelectedChoice;
}
