// SPDX-License-Identifier: GPL-3.0-or-later
// Sound files that lie about themselves, each made at test time, played by
// the real program: it says what it refuses, takes the failure path of the
// file's use, and the story goes on to its end.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/SoundBytes.h"
#include "tests/support/TestSupport.h"

using namespace testsupport;
using namespace soundbytes;
namespace fs = std::filesystem;

namespace {

const std::string kA = "\x82\xa0\x82\xa2\x82\xa4";  // "あいう"
// "音楽の再生に失敗しました。", "効果音の再生に失敗しました。"
const char* const kMusicFailed = "音楽の再生に失敗しました。";
const char* const kSoundFailed = "効果音の再生に失敗しました。";

enum class Use { Effect, Track, Music };

std::string AsText(const Bytes& b) { return {b.begin(), b.end()}; }

struct Played {
    RunResult Result;
    std::string Trace;
    double Seconds = 0;
};

// A game that plays file as its use: the effect Foot1.wav, the CD track for
// "search.mid" (track 2, the source switched to CD at the first page), or the
// MIDI piece "search.mid" with a sound effect while it plays. Extra lines run
// before the end.
Played Play(Use use, const std::string& fileName, const Bytes& file, const std::vector<std::string>& extra = {}) {
    TempDir dir;
    fs::create_directories(dir / "music");
    std::vector<std::string> script = {"#text frame on", kA, "%"};
    std::string input = "click\n";
    switch (use) {
    case Use::Effect: script.push_back("#music effect 5"); break;
    case Use::Track:
        input = "menu CD1\nclick\n";
        script.insert(script.end(), {"#music load \"search.mid\"", "#music on", "#pause 10"});
        break;
    case Use::Music:
        // An effect while the piece would play: the campaign's freeze needed one.
        script.insert(script.end(), {"#music load \"search.mid\"", "#music on", "#music effect 5", "#pause 10"});
        WriteFile(dir / "music/Foot1.wav", AsText(MakeWave({})));
        break;
    }
    script.insert(script.end(), extra.begin(), extra.end());
    script.push_back("#END");
    WriteFile(dir / "maincon.scs", ScriptText(script));
    WriteFile(dir / (use == Use::Track ? fileName : "music/" + fileName), AsText(file));
    WriteFile(dir / "in.txt", input);
    Played p;
    const auto start = std::chrono::steady_clock::now();
    p.Result = RunKador({"--headless", "--fast", "--input", dir / "in.txt", "--trace", dir / "trace.txt", dir.Path()},
                        "", 120000);
    p.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    p.Trace = ReadFile(dir / "trace.txt");
    return p;
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A piece of count notes, every event at the same instant.
Bytes Crowded(int count) { return MakeMidi({Notes(count, 0, true)}); }

}  // namespace

TEST(LyingFiles, EachIsRefusedWithItsMessageAndTheStoryGoesOn) {
    Flac lying;
    lying.InfoChannels = 2;
    lying.FrameChannels = 1;
    Wave noChannels, oneHertz;
    noChannels.Channels = 0;
    oneHertz.Rate = 1;
    oneHertz.Frames = 25000;
    const Bytes whole = MakeMidi({Notes(50, 24)});
    const Bytes broken(whole.begin(), whole.end() - 40);  // the track's chunk runs past the file's end
    const struct {
        const char* Name;
        Use How;
        const char* File;
        Bytes Content;
        const char* Message;  // the failure path's, or none (a piece that does not open)
        const char* Problem;
    } cases[] = {
        {"FLAC whose frames have fewer channels, as a track", Use::Track, "track02.flac", MakeFlac(lying), kMusicFailed,
         "a frame of 1 channels"},
        {"FLAC whose frames have fewer channels, as an effect", Use::Effect, "Foot1.wav", MakeFlac(lying), kSoundFailed,
         "FLAC is not a sound effect"},
        {"WAV of 0 channels, as a track", Use::Track, "track02.wav", MakeWave(noChannels), kMusicFailed, "0 channels"},
        {"WAV of 0 channels, as an effect", Use::Effect, "Foot1.wav", MakeWave(noChannels), kSoundFailed, "0 channels"},
        {"WAV of 1 Hz, as an effect", Use::Effect, "Foot1.wav", MakeWave(oneHertz), kSoundFailed, "a rate of 1 Hz"},
        {"MP3 named as a WAV effect", Use::Effect, "Foot1.wav", MakeMp3(), kSoundFailed, "MP3 is not a sound effect"},
        {"MIDI named as an Ogg track", Use::Track, "track02.ogg", MakeMidi({Notes(4, 24)}), kMusicFailed,
         "MIDI is not a track"},
        {"MIDI of a million events", Use::Music, "search.mid", Crowded(500000), nullptr, "MIDI: larger than 2 MB"},
        {"MIDI of 280,000 events", Use::Music, "search.mid", Crowded(140000), nullptr, "MIDI: more than 262144 events"},
        {"MIDI whose body is cut", Use::Music, "search.mid", broken, nullptr, "past the file's end"},
    };
    for (const auto& c : cases) {
        const Played p = Play(c.How, c.File, c.Content);
        EXPECT_EQ(p.Result.ExitCode, 0) << c.Name << "\n" << p.Result.Err;
        EXPECT_FALSE(p.Result.TimedOut) << c.Name;
        EXPECT_NE(p.Trace.find("#END"), std::string::npos) << c.Name << ": the story did not reach its end";
        // Said once, with the reason, and not tried again.
        EXPECT_EQ(Count(p.Result.Err, "is not played"), 1) << c.Name << "\n" << p.Result.Err;
        EXPECT_NE(p.Result.Err.find(c.Problem), std::string::npos) << c.Name << "\n" << p.Result.Err;
        if (c.Message) {
            EXPECT_NE(p.Result.Err.find(c.Message), std::string::npos) << c.Name << "\n" << p.Result.Err;
        }
        std::printf("%s: the story's end after %.1f s\n", c.Name, p.Seconds);
    }
}

// A piece within the limits that crowds its events into one instant, and
// plays again at once when it ends: the effects around it still play and
// the story reaches its end.
TEST(LyingFiles, ACrowdedPieceNeitherHangsTheProgramNorHoldsUpItsEffects) {
    TempDir music;
    const Bytes piece = Crowded(130000);
    Wave click;
    TempDir dir;
    fs::create_directories(dir / "music");
    WriteFile(dir / "music/search.mid", AsText(piece));
    WriteFile(dir / "music/Foot1.wav", AsText(MakeWave(click)));
    WriteFile(dir / "maincon.scs",
              ScriptText({"#text frame on", kA, "%", "#music load \"search.mid\"", "#music on", "#music effect 5",
                          "#pause 30", "#music effect 5", "#music off 0", "#END"}));
    WriteFile(dir / "in.txt", "click\n");
    const auto start = std::chrono::steady_clock::now();
    const RunResult r =
        RunKador({"--headless", "--fast", "--input", dir / "in.txt", "--trace", dir / "trace.txt", dir.Path()}, "", 120000);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_FALSE(r.TimedOut);
    EXPECT_NE(ReadFile(dir / "trace.txt").find("#END"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find(kSoundFailed), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find("is not played"), std::string::npos) << r.Err;
    // Two effects of 0.1 s and a pause of 0.54 s on the virtual clock.
    EXPECT_LT(seconds, 30) << r.Err;
    std::printf("a crowded piece of %zu bytes: the story's end after %.1f s\n", piece.size(), seconds);
}

// The wait for an effect ends when the program is asked to end: five minutes
// of a sound the file allows, cut short by SIGTERM once it plays.
TEST(LyingFiles, AnEndSignalCutsALongEffectShort) {
    TempDir dir, runtime;
    fs::create_directories(dir / "music");
    Wave quiet;
    quiet.Rate = 4000;
    quiet.Bits = 8;
    quiet.Frames = 4000 * 300;
    WriteFile(dir / "music/Foot1.wav", AsText(MakeWave(quiet)));
    WriteFile(dir / "maincon.scs", ScriptText({"#text frame on", "#music effect 5", "#END"}));
    const std::string shell =
        "\"$0\" --headless --fast --trace \"$1/trace.txt\" \"$1\" & pid=$!\n"
        "i=0; until grep -q 'effect' \"$1/trace.txt\" 2>/dev/null; do\n"
        "  i=$((i+1)); [ $i -gt 400 ] && break; sleep 0.05; done\n"
        "sleep 0.5; kill -TERM $pid\n"
        "wait $pid\n";
    const auto start = std::chrono::steady_clock::now();
    const RunResult r = testsupport::Run("/bin/sh", {"-c", shell, KadorBin(), dir.Path()},
                            {"XDG_RUNTIME_DIR=" + runtime.Path(), "SDL_AUDIODRIVER=dummy"}, 60000);
    EXPECT_FALSE(r.TimedOut);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_NE(ReadFile(dir / "trace.txt").find("effect"), std::string::npos);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "the effect was not cut short";
}
