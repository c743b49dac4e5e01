// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/SystemScreens.h"

#include <cstring>
#include <memory>

#include "audio/Music.h"
#include "graphics/BGraphic.h"
#include "platform/Application.h"
#include "platform/Edit.h"
#include "platform/Form.h"
#include "save/SlotFile.h"
#include "screen/Screen.h"
#include "screens/Extras.h"
#include "screens/NameEntry.h"
#include "screens/Scenes.h"
#include "text/DefaultNames.h"
#include "text/TextStage.h"

namespace {

// Runs the title menu and the screens reached from it, each as a blocking loop that returns the
// state to go to next. ShowTitleMenu passes that state to RunScreen until a state leaves the menu
// or a quit is requested. The screens share the picture slots: Images[1] holds the plain picture
// and Images[2] the highlighted one, and hovering copies a button's rectangle from one or the
// other. Presses are taken from the shared pointer state, so a screen drops old ones before it
// starts to listen.
TRect ToRect(const ButtonRect& b) { return TRect{b.Left, b.Top, b.Right, b.Bottom}; }
const TRect kWhole{0, 0, kScreenWidth, kScreenHeight};

}  // namespace

// ---- Shared steps ----------------------------------------------------------------------

void SystemScreen::CopyToScreen(TMyGraphic& picture, const TRect& r) {
    // The same rectangle is used in source and target, so a picture must be laid out exactly as
    // the screen is. Going through ScreenImage keeps that picture equal to what is shown.
    TMyGraphic& screen = C.Pictures.ScreenImage();
    screen.Canvas.CopyMode = TCopyMode::cmSrcCopy;
    screen.Canvas.CopyRect(r, picture.Canvas, r);
    C.Pictures.Present(screen, r);
}

int SystemScreen::ButtonMenu(const ButtonRect* rects, int count) {
    // Nothing lights up while the pointer rests where it was when the menu opened, until a press
    // comes.
    const std::int32_t startX = Mouse().X, startY = Mouse().Y;
    ForgetPress();
    int hover = -1;
    CopyToScreen(*C.Pictures.Images[1], kWhole);
    // The click that opened this menu must be released before its buttons are offered.
    C.Host.WaitLeftButtonUp();
    const OfferedButtons offered(Mouse(), rects, count);
    while (!Quitting()) {
        const bool down = TakePress();
        if (Mouse().X != startX || Mouse().Y != startY || down) {
            // Tracking comes before the press is judged, so a press without any movement still
            // finds the button under it.
            TrackButtons(rects, count, hover);
            if (down && hover >= 0) {
                PlayClick();
                return hover;
            }
        }
        C.Host.WaitForPointer();
    }
    // A quit can return a hovered button here although nothing was clicked, so callers must test
    // Quitting() before they use the result.
    return hover;
}

void SystemScreen::TrackButtons(const ButtonRect* rects, int count, int& hover) {
    // Button rectangles are in picture coordinates, so the picture's offset in the window is taken
    // off the pointer first.
    const int hit = HitButton(rects, count, Mouse().X - C.Pictures.OffsetX, Mouse().Y - C.Pictures.OffsetY);
    if (hit == hover) return;
    // The old button is restored before the new one is lit, so the highlight stays on top should
    // the two rectangles overlap.
    if (hover >= 0) CopyToScreen(*C.Pictures.Images[1], ToRect(rects[hover]));
    if (hit >= 0) CopyToScreen(*C.Pictures.Images[2], ToRect(rects[hit]));
    hover = hit;
    Mouse().LitButton = hit;
}

void SystemScreen::PlayClick() {
    C.Audio.SoundCommand(kSoundOpen, "click.wav");
    C.Audio.SoundCommand(kSoundPlay, "click.wav");
}

// ---- Button screens ----------------------------------------------------------------------

