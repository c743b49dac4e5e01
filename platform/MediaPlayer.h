// SPDX-License-Identifier: GPL-3.0-or-later
// TMediaPlayer: an invisible media player in the manner of the GUI library's
// component, over one program-wide audio output (SDL2_mixer, whose output
// follows SDL_AUDIODRIVER). Three kinds of device:
//   sequencer   a Standard MIDI File played through FluidSynth: one
//               synthesizer for the whole run, its soundfont loaded at the
//               first MIDI piece, reverb and chorus off;
//   CD audio    the game's CD as its tracks ripped into the game folder or
//               its "cd/" folder (trackNN, trackN or track_NN with .ogg,
//               .flac, .opus, .mp3 or .wav, any letter case); no track files
//               at all is a drive without a disc (mode not ready);
//   wave audio  a WAV file, for sound effects.
// Open, Play and Pause raise EMCIDeviceError for a missing or unplayable file;
// Open raises ENoSoundOutput when there is no sound output. The end of a play is reported through
// OnNotify on the GUI thread, posted to the program's queue by the audio
// thread, which never touches anything else.
//
// Threads: every member is called on the GUI thread.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/AudioProbe.h"

enum class TMPDeviceTypes { dtAutoSelect, dtCDAudio, dtSequencer, dtWaveAudio };
enum class TMPModes { mpNotReady, mpStopped, mpPlaying, mpRecording, mpSeeking, mpPaused, mpOpen };
enum class TMPNotifyValues { nvSuccessful, nvSuperseded, nvAborted, nvFailure };

class EMCIDeviceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// Open's failure when there is no sound output at all (no device, or SDL
// opens none, as said once on standard error): nothing plays in this run.
// Any other EMCIDeviceError concerns one file or one device.
class ENoSoundOutput : public EMCIDeviceError {
public:
    using EMCIDeviceError::EMCIDeviceError;
};

class TMediaPlayer {
public:
    TMediaPlayer();
    ~TMediaPlayer();
    TMediaPlayer(const TMediaPlayer&) = delete;
    TMediaPlayer& operator=(const TMediaPlayer&) = delete;

    TMPDeviceTypes DeviceType = TMPDeviceTypes::dtAutoSelect;
    std::string FileName;
    bool AutoRewind = true;  // a piece played to its end starts again at its beginning
    bool AutoOpen = false;
    bool Notify = false;

    // A CD-audio device opens without a file. Raises EMCIDeviceError.
    void Open();
    void Close();
    // Plays from the start position (CD audio: the beginning of that track)
    // to the end position (the beginning of that track; unset: to the end),
    // or resumes a paused device. Every play asks for a completion notification.
    void Play();
    void Stop();
    // Pauses a playing device and resumes a paused one.
    void Pause();
    // Positions of the next play; for CD audio a bare track number.
    void SetStartPos(std::int32_t pos);
    void SetEndPos(std::int32_t pos);
    std::int32_t StartPos() const { return Start; }
    std::int32_t EndPos() const { return End; }

    TMPModes Mode();
    TMPNotifyValues NotifyValue = TMPNotifyValues::nvSuccessful;
    // Result of the last device command: 0 = success.
    int Error = 0;
    std::function<void()> OnNotify;

    // The sequencer's path of the soundfont; empty before the first MIDI piece
    // or when none was found.
    static std::string SoundfontInUse();

    struct Impl;

private:
    std::unique_ptr<Impl> P;
    std::int32_t Start = 0, End = -1;
    bool EndSet = false;
};

// ---- The program-wide audio output ----------------------------------------------------

struct AudioSettings {
    std::string GameFolder;  // with its trailing "/"
    std::string Soundfont;   // --soundfont; empty: none given
    bool Headless = false;   // silent output unless SDL_AUDIODRIVER names a driver
};
// Before the first player opens. The output itself opens at the first Open.
void ConfigureAudio(const AudioSettings& settings);
// Closes every device and the output (at the end of the program).
void ShutdownAudio();

// Watches what the output plays (tests, benchmarks): tap sees every mixed
// buffer of interleaved stereo 16-bit samples, on the audio thread, and must
// return quickly. Null: none.
using OutputTap = void (*)(const std::int16_t* samples, int frames);
void SetOutputTap(OutputTap tap);

// The bytes the synthesizer's render thread has read from files: samples it
// loaded itself while music played, which the loader thread loads before
// (tests, benchmarks). 0 before the first MIDI piece; -1 when the system
// does not tell.
std::int64_t RenderThreadBytesRead();

// Silences the whole output (everything keeps playing, unheard) or lets it
// be heard again; levels and positions are untouched.
void SetOutputMuted(bool muted);
bool OutputMuted();

// The program's own level of a mixer line, 0..65535, full at start: the
// synthesizer line 0x1004 (MIDI) and the compact-disc line 0x1005 (CD audio).
// Other lines have no volume control: their level reads 0 and setting it does
// nothing. Nothing machine-wide is changed.
constexpr std::int32_t kLineSynthesizer = 0x1004;
constexpr std::int32_t kLineCompactDisc = 0x1005;
std::uint32_t GetLineLevel(std::int32_t componentType);
void SetLineLevel(std::int32_t componentType, std::uint32_t level);
// The reader's volumes, 0..100 percent (full at start): the music's on top
// of the lines' levels (so on top of the game's fades), the effects' on
// every effect channel.
void SetReaderVolumes(int musicVolume, int effectVolume);

// Where the sequencer looks for its soundfont, first found wins: the command
// line, KADOR_SOUNDFONT, an .sf2 or .sf3 in the game folder, SDL_SOUNDFONTS
// (a ";"-separated list), then the system's files.
struct SoundfontSearch {
    std::string CommandLine;
    std::string Environment;
    std::string GameFolder;
    std::string SdlSoundfonts;
    std::vector<std::string> SystemFiles;
};
// Debian's General MIDI soundfonts, in the order they are tried.
std::vector<std::string> SystemSoundfonts();
// The first regular file of the search, or empty; looked lists the places in
// the order they were tried. A soundfont named on the command line or in
// KADOR_SOUNDFONT that is missing, a folder or a FIFO ends the search: empty,
// with refused saying why (no other soundfont is used in its place).
std::string FindSoundfont(const SoundfontSearch& search, std::string& looked, std::string& refused);

// The path a file of the given use (AudioProbe.h) takes to the libraries,
// without playing it: probed, then decoded whole by SDL_mixer (tracks and
// effects) or parsed (MIDI). False with the reason when it is refused or
// does not decode. Opens the output at its first call. For the fuzz target.
bool DecodeSoundFile(std::span<const std::uint8_t> bytes, AudioUse use, std::string& problem);

// The ripped track files of a folder and its "cd/" folder, by track number
// (1..99; empty where none). The first folder holding any track wins.
std::vector<std::string> FindTrackFiles(const std::string& gameFolder);
