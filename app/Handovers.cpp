// Main-window operations whose subsystems have not been built yet: they are
// reached through the bridge and return without an effect.
#include "app/MainForm.h"

void TMainForm::MusicCommand() {}
void TMainForm::SoundCommand() {}
void TMainForm::ApplyStoredMusicSource() { SetMusicSource(StoredMusicSource); }
void TMainForm::SetMixerVolume(std::int32_t line, std::int32_t level) {}
void TMainForm::ShowLogo() {}
void TMainForm::PlayCallScene() {}
void TMainForm::PlayStaffRoll() {}
void TMainForm::ShowTitleMenu() {}
void TMainForm::LoadSlot(int n) {}
void TMainForm::SaveSlot(int n) {}