int ButtonScreenRun::Run() {
    ::Screen& s = C.Pictures;
    s.Images[1]->LoadFromFile(Data.Plain);
    s.Images[2]->LoadFromFile(Data.Highlighted);
    // A local copy, because one entry may be disabled while the table itself is constant. The
    // title screen is recognised by the address of its table, so it must be given kTitleButtons
    // itself and not a copy.
    ButtonRect rects[ButtonScreen::kMaxButtons];
    std::memcpy(rects, Data.Rects, sizeof rects);
    // The extras open once the game has been completed.
    if (&Data == &kTitleButtons && !ExtrasOpen) rects[kTitleExtrasButton] = kDisabledButton;
    const int chosen = ButtonMenu(rects, Data.Count);
    if (Quitting() || chosen < 0) return kLeaveMenu;
    s.Images[1]->ClearLayers();
    s.Images[2]->ClearLayers();
    return Data.Codes[chosen];
}

// ---- The load screen -------------------------------------------------------------------------

int LoadScreen::Run() {
    ::Screen& s = C.Pictures;
    // The offset is 0 on the first page and kLoadSlotsPerPage on the second; it is added to the
    // button index to get the slot.
    int offset = 0;
    TMyGraphic& plain = *s.Images[1];
    const auto loadPictures = [&] {
        plain.LoadFromFile(LoadScreenPicture(offset != 0, false));
        s.Images[2]->LoadFromFile(LoadScreenPicture(offset != 0, true));
    };
    loadPictures();
    ButtonRect rects[kLoadButtonCount];
    rects[kLoadPageButton] = kLoadPageRect;
    rects[kLoadBackButton] = kLoadBackRect;
    plain.Canvas.Font.Name = "ＭＳ 明朝";
    plain.Canvas.Font.Height = 16;
    plain.Canvas.Font.Color = clWhite;
    plain.Canvas.Font.Style = 0;
    // A clear brush lets the text be drawn without a filled box behind it, so the picture shows
    // between the letters. The solid style is put back before the screen is left.
    plain.Canvas.Brush.Style = TBrushStyle::bsClear;
    int chosen;
    for (;;) {
        // Each slot in use is a button with its date and time beside it.
        for (int i = 0; i < kLoadSlotsPerPage; ++i) {
            char stamp[kSlotStampSize];
            // Slots are numbered from 1, so button 0 of the second page is slot kLoadSlotsPerPage
            // + 1. A slot whose timestamp cannot be read is not offered as a button.
            if (!ReadSlotTimestamp(C.SaveFolder, i + 1 + offset, stamp)) {
                rects[i] = kDisabledButton;
                continue;
            }
            rects[i] = LoadSlotButton(i);
            const TRect box{rects[i].Right, rects[i].Top, rects[i].Right + 70, rects[i].Bottom};
            char date[16], time[16];
            FormatLoadStamp(stamp, date, time);
            // The stamps are painted into the plain picture, not just onto the screen, because
            // ButtonMenu begins by copying that whole picture to the screen.
            plain.Canvas.TextOut(box.Left + 5, box.Top + 8, date);
            plain.Canvas.TextOut(box.Left + 5, box.Top + 23, time);
            CopyToScreen(plain, box);
        }
        chosen = ButtonMenu(rects, kLoadButtonCount);
        if (Quitting() || chosen < 0) return kLeaveMenu;
        if (chosen != kLoadPageButton) break;
        // The subtraction switches between 0 and kLoadSlotsPerPage. Loading the pictures again
        // then replaces the one that carries the old page's stamps.
        offset = kLoadSlotsPerPage - offset;
        loadPictures();
    }
    plain.Canvas.Brush.Style = TBrushStyle::bsSolid;
    plain.ClearLayers();
    s.Images[2]->ClearLayers();
    if (chosen == kLoadBackButton) return kTitleScreen;
    C.Text.SetTextMode(true);
    Session.LoadSlot(chosen + 1 + offset);
    // Tells RunScreen to leave SystemScreenActive set, which a plain return from this screen would
    // not do.
    SlotLoaded = true;
    C.Text.ApplyWindowState(1);
    return kLeaveMenu;
}

