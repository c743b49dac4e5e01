// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/Music.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Form.h"

namespace {

// "音楽の再生に失敗しました。", "効果音の再生に失敗しました。"
const char* const kMusicFailed = "音楽の再生に失敗しました。";
const char* const kSoundFailed = "効果音の再生に失敗しました。";
// "ＣＤ－ＲＯＭをセットしてください。", "ＣＤ－ＲＯＭの設定"
const char* const kInsertCd = "ＣＤ－ＲＯＭをセットしてください。";
const char* const kInsertCdCaption = "ＣＤ－ＲＯＭの設定";

// The track for which SetCdPositions sets no end position, as no track follows it.
constexpr std::int32_t kLastTrack = 20;
// Milliseconds between a stop and the return of the faded line's level.
constexpr std::int32_t kRestoreDelay = 2500;

}  // namespace

// MediaPlayer1 plays the music and MediaPlayer2 the sounds. Only the first has a notification
// handler, which is what repeats a piece when it ends.
Music::Music(TForm& window) : Window(window) {
    // MediaPlayer1 and MediaPlayer2: automatic rewind on, automatic open off.
    MediaPlayer1.AutoRewind = true;
    MediaPlayer1.AutoOpen = false;
    MediaPlayer2.AutoRewind = true;
    MediaPlayer2.AutoOpen = false;
    MediaPlayer1.OnNotify = [this] { MediaPlayer1Notify(); };
}

// File names are appended to MusicFolder without a separator, so it must come with its trailing
// slash.
void Music::SetFolders(const char* gameFolder, const char* musicFolder) {
    std::snprintf(GameFolder, sizeof GameFolder, "%s", gameFolder);
    std::snprintf(MusicFolder, sizeof MusicFolder, "%s", musicFolder);
    Table.Load(gameFolder);
}

// Kind 0 uses only the name and kind 2 only the seconds. The name is kept in MusicName, so that
// SwitchSource can open the same piece again on another source.
void Music::MusicCommand(std::int32_t kind, const char* name, std::int32_t seconds) {
    switch (kind) {
    case 0:
        // A name of more than 13 bytes is cut: MusicName holds 14 with its NUL.
        std::snprintf(MusicName, sizeof MusicName, "%s", name ? name : "");
        OpenMusic();
        break;
    case 1: PlayMusic(); break;
    case 2: StopMusic(seconds); break;
    case 3: PauseMusic(); break;
    default: break;
    }
}

void Music::SetMusicSource(std::uint8_t source) {
    // Skipping is a passing state and is not recorded as a choice. A value above kSourceNone is
    // recorded as kSourceNone.
    if (source != kSourceSkipping) ChosenSource = source <= kSourceNone ? source : std::uint8_t{kSourceNone};
    SwitchSource(source);
}

// Moves the current piece to another source and brings it back to the state it had: opened,
// playing or paused. With no piece open only the source changes. MenuSource remembers the source
// that EndSkip returns to, so a switch to skipping leaves it alone.
void Music::SwitchSource(std::uint8_t source) {
    if (source != kSourceSkipping)
        MenuSource = source == kSourceMidi || source == kSourceCd ? source : std::uint8_t{kSourceNone};
    if (source == MusicSource) return;
    // Taken before StopMusic, which sets the state to closed.
    const std::uint8_t s = MusicState;
    if (s == kMusicClosed) {
        MusicSource = source;
        return;
    }
    // Stops while MusicSource still names the old source, because StopMusic decides by it whether
    // there is a device to close.
    StopMusic(0);
    MusicSource = source;
    OpenMusic();
    if (s == kMusicOpened) return;
    PlayMusic();
    if (s == kMusicPlaying) return;
    // A paused piece has to be played first, since PauseMusic acts only on a playing one.
    PauseMusic();
}

void Music::EndSkip() {
    if (MusicSource == kSourceSkipping) SwitchSource(MenuSource);
}

void Music::ApplyStoredMusicSource(std::uint8_t source) {
    StoredMusicSource = source;
    SetMusicSource(StoredMusicSource);
}

// Limits play to one track: track 5 runs from position 5 to position 6.
void Music::SetCdPositions() {
    const std::int32_t n = FindCdTrack(MusicName);
    MediaPlayer1.SetStartPos(n);
    if (n != kLastTrack) MediaPlayer1.SetEndPos(n + 1);
}

