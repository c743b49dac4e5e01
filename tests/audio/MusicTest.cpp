// SPDX-License-Identifier: GPL-3.0-or-later
// The music state machine, its fades and the sound effects, on the real
// media players.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "tests/audio/AudioFixture.h"
#include "tests/support/SoundBytes.h"

using namespace audiofixture;
namespace fs = std::filesystem;

namespace {

std::atomic<int> loudest{0};
void WatchOutput(const std::int16_t* samples, int frames) {
    int peak = 0;
    for (int i = 0; i < frames * 2; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    if (peak > loudest.load()) loudest = peak;
}

struct MusicPlayback : AudioFixture {
    bool Destroyed = false;
    void SetUp() override {
        AudioFixture::SetUp();
        SetLineLevel(kLineSynthesizer, 65535);
        SetLineLevel(kLineCompactDisc, 65535);
        SetReaderVolumes(100, 100);
    }
    void TearDown() override {
        SetOutputTap(nullptr);
        if (!Destroyed) AudioFixture::TearDown();
        else {
            Audio.reset();
            Window.reset();
            Clock::UseVirtual(WasVirtual);
        }
    }
    void Open(const char* name) { Audio->MusicCommand(0, name, 0); }
    // Opens and plays a piece, watching the output: true once it is heard.
    bool PlayUntilHeard(const char* name) {
        loudest = 0;
        SetOutputTap(WatchOutput);
        Open(name);
        Audio->PlayMusic();
        return WaitFor([] { return loudest > 1000; });
    }
    // The loudest sample in 150 ms, after 150 ms for what was queued to drain.
    static int LoudestOnceDrained() {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        loudest = 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return loudest.load();
    }
    // A copy of a fixture piece under a name of the music table.
    void Name(const char* from, const char* to) { fs::copy_file(Dir / ("music/" + std::string(from)), Dir / ("music/" + std::string(to))); }
};

}  // namespace

// Each operation's state, with no device (none, silenced while skipping) and
// on the sequencer, whose device follows it.
TEST_F(MusicPlayback, OperationsMoveTheStateAlikeWithOrWithoutADevice) {
    struct Step {
        const char* What;
        std::function<void(Music&)> Do;
        std::uint8_t State;
        TMPModes Device;  // the sequencer's mode
    };
    const std::vector<Step> steps = {
        {"open", [](Music& f) { f.MusicCommand(0, "long.mid", 0); }, 1, TMPModes::mpStopped},
        {"pause while opened", [](Music& f) { f.MusicCommand(3, "", 0); }, 1, TMPModes::mpStopped},
        {"play", [](Music& f) { f.MusicCommand(1, "", 0); }, 2, TMPModes::mpPlaying},
        {"play again", [](Music& f) { f.MusicCommand(1, "", 0); }, 2, TMPModes::mpPlaying},
        {"pause", [](Music& f) { f.MusicCommand(3, "", 0); }, 3, TMPModes::mpPaused},
        {"pause again", [](Music& f) { f.MusicCommand(3, "", 0); }, 3, TMPModes::mpPaused},
        {"resume", [](Music& f) { f.MusicCommand(1, "", 0); }, 2, TMPModes::mpPlaying},
        {"open while playing", [](Music& f) { f.MusicCommand(0, "long.mid", 0); }, 1, TMPModes::mpStopped},
        {"play", [](Music& f) { f.MusicCommand(1, "", 0); }, 2, TMPModes::mpPlaying},
        {"stop", [](Music& f) { f.MusicCommand(2, "", 0); }, 0, TMPModes::mpNotReady},
        {"play while closed", [](Music& f) { f.MusicCommand(1, "", 0); }, 0, TMPModes::mpNotReady},
        {"other kinds", [](Music& f) { f.MusicCommand(7, "long.mid", 0); }, 0, TMPModes::mpNotReady},
    };
    for (int n : {0, 2, 3}) {
        const auto source = static_cast<std::uint8_t>(n);
        Audio->MusicSource = source;
        for (const Step& s : steps) {
            s.Do(*Audio);
            EXPECT_EQ(State(), s.State) << "source " << int(source) << ": " << s.What;
            EXPECT_EQ(Audio->MusicSource, source) << s.What;
            if (source == 0) EXPECT_EQ(Mode(), s.Device) << s.What;
            else EXPECT_EQ(Mode(), TMPModes::mpNotReady) << "source " << int(source) << " used a device: " << s.What;
        }
    }
}

// An empty name closes the music on a device; without one, opening opens
// whatever the name (the source is looked at first).
TEST_F(MusicPlayback, AnEmptyNameLeavesTheMusicClosedOnADevice) {
    for (int n : {0, 2}) {
        Audio->MusicSource = static_cast<std::uint8_t>(n);
        Audio->MusicCommand(0, "long.mid", 0);
        Audio->MusicCommand(1, "", 0);
        Audio->MusicCommand(0, "", 0);
        EXPECT_EQ(State(), n == 0 ? 0 : 1) << "source " << n;
        Audio->MusicCommand(1, "", 0);
        EXPECT_EQ(State(), n == 0 ? 0 : 2) << "source " << n;
        EXPECT_EQ(Mode(), TMPModes::mpNotReady);
        Audio->MusicCommand(2, "", 0);
    }
}

TEST_F(MusicPlayback, APlayingPieceIsHeardAndAStoppedOneIsNot) {
    EXPECT_TRUE(PlayUntilHeard("long.mid")) << "nothing heard";
    Audio->StopMusic(0);
    EXPECT_EQ(LoudestOnceDrained(), 0);
}

// The reader's music volume is on top of the line's level: at 0 the piece
// plays on unheard and the level the game's fades use is untouched; full
// again brings it back.
TEST_F(MusicPlayback, TheReadersMusicVolumeScalesWhatIsHeard) {
    EXPECT_TRUE(PlayUntilHeard("long.mid")) << "nothing heard";
    SetReaderVolumes(0, 100);
    EXPECT_EQ(LoudestOnceDrained(), 0) << "heard at volume 0";
    EXPECT_EQ(GetLineLevel(kLineSynthesizer), 65535u);
    SetReaderVolumes(100, 100);
    EXPECT_TRUE(WaitFor([] { return loudest > 10; })) << "not heard again";
    Audio->StopMusic(0);
}

// --mute-in-background: the music plays on unheard while the window is not
// the active one; without the option leaving the window changes nothing.
TEST_F(MusicPlayback, AWindowMutedInTheBackgroundIsUnheardUntilItIsActiveAgain) {
    EXPECT_TRUE(PlayUntilHeard("long.mid")) << "nothing heard";
    SetOutputMuted(true);
    EXPECT_EQ(LoudestOnceDrained(), 0) << "heard in the background";
    SetOutputMuted(false);
    // The piano's note has decayed by now: any sound at all is the note again.
    EXPECT_TRUE(WaitFor([] { return loudest > 10; })) << "not heard again";
    Audio->StopMusic(0);
}

// A piece without a playable file is silent and said once; the source, the
// menu's mark and the next piece are untouched.
TEST_F(MusicPlayback, AMissingOrBadPieceIsSilentAndSaidOnceAndTheSourceStays) {
    testsupport::WriteFile(Dir / "music/bad.mid", "not a MIDI file");
    struct Case {
        const char* Name;
        const char* Said;  // what standard error names
    };
    for (const Case c : {Case{"missing.mid", "music/missing.mid is missing"}, Case{"bad.mid", "not a MIDI file"},
                         Case{"../music/long.mid", "music/../music/long is missing"},
                         Case{"abcdefghijklmnopq", "music/abcdefghijklm is missing"}}) {
        Audio->SetMusicSource(0);
        for (int again = 0; again < 2; ++again) {
            testing::internal::CaptureStderr();
            Open(c.Name);
            Audio->PlayMusic();
            const std::string err = testing::internal::GetCapturedStderr();
            if (again == 0) EXPECT_NE(err.find(c.Said), std::string::npos) << c.Name << ": " << err;
            else EXPECT_EQ(err, "") << c.Name << ": said twice";
            EXPECT_EQ(Audio->MusicSource, 0) << c.Name;
            EXPECT_TRUE(Audio->MenuSource == kSourceMidi) << c.Name;
            EXPECT_EQ(Audio->SourceToStore(), 0) << c.Name;
            EXPECT_EQ(State(), 2) << c.Name << ": the state goes on without a device";
            EXPECT_EQ(err.find("音楽の再生に失敗しました。"), std::string::npos) << c.Name;
            EXPECT_LT(std::strlen(Audio->MusicName), sizeof Audio->MusicName) << c.Name;
        }
        // The next piece and an effect still play.
        Open("long.mid");
        Audio->PlayMusic();
        EXPECT_EQ(Mode(), TMPModes::mpPlaying) << c.Name;
        testing::internal::CaptureStderr();
        Audio->SoundCommand(0, "click.wav");
        Audio->SoundCommand(1, "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.Name;
        Audio->StopMusic(0);
    }
    EXPECT_STREQ(Audio->MusicName, "long.mid");
    // A CD track the table names but the disc lacks: silent, said, the source stays.
    MakeTracks("", {"track02.wav"});
    Audio->SetMusicSource(1);
    testing::internal::CaptureStderr();
    Open("ref.mid");  // row 2: track 4
    Audio->PlayMusic();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("CD track 4 has no file"), std::string::npos) << err;
    EXPECT_EQ(Audio->MusicSource, 1);
    EXPECT_EQ(State(), 2);
}

TEST_F(MusicPlayback, SwitchingSourcesKeepsThePiecesStateOnTheNewSource) {
    Name("long.mid", "search.mid");  // row 0: track 2
    MakeTracks("cd/", {"TRACK_02.WAV", "track3.flac"});
    Audio->SetMusicSource(0);
    Open("search.mid");
    Audio->PlayMusic();
    // Playing: it starts again from the track's beginning, to track 3's.
    Audio->SetMusicSource(1);
    EXPECT_EQ(Audio->MediaPlayer1.DeviceType, TMPDeviceTypes::dtCDAudio);
    EXPECT_EQ(Mode(), TMPModes::mpPlaying);
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(Audio->MediaPlayer1.StartPos(), 2);
    EXPECT_EQ(Audio->MediaPlayer1.EndPos(), 3);
    EXPECT_TRUE(Audio->MenuSource == kSourceCd);
    // Paused: paused on the new source.
    Audio->PauseMusic();
    Audio->SetMusicSource(0);
    EXPECT_EQ(Audio->MediaPlayer1.DeviceType, TMPDeviceTypes::dtSequencer);
    EXPECT_EQ(Mode(), TMPModes::mpPaused);
    EXPECT_EQ(State(), 3);
    Audio->PlayMusic();
    // None stops the device but keeps the state; MIDI again plays it anew.
    Audio->SetMusicSource(2);
    EXPECT_EQ(Mode(), TMPModes::mpNotReady);
    EXPECT_EQ(State(), 2);
    Audio->SetMusicSource(0);
    EXPECT_EQ(Mode(), TMPModes::mpPlaying);
    EXPECT_EQ(State(), 2);
    // The source already set does nothing, not even a restart: with the
    // file gone, a restart would fail over to none.
    fs::remove(Dir / "music/search.mid");
    Audio->SetMusicSource(0);
    EXPECT_EQ(Audio->MusicSource, 0);
    EXPECT_EQ(Mode(), TMPModes::mpPlaying);
}

TEST_F(MusicPlayback, CdTracksComeFromTheTableAndTheLastPlaysToItsEnd) {
    MakeTracks("", {"Track20.Wav", "track2.wav"});
    Audio->SetMusicSource(1);
    Open("EVENTX3.MID");  // row 18, in any letter case
    EXPECT_EQ(Audio->FindCdTrack("EVENTX3.MID"), 20);
    EXPECT_EQ(Audio->MediaPlayer1.StartPos(), 20);
    EXPECT_EQ(Audio->MediaPlayer1.EndPos(), -1) << "the last track has no end position";
    // To the end of the disc: a track after it plays too before the piece
    // counts as ended (two tracks of 400 ms).
    MakeTracks("", {"Track20.Wav", "track21.wav"}, 400);
    Open("eventx3.mid");
    Notifications = 0;
    const auto start = std::chrono::steady_clock::now();
    Audio->PlayMusic();
    EXPECT_EQ(Mode(), TMPModes::mpPlaying);
    ASSERT_TRUE(WaitFor([&] { return Notifications >= 1; }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(650));
    EXPECT_EQ(Mode(), TMPModes::mpPlaying) << "played again";
    EXPECT_EQ(Audio->MediaPlayer1.StartPos(), 20);
    // A name the table does not have plays as silence, without a message.
    testing::internal::CaptureStderr();
    Open("nowhere.mid");
    Audio->PlayMusic();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Audio->MediaPlayer1.StartPos(), -1);
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(Audio->MusicSource, 1);
}

TEST_F(MusicPlayback, APieceThatEndsPlaysAgainFromItsStart) {
    MakeTracks("", {"track02.wav"});
    Name("short.mid", "search.mid");
    for (int n : {0, 1}) {
        const auto source = static_cast<std::uint8_t>(n);
        Audio->SetMusicSource(source);
        Notifications = 0;
        Open("search.mid");
        Audio->PlayMusic();
        ASSERT_TRUE(WaitFor([&] { return Notifications >= 2; })) << "source " << int(source);
        EXPECT_EQ(State(), 2);
        EXPECT_EQ(Mode(), TMPModes::mpPlaying) << "source " << int(source);
        if (source == 1) {
            EXPECT_EQ(Audio->MediaPlayer1.StartPos(), 2);
        }
        // A stopped piece is not played again.
        Audio->StopMusic(0);
        const int seen = Notifications;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Application->ProcessMessages();
        EXPECT_EQ(Notifications, seen);
    }
}

// Every preset a piece chooses, at its start or halfway, on a bank, a bank
// the soundfont lacks or the drum channel, the reset's own before the piece
// plays again, and those of a next piece that plays on them: all loaded
// before they play, none while music renders.
TEST_F(MusicPlayback, NoPresetLoadsWhileAPieceRenders) {
    const soundbytes::Bytes changes = {
        0x00, 0xC0, 71, 0x00, 0xC9, 25, 0x00, 0x90, 60, 100, 0x00, 0x99, 36, 100,  // a clarinet, a drum kit
        0x30, 0x80, 60, 0, 0x00, 0x89, 36, 0,
        0x00, 0xB1, 0, 8, 0x00, 0xC1, 48,   // 8:48
        0x00, 0xB3, 0, 5, 0x00, 0xC3, 50,   // 5:50, which stands in for 0:50
        0x00, 0xC9, 26, 0x00, 0xC0, 40,     // a kit that stands in for 128:26, a violin
        0x00, 0x91, 67, 100, 0x00, 0x93, 72, 100, 0x00, 0x99, 38, 100, 0x00, 0x90, 62, 100,
        0x30, 0x81, 67, 0, 0x00, 0x83, 72, 0, 0x00, 0x89, 38, 0, 0x00, 0x80, 62, 0, 0x00, 0xFF, 0x2F, 0x00};
    const soundbytes::Bytes plain = {  // channels 2 and 9 on the reset's presets
        0x00, 0x92, 64, 100, 0x00, 0x99, 36, 100, 0x60, 0x82, 64, 0, 0x00, 0x89, 36, 0, 0x00, 0xFF, 0x2F, 0x00};
    for (const auto& [name, track] : {std::pair{"changes.mid", changes}, std::pair{"plain.mid", plain}}) {
        const soundbytes::Bytes file = soundbytes::MakeMidi({track});
        testsupport::WriteFile(Dir / ("music/" + std::string(name)), std::string(file.begin(), file.end()));
    }
    const std::int64_t before = RenderThreadBytesRead();
    SetOutputTap(WatchOutput);
    for (const char* name : {"changes.mid", "plain.mid"}) {
        loudest = 0;
        Notifications = 0;
        Open(name);
        Audio->PlayMusic();
        ASSERT_TRUE(WaitFor([&] { return Notifications >= 2; })) << name << " did not play again";
        EXPECT_GT(loudest.load(), 1000) << name;
        Audio->StopMusic(0);
    }
    const std::int64_t after = RenderThreadBytesRead();
    ASSERT_GE(after, 0) << "the system does not count what a thread reads";
    EXPECT_EQ(after, before) << "bytes the render thread read";
}

TEST_F(MusicPlayback, NoTrackFilesIsADriveWithoutADisc) {
    Audio->SetMusicSource(1);
    Open("search.mid");
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(Mode(), TMPModes::mpNotReady);
    // The prompt (answered Cancel headless): the state moves, nothing plays.
    testing::internal::CaptureStderr();
    Audio->PlayMusic();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ＣＤ－ＲＯＭの設定: ＣＤ－ＲＯＭをセットしてください。"), std::string::npos) << err;
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(Audio->MusicSource, 1);
    // Tracks copied in are found at the next look (what Retry does).
    MakeTracks("cd/", {"track02.wav"});
    EXPECT_EQ(Mode(), TMPModes::mpStopped);
    EXPECT_TRUE(Audio->EnsureCdReady());
}

// A 2-second fade: 100 levels from the saved one down to a hundredth, the
// first two at once and then 20 ms apart; the stop 1980 ms after the start.
TEST_F(MusicPlayback, AFadeSetsAHundredLevelsPacedOnTheClock) {
    struct Level {
        std::int32_t Line;
        std::uint32_t Value, Tick;
    };
    std::vector<Level> levels;
    Audio->OnLevelSet = [&](std::int32_t line, std::uint32_t v) { levels.push_back({line, v, Clock::GetTickCount()}); };
    SetLineLevel(kLineSynthesizer, 40000);
    Open("long.mid");
    Audio->PlayMusic();
    const std::uint32_t t0 = Clock::GetTickCount();
    Audio->MusicCommand(2, "", 2);
    ASSERT_EQ(levels.size(), 100u);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(levels[i].Line, kLineSynthesizer);
        EXPECT_EQ(levels[i].Value, 40000u * (100 - i) / 100) << i;
        EXPECT_EQ(levels[i].Tick - t0, i == 0 ? 0u : static_cast<std::uint32_t>(i - 1) * 20) << i;
    }
    EXPECT_EQ(GetLineLevel(kLineSynthesizer), 400u);
    EXPECT_EQ(Clock::GetTickCount() - t0, 1980u + 50u) << "the stop waits 50 ms after the fade";
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(Audio->SavedVolume, 40000);
    // Timer1 puts the level back on its tenth tick.
    for (int tick = 1; tick <= 9; ++tick) Audio->VolumeTimerTick(250);
    EXPECT_EQ(GetLineLevel(kLineSynthesizer), 400u);
    Audio->VolumeTimerTick(250);
    EXPECT_EQ(GetLineLevel(kLineSynthesizer), 40000u);
    EXPECT_EQ(Audio->SavedVolume, -1);
    EXPECT_EQ(Audio->VolumeRestorePending, 0);
}

