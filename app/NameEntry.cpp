// TMainForm: the name entry screen of the title menu. Four edit boxes over
// the picture take the hero's names; the boxes keep only the characters
// their names may hold.
#include <cstring>
#include <memory>

#include "app/MainForm.h"
#include "platform/Edit.h"
#include "screens/NameEntry.h"
#include "text/DefaultNames.h"

// Shows the picture with four edit boxes over it and loops, waiting for the pointer, until the
// names are confirmed or quitting is requested. Each pass filters the edited boxes first and looks
// at the buttons after, so a click works on filtered text, and a box that the filter emptied
// counts as empty. Text.HeroNames is written only after a confirmation; a quit returns kLeaveMenu
// and leaves the names as they were.
int TMainForm::NameEntry() {
    Screen->SystemScreenActive = 1;
    Screen->Images[1]->LoadFromFile(kNameEntryButtons.Plain);
    Screen->Images[2]->LoadFromFile(kNameEntryButtons.Highlighted);
    const TRect whole{0, 0, kScreenWidth, kScreenHeight};
    TMyGraphic& screen = Screen->ScreenImage();
    screen.Canvas.CopyMode = TCopyMode::cmSrcCopy;
    screen.Canvas.CopyRect(whole, Screen->Images[1]->Canvas, whole);

    // One index joins fields, defaults and boxes: 0 and 1 are the family and given name in kana, 2
    // and 3 the same in kanji. The code after the loop relies on this order too.
    char* const fields[kNameBoxCount] = {Text.HeroNames.FamilyNameKana, Text.HeroNames.GivenNameKana, Text.HeroNames.FamilyNameKanji,
                                         Text.HeroNames.GivenNameKanji};
    const char* const defaults[kNameBoxCount] = {DefaultNames::FamilyNameKana, DefaultNames::GivenNameKana,
                                                 DefaultNames::FamilyNameKanji, DefaultNames::GivenNameKanji};
    // The boxes take the colour of the picture behind them.
    const std::uint8_t* behind = screen.ScanLine(240) + 320 * 3;
    // The picture's bytes run blue, green, red, while TColor keeps red lowest: bytes 0x10, 0x20,
    // 0x30 give 0x102030.
    const TColor back = static_cast<TColor>(behind[2] | behind[1] << 8 | behind[0] << 16);
    std::unique_ptr<TEdit> boxes[kNameBoxCount];
    const auto place = [&] {
        for (int i = 0; i < kNameBoxCount; ++i)
            boxes[i]->SetBounds(Screen->OffsetX + NameBoxLeft(i), Screen->OffsetY + NameBoxTop(i), kNameBoxWidth,
                                kNameBoxHeight);
    };
    for (int i = 0; i < kNameBoxCount; ++i) {
        boxes[i] = std::make_unique<TEdit>(*this);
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
    Screen->Present(screen, whole);
    boxes[0]->SetFocus();

    // Input counts only while the pointer is away from this spot or the button is down; clearing
    // LeftButtonDown keeps a press from before this screen from acting on it.
    const std::int32_t startX = MouseX, startY = MouseY;
    std::int32_t offsetX = Screen->OffsetX;
    LeftButtonDown = 0;
    int hover = -1;
    while (!QuitRequested) {
        if (Screen->OffsetX != offsetX) {
            place();
            offsetX = Screen->OffsetX;
        }
        if (MouseX != startX || MouseY != startY || LeftButtonDown) {
            TrackButtons(kNameEntryButtons.Rects, kNameEntryButtons.Count, hover);
            for (int i = 0; i < kNameBoxCount; ++i) {
                if (!boxes[i]->Modified) continue;
                char text[64];
                CopyCut(text, sizeof text, boxes[i]->Text().c_str(), static_cast<int>(boxes[i]->Text().size()));
                boxes[i]->SetText(NameBoxTakesKana(i) ? KeepKana(text) : KeepKanji(text));
                // Cleared after SetText, so that putting the filtered text back cannot count as
                // another edit.
                boxes[i]->Modified = false;
            }
            if (LeftButtonDown && hover >= 0) {
                PlayClick();
                if (hover == kNameDefaultsButton) {
                    for (int i = 0; i < kNameBoxCount; ++i) boxes[i]->SetText(defaults[i]);
                } else {
                    // Empty boxes get their default; then the reader confirms again.
                    bool refilled = false;
                    for (int i = 0; i < kNameBoxCount; ++i) {
                        if (!boxes[i]->Text().empty()) continue;
                        boxes[i]->SetText(defaults[i]);
                        refilled = true;
                    }
                    // With only box 0 empty, it gets its default, refilled is true and the loop
                    // goes on; with four filled boxes this break leaves the while loop.
                    if (!refilled) break;
                    // Without this the same press could confirm the refilled names on the next
                    // pass.
                    LeftButtonDown = 0;
                }
            }
        }
        WaitForPointer();
    }
    if (QuitRequested) return kLeaveMenu;

    // Accepted: the four names and the two made from the given name.
    const std::string names[kNameBoxCount] = {boxes[0]->Text(), boxes[1]->Text(), boxes[2]->Text(), boxes[3]->Text()};
    char spelled[THeroNames::kFieldCapacity], stutter[THeroNames::kFieldCapacity];
    SpellGivenName(names[1].c_str(), spelled, sizeof spelled);
    // The stutter is made from both spellings of the given name, kana and kanji.
    StutterGivenName(names[1].c_str(), names[3].c_str(), stutter, sizeof stutter);
    for (auto& box : boxes) box->SetVisible(false);
    Screen->Present(screen, whole);
    for (int i = 0; i < kNameBoxCount; ++i)
        CopyCut(fields[i], THeroNames::kFieldCapacity, names[i].c_str(), static_cast<int>(names[i].size()));
    std::memcpy(Text.HeroNames.GivenNameSpelled, spelled, sizeof spelled);
    std::memcpy(Text.HeroNames.GivenNameStutter, stutter, sizeof stutter);
    for (auto& box : boxes) box.reset();
    Screen->Images[1]->ClearLayers();
    Screen->Images[2]->ClearLayers();
    Screen->SystemScreenActive = 0;
    return kTitleScreen;
}
