// TMainForm: the extras of the title menu (the picture gallery and the music
// room) and the fixed scenes the script starts (logo, call scene, staff roll).
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "interp/Scenario.h"
#include "interp/SystemFlags.h"
#include "platform/Application.h"
#include "screens/Extras.h"
#include "screens/Scenes.h"

namespace {

TRect ToRect(const ButtonRect& b) { return TRect{b.Left, b.Top, b.Right, b.Bottom}; }
const TRect kWhole{0, 0, kScreenWidth, kScreenHeight};

}  // namespace

void TMainForm::DrawGalleryPage(const std::vector<std::string>& names, int count, int offset) {
    TMyGraphic& screen = Screen->ScreenImage();
    const TMyGraphic& plain = *Screen->Images[1];
    const TMyGraphic& sheet = *Screen->Images[3];
    const TMyGraphic& gray = *Screen->Images[4];
    // The plain picture, then each cell whose entry exists: its thumbnail
    // once seen, else the placeholder.
    screen.Canvas.CopyMode = TCopyMode::cmSrcCopy;
    screen.Canvas.CopyRect(kWhole, plain.Canvas, kWhole);
    for (int c = 0; c < kGalleryCells; ++c) {
        const int entry = offset + c;
        if (entry >= count) continue;
        const TRect cell = ToRect(GalleryRect(c));
        if (BGraphic::IsSeen(names[static_cast<std::size_t>(entry)].c_str()))
            screen.Canvas.CopyRect(cell, sheet.Canvas, ToRect(ThumbnailRect(entry)));
        else
            screen.Canvas.CopyRect(cell, gray.Canvas, ToRect(kGalleryPlaceholder));
    }
    Screen->Present(screen, kWhole);
}

int TMainForm::ShowGallery(int set) {
    set = set != 0;
    const std::vector<std::string> names = GalleryTable(GameFolder, set);
    const int count = kGallerySetSize[set];
    TMyGraphic& plain = *Screen->Images[1];
    TMyGraphic& lit = *Screen->Images[2];
    TMyGraphic& sheet = *Screen->Images[3];
    TMyGraphic& gray = *Screen->Images[4];
    plain.LoadFromFile("cgmode1.sga");
    lit.LoadFromFile("cgmode2.sga");
    sheet.Fill(0);
    sheet.LoadFromFile(ThumbnailSheet(set));
    gray.LoadFromFile("gray.sga");
    Screen->SystemScreenActive = 1;
    CopyToScreen(plain, kWhole);

    int offset = 0;
    const auto drawPage = [&] { DrawGalleryPage(names, count, offset); };
    drawPage();

    ButtonRect rects[kGalleryButtons];
    for (int i = 0; i < kGalleryButtons; ++i) rects[i] = GalleryRect(i);
    const std::int32_t startX = MouseX, startY = MouseY;
    bool viewing = false;
    int click = 0, hover = -1, left = -1;
    LeftButtonDown = 0;
    while (left < 0) {
        if (QuitRequested) return kLeaveMenu;
        if (MouseX != startX || MouseY != startY) {
            const int hit = HitButton(rects, kGalleryButtons, MouseX - Screen->OffsetX, MouseY - Screen->OffsetY);
            // Only the buttons light up, never the cells, and not over a
            // full picture; what is under the pointer is followed throughout.
            if (hit != hover && !viewing) {
                if (hover >= kGalleryCells) CopyToScreen(plain, ToRect(rects[hover]));
                if (hit >= kGalleryCells) CopyToScreen(lit, ToRect(rects[hit]));
            }
            hover = hit;
        }
        // Each press acts once.
        if (LeftButtonDown && click == 0) click = 1;
        else if (!LeftButtonDown && click == 2) click = 0;
        if (click == 1) {
            click = 2;
            if (viewing) {
                drawPage();
                viewing = false;
            } else if (hover == kGalleryPrevious || hover == kGalleryNext) {
                PlayClick();
                if (hover == kGalleryPrevious && offset >= kGalleryCells) offset -= kGalleryCells;
                if (hover == kGalleryNext && offset < count - kGalleryCells) offset += kGalleryCells;
                drawPage();
            } else if (hover == kGalleryTitle || hover == kGalleryExtras) {
                PlayClick();
                left = hover;
                continue;
            } else if (hover >= 0 && hover < kGalleryCells && offset + hover < count &&
                       BGraphic::IsSeen(names[static_cast<std::size_t>(offset + hover)].c_str())) {
                PlayClick();
                Screen->LoadPage(0, names[static_cast<std::size_t>(offset + hover)].c_str());
                viewing = true;
            }
        }
        WaitForPointer();
    }
    for (int i = 1; i <= 4; ++i) Screen->Images[i]->ClearLayers();
    Screen->SystemScreenActive = 0;
    return left == kGalleryTitle ? kTitleScreen : kExtrasMenu;
}