TEST_F(MusicPlayback, TheFadedLevelComesBackWithTheNextPieceOrAtTheEnd) {
    std::vector<std::uint32_t> set;
    Audio->OnLevelSet = [&](std::int32_t, std::uint32_t v) { set.push_back(v); };
    // The next piece within 2.5 s: the level is back before it plays.
    MakeTracks("", {"track02.wav"});
    for (int n : {0, 1}) {
        const auto source = static_cast<std::uint8_t>(n);
        Audio->SetMusicSource(source);
        const std::int32_t line = source == 0 ? kLineSynthesizer : kLineCompactDisc;
        Open(source == 0 ? "long.mid" : "search.mid");
        Audio->PlayMusic();
        Audio->StopMusic(1);
        EXPECT_EQ(GetLineLevel(line), 655u);
        Audio->VolumeTimerTick(250);
        Open(source == 0 ? "long.mid" : "search.mid");
        EXPECT_EQ(GetLineLevel(line), 655u) << "opening restores nothing";
        Audio->PlayMusic();
        EXPECT_EQ(GetLineLevel(line), 65535u);
        EXPECT_EQ(Audio->SavedVolume, -1);
    }
    // A stop without fade sets no level; the restore it schedules does nothing.
    set.clear();
    Audio->StopMusic(0);
    EXPECT_EQ(Audio->VolumeRestorePending, 1);
    for (int tick = 0; tick < 12; ++tick) Audio->VolumeTimerTick(250);
    EXPECT_TRUE(set.empty());
    // A muted line is not faded and not restored.
    SetLineLevel(kLineCompactDisc, 0);
    Open("search.mid");
    Audio->PlayMusic();
    const std::uint32_t t0 = Clock::GetTickCount();
    Audio->StopMusic(2);
    EXPECT_LT(Clock::GetTickCount() - t0, 100u);
    for (int tick = 0; tick < 12; ++tick) Audio->VolumeTimerTick(250);
    EXPECT_TRUE(set.empty());
    // Quitting during the wait puts the level back.
    SetLineLevel(kLineCompactDisc, 30000);
    Open("search.mid");
    Audio->PlayMusic();
    Audio->StopMusic(1);
    EXPECT_EQ(GetLineLevel(kLineCompactDisc), 300u);
    // The program's end: the level put back before the music stops.
    Audio->RestoreVolumeNow();
    Audio->MusicCommand(kMusicStop, "", 0);
    Destroyed = true;
    EXPECT_EQ(GetLineLevel(kLineCompactDisc), 30000u);
}

