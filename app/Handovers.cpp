// Main-window operations whose subsystems have not been built yet: they are
// reached through the bridge and return without an effect.
#include "app/MainForm.h"

void TMainForm::ShowText() {
    // The text display switched back on shows the window again.
    if (SavedWindowState >= 0) {
        SetWindowState(SavedWindowState);
        SavedWindowState = -1;
    }
}
void TMainForm::PreparePageWait() { RequestFlag = 0; }
void TMainForm::NextTextLine() {}
void TMainForm::ShowChoices() {}
void TMainForm::LoadPage() {}
void TMainForm::SetPageLayer() {}
void TMainForm::SetPageLayerOpacity() {}
void TMainForm::LoadClickMap() {}
void TMainForm::ClearPage() {}
void TMainForm::CopyPage() {}
void TMainForm::CopyBlock() {}
void TMainForm::TypeCaption() {}
void TMainForm::LineWipe() {}
void TMainForm::PatternDissolve() {}
void TMainForm::ColourFade() {}
void TMainForm::CrossFade() {}
void TMainForm::MaskWipe() {}
void TMainForm::ScrollPicture() {}
void TMainForm::MusicCommand() {}
void TMainForm::SoundCommand() {}
void TMainForm::ApplyStoredMusicSource() { SetMusicSource(StoredMusicSource); }
void TMainForm::SetMixerVolume(std::int32_t line, std::int32_t level) {}
void TMainForm::ShowLogo() {}
void TMainForm::PlayCallScene() {}
void TMainForm::PlayStaffRoll() {}
void TMainForm::SpeedTest() {}
void TMainForm::ShowTitleMenu() {}
void TMainForm::WriteSystemFlags() {}
void TMainForm::LoadSlot(int n) {}
void TMainForm::SaveSlot(int n) {}