// ---- The name entry ------------------------------------------------------------------------------
// Four edit boxes over the picture take the hero's names; the boxes keep
// only the characters their names may hold.

int NameEntryScreen::Run() {
    ::Screen& s = C.Pictures;
    THeroNames& names = C.Text.HeroNames;
    s.Images[1]->LoadFromFile(kNameEntryButtons.Plain);
    s.Images[2]->LoadFromFile(kNameEntryButtons.Highlighted);
    TMyGraphic& screen = s.ScreenImage();
    screen.Canvas.CopyMode = TCopyMode::cmSrcCopy;
    screen.Canvas.CopyRect(kWhole, s.Images[1]->Canvas, kWhole);

    // The order must follow the box numbers, kana family, kana given, kanji family, kanji given,
    // since the position and the filter of a box are chosen by its index. The buffers are written
    // only after the names have been accepted.
    char* const fields[kNameBoxCount] = {names.FamilyNameKana, names.GivenNameKana, names.FamilyNameKanji,
                                         names.GivenNameKanji};
    const char* const defaults[kNameBoxCount] = {DefaultNames::FamilyNameKana, DefaultNames::GivenNameKana,
                                                 DefaultNames::FamilyNameKanji, DefaultNames::GivenNameKanji};
    // The boxes take the colour of the picture behind them.
    const std::uint8_t* behind = screen.ScanLine(240) + 320 * 3;
    // The pixel at (320, 240) is stored blue, green, red, while TColor has red in its low byte.
    // Bytes 0x10, 0x20, 0x30 become 0x102030.
    const TColor back = static_cast<TColor>(behind[2] | behind[1] << 8 | behind[0] << 16);
    std::unique_ptr<TEdit> boxes[kNameBoxCount];
    // The boxes are window controls and not part of the picture, so their bounds include the
    // picture's offset. All four must exist before this is called.
    const auto place = [&] {
        for (int i = 0; i < kNameBoxCount; ++i)
            boxes[i]->SetBounds(s.OffsetX + NameBoxLeft(i), s.OffsetY + NameBoxTop(i), kNameBoxWidth, kNameBoxHeight);
    };
    for (int i = 0; i < kNameBoxCount; ++i) {
        boxes[i] = std::make_unique<TEdit>(C.Window);
        TEdit& box = *boxes[i];
        box.MaxLength = kNameBoxBytes;
        box.Font.Name = "ＭＳゴシック";
        box.Font.Height = 32;
        box.Font.Color = clWhite;
        box.Color = back;
        box.SetText(fields[i]);
    }
    place();
    for (auto& box : boxes) box->SetVisible(true);
    s.Present(screen, kWhole);
    boxes[0]->SetFocus();

    const std::int32_t startX = Mouse().X, startY = Mouse().Y;
    // The offset the boxes were last placed for; when it changes, they are moved to follow the
    // picture.
    std::int32_t offsetX = s.OffsetX;
    ForgetPress();
    int hover = -1;
    const OfferedButtons offered(Mouse(), kNameEntryButtons.Rects, kNameEntryButtons.Count);
    while (!Quitting()) {
        if (s.OffsetX != offsetX) {
            place();
            offsetX = s.OffsetX;
        }
        const bool down = TakePress();
        if (Mouse().X != startX || Mouse().Y != startY || down) {
            TrackButtons(kNameEntryButtons.Rects, kNameEntryButtons.Count, hover);
            for (int i = 0; i < kNameBoxCount; ++i) {
                // Edited boxes are filtered before the click is handled, so a confirm in the same
                // pass sees only permitted characters.
                if (!boxes[i]->Modified) continue;
                char text[64];
                // The filters shorten text in place, so they are given a local copy that they can
                // write to.
                CopyCut(text, sizeof text, boxes[i]->Text().c_str(), static_cast<int>(boxes[i]->Text().size()));
                boxes[i]->SetText(NameBoxTakesKana(i) ? KeepKana(text) : KeepKanji(text));
                // Cleared after the text is set, so the box is left alone until it is edited
                // again.
                boxes[i]->Modified = false;
            }
            if (down && hover >= 0) {
                PlayClick();
                if (hover == kNameDefaultsButton) {
                    for (int i = 0; i < kNameBoxCount; ++i) boxes[i]->SetText(defaults[i]);
                } else {
                    // Empty boxes get their default; then the reader confirms again.
                    bool refilled = false;
                    // Latin letters typed into a kana box are filtered to nothing, so that box
                    // gets its default here. The loop then goes on, and the refilled name can be
                    // seen before it is confirmed.
                    for (int i = 0; i < kNameBoxCount; ++i) {
                        if (!boxes[i]->Text().empty()) continue;
                        boxes[i]->SetText(defaults[i]);
                        refilled = true;
                    }
                    if (!refilled) break;
                    ForgetPress();
                }
            }
        }
        C.Host.WaitForPointer();
    }
    // On a quit the hero's names stay as they were.
    if (Quitting()) return kLeaveMenu;

    // Accepted: the four names and the two made from the given name.
    const std::string entered[kNameBoxCount] = {boxes[0]->Text(), boxes[1]->Text(), boxes[2]->Text(),
                                                boxes[3]->Text()};
    char spelled[THeroNames::kFieldCapacity], stutter[THeroNames::kFieldCapacity];
    // Entry 1 is the kana given name and entry 3 the kanji one. Both variants are built from the
    // text just accepted, not from the old fields.
    SpellGivenName(entered[1].c_str(), spelled, sizeof spelled);
    StutterGivenName(entered[1].c_str(), entered[3].c_str(), stutter, sizeof stutter);
    // The boxes are hidden before the picture is presented again, so that it covers the places
    // where they stood.
    for (auto& box : boxes) box->SetVisible(false);
    s.Present(screen, kWhole);
    for (int i = 0; i < kNameBoxCount; ++i)
        CopyCut(fields[i], THeroNames::kFieldCapacity, entered[i].c_str(), static_cast<int>(entered[i].size()));
    std::memcpy(names.GivenNameSpelled, spelled, sizeof spelled);
    std::memcpy(names.GivenNameStutter, stutter, sizeof stutter);
    for (auto& box : boxes) box.reset();
    s.Images[1]->ClearLayers();
    s.Images[2]->ClearLayers();
    return kTitleScreen;
}