int TMainForm::MusicRoom(int page) {
    const MusicRoomPage& room = kMusicRoomPages[page != 0];
    Screen->SystemScreenActive = 1;
    // The pop-up menu (and its music sources) is there in the music room.
    DoPopup(true);
    Screen->Images[1]->LoadFromFile(room.Plain);
    Screen->Images[2]->LoadFromFile(room.Highlighted);
    CopyToScreen(*Screen->Images[1], kWhole);
    const int buttons = room.Tracks + 3;
    const std::int32_t startX = MouseX, startY = MouseY;
    LeftButtonDown = 0;
    int hover = -1;
    WaitLeftButtonUp();
    while (!QuitRequested) {
        if (MouseX != startX || MouseY != startY || LeftButtonDown) {
            TrackButtons(room.Rects, buttons, hover);
            if (LeftButtonDown && hover >= 0) {
                PlayClick();
                LeftButtonDown = 0;
                if (hover < room.Tracks) {
                    const int row = room.FirstRow + hover;
                    const std::string name = row >= 0 && row < kMusicTableRows ? Audio.Table[row].Name : "";
                    Audio.MusicCommand(kMusicOpen, name.c_str(), 0);
                    Audio.MusicCommand(kMusicPlay, name.c_str(), 0);
                } else {
                    const int button = hover - room.Tracks;
                    // Leaving the music room fades the music out; turning the page keeps it.
                    if (button > 0) Audio.MusicCommand(kMusicStop, "", 2);
                    Screen->Images[1]->ClearLayers();
                    Screen->Images[2]->ClearLayers();
                    Screen->SystemScreenActive = 0;
                    DoPopup(false);
                    return room.Codes[button];
                }
            }
        }
        WaitForPointer();
    }
    return kLeaveMenu;
}

void TMainForm::ShowLogo() { ::ShowLogo(*Screen); }

void TMainForm::PlayCallScene(std::int32_t) { ::PlayCallScene(*Screen); }

void TMainForm::PlayStaffRoll() {
    StaffRollHost host;
    host.SetTextMode = [this](bool shown) { Text.SetTextMode(shown); };
    host.ProcessMessages = [this] {
        if (!Application) return;
        // The roll never blocks for events, so scripted input is offered
        // its next action here, as at a wait for the pointer.
        PointerWait = 1;
        if (Application->OnIdle) Application->OnIdle();
        Application->ProcessMessages();
        PointerWait = 0;
    };
    host.StopRequested = [this] { return LeftButtonDown || QuitRequested || !Application || Application->Terminated(); };
    host.GameCleared = ScenarioThread && ScenarioThread->FlagCache[kClearGame] != 0;
    host.Backgrounds = StaffRollBackgrounds(GameFolder);
    // The roll is shown even before the story's first clear of the screen.
    const std::uint8_t wasActive = Screen->SystemScreenActive;
    Screen->SystemScreenActive = 1;
    ::PlayStaffRoll(*Screen, host);
    Screen->SystemScreenActive = wasActive;
}
