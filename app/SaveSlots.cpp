// SPDX-License-Identifier: GPL-3.0-or-later
// TMainForm: saving the game to a slot and loading it back. Both run on the
// GUI thread while the interpreter is suspended in a user wait (the pop-up
// items) or blocked in a hand-over (the load screen). The slot store reads,
// checks and writes the files; the window only redisplays what a load left.
// The quick slot (F5, F9) is one more file of the same layout.
#include <sys/stat.h>

#include "app/MainForm.h"
#include "interp/Scenario.h"
#include "save/SlotStore.h"

namespace {

SlotGame GameOf(TMainForm& form, Screen& screen) {
    SlotGame game{form.Text.HeroNames, {}, form.Audio.MusicState, form.Audio.MusicName};
    for (int i = 0; i < kSlotPictureCount; ++i) game.Pictures[i] = screen.Images[i].get();
    return game;
}

}  // namespace

void TMainForm::SaveSlot(int n) {
    if (n < 1 || n > kSlotCount || !ScenarioThread) return;
    SaveSlotFile(SaveFolder, n, GameOf(*this, *Screen), SlotBlockOf<Scenario>(*ScenarioThread));
}

void TMainForm::LoadSlot(int n) {
    if (n < 1 || n > kSlotCount) return;
    LoadSlotFrom(SlotFileName(SaveFolder, n));
}

// Only where the pop-up's save and load items could be picked now.
void TMainForm::QuickSave() {
    if (!PopupMenu1.AutoPopup || !SSave->Enabled || !ScenarioThread) return;
    if (SaveSlotAt(QuickSlotFileName(SaveFolder), GameOf(*this, *Screen), SlotBlockOf<Scenario>(*ScenarioThread)))
        ShowNotice("クイックセーブしました", kNoticeMs);
}

void TMainForm::QuickLoad() {
    if (!PopupMenu1.AutoPopup || !Sload->Enabled || !ScenarioThread) return;
    const std::string path = QuickSlotFileName(SaveFolder);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        ShowNotice("クイックセーブがありません", kNoticeMs);
        return;
    }
    if (LoadSlotFrom(path)) ShowNotice("クイックロードしました", kNoticeMs);
}

bool TMainForm::LoadSlotFrom(const std::string& path) {
    if (!ScenarioThread) return false;
    SlotGame game = GameOf(*this, *Screen);
    SlotBlockOf<Scenario> block(*ScenarioThread);
    std::uint8_t savedMusicState = 0;
    if (!LoadSlotAt(path, game, block, savedMusicState)) return false;

    // The pages as they stood, the window and the message window over them.
    Text.MessageWindow->Clear(2);
    Screen->ScreenImage().Fill(0);
    for (int i = 0; i < kSlotPictureCount; ++i) Screen->Images[i]->Rebuild();
    Screen->Present(Screen->ScreenImage(), Screen->PageRects[0]);
    Text.MessageWindow->CaptureBackground(&Screen->ScreenImage());
    Text.MessageWindow->Refresh(1);

    // The music as it was: playing, paused or only opened.
    if (Audio.MusicState == kMusicPlaying) Audio.StopMusic(0);
    Audio.OpenMusic();
    if (savedMusicState != kMusicOpened) {
        Audio.PlayMusic();
        if (savedMusicState != kMusicPlaying) Audio.PauseMusic();
    }

    if (Reader.Suspended()) {
        Text.HoverChoice = -1;
        Reader.Answer(0);
        Text.CancelOffered = false;
    }
    return true;
}