// ---- The picture gallery ---------------------------------------------------------------------------

void GalleryScreen::DrawPage(const std::vector<std::string>& names, int count, int offset) {
    TMyGraphic& screen = C.Pictures.ScreenImage();
    const TMyGraphic& plain = *C.Pictures.Images[1];
    const TMyGraphic& sheet = *C.Pictures.Images[3];
    const TMyGraphic& gray = *C.Pictures.Images[4];
    // The plain picture, then each cell whose entry exists: its thumbnail
    // once seen, else the placeholder.
    screen.Canvas.CopyMode = TCopyMode::cmSrcCopy;
    screen.Canvas.CopyRect(kWhole, plain.Canvas, kWhole);
    for (int c = 0; c < kGalleryCells; ++c) {
        const int entry = offset + c;
        // The last page may be short: with 129 entries and offset 120, nine cells are drawn and
        // the other eleven show the plain picture.
        if (entry >= count) continue;
        const TRect cell = ToRect(GalleryRect(c));
        if (BGraphic::IsSeen(names[static_cast<std::size_t>(entry)].c_str()))
            screen.Canvas.CopyRect(cell, sheet.Canvas, ToRect(ThumbnailRect(entry)));
        else
            screen.Canvas.CopyRect(cell, gray.Canvas, ToRect(kGalleryPlaceholder));
    }
    C.Pictures.Present(screen, kWhole);
}