// Two stops with a fade within the restore's wait (or one with a fade and
// one without): the level before the first fade is the one that comes back,
// later or with the next piece; the second fade never saves a lowered level.
TEST_F(MusicPlayback, ASecondStopKeepsThePendingRestoreOfTheFirst) {
    struct Case {
        const char* What;
        std::int32_t SecondFade;
        bool NextPiece;  // the level comes back with the next piece, else by the timer
    };
    for (const Case c : {Case{"fade, fade", 1, false}, Case{"fade, no fade", 0, false},
                         Case{"fade, fade, next piece", 1, true}, Case{"fade, no fade, next piece", 0, true}}) {
        SetLineLevel(kLineSynthesizer, 50000);
        Audio->SetMusicSource(0);
        Open("long.mid");
        Audio->PlayMusic();
        Audio->StopMusic(1);
        EXPECT_EQ(GetLineLevel(kLineSynthesizer), 500u) << c.What;
        Audio->VolumeTimerTick(250);
        Audio->StopMusic(c.SecondFade);
        EXPECT_LE(GetLineLevel(kLineSynthesizer), 500u) << c.What << ": the line stays lowered meanwhile";
        if (c.NextPiece) {
            Open("long.mid");
            Audio->PlayMusic();
        } else {
            for (int tick = 0; tick < 10; ++tick) Audio->VolumeTimerTick(250);
        }
        EXPECT_EQ(GetLineLevel(kLineSynthesizer), 50000u) << c.What;
        EXPECT_EQ(Audio->SavedVolume, -1) << c.What;
        Audio->StopMusic(0);
    }
    // A stop on the other line (the source changed meanwhile) puts the first line back at once.
    SetLineLevel(kLineSynthesizer, 50000);
    SetLineLevel(kLineCompactDisc, 40000);
    MakeTracks("", {"track02.wav"});
    Audio->SetMusicSource(0);
    Open("long.mid");
    Audio->PlayMusic();
    Audio->StopMusic(1);
    Audio->SetMusicSource(1);
    Open("search.mid");
    Audio->MusicCommand(0, "search.mid", 0);
    Audio->StopMusic(1);
    EXPECT_EQ(GetLineLevel(kLineSynthesizer), 50000u);
    EXPECT_EQ(GetLineLevel(kLineCompactDisc), 400u);
    for (int tick = 0; tick < 10; ++tick) Audio->VolumeTimerTick(250);
    EXPECT_EQ(GetLineLevel(kLineCompactDisc), 40000u);
}

