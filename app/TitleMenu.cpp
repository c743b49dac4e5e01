// TMainForm: the title menu and its button screens. The whole menu runs on
// the GUI thread inside the interpreter's "startmenu" hand-over and handles
// the window's events itself while it waits for the pointer.
#include <cstring>

#include "app/MainForm.h"
#include "interp/Scenario.h"
#include "interp/SystemFlags.h"
#include "platform/Application.h"
#include "screens/ButtonScreens.h"

namespace {

TRect ToRect(const ButtonRect& b) { return TRect{b.Left, b.Top, b.Right, b.Bottom}; }

}  // namespace

// One wait for the window's events while a system screen waits for the
// pointer: scripted input acts here. A closed window ends the menu as its
// quit item does.
void TMainForm::WaitForPointer() {
    if (!Application || Application->Terminated()) {
        QuitRequested = 1;
        return;
    }
    PointerWait = 1;
    Application->HandleMessage();
    PointerWait = 0;
    if (Application->Terminated()) QuitRequested = 1;
}

// Returns at once when the button is already up on entry. Otherwise it needs two passes in a row
// that find it up: down handles one message, the first up empties the queue, the second up
// returns. The flag is read afresh on each pass, and an ending application breaks the wait.
void TMainForm::WaitLeftButtonUp() {
    bool previous = false;
    for (;;) {
        const bool down = LeftButtonDown != 0;
        if (!down && !previous) return;
        previous = down;
        if (!Application || Application->Terminated()) return;
        // Down: its release is on the way. Up but down before: one more pass
        // over what is queued, without waiting for more.
        if (down) Application->HandleMessage();
        else Application->ProcessMessages();
    }
}

// Source and target use the same rectangle, so a menu picture must be laid out in screen
// coordinates. The copy mode is set here because the canvas is shared with other drawing, and only
// the copied part is presented.
void TMainForm::CopyToScreen(TMyGraphic& picture, const TRect& r) {
    TMyGraphic& screen = Screen->ScreenImage();
    screen.Canvas.CopyMode = TCopyMode::cmSrcCopy;
    screen.Canvas.CopyRect(r, picture.Canvas, r);
    Screen->Present(screen, r);
}

// Expects the plain picture in Images[1] and the highlighted one in Images[2]. Returns the index
// of the clicked button. When QuitRequested ends the loop it returns the last highlighted button
// or -1, so callers test QuitRequested before they use the result.
int TMainForm::ButtonMenu(const ButtonRect* rects, int count) {
    const std::int32_t startX = MouseX, startY = MouseY;
    // The press that opened this screen is forgotten, so that it cannot choose a button here as
    // well.
    LeftButtonDown = 0;
    int hover = -1;
    CopyToScreen(*Screen->Images[1], TRect{0, 0, kScreenWidth, kScreenHeight});
    WaitLeftButtonUp();
    while (!QuitRequested) {
        // A button under a resting pointer stays plain until the pointer leaves its starting
        // position or the button is pressed.
        if (MouseX != startX || MouseY != startY || LeftButtonDown) {
            // Tracking comes before the press is judged, so a click that arrives together with a
            // move takes the button under the new position. A press outside the buttons leaves
            // hover at -1 and the wait goes on.
            TrackButtons(rects, count, hover);
            if (LeftButtonDown && hover >= 0) {
                PlayClick();
                return hover;
            }
        }
        WaitForPointer();
    }
    return hover;
}

// Redraws only when the button under the pointer changes, and keeps the caller's hover in step
// with what is drawn. The offsets turn window positions into picture positions: a pointer at x 340
// with an OffsetX of 20 is tested at 320.
void TMainForm::TrackButtons(const ButtonRect* rects, int count, int& hover) {
    const int hit = HitButton(rects, count, MouseX - Screen->OffsetX, MouseY - Screen->OffsetY);
    if (hit == hover) return;
    // The old button gets its plain picture back before the new one is highlighted, so the
    // highlight stays on top where two rectangles touch.
    if (hover >= 0) CopyToScreen(*Screen->Images[1], ToRect(rects[hover]));
    if (hit >= 0) CopyToScreen(*Screen->Images[2], ToRect(rects[hit]));
    hover = hit;
}

void TMainForm::PlayClick() {
    Audio.SoundCommand(kSoundOpen, "click.wav");
    Audio.SoundCommand(kSoundPlay, "click.wav");
}

// Shows one table-driven screen and returns the state code that belongs to the clicked button, or
// kLeaveMenu when the program is to end.
int TMainForm::RunButtonScreen(const ButtonScreen& screen) {
    Screen->SystemScreenActive = 1;
    Screen->Images[1]->LoadFromFile(screen.Plain);
    Screen->Images[2]->LoadFromFile(screen.Highlighted);
    ButtonRect rects[ButtonScreen::kMaxButtons];
    // A working copy, so that a button can be disabled for this showing without changing the
    // screen's own table.
    std::memcpy(rects, screen.Rects, sizeof rects);
    // The extras open once the game has been completed.
    if (&screen == &kTitleButtons && !(ScenarioThread && ScenarioThread->FlagCache[kClearGame]))
        rects[kTitleExtrasButton] = kDisabledButton;
    const int chosen = ButtonMenu(rects, screen.Count);
    // Quitting is tested even when a button was chosen, since the window may be closed while the
    // click sound plays.
    if (QuitRequested || chosen < 0) return kLeaveMenu;
    Screen->Images[1]->ClearLayers();
    Screen->Images[2]->ClearLayers();
    Screen->SystemScreenActive = 0;
    return screen.Codes[chosen];
}

