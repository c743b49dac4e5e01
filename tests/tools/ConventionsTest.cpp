// SPDX-License-Identifier: GPL-3.0-or-later
// The tools' conventions: help and version on standard output, the packer's
// warning about UTF-8 sources, and the player's man page naming every
// scripted-input action and key name the player knows.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/InputScript.h"
#include "tests/support/TestSupport.h"

using testsupport::RunResult;
using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

TEST(ToolConventions, HelpAndVersion) {
    const RunResult help = RunTool({"--help"});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_EQ(help.Err, "");
    for (const char* command : {"decode", "encode", "pack", "unpack", "lint", "font", "midi", "wave", "render"})
        EXPECT_NE(help.Out.find(std::string("kador-tool ") + command + " "), std::string::npos) << command;
    const RunResult bare = RunTool({});
    EXPECT_EQ(bare.ExitCode, 2);
    EXPECT_EQ(bare.Out, "");
    EXPECT_EQ(bare.Err, help.Out);

    const RunResult tool = RunTool({"--version"});
    EXPECT_EQ(tool.ExitCode, 0);
    EXPECT_EQ(tool.Out, "kador-tool 0.1\n");
    const RunResult player = testsupport::RunKador({"--version"});
    EXPECT_EQ(player.ExitCode, 0);
    EXPECT_EQ(player.Out, "kador 0.1\n");
}

// pack without --utf8 warns of a UTF-8 source, and packs it as it is.
TEST(ToolConventions, PackWarnsOfUtf8WithoutTheOption) {
    TempDir dir;
    WriteFile(dir / "utf8.txt", "#cls\n\xE6\xB5\xB7\xE3\x80\x82\n");          // 海。
    WriteFile(dir / "sjis.txt", "#cls\r\n\x8A\x43\x81\x42\r\n");                // 海。
    WriteFile(dir / "ascii.txt", "#cls\n#goto a\n#:a\n");
    struct Case {
        std::vector<std::string> Args;
        bool Warns;
    };
    const std::vector<Case> cases = {
        {{"pack", "--form", "0", dir / "utf8.txt", dir / "out.scs"}, true},
        {{"pack", "--form", "2", "--utf8", dir / "utf8.txt", dir / "out.scs"}, false},
        {{"pack", "--form", "0", dir / "sjis.txt", dir / "out.scs"}, false},
        {{"pack", "--form", "1", dir / "ascii.txt", dir / "out.scs"}, false},
    };
    for (const Case& c : cases) {
        const RunResult r = RunTool(c.Args);
        EXPECT_EQ(r.ExitCode, 0) << c.Args[3] << r.Err;
        EXPECT_EQ(r.Err.find("looks like UTF-8") != std::string::npos, c.Warns) << c.Args[3] << ": " << r.Err;
    }
}

// The rendered kador(6): its --input entry, from the option to the next one.
std::string InputEntry() {
    const RunResult r = testsupport::Run(
        "/bin/sh", {"-c", "sh '" + testsupport::SourceDir() + "/scripts/render-man.sh' '" + testsupport::SourceDir() +
                              "/packaging/kador.6'"});
    const std::size_t begin = r.Out.find("--input FILE\n");
    const std::size_t end = r.Out.find("--screenshot FILE.png\n", begin);
    return begin == std::string::npos ? std::string() : r.Out.substr(begin, end - begin);
}

TEST(ToolConventions, PlayerPageListsEveryInputActionAndItsKeyNames) {
    const std::string entry = InputEntry();
    ASSERT_FALSE(entry.empty());
    // Each action the parser takes is documented.
    for (const char* action : {"click 1 2", "rclick", "move 3 4", "key enter", "menu Save3", "type あ", "grab a.png"}) {
        std::vector<InputAction> actions;
        std::string error;
        EXPECT_TRUE(ParseInputScript(action, actions, error)) << action << ": " << error;
        const std::string verb = std::string(action).substr(0, std::string(action).find(' '));
        EXPECT_NE(entry.find("\n              " + verb + " "), std::string::npos) << verb;
    }
    // Every key name the page lists is one the parser knows, and the ranges hold.
    const std::size_t from = entry.find("Key names, in any letter case:");
    const std::size_t to = entry.find("menu ITEM");
    ASSERT_NE(from, std::string::npos);
    std::istringstream words(entry.substr(from + 30, to - from - 30));
    int names = 0;
    for (std::string w; words >> w;) {
        while (!w.empty() && (w.back() == ',' || w.back() == '.')) w.pop_back();
        if (w == "or" || w == "to" || w == "and" || w == "(the" || w == "keypad)" || w.empty()) continue;
        EXPECT_NE(KeyCodeByName(w), 0) << "the page lists \"" << w << "\"";
        ++names;
    }
    EXPECT_GE(names, 25);
    for (char c = 'a'; c <= 'z'; ++c) EXPECT_NE(KeyCodeByName(std::string(1, c)), 0) << c;
    for (int n = 0; n <= 9; ++n) EXPECT_NE(KeyCodeByName("kp" + std::to_string(n)), 0) << n;
    for (int f = 1; f <= 12; ++f) EXPECT_NE(KeyCodeByName("F" + std::to_string(f)), 0) << f;
}

}  // namespace
