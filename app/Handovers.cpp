// Main-window hand-overs of the music and the sound effects: the audio
// library's.
#include "app/MainForm.h"

// ---- Music and sound: the audio library's ---------------------------------------------

void TMainForm::MusicCommand(std::int32_t kind, const char* name, std::int32_t seconds) {
    Audio.MusicCommand(kind, name, seconds);
}
void TMainForm::SoundCommand(std::int32_t kind, const char* name) { Audio.SoundCommand(kind, name); }
void TMainForm::SetMixerVolume(std::int32_t line, std::int32_t level) { Audio.SetMixerVolume(line, level); }

// The music table's row (the music room's pieces).
std::string TMainForm::MusicTableRow(int row) { return row >= 0 && row < kMusicTableRows ? Audio.Table[row].Name : ""; }
