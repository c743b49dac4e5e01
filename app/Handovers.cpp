// Main-window operations whose subsystems have not been built yet: they are
// reached through the bridge and return without an effect.
#include "app/MainForm.h"

void TMainForm::MusicCommand(std::int32_t kind, const char* name, std::int32_t seconds) {}
void TMainForm::SoundCommand(std::int32_t kind, const char* name) {}
void TMainForm::SetMixerVolume(std::int32_t line, std::int32_t level) {}
void TMainForm::ShowLogo() {}
void TMainForm::PlayCallScene(std::int32_t scene) {}
void TMainForm::PlayStaffRoll() {}
void TMainForm::OpenMusic() {}
void TMainForm::PlayMusic() {}
void TMainForm::PauseMusic() {}
void TMainForm::StopMusic(std::int32_t seconds) {}