int GalleryScreen::Run() {
    ::Screen& s = C.Pictures;
    const std::vector<std::string> names = GalleryTable(C.GameFolder, Set);
    const int count = kGallerySetSize[Set];
    TMyGraphic& plain = *s.Images[1];
    TMyGraphic& lit = *s.Images[2];
    TMyGraphic& sheet = *s.Images[3];
    TMyGraphic& gray = *s.Images[4];
    plain.LoadFromFile("cgmode1.sga");
    lit.LoadFromFile("cgmode2.sga");
    sheet.Fill(0);
    sheet.LoadFromFile(ThumbnailSheet(Set));
    gray.LoadFromFile("gray.sga");
    CopyToScreen(plain, kWhole);

    int offset = 0;
    const auto drawPage = [&] { DrawPage(names, count, offset); };
    drawPage();

    ButtonRect rects[kGalleryButtons];
    for (int i = 0; i < kGalleryButtons; ++i) rects[i] = GalleryRect(i);
    const std::int32_t startX = Mouse().X, startY = Mouse().Y;
    // Set while a full picture covers the page; the next click then only closes it, whatever lies
    // under the pointer.
    bool viewing = false;
    // click is 0 when idle, 1 for a press not yet acted on, and 2 once it has been acted on and
    // the release is awaited. A held button therefore acts once. left stays -1 until a button that
    // leaves the gallery is chosen.
    int click = 0, hover = -1, left = -1;
    ForgetPress();
    const OfferedButtons offered(Mouse(), rects, kGalleryButtons);
    while (left < 0) {
        if (Quitting()) return kLeaveMenu;
        if (Mouse().X != startX || Mouse().Y != startY) {
            const int hit = HitButton(rects, kGalleryButtons, Mouse().X - s.OffsetX, Mouse().Y - s.OffsetY);
            // Only the buttons light up, never the cells, and not over a
            // full picture; what is under the pointer is followed throughout.
            if (hit != hover && !viewing) {
                // While a full picture is open this copy would paint a piece of the menu over it,
                // hence the viewing test above.
                if (hover >= kGalleryCells) CopyToScreen(plain, ToRect(rects[hover]));
                if (hit >= kGalleryCells) CopyToScreen(lit, ToRect(rects[hit]));
            }
            hover = hit;
            Mouse().LitButton = hit;
        }
        // Each press acts once (a tap's too).
        const bool down = TakePress();
        if (down && click == 0) click = 1;
        else if (!Mouse().LeftDown && click == 2) click = 0;
        if (click == 1) {
            click = 2;
            if (viewing) {
                drawPage();
                viewing = false;
            } else if (hover == kGalleryPrevious || hover == kGalleryNext) {
                PlayClick();
                if (hover == kGalleryPrevious && offset >= kGalleryCells) offset -= kGalleryCells;
                // With 129 entries the offset can go from 100 to 120 but no further, as 120 is not
                // below 109. With 101 entries it goes from 80 to 100, a page with a single
                // picture.
                if (hover == kGalleryNext && offset < count - kGalleryCells) offset += kGalleryCells;
                drawPage();
            } else if (hover == kGalleryTitle || hover == kGalleryExtras) {
                PlayClick();
                left = hover;
                // Goes straight to the loop's test, so leaving does not wait for another pointer
                // event.
                continue;
            } else if (hover >= 0 && hover < kGalleryCells && offset + hover < count &&
                       BGraphic::IsSeen(names[static_cast<std::size_t>(offset + hover)].c_str())) {
                // Reached only for a cell with an entry that has been seen; placeholders and empty
                // cells ignore the click and make no sound.
                PlayClick();
                s.LoadPage(0, names[static_cast<std::size_t>(offset + hover)].c_str());
                viewing = true;
            }
        }
        C.Host.WaitForPointer();
    }
    for (int i = 1; i <= 4; ++i) s.Images[i]->ClearLayers();
    return left == kGalleryTitle ? kTitleScreen : kExtrasMenu;
}