TEST_F(MusicPlayback, EffectsPlayToTheirEndAndFollowTheSource) {
    auto play = [&] {
        const auto start = std::chrono::steady_clock::now();
        Audio->SoundCommand(1, "");
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    };
    testing::internal::CaptureStderr();
    Audio->SoundCommand(0, "click.wav");
    // The output mixes ahead of what is heard: up to two buffers (46 ms) early.
    EXPECT_GE(play(), 200) << "the 300 ms sound did not play to its end";
    EXPECT_GE(play(), 200) << "a second play of the same file";
    // With none, selecting records nothing and playing is silent; back on
    // MIDI the file selected before plays.
    Audio->SetMusicSource(2);
    Audio->SoundCommand(0, "missing.wav");
    Audio->SoundCommand(1, "");
    Audio->SetMusicSource(0);
    EXPECT_GE(play(), 200);
    // Skipping: the file is recorded but nothing plays.
    Audio->SetMusicSource(3);
    Audio->SoundCommand(0, "missing.wav");
    Audio->SoundCommand(1, "");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("効果音の再生に失敗しました。"), std::string::npos) << err;
    // A missing file: the message, and the source stays.
    Audio->SetMusicSource(0);
    for (const char* name : {"missing.wav", "../click.wav"}) {
        testing::internal::CaptureStderr();
        Audio->SoundCommand(0, name);
        Audio->SoundCommand(1, "");
        err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("効果音の再生に失敗しました。"), std::string::npos) << name << ": " << err;
        EXPECT_EQ(Audio->MusicSource, 0);
    }
}