void Music::OpenMusic() {
    if (MusicSource == kSourceNone || MusicSource == kSourceSkipping) {
        // Without a sounding source the state still advances, so the game's commands are followed
        // in silence and a later SwitchSource can take the piece up again.
        MusicState = kMusicOpened;
        return;
    }
    if (MusicState == kMusicPlaying || MusicState == kMusicPaused) StopMusic(0);
    PieceSilent = false;
    if (!MusicName[0]) {
        MusicState = kMusicClosed;
        return;
    }
    char path[sizeof MusicFolder + sizeof MusicName];
    std::snprintf(path, sizeof path, "%s%s", MusicFolder, MusicName);
    try {
        if (MusicSource == kSourceMidi) {
            // A name that leaves the music folder names no file.
            if (!StaysInFolder(MusicName)) throw EMCIDeviceError("no such file");
            MediaPlayer1.FileName = path;
            MediaPlayer1.DeviceType = TMPDeviceTypes::dtSequencer;
            MediaPlayer1.Open();
        } else {
            MediaPlayer1.DeviceType = TMPDeviceTypes::dtCDAudio;
            MediaPlayer1.Open();
            // Set while the device is open, before PlayMusic starts it.
            SetCdPositions();
            MediaPlayer1.FileName.clear();
            // A disc without the file of this piece's track plays it as
            // silence. (No track at all is a drive without a disc: its
            // prompt comes. A name the table lacks is silence as well.)
            const std::int32_t n = FindCdTrack(MusicName);
            const std::vector<std::string> tracks = FindTrackFiles(GameFolder);
            const bool anyTrack =
                std::any_of(tracks.begin(), tracks.end(), [](const std::string& t) { return !t.empty(); });
            if (anyTrack && n >= 1 && n < static_cast<std::int32_t>(tracks.size()) &&
                tracks[static_cast<std::size_t>(n)].empty()) {
                char why[sizeof GameFolder + 96];
                std::snprintf(why, sizeof why,
                              "the CD track %d has no file (track%02d.ogg, .flac, .opus, .mp3 or .wav in %s or its cd/)",
                              n, n, GameFolder);
                PieceMissing(why);
            }
        }
    } catch (const ENoSoundOutput&) {
        // A missing output turns the source off for the pieces that follow as well, whereas a
        // device error silences only this piece.
        OutputMissing();
    } catch (const EMCIDeviceError& e) {
        char why[sizeof path + 160];
        // A missing file gets a message with its path; other failures keep the device's own text.
        if (MusicSource == kSourceMidi && (!StaysInFolder(MusicName) || !FileExists(path)))
            std::snprintf(why, sizeof why, "the music file %s is missing", path);
        else std::snprintf(why, sizeof why, "%s", e.what());
        PieceMissing(why);
    }
    // Reached after a failure too: a silent piece counts as opened, so play, pause and stop go on
    // tracking its state.
    MusicState = kMusicOpened;
}

// Marks the current piece silent and prints each remembered reason only once. The comparison is on
// the whole text, so two missing files are both reported.
void Music::PieceMissing(const char* why) {
    PieceSilent = true;
    for (const std::string& said : SaidMissing)
        if (said == why) return;
    // A game plays a few dozen pieces: the list stays small.
    if (SaidMissing.size() < 256) SaidMissing.emplace_back(why);
    std::fprintf(stderr, "kador: %s: the piece %s is silent\n", why, MusicName);
}

void Music::OutputMissing() {
    PieceSilent = false;
    SwitchSource(kSourceNone);
}

void Music::PlaybackFailed() {
    // Taken out of a stay-on-top style first, so that the window does not cover the message.
    Window.SetFormStyle(TFormStyle::fsNormal);
    ShowMessage(kMusicFailed);
    SwitchSource(kSourceNone);
}

// Starts an opened piece or resumes a paused one; in the closed or playing state nothing is
// started. A silent piece or source changes only the state.
void Music::PlayMusic() {
    // A faded stop may have left the line at a hundredth of its level, and the new piece would
    // start almost unheard.
    RestoreVolumeNow();
    if (MusicSource == kSourceNone || MusicSource == kSourceSkipping || PieceSilent) {
        if (MusicState == kMusicOpened || MusicState == kMusicPaused) MusicState = kMusicPlaying;
        return;
    }
    if (MusicState == kMusicOpened || MusicState == kMusicPaused) {
        try {
            if (EnsureCdReady()) MediaPlayer1.Play();
            MediaPlayer1.Notify = true;
            MusicState = kMusicPlaying;
        } catch (const EMCIDeviceError&) {
            PlaybackFailed();
        }
    }
    if (MediaPlayer1.Error != 0) StopMusic(0);
}

