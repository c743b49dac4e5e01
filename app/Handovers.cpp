// Main-window hand-overs: the music's go to the audio library; those whose
// subsystems have not been built yet return without an effect.
#include "app/MainForm.h"

void TMainForm::ShowLogo() {}
void TMainForm::PlayCallScene(std::int32_t scene) {}
void TMainForm::PlayStaffRoll() {}
void TMainForm::ShowTitleMenu(std::int32_t endArgument) {}
void TMainForm::LoadSlot(int n) {}
void TMainForm::SaveSlot(int n) {}

// ---- Music and sound: the audio library's ---------------------------------------------

void TMainForm::MusicCommand(std::int32_t kind, const char* name, std::int32_t seconds) {
    Audio.MusicCommand(kind, name, seconds);
}
void TMainForm::SoundCommand(std::int32_t kind, const char* name) { Audio.SoundCommand(kind, name); }
void TMainForm::SetMixerVolume(std::int32_t line, std::int32_t level) { Audio.SetMixerVolume(line, level); }
