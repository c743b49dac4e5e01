// Main-window operations whose subsystems have not been built yet: they are
// reached through the bridge and return without an effect.
#include "app/MainForm.h"

void TMainForm::MusicCommand(std::int32_t kind, const char* name, std::int32_t seconds) {}
void TMainForm::SoundCommand(std::int32_t kind, const char* name) {}
void TMainForm::SetMixerVolume(std::int32_t line, std::int32_t level) {}
// The music table's row (the music room's pieces).
std::string TMainForm::MusicTableRow(int row) {
    static const char* const kRows[19] = {"search.mid", "piece2.mid", "ref.mid",    "piece4.mid",  "piece5.mid",
                                          "piece6.mid", "piece7.mid", "piece8.mid", "piece9.mid",  "piece10.mid",
                                          "piece11.mid", "piece12.mid", "piece13.mid", "piece14.mid", "piece15.mid",
                                          "piece16.mid", "piece17.mid", "piece18.mid", "eventx3.mid"};
    return row >= 0 && row < 19 ? kRows[row] : "";
}
void TMainForm::OpenMusic() {}
void TMainForm::PlayMusic() {}
void TMainForm::PauseMusic() {}
void TMainForm::StopMusic(std::int32_t seconds) {}
