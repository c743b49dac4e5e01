// SPDX-License-Identifier: GPL-3.0-or-later
// The music of a fixture game, on a plain window: MIDI pieces written by
// kador-tool from short scores, WAV effects and ripped tracks synthesized by
// it. The virtual clock paces fades and pauses; the media players play in
// real time on SDL's dummy output.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "audio/Music.h"
#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/Clock.h"
#include "platform/MediaPlayer.h"
#include "platform/Thread.h"
#include "tests/support/TestSupport.h"

namespace audiofixture {

// A piece of one short note (about 0.15 s), to see it end and start again.
inline const char* kShortScore = "tempo 200\nvoice 0 program 0 velocity 100\n c5:1\n";
inline const char* kLongScore = "tempo 60\nvoice 0 program 0 velocity 100\n c5:16 e5:16 g5:16\n";

inline void Make(const std::vector<std::string>& args) {
    ASSERT_EQ(testsupport::RunTool(args).ExitCode, 0) << args[0] << " " << args.back();
}

struct AudioFixture : ::testing::Test {
    testsupport::TempDir Dir;
    std::unique_ptr<TForm> Window;
    std::unique_ptr<Music> Audio;
    bool WasVirtual = false;
    int Notifications = 0;

    // Music folder: short.mid, long.mid, click.wav (0.3 s); no CD tracks.
    void SetUp() override {
        ASSERT_EQ(::mkdir((Dir / "music").c_str(), 0700), 0);
        testsupport::WriteFile(Dir / "short.txt", kShortScore);
        testsupport::WriteFile(Dir / "long.txt", kLongScore);
        Make({"midi", Dir / "short.txt", Dir / "music/short.mid"});
        Make({"midi", Dir / "long.txt", Dir / "music/long.mid"});
        Make({"wave", "tone", "1000", "300", Dir / "music/click.wav"});
        WasVirtual = Clock::IsVirtual();
        Clock::UseVirtual(true);
        AudioSettings settings;
        settings.GameFolder = Dir.Path() + "/";
        settings.Headless = true;
        ConfigureAudio(settings);
        Window = std::make_unique<TForm>();
        Audio = std::make_unique<Music>(*Window);
        const std::string folder = Dir.Path() + "/";
        Audio->SetFolders(folder.c_str(), (folder + "music/").c_str());
        // Counts the end-of-play reports on their way to the music.
        Audio->MediaPlayer1.OnNotify = [this] {
            ++Notifications;
            Audio->MediaPlayer1Notify();
        };
    }
    void TearDown() override {
        // As the window's end does: the volume back, the music stopped.
        Audio->RestoreVolumeNow();
        Audio->MusicCommand(kMusicStop, "", 0);
        Audio.reset();
        Window.reset();
        Clock::UseVirtual(WasVirtual);
    }
    // Ripped tracks (tones of ms milliseconds) in folder ("" the game folder, "cd/").
    void MakeTracks(const std::string& folder, std::initializer_list<const char*> names, int ms = 150) {
        if (!folder.empty()) ::mkdir((Dir / folder).c_str(), 0700);
        for (const char* name : names) Make({"wave", "tone", "440", std::to_string(ms), Dir / (folder + name)});
    }
    // Handles the application's messages until done() or timeoutMs of real time.
    bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Application->ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    TMPModes Mode() { return Audio->MediaPlayer1.Mode(); }
    std::uint8_t State() const { return Audio->MusicState; }
};

}  // namespace audiofixture