// ---- The music room --------------------------------------------------------------------------------

int MusicRoomScreen::Run() {
    ::Screen& s = C.Pictures;
    const MusicRoomPage& room = kMusicRoomPages[Page];
    // The pop-up menu (and its music sources) is there in the music room.
    Session.DoPopup(true);
    s.Images[1]->LoadFromFile(room.Plain);
    s.Images[2]->LoadFromFile(room.Highlighted);
    CopyToScreen(*s.Images[1], kWhole);
    // The buttons after the tracks are page, title and extras, in the order of Codes.
    const int buttons = room.Tracks + 3;
    const std::int32_t startX = Mouse().X, startY = Mouse().Y;
    ForgetPress();
    int hover = -1;
    C.Host.WaitLeftButtonUp();
    const OfferedButtons offered(Mouse(), room.Rects, buttons);
    // Unlike ButtonMenu, this loop goes on after a track is clicked, so one piece after another
    // can be started without redrawing the room.
    while (!Quitting()) {
        const bool down = TakePress();
        if (Mouse().X != startX || Mouse().Y != startY || down) {
            TrackButtons(room.Rects, buttons, hover);
            if (down && hover >= 0) {
                PlayClick();
                ForgetPress();
                if (hover < room.Tracks) {
                    const int row = room.FirstRow + hover;
                    // The test keeps the lookup inside Audio.Table whatever first row and track
                    // count the page's data give.
                    const std::string name = row >= 0 && row < kMusicTableRows ? C.Audio.Table[row].Name : "";
                    C.Audio.MusicCommand(kMusicOpen, name.c_str(), 0);
                    C.Audio.MusicCommand(kMusicPlay, name.c_str(), 0);
                } else {
                    // 0 turns the page, 1 goes to the title and 2 to the extras; only 0 leaves the
                    // music playing.
                    const int button = hover - room.Tracks;
                    // Leaving the music room fades the music out; turning the page keeps it.
                    if (button > 0) C.Audio.MusicCommand(kMusicStop, "", 2);
                    s.Images[1]->ClearLayers();
                    s.Images[2]->ClearLayers();
                    // Undone on a page turn as well, since the other page's Run switches the
                    // pop-up on again when it starts.
                    Session.DoPopup(false);
                    return room.Codes[button];
                }
            }
        }
        C.Host.WaitForPointer();
    }
    return kLeaveMenu;
}

// ---- The scene role ----------------------------------------------------------------------------------

int SystemScenes::RunScreen(int state) {
    C.Pictures.SystemScreenActive = 1;
    int next = state;
    bool stays = false;
    switch (state) {
        // Only the title's table looks at the last argument, so the other button screens simply
        // pass true.
        case kTitleScreen: next = ButtonScreenRun(C, kTitleButtons, Session.GameCleared()).Run(); break;
        case kGameStartMenu: next = ButtonScreenRun(C, kGameStartButtons, true).Run(); break;
        case kLoadScreen: {
            LoadScreen screen(C, Session);
            next = screen.Run();
            // Read while the screen object still exists, because the flag is needed after the
            // switch.
            stays = screen.SlotLoaded;
            break;
        }
        case kNameEntry: next = NameEntryScreen(C).Run(); break;
        case kExtrasMenu: next = ButtonScreenRun(C, kExtrasButtons, true).Run(); break;
        case kGalleryMenu: next = ButtonScreenRun(C, kGalleryMenuButtons, true).Run(); break;
        case kMusicRoomPage1: next = MusicRoomScreen(C, Session, 0).Run(); break;
        case kMusicRoomPage2: next = MusicRoomScreen(C, Session, 1).Run(); break;
        case kGallery0: next = GalleryScreen(C, 0).Run(); break;
        case kGallery1: next = GalleryScreen(C, 1).Run(); break;
        default: break;
    }
    // The flag is cleared when a screen ends, except after a slot was loaded or when the program
    // is quitting; in both cases it stays 1.
    C.Pictures.SystemScreenActive = stays || C.Host.Pointer().QuitRequested ? 1 : 0;
    return next;
}