// Runs the slot pages until a slot or the back button is chosen. Back returns kTitleScreen; a slot
// is loaded here and then kLeaveMenu ends the menu.
int TMainForm::LoadScreen() {
    Screen->SystemScreenActive = 1;
    int offset = 0;
    TMyGraphic& plain = *Screen->Images[1];
    // Captures offset by reference, so a later call loads the pictures of the page that is current
    // then.
    const auto loadPictures = [&] {
        plain.LoadFromFile(LoadScreenPicture(offset != 0, false));
        Screen->Images[2]->LoadFromFile(LoadScreenPicture(offset != 0, true));
    };
    loadPictures();
    ButtonRect rects[kLoadButtonCount];
    rects[kLoadPageButton] = kLoadPageRect;
    rects[kLoadBackButton] = kLoadBackRect;
    plain.Canvas.Font.Name = "ＭＳ 明朝";
    plain.Canvas.Font.Height = 16;
    plain.Canvas.Font.Color = clWhite;
    plain.Canvas.Font.Style = 0;
    // With a clear brush the date and time are drawn without a filled box behind them. The solid
    // style is put back after the loop.
    plain.Canvas.Brush.Style = TBrushStyle::bsClear;
    int chosen;
    for (;;) {
        // Each slot in use is a button with its date and time beside it.
        for (int i = 0; i < kLoadSlotsPerPage; ++i) {
            char stamp[kSlotStampSize];
            if (!ReadSlotTimestamp(SaveFolder, i + 1 + offset, stamp)) {
                // Written even for an empty slot, because the entry may still hold a button from
                // the other page.
                rects[i] = kDisabledButton;
                continue;
            }
            rects[i] = LoadSlotButton(i);
            const TRect box{rects[i].Right, rects[i].Top, rects[i].Right + 70, rects[i].Bottom};
            char date[16], time[16];
            FormatLoadStamp(stamp, date, time);
            // The stamps go into the plain picture itself, because ButtonMenu copies that whole
            // picture to the screen again when it starts.
            plain.Canvas.TextOut(box.Left + 5, box.Top + 8, date);
            plain.Canvas.TextOut(box.Left + 5, box.Top + 23, time);
            CopyToScreen(plain, box);
        }
        chosen = ButtonMenu(rects, kLoadButtonCount);
        if (QuitRequested || chosen < 0) return kLeaveMenu;
        if (chosen != kLoadPageButton) break;
        // Switches between 0 and kLoadSlotsPerPage. Button 0 is slot 1 on the first page and slot
        // kLoadSlotsPerPage + 1 on the second.
        offset = kLoadSlotsPerPage - offset;
        // Loading again also removes the stamps drawn for the page just left.
        loadPictures();
    }
    plain.Canvas.Brush.Style = TBrushStyle::bsSolid;
    plain.ClearLayers();
    Screen->Images[2]->ClearLayers();
    Screen->SystemScreenActive = 0;
    if (chosen == kLoadBackButton) return kTitleScreen;
    Text.SetTextMode(true);
    Screen->SystemScreenActive = 1;
    LoadSlot(chosen + 1 + offset);
    Text.ApplyWindowState(1);
    return kLeaveMenu;
}

// Runs the menu as a state machine: each screen returns the next state, and a state without a case
// of its own, such as kLeaveMenu, ends the loop.
void TMainForm::ShowTitleMenu(std::int32_t endArgument) {
    TitleMenuActive = 1;
    for (int i = 0; i <= 3; ++i) Screen->Images[i]->ClearLayers();
    frameon->Enabled = false;
    NextSelect->Enabled = false;
    // Argument 0 shows the title at once, before the images are filled below, and its answer is
    // the first state of the loop. Argument 2 starts at the extras; other values start at the
    // title.
    int state = endArgument == 0 ? RunButtonScreen(kTitleButtons) : endArgument == 2 ? kExtrasMenu : kTitleScreen;
    Canvas().Brush.Color = clWhite;
    // Cleared first, so that a choice from an earlier visit does not remain if this one ends
    // without a choice.
    if (ScenarioThread) ScenarioThread->TitleChoice = 0;
    for (auto& image : Screen->Images) image->Fill(0);
    WaitLeftButtonUp();

    for (bool leave = false; !leave;) {
        switch (state) {
            case kTitleScreen: state = RunButtonScreen(kTitleButtons); break;
            case kGameStartMenu: state = RunButtonScreen(kGameStartButtons); break;
            case kLoadScreen: state = LoadScreen(); break;
            case kNameEntry: state = NameEntry(); break;
            case kExtrasMenu: state = RunButtonScreen(kExtrasButtons); break;
            case kQuitState: QuitRequested = 1; break;
            case kGalleryMenu: state = RunButtonScreen(kGalleryMenuButtons); break;
            case kMusicRoomPage1: state = MusicRoom(0); break;
            case kMusicRoomPage2: state = MusicRoom(1); break;
            case kGallery0: state = ShowGallery(0); break;
            case kGallery1: state = ShowGallery(1); break;
            case kStaffRoomChoice:
            case kScenesChoice:
                if (ScenarioThread) ScenarioThread->TitleChoice = state == kStaffRoomChoice ? 1 : 2;
                leave = true;
                break;
            default: leave = true; break;
        }
        // The press that chose this state must be released before the next screen starts.
        WaitLeftButtonUp();
        if (QuitRequested) {
            WriteSystemFlags();
            BGraphic::SaveSeenList();
            RestoreDisplayMode();
            // A faded stop may have left the line lowered, and its delayed restore needs timer
            // ticks that end with the program.
            Audio.RestoreVolumeNow();
            // The story does not go on behind a program that is ending.
            if (ScenarioThread) ScenarioThread->Terminate();
            if (Application) Application->Terminate();
            return;
        }
    }
    TitleMenuActive = 0;
    frameon->Enabled = true;
    NextSelect->Enabled = true;
}
