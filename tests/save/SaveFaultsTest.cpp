// SPDX-License-Identifier: GPL-3.0-or-later
// Saves under faults, with the real program: killed at any moment while it
// saves a slot and writes "usr0.dat", and saving onto a full disk. The
// earlier files always survive whole.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/SlotBytes.h"
#include "tests/support/TestSupport.h"

using namespace testsupport;

namespace {

const std::string kA = "\x82\xa0\x82\xa2\x82\xa4";  // "あいう"

// A slot file is whole when its length is what its counts say.
bool WholeSlot(const std::string& s) {
    if (s.size() < 1163 + 162) return false;
    std::size_t at = 1163;
    const auto next = [&](std::size_t n) { at += n; };
    next(4);
    const std::int32_t menus = ReadLE32(s, at);
    next(4 + 88 * static_cast<std::size_t>(menus) + 4);
    const std::int32_t depth = ReadLE32(s, at);
    next(4 + 16 * static_cast<std::size_t>(depth) + 10 + 40 + 4 + 80 + 4 + 4);
    const std::int32_t vars = ReadLE32(s, at);
    next(4 + 44 * static_cast<std::size_t>(vars));
    return menus >= 0 && menus <= 100 && depth >= 0 && depth <= 25 && vars >= 0 && vars <= 500 && at == s.size();
}

std::string Program() { return KadorBin(); }

// The temporary files of the save files' writes in folder ("KADOR1.usr.Ab3xYz").
int TemporaryFiles(const std::string& folder) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.size() == 17 && name.rfind("KADOR1.usr.", 0) == 0) ++n;
        if (name.size() == 15 && name.rfind("usr0.dat.", 0) == 0) ++n;
    }
    return n;
}

}  // namespace

// Killed with SIGKILL at random moments while it saves slot 1 and ends
// (the end writes "usr0.dat"): after every kill both files are either the
// earlier ones or new ones, always whole. What a killed write leaves behind
// is removed at the next start: the temporary files never pile up, and a
// whole run after the last kill leaves none.
TEST(SaveFaults, AKillAtAnyMomentLeavesTheSlotAndTheFlagsWhole) {
    TempDir dir;
    WriteFile(dir / "maincon.scs", ScriptText({"#int score = 1", "#init", "#text frame on", kA, "%", "#END"}));
    WriteFile(dir / "in.txt", "menu Save1\nmenu Save1\nmenu Save1\nclick\n");
    TempDir runtime;
    // One whole run first: the files the later runs replace.
    const RunResult first = RunKador({"--headless", "--fast", "--input", dir / "in.txt", dir.Path()}, runtime.Path());
    ASSERT_EQ(first.ExitCode, 0) << first.Err;
    ASSERT_TRUE(WholeSlot(ReadFile(dir / "KADOR1.usr")));
    ASSERT_EQ(ReadFile(dir / "usr0.dat").size(), 100u);

    std::mt19937 random(12345);
    int killed = 0;
    for (int run = 0; run < 150; ++run) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0), ::dup2(null, 1), ::dup2(null, 2);
            const std::string in = dir / "in.txt";
            ::execl(Program().c_str(), Program().c_str(), "--headless", "--fast", "--input", in.c_str(),
                    dir.Path().c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 150000)(random)));
        if (::kill(pid, SIGKILL) == 0) ++killed;
        int status = 0;
        ::waitpid(pid, &status, 0);
        const std::string slot = ReadFile(dir / "KADOR1.usr");
        ASSERT_TRUE(WholeSlot(slot)) << "run " << run << ": " << slot.size() << " bytes";
        ASSERT_EQ(ReadFile(dir / "usr0.dat").size(), 100u) << "run " << run;
        ASSERT_LE(TemporaryFiles(dir.Path()), 2) << "run " << run;
    }
    EXPECT_GT(killed, 100);
    const RunResult last = RunKador({"--headless", "--fast", "--input", dir / "in.txt", dir.Path()}, runtime.Path());
    ASSERT_EQ(last.ExitCode, 0) << last.Err;
    EXPECT_EQ(TemporaryFiles(dir.Path()), 0);
}

// A disk that fills up: saving reports it and keeps the earlier slot. The
// save folder is a small file system of its own (needs the right to mount
// one, as root in a private mount namespace).
TEST(SaveFaults, AFullDiskKeepsTheEarlierSlot) {
    if (::geteuid() != 0 || std::system("unshare -m true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "mounting a small file system needs root and mount namespaces";
    TempDir dir;
    WriteFile(dir / "game/maincon.scs", ScriptText({"#int score = 1", "#init", "#text frame on", kA, "%", kA, "%", "#END"}));
    WriteFile(dir / "first.txt", "menu Save1\n");
    WriteFile(dir / "second.txt", "click\nmenu Save1\n");
    std::filesystem::create_directories(dir / "saves");
    std::filesystem::create_directories(dir / "out");
    TempDir runtime;
    // Inside the namespace: a 64 KB file system as the save folder, a first
    // save, the rest of the space filled, a second save; then what is left
    // is copied out.
    const std::string kador = Program();
    const std::string run = "XDG_RUNTIME_DIR=" + runtime.Path() + " QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy " +
                            kador + " --headless --fast --save-dir " + (dir / "saves");
    const std::string script = "set -e; mount -t tmpfs -o size=64k tmpfs " + (dir / "saves") + "; " + run +
                               " --input " + (dir / "first.txt") + " " + (dir / "game") + " 2>/dev/null; " +
                               "cp " + (dir / "saves/KADOR1.usr") + " " + (dir / "out/first.usr") + "; " +
                               "dd if=/dev/zero of=" + (dir / "saves/fill") + " bs=1k 2>/dev/null || true; " + run +
                               " --input " + (dir / "second.txt") + " " + (dir / "game") + " 2>" + (dir / "out/err.txt") +
                               "; cp " + (dir / "saves/KADOR1.usr") + " " + (dir / "out/second.usr") + "; ls -a " +
                               (dir / "saves") + " > " + (dir / "out/ls.txt");
    const RunResult r = testsupport::Run("/usr/bin/unshare", {"-m", "sh", "-c", script});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const std::string first = ReadFile(dir / "out/first.usr");
    EXPECT_TRUE(WholeSlot(first));
    EXPECT_EQ(ReadFile(dir / "out/second.usr"), first);
    EXPECT_NE(ReadFile(dir / "out/err.txt").find("書き込めません。"), std::string::npos) << ReadFile(dir / "out/err.txt");
    EXPECT_EQ(ReadFile(dir / "out/ls.txt").find("KADOR1.usr."), std::string::npos) << ReadFile(dir / "out/ls.txt");
}
