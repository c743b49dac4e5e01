// SPDX-License-Identifier: GPL-3.0-or-later
// The real program recording what it plays through SDL's disk output.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/SoundBytes.h"
#include "tests/support/TestSupport.h"

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// The loudest sample of each tenth of a second of a recording (44.1 kHz,
// stereo, 16-bit).
std::vector<int> Peaks(const std::string& raw) {
    constexpr std::size_t kWindow = 4410 * 2;
    std::vector<std::int16_t> s(raw.size() / 2);
    std::memcpy(s.data(), raw.data(), s.size() * 2);
    std::vector<int> peaks;
    for (std::size_t at = 0; at + kWindow <= s.size(); at += kWindow) {
        int peak = 0;
        for (std::size_t i = at; i < at + kWindow; ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
        peaks.push_back(peak);
    }
    return peaks;
}

std::string Picture(const std::vector<int>& peaks) {
    std::string p;
    for (int v : peaks) p += v > 1000 ? '#' : v == 0 ? '.' : '-';
    return p;
}

// Runs kador with its own runtime folder and the disk output into raw.
RunResult RunRecorded(std::vector<std::string> args, const std::string& raw, std::vector<std::string> env = {}) {
    TempDir runtime;
    env.insert(env.end(), {"XDG_RUNTIME_DIR=" + runtime.Path(), "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw});
    return Run(KadorBin(), args, env, 240000);
}

// A game folder with the demo's music.
struct MusicGame {
    TempDir Dir;
    explicit MusicGame(const std::vector<std::string>& script) {
        fs::copy(fs::path(KADOR_DEMO_DIR) / "music", Dir / "music", fs::copy_options::recursive);
        WriteFile(Dir / "maincon.scs", ScriptText(script));
    }
    RunResult Play(const std::vector<std::string>& options, std::string& recording,
                   const std::vector<std::string>& env = {}) {
        std::vector<std::string> args = options;
        args.push_back(Dir.Path());
        RunResult r = RunRecorded(args, Dir / "out.raw", env);
        recording = ReadFile(Dir / "out.raw");
        return r;
    }
};

}  // namespace

// On the real clock: the piece for 0.7 s, then 0.5 s after its stop.
TEST(Recording, MusicIsHeardWhileItPlaysAndSilenceFollowsTheStop) {
    MusicGame game({"#music load \"search.mid\"", "#music on", "#pause 40", "#music off 0", "#pause 30", "#END"});
    std::string raw;
    RunResult r = game.Play({"--headless"}, raw);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const std::vector<int> peaks = Peaks(raw);
    const std::string picture = Picture(peaks);
    ASSERT_GE(peaks.size(), 10u) << picture;
    EXPECT_NE(picture.find("####"), std::string::npos) << picture;
    // The last 0.3 s: nothing at all.
    EXPECT_EQ(picture.substr(picture.size() - 3), "...") << picture;
    EXPECT_EQ(r.Err.find("soundfont"), std::string::npos) << r.Err;
}

// The samples of a recording from its first sound on.
std::vector<std::int16_t> FromFirstSound(const std::string& raw) {
    std::vector<std::int16_t> s(raw.size() / 2);
    std::memcpy(s.data(), raw.data(), s.size() * 2);
    std::size_t first = 0;
    while (first < s.size() && s[first] == 0) ++first;
    first -= first % 2;  // a whole frame
    return {s.begin() + static_cast<std::ptrdiff_t>(first), s.end()};
}

// The soundfont's samples loaded as presets are chosen sound as the whole
// soundfont loaded at once: the same samples from the first sound on.
TEST(Recording, ThePieceSoundsTheSameWhateverWayTheSoundfontLoads) {
#ifdef KADOR_SLOW_RENDER
    GTEST_SKIP() << "a sample-exact recording needs the render thread at its real speed";
#endif
    MusicGame game({"#music load \"search.mid\"", "#music on", "#pause 100", "#END"});
    std::string lazy, whole;
    RunResult a = game.Play({"--headless"}, lazy);
    ASSERT_EQ(a.ExitCode, 0) << a.Err;
    RunResult b = game.Play({"--headless"}, whole, {"KADOR_SOUNDFONT_WHOLE=1"});
    ASSERT_EQ(b.ExitCode, 0) << b.Err;
    const std::vector<std::int16_t> x = FromFirstSound(lazy), y = FromFirstSound(whole);
    // A second of the piece, compared sample by sample.
    constexpr std::size_t kSecond = 44100 * 2;
    ASSERT_GE(x.size(), kSecond) << Picture(Peaks(lazy));
    ASSERT_GE(y.size(), kSecond) << Picture(Peaks(whole));
    std::size_t differ = 0, firstDiffer = kSecond;
    for (std::size_t i = 0; i < kSecond; ++i)
        if (x[i] != y[i]) {
            ++differ;
            firstDiffer = std::min(firstDiffer, i);
        }
    EXPECT_EQ(differ, 0u) << "first different sample at frame " << firstDiffer / 2;
}

// A new synthesizer is as a reset leaves it but for its channels' presets:
// a piece on the reset's presets, with no program change at all, is heard
// from its first play (silence until its second would mean a channel left
// without its preset).
TEST(Recording, APieceWithoutProgramChangesIsHeardFromItsFirstPlay) {
    MusicGame game({"#music load \"plain.mid\"", "#music on", "#pause 150", "#END"});
    // Channels 2 and 9 for 1.5 s.
    const soundbytes::Bytes track = {0x00, 0x92, 64, 100, 0x00, 0x99, 36, 100, 0x60, 0x99, 38, 100,
                                     0x60, 0x99, 42, 100, 0x60, 0x82, 64, 0,   0x00, 0xFF, 0x2F, 0x00};
    const soundbytes::Bytes file = soundbytes::MakeMidi({track});
    WriteFile(game.Dir / "music/plain.mid", std::string(file.begin(), file.end()));
    std::string raw;
    RunResult r = game.Play({"--headless"}, raw);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const std::string picture = Picture(Peaks(raw));
    const std::size_t heard = picture.find('#');
    ASSERT_NE(heard, std::string::npos) << picture;
    EXPECT_LT(heard, 8u) << picture;
}

TEST(Recording, TheDemoPlaysItsMusicFromMidiAndFromItsCdTracks) {
    for (const std::string& first : {std::string(""), std::string("menu CD1\n")}) {
        TempDir copy;
        for (const char* name : {"maincon.scs", "gothic2.dat"}) fs::copy_file(fs::path(KADOR_DEMO_DIR) / name, copy / name);
        for (const char* folder : {"Graphics", "music", "cd"})
            fs::copy(fs::path(KADOR_DEMO_DIR) / folder, copy / folder, fs::copy_options::recursive);
        // The whole walk from the title menu's new game (the source is chosen
        // at the first page): its two effects play in real time over the music.
        std::string walk = "click 300 130\nclick 300 150\n" + first + "click\nclick\nclick\nclick\nrclick 100 400\nclick\n";
        for (const char* item : {"100 392", "100 392", "100 392", "100 408"}) walk += std::string("click ") + item + "\nclick\n";
        walk += "click\nclick 100 424\n";
        for (int i = 0; i < 20; ++i) walk += "click\n";
        WriteFile(copy / "in.txt", walk);
        RunResult r = RunRecorded({"--headless", "--fast", "--input", copy / "in.txt", copy.Path()}, copy / "out.raw");
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        const std::string picture = Picture(Peaks(ReadFile(copy / "out.raw")));
        EXPECT_NE(picture.find("###"), std::string::npos) << first << picture;
        EXPECT_EQ(r.Err.find("ＣＤ－ＲＯＭ"), std::string::npos) << r.Err;
    }
}

TEST(Recording, ASoundfontThatDoesNotLoadIsSaidAndTheMusicIsOff) {
    MusicGame game({"#music load \"search.mid\"", "#music on", "#pause 20", "#END"});
    WriteFile(game.Dir / "broken.sf2", "not a soundfont");
    std::string raw;
    RunResult r = game.Play({"--headless", "--soundfont", game.Dir / "broken.sf2"}, raw);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_NE(r.Err.find("broken.sf2 does not load"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("--soundfont FILE"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find("音楽の再生に失敗しました。"), std::string::npos) << r.Err;
    EXPECT_EQ(Picture(Peaks(raw)).find('#'), std::string::npos);
}

namespace {

// The little-endian value i of a "usr0.dat" (0 clearinit, 3 music source, 5 fast text).
int FlagValue(const std::string& flags, int i) {
    if (flags.size() < static_cast<std::size_t>(4 * i + 4)) return -1;
    int v = 0;
    for (int b = 3; b >= 0; --b) v = v * 256 + static_cast<std::uint8_t>(flags[static_cast<std::size_t>(4 * i + b)]);
    return v;
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

// A piece whose file is missing (as a music room's row may be) is silent and
// said once; the next piece and the effects still play and "usr0.dat" keeps
// the MIDI source.
TEST(Recording, AMissingPieceIsSilentAndTheNextOneIsHeard) {
    MusicGame game({"#init", "#music load \"ref.mid\"", "#music on", "#pause 20", "#music load \"ref.mid\"",
                    "#music on", "#pause 10", "#music load \"search.mid\"", "#music on", "#pause 40", "#music off 0",
                    "#music effect 0", "#END"});
    fs::remove(game.Dir / "music/ref.mid");
    // No first-run speed test: clearinit set, the MIDI source.
    WriteFile(game.Dir / "usr0.dat", std::string("\x01", 1) + std::string(99, '\0'));
    std::string raw;
    RunResult r = game.Play({"--headless"}, raw);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(Count(r.Err, "ref.mid is missing"), 1) << r.Err;
    EXPECT_EQ(r.Err.find("音楽の再生に失敗しました。"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find("効果音の再生に失敗しました。"), std::string::npos) << r.Err;
    const std::string picture = Picture(Peaks(raw));
    // About 0.5 s of silence for the missing piece, then the next one.
    const std::size_t heard = picture.find("###");
    ASSERT_NE(heard, std::string::npos) << picture;
    EXPECT_GE(heard, 4u) << picture;
    EXPECT_EQ(FlagValue(ReadFile(game.Dir / "usr0.dat"), 3), 0) << "the source was stored as none";
}

// Skipping to the next choice reaches the end: the silence of the skip is
// not stored, and the next run plays its music.
TEST(Recording, TheSkipsSilenceIsNeverStored) {
    const std::string line = "\x82\xa0\x82\xa2\x82\xa4";  // "あいう"
    MusicGame game({"#init", "#music load \"search.mid\"", "#music on", "#pause 40", "#text frame on", line, "%", line,
                    "%", line, "%", "#END"});
    WriteFile(game.Dir / "usr0.dat", std::string("\x01", 1) + std::string(99, '\0'));
    WriteFile(game.Dir / "in.txt", "menu NextSelect\n");
    std::string raw;
    RunResult skipped = game.Play({"--headless", "--input", game.Dir / "in.txt"}, raw);
    ASSERT_EQ(skipped.ExitCode, 0) << skipped.Err;
    const std::string flags = ReadFile(game.Dir / "usr0.dat");
    ASSERT_EQ(flags.size(), 100u);
    EXPECT_EQ(FlagValue(flags, 3), 0) << "the skip's source was stored";
    // The next run: the source read back is MIDI, and the piece is heard.
    RunResult next = game.Play({"--headless"}, raw);
    ASSERT_EQ(next.ExitCode, 0) << next.Err;
    EXPECT_NE(Picture(Peaks(raw)).find("###"), std::string::npos);
}

// No sound output at all: said once, no failure box (neither for the title
// screens' clicks nor for the story's music and effects), and the player's
// source stays in "usr0.dat".
TEST(Recording, WithoutASoundOutputTheProgramSaysSoOnceAndShowsNoBox) {
    TempDir copy;
    for (const char* name : {"maincon.scs", "gothic2.dat"}) fs::copy_file(fs::path(KADOR_DEMO_DIR) / name, copy / name);
    for (const char* folder : {"Graphics", "music"})
        fs::copy(fs::path(KADOR_DEMO_DIR) / folder, copy / folder, fs::copy_options::recursive);
    // The title menu's two buttons, the first pages (music), the menu's
    // sea item after the night (an effect).
    WriteFile(copy / "in.txt",
              "click 300 130\nclick 300 150\nclick\nclick\nclick\nclick\nclick 100 408\nclick\nclick\nclick 100 424\n"
              "click\nclick\n");
    TempDir runtime;
    // The disk output cannot open its file: SDL has no output to give.
    RunResult r = testsupport::Run(KadorBin(), {"--headless", "--fast", "--input", copy / "in.txt", copy.Path()},
                      {"XDG_RUNTIME_DIR=" + runtime.Path(), "SDL_AUDIODRIVER=disk",
                       "SDL_DISKAUDIOFILE=" + (copy / "no/such/folder/out.raw")},
                      120000);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(Count(r.Err, "no sound output"), 1) << r.Err;
    EXPECT_EQ(r.Err.find("効果音の再生に失敗しました。"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find("音楽の再生に失敗しました。"), std::string::npos) << r.Err;
    const std::string flags = ReadFile(copy / "usr0.dat");
    ASSERT_EQ(flags.size(), 100u) << r.Err;
    EXPECT_EQ(FlagValue(flags, 3), 0);
}

// Every piece of the demo's music table is there and is heard, from its
// MIDI file and from its CD track.
TEST(Recording, TheDemoShipsAndPlaysEveryPieceOfItsMusicTable) {
    const char* const pieces[] = {"search", "morning", "ref",    "hill",   "town",    "night", "sea",
                                  "tower",  "wind",    "rain",   "memory", "smile",   "tears", "evening",
                                  "star",   "ending",  "eventx1", "eventx2", "eventx3"};
    const bool cd = fs::exists(fs::path(KADOR_DEMO_DIR) / "cd");
    std::vector<std::string> script = {"#init"};
    for (int row = 0; row < 19; ++row) {
        const std::string name = std::string(pieces[row]) + ".mid";
        EXPECT_TRUE(fs::is_regular_file(fs::path(KADOR_DEMO_DIR) / "music" / name)) << name;
        // Ogg Vorbis when the build had oggenc, else WAV.
        char track[32];
        std::snprintf(track, sizeof track, "cd/track%02d", row + 2);
        if (cd) {
            const fs::path base = fs::path(KADOR_DEMO_DIR) / track;
            EXPECT_TRUE(fs::is_regular_file(base.string() + ".ogg") || fs::is_regular_file(base.string() + ".wav"))
                << track;
        }
        for (const std::string& s : {"#music load \"" + name + "\"", std::string("#music on"), std::string("#pause 20")})
            script.push_back(s);
    }
    script.push_back("#END");
    for (int source : {0, 1}) {
        if (source == 1 && !cd) continue;
        MusicGame game(script);
        if (cd) fs::copy(fs::path(KADOR_DEMO_DIR) / "cd", game.Dir / "cd", fs::copy_options::recursive);
        std::string flags(100, '\0');
        flags[0] = 1;
        flags[12] = static_cast<char>(source);
        WriteFile(game.Dir / "usr0.dat", flags);
        std::string raw;
        RunResult r = game.Play({"--headless"}, raw);
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_EQ(r.Err.find("silent"), std::string::npos) << r.Err;
        // Each piece plays 0.36 s: a silent one would leave two tenths of a
        // second without any sound before the last one has begun.
        const std::string picture = Picture(Peaks(raw));
        const std::size_t first = picture.find_first_not_of('.');
        ASSERT_GE(picture.size(), first + 65) << picture;
        EXPECT_EQ(picture.substr(first, 65).find(".."), std::string::npos) << "source " << source << ": " << picture;
    }
}
