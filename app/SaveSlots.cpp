// TMainForm: saving the game to a slot and loading it back. Both run on the
// GUI thread while the interpreter is suspended in a user wait (the pop-up
// items) or blocked in a hand-over (the load screen). The slot store reads,
// checks and writes the files; the window only redisplays what a load left.
#include "app/MainForm.h"
#include "interp/Scenario.h"
#include "save/SlotStore.h"

namespace {

SlotGame GameOf(TMainForm& form, Screen& screen) {
    SlotGame game{form.HeroNames, {}, form.MusicState, form.MusicName};
    for (int i = 0; i < kSlotPictureCount; ++i) game.Pictures[i] = screen.Images[i].get();
    return game;
}

}  // namespace

void TMainForm::SaveSlot(int n) {
    if (n < 1 || n > kSlotCount || !ScenarioThread) return;
    SaveSlotFile(SaveFolder, n, GameOf(*this, *Screen), SlotBlockOf<Scenario>(*ScenarioThread));
}

void TMainForm::LoadSlot(int n) {
    if (n < 1 || n > kSlotCount || !ScenarioThread) return;
    SlotGame game = GameOf(*this, *Screen);
    SlotBlockOf<Scenario> block(*ScenarioThread);
    std::uint8_t savedMusicState = 0;
    if (!LoadSlotFile(SaveFolder, n, game, block, savedMusicState)) return;

    // The pages as they stood, the window and the message window over them.
    MessageWindow->Clear(2);
    ScreenImage().Fill(0);
    for (int i = 0; i < kSlotPictureCount; ++i) Screen->Images[i]->Rebuild();
    Present(ScreenImage(), Screen->PageRects[0]);
    MessageWindow->CaptureBackground(&ScreenImage());
    MessageWindow->Refresh(1);

    // The music as it was: playing, paused or only opened.
    if (MusicState == 2) StopMusic(0);
    OpenMusic();
    if (savedMusicState != 1) {
        PlayMusic();
        if (savedMusicState != 2) PauseMusic();
    }

    if (InterpreterSuspended()) {
        ChosenItem = 0;
        HoverChoice = -1;
        WaitMode = Wait::Nothing;
        ScenarioThread->Resume();
        cancel->Enabled = false;
    }
}