TEST_F(MusicPlayback, AGameFolderMayNameTheTableRows) {
    std::string names;
    for (int i = 0; i < 19; ++i) names += "Piece" + std::to_string(i) + ".mid\r\n";
    testing::internal::CaptureStderr();
    testsupport::WriteFile(Dir / "musicnames.txt", names);
    MusicTable table;
    table.Load((Dir.Path() + "/").c_str());
    EXPECT_EQ(table.FindTrack("piece0.MID"), 2);
    EXPECT_EQ(table.FindTrack("Piece18.mid"), 20);
    EXPECT_EQ(table.FindTrack("search.mid"), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // A short list or an over-long name keeps the built-in names, with a word.
    for (const std::string& bad : {std::string("a.mid\nb.mid\n"), names + "extra.mid\n",
                                   std::string("fourteen-bytes") + names.substr(names.find('\n'))}) {
        testsupport::WriteFile(Dir / "musicnames.txt", bad);
        MusicTable builtIn;
        testing::internal::CaptureStderr();
        builtIn.Load((Dir.Path() + "/").c_str());
        EXPECT_NE(testing::internal::GetCapturedStderr().find("musicnames.txt"), std::string::npos);
        EXPECT_EQ(builtIn.FindTrack("search.mid"), 2);
        EXPECT_EQ(builtIn.FindTrack("ref.mid"), 4);
        EXPECT_EQ(builtIn.FindTrack("eventx3.mid"), 20);
    }
}
