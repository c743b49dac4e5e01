// The real program recording what it plays through SDL's disk output.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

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
RunResult RunRecorded(std::vector<std::string> args, const std::string& raw) {
    TempDir runtime;
    return Run(KadorBin(), args,
               {"XDG_RUNTIME_DIR=" + runtime.Path(), "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw}, 240000);
}

// A game folder with the demo's music.
struct MusicGame {
    TempDir Dir;
    explicit MusicGame(const std::vector<std::string>& script) {
        fs::copy(fs::path(KADOR_DEMO_DIR) / "music", Dir / "music", fs::copy_options::recursive);
        WriteFile(Dir / "maincon.scs", ScriptText(script));
    }
    RunResult Play(const std::vector<std::string>& options, std::string& recording) {
        std::vector<std::string> args = options;
        args.push_back(Dir.Path());
        RunResult r = RunRecorded(args, Dir / "out.raw");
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