// The counterpart of PlayMusic: only a playing piece is paused, and a silent one changes only its
// state.
void Music::PauseMusic() {
    if (MusicSource == kSourceNone || MusicSource == kSourceSkipping || PieceSilent) {
        if (MusicState == kMusicPlaying) MusicState = kMusicPaused;
        return;
    }
    if (MusicState == kMusicPlaying) {
        try {
            if (EnsureCdReady()) MediaPlayer1.Pause();
            MusicState = kMusicPaused;
        } catch (const EMCIDeviceError&) {
            PlaybackFailed();
        }
    }
    if (MediaPlayer1.Error != 0) StopMusic(0);
}

// Closes the piece, after a fade when fadeSeconds is not 0. The fade blocks the caller for about
// that long: with 3 seconds the last step is due at 99 * 3 * 10 = 2970 ms. The level comes back
// later through VolumeTimerTick, or at once through RestoreVolumeNow when the next piece plays.
void Music::StopMusic(std::int32_t fadeSeconds) {
    // The fade: 100 levels from the saved one down to a hundredth of it, paced
    // on the program's clock (a late step does not sleep). A restore still
    // pending from an earlier faded stop keeps its level: the line is
    // lowered since then, and its lowered level is never the one saved.
    const std::int32_t pendingLevel = VolumeRestorePending ? SavedVolume : -1;
    const std::int32_t pendingLine = FadeLine;
    SavedVolume = -1;
    VolumeRestorePending = 0;
    if (fadeSeconds != 0 && (MusicSource == kSourceMidi || MusicSource == kSourceCd)) {
        FadeLine = MusicSource == kSourceMidi ? kLineSynthesizer : kLineCompactDisc;
        SavedVolume = static_cast<std::int32_t>(GetMixerVolume(FadeLine));
        // A line already at 0 has nothing to fade, so the waiting is skipped as well.
        if (SavedVolume > 0) {
            const std::uint32_t t0 = Clock::GetTickCount();
            for (std::int64_t i = 0; i < 100; ++i) {
                // From a saved level of 60000, step 25 sets 45000 and step 99 sets 600. The 64-bit
                // counter keeps the product from overflowing.
                SetMixerVolume(FadeLine, static_cast<std::int32_t>(SavedVolume * (100 - i) / 100));
                const std::int64_t due = i * fadeSeconds * 10;
                // The unsigned difference stays right when the tick count wraps around to 0.
                const std::int64_t passed = static_cast<std::uint32_t>(Clock::GetTickCount() - t0);
                if (passed < due) Clock::Sleep(static_cast<std::uint32_t>(due - passed));
            }
        }
    }
    if (pendingLevel > 0) {
        // This fade lowered the other line: the earlier one comes back now.
        if (SavedVolume > 0 && FadeLine != pendingLine) {
            SetMixerVolume(pendingLine, pendingLevel);
        } else {
            // With 60000 still pending, a second fade on the same line would have read the lowered
            // 600 as the level to restore. The earlier 60000 takes its place.
            SavedVolume = pendingLevel;
            FadeLine = pendingLine;
        }
    }
    PieceSilent = false;
    if (MusicSource == kSourceNone || MusicSource == kSourceSkipping) {
        MusicState = kMusicClosed;
        // The earlier stop's restore still comes.
        if (pendingLevel > 0) VolumeRestorePending = 1;
        return;
    }
    if (MusicState != kMusicClosed) {
        // An error while closing is ignored: the piece is counted as closed either way.
        try {
            if (MediaPlayer1.Mode() == TMPModes::mpPlaying) {
                MediaPlayer1.Stop();
                Clock::Sleep(50);
            }
            MediaPlayer1.Close();
        } catch (const EMCIDeviceError&) {
        }
        MediaPlayer1.FileName.clear();
        MusicState = kMusicClosed;
    }
    // Set after a stop without a fade too, which is harmless because VolumeTimerTick also requires
    // a saved level above 0.
    VolumeRestorePending = 1;
    VolumeRestoreDelay = kRestoreDelay;
}