std::int32_t SystemScenes::ShowTitleMenu(std::int32_t endArgument) {
    ::Screen& s = C.Pictures;
    Session.TitleMenuShown(true);
    for (int i = 0; i <= 3; ++i) s.Images[i]->ClearLayers();
    // With 0 the title screen runs at once, before the pictures are filled below, and its result
    // becomes the first state. With 2 the loop starts at the extras menu, and with another value
    // at the title.
    int state = endArgument == 0 ? RunScreen(kTitleScreen) : endArgument == 2 ? kExtrasMenu : kTitleScreen;
    std::int32_t choice = 0;
    for (auto& image : s.Images) image->Fill(0);
    C.Host.WaitLeftButtonUp();

    for (bool leave = false; !leave;) {
        switch (state) {
            // Only sets the request; the test after the switch then ends the menu.
            case kQuitState: C.Host.Pointer().QuitRequested = 1; break;
            case kStaffRoomChoice:
            case kScenesChoice:
                // The caller gets 1 for the staff room and 2 for the scenes; leaving in another
                // way returns 0.
                choice = state == kStaffRoomChoice ? 1 : 2;
                leave = true;
                break;
            default:
                // Codes from kLeaveMenu up and negative ones leave the menu, so a screen's state
                // must lie below kLeaveMenu. The quit and the two choices are picked out by the
                // cases above before this test.
                if (state >= kLeaveMenu || state < 0) leave = true;
                else state = RunScreen(state);
                break;
        }
        C.Host.WaitLeftButtonUp();
        // Tested after each step and ahead of the loop's own condition, so a quit wins over leave
        // and the normal closing call below is not reached.
        if (C.Host.Pointer().QuitRequested) {
            // The story does not go on behind a program that is ending.
            Session.EndFromTitleMenu();
            return choice;
        }
    }
    Session.TitleMenuShown(false);
    return choice;
}

// The leading :: is needed to reach the free function, since the plain name would find this
// method.
void SystemScenes::ShowLogo() { ::ShowLogo(C.Pictures); }

void SystemScenes::PlayCallScene(std::int32_t) { ::PlayCallScene(C.Pictures); }

void SystemScenes::PlayStaffRoll() {
    // PartEnded is left unset; the roll tests it before calling.
    StaffRollHost host;
    host.SetTextMode = [this](bool shown) { C.Text.SetTextMode(shown); };
    // The roll never blocks for events, so scripted input is offered its
    // next action as it goes, as at a wait for the pointer.
    host.ProcessMessages = [this] { C.Host.ProcessPendingEvents(); };
    // A click stops the part shown (a tap once: its press is taken).
    host.StopRequested = [this] {
        PointerState& p = C.Host.Pointer();
        const bool tapped = p.Pressed != 0;
        // Taking the press keeps one tap from ending the following part as well. A quit request is
        // not cleared here, so each remaining part ends at its first poll even when the game has
        // not been cleared.
        p.Pressed = 0;
        return p.LeftDown || tapped || p.QuitRequested || !Application || Application->Terminated();
    };
    host.GameCleared = Session.GameCleared();
    host.Backgrounds = StaffRollBackgrounds(C.GameFolder);
    // The roll is shown even before the story's first clear of the screen.
    C.Host.Pointer().Pressed = 0;  // a click of the story's is not one of the roll's
    // Saved and put back rather than set to 0, because the roll may be started while the flag is
    // already on.
    const std::uint8_t wasActive = C.Pictures.SystemScreenActive;
    C.Pictures.SystemScreenActive = 1;
    ::PlayStaffRoll(C.Pictures, host);
    C.Pictures.SystemScreenActive = wasActive;
}
