// SPDX-License-Identifier: GPL-3.0-or-later
// The background music and the sound effects: the music state machine over
// MediaPlayer1 (MIDI from the music folder, or the CD's tracks, or nothing),
// the fade of a stop and its later restore on the program's own mixer
// levels, and the sound effects of MediaPlayer2.
//
// It implements the interpreter's sound role.
//
// Threads: GUI thread only. End-of-play reports reach MediaPlayer1Notify
// through the program's queue.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "audio/MusicTable.h"
#include "interp/Host.h"
#include "platform/Files.h"
#include "platform/MediaPlayer.h"

class TForm;

// Music sources (as "usr0.dat" stores them).
enum MusicSourceKind : std::uint8_t { kSourceMidi = 0, kSourceCd = 1, kSourceNone = 2, kSourceSkipping = 3 };
// Music states (as the save slots store them).
enum MusicStateKind : std::uint8_t { kMusicClosed = 0, kMusicOpened = 1, kMusicPlaying = 2, kMusicPaused = 3 };

class Music : public SoundRole {
public:
    // window: the form whose style the message boxes set to normal.
    explicit Music(TForm& window);
    Music(const Music&) = delete;
    Music& operator=(const Music&) = delete;

    // Folders with their trailing "/"; the game folder's music names are read.
    void SetFolders(const char* gameFolder, const char* musicFolder);

    // Every mixer level set, for whoever watches the fades (tests, benchmarks).
    std::function<void(std::int32_t line, std::uint32_t level)> OnLevelSet;

    // kind 0 open name, 1 play, 2 stop fading over seconds, 3 pause.
    void MusicCommand(std::int32_t kind, const char* name, std::int32_t seconds) override;
    // kind 0 select the file, 1 play it to its end.
    void SoundCommand(std::int32_t kind, const char* name) override;
    // The source "usr0.dat" gave.
    void ApplyStoredMusicSource(std::uint8_t source) override;

    // The player's choice (the pop-up menu, "usr0.dat") or skip mode (3).
    void SetMusicSource(std::uint8_t source);
    // Skip mode has ended: music silenced for it comes back on the source
    // chosen before.
    void EndSkip();
    // The source "usr0.dat" keeps: the one the player chose last, never the
    // skip mode's silence nor the none that a failing sound output forced.
    std::uint8_t SourceToStore() const { return ChosenSource; }
    void OpenMusic();
    void PlayMusic();
    void PauseMusic();
    void StopMusic(std::int32_t fadeSeconds);
    bool EnsureCdReady();
    std::int32_t FindCdTrack(const char* name) const { return Table.FindTrack(name); }
    void MediaPlayer1Notify();

    std::uint32_t GetMixerVolume(std::int32_t line);
    void SetMixerVolume(std::int32_t line, std::int32_t level);
    // A pending restore put back at once (next piece, program end, title menu's end).
    void RestoreVolumeNow();
    // Timer1's share: counts the restore delay down by intervalMs.
    void VolumeTimerTick(std::int32_t intervalMs);

    std::uint8_t MusicSource = kSourceMidi;
    std::uint8_t StoredMusicSource = kSourceMidi;
    // The source the pop-up menu marks: the last one set, skipping aside
    // (anything but MIDI and CD marks none).
    std::uint8_t MenuSource = kSourceMidi;
    std::uint8_t ChosenSource = kSourceMidi;
    char MusicName[14] = {};  // empty: no music
    // The open piece has no playable file: it goes through its states
    // silently, as with the source none, while the source stays.
    bool PieceSilent = false;
    std::uint8_t MusicState = kMusicClosed;
    std::int32_t SavedVolume = 0;  // level before the last fade; 0 or -1: nothing to restore
    std::int32_t VolumeRestoreDelay = 0;
    std::uint8_t VolumeRestorePending = 0;
    std::int32_t FadeLine = 0;
    char GameFolder[kFolderCapacity] = {};
    char MusicFolder[kFolderCapacity] = {};
    char SoundFile[kFolderCapacity + 16] = {};  // MediaPlayer2's file, as kind 0 set it

    TMediaPlayer MediaPlayer1, MediaPlayer2;
    MusicTable Table;

private:
    // The source switched, the player's choice left as it is (skipping, a
    // failing sound output).
    void SwitchSource(std::uint8_t source);
    // The play and pause steps' failure: message, then the source none.
    void PlaybackFailed();
    // The sound output is missing: the run goes on with the source none,
    // without a message box (the output said why on standard error).
    void OutputMissing();
    // A piece that cannot be opened plays as silence; why is said once.
    void PieceMissing(const char* why);
    // Why each silent piece was silent, said once each.
    std::vector<std::string> SaidMissing;
    void SetCdPositions();
    TForm& Window;
};