// True at once for sources other than the CD. For a drive that is open or not ready it repeats the
// prompt until the drive reports stopped, and returns false when the player cancels.
bool Music::EnsureCdReady() {
    if (MusicSource != kSourceCd) return true;
    TMPModes mode = MediaPlayer1.Mode();
    if (mode != TMPModes::mpOpen && mode != TMPModes::mpNotReady) return true;
    while (mode != TMPModes::mpStopped) {
        const TFormStyle style = Window.FormStyle();
        Window.SetFormStyle(TFormStyle::fsNormal);
        const int answer = MessageBoxRetryCancel(kInsertCd, kInsertCdCaption);
        // The window gets its earlier style back after each prompt, whatever the answer.
        Window.SetFormStyle(style);
        if (answer != IDRETRY) return false;
        // One message handled (the program's timer ticks, so this never
        // waits long), then the drive is asked again.
        if (Application && !Application->Terminated()) Application->HandleMessage();
        mode = MediaPlayer1.Mode();
    }
    return true;
}

// Handles both a failure and the end of a piece. Since music repeats, a piece that has stopped
// while the state is still playing is started again.
void Music::MediaPlayer1Notify() {
    if (MediaPlayer1.NotifyValue == TMPNotifyValues::nvFailure) {
        EnsureCdReady();
        // Tested after the prompt, because messages handled there may have stopped the piece or
        // changed the source.
        if (MusicState == kMusicPlaying && MusicSource == kSourceCd) {
            SetCdPositions();
            MediaPlayer1.Play();
        }
        return;
    }
    if (MusicState == kMusicPlaying && MediaPlayer1.Mode() == TMPModes::mpStopped) {
        try {
            // The track's range is set again before each repeat, so that the CD plays this track
            // and not the whole disc.
            if (MusicSource == kSourceCd) SetCdPositions();
            MediaPlayer1.Play();
        } catch (const EMCIDeviceError&) {
            PlaybackFailed();
        }
        MediaPlayer1.Notify = true;
    }
}

std::uint32_t Music::GetMixerVolume(std::int32_t line) { return GetLineLevel(line); }

// Volume changes made by this class pass through here, so OnLevelSet hears of each one. A negative
// level is taken as 0.
void Music::SetMixerVolume(std::int32_t line, std::int32_t level) {
    const std::uint32_t value = level < 0 ? 0u : static_cast<std::uint32_t>(level);
    SetLineLevel(line, value);
    if (OnLevelSet) OnLevelSet(line, value);
}

// Does nothing unless a fade has saved a level. Resetting SavedVolume to -1 keeps the same level
// from being restored twice.
void Music::RestoreVolumeNow() {
    if (SavedVolume <= 0) return;
    VolumeRestorePending = 0;
    SetMixerVolume(FadeLine, SavedVolume);
    SavedVolume = -1;
}

// Counts the delay down by the timer's interval: with ticks of 100 ms the level returns on the
// 25th tick after the stop.
void Music::VolumeTimerTick(std::int32_t intervalMs) {
    if (!VolumeRestorePending || SavedVolume <= 0) return;
    VolumeRestoreDelay -= intervalMs;
    if (VolumeRestoreDelay <= 0) {
        SetMixerVolume(FadeLine, SavedVolume);
        SavedVolume = -1;
        VolumeRestoreDelay = 0;
        VolumeRestorePending = 0;
    }
}

// Kind 0 only stores the file; kind 1 ignores its name and plays the stored one, so the open
// command must come first. While skipping, a file can be stored but is not played.
void Music::SoundCommand(std::int32_t kind, const char* name) {
    if (MusicSource == kSourceNone) return;
    if (kind == 0) {
        MediaPlayer2.DeviceType = TMPDeviceTypes::dtWaveAudio;
        const char* n = name ? name : "";
        // A name that leaves the music folder names no file.
        if (StaysInFolder(n)) std::snprintf(SoundFile, sizeof SoundFile, "%s%s", MusicFolder, n);
        else std::snprintf(SoundFile, sizeof SoundFile, "%s", "");
        MediaPlayer2.FileName = SoundFile;
        return;
    }
    if (kind != 1 || (MusicSource != kSourceMidi && MusicSource != kSourceCd)) return;
    try {
        MediaPlayer2.Notify = false;
        MediaPlayer2.Open();
        MediaPlayer2.Play();
        // The sound plays to its end while the application handles messages.
        while (MediaPlayer2.Mode() == TMPModes::mpPlaying && Application && !Application->Terminated())
            Application->HandleMessage();
        MediaPlayer2.Close();
    } catch (const ENoSoundOutput&) {
        // Sounds and music share the output, so its loss turns the music source off too, and later
        // sound commands return at once.
        OutputMissing();
    } catch (const EMCIDeviceError&) {
        // A sound that fails shows its message but leaves the music source as it is.
        Window.SetFormStyle(TFormStyle::fsNormal);
        ShowMessage(kSoundFailed);
    }
}
