// SPDX-License-Identifier: GPL-3.0-or-later
// The script reference and the man pages: every form of the command table is
// documented with its synopsis, the pages render without a warning, the
// repository's readable copy is the page as rendered, and the README's
// worked example game builds, lints clean and plays to its end.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "interp/Scenario.h"
#include "platform/Encoding.h"
#include "tests/support/TestSupport.h"

using testsupport::ReadFile;
using testsupport::RunResult;
using testsupport::SourceDir;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

RunResult Shell(const std::string& command) { return testsupport::Run("/bin/sh", {"-c", command}); }

std::string Rendered(const std::string& page) {
    const RunResult r = Shell("sh '" + SourceDir() + "/scripts/render-man.sh' '" + SourceDir() + "/packaging/" + page + "'");
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    return r.Out;
}

// The form as the reference heads its entry: its words and its synopsis.
std::string Heading(const CommandRow& row) {
    std::string heading;
    for (int w = 0; w < row.WordCount(); ++w) heading += (w ? " " : "") + std::string(row.Words[w]);
    if (row.Args.Synopsis[0]) heading += " " + std::string(row.Args.Synopsis);
    return heading;
}

// Whether some line of the rendered page begins an entry with the heading:
// the heading alone, before the entry's text, or one of several headings
// separated by ", ".
bool HasEntry(const std::string& text, const std::string& heading) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        std::string rest = line.substr(first);
        for (;;) {
            if (rest.compare(0, heading.size(), heading) == 0 &&
                (rest.size() == heading.size() || rest[heading.size()] == ' ' || rest[heading.size()] == ','))
                return true;
            const std::size_t comma = rest.find(", ");
            if (comma == std::string::npos) break;
            rest = rest.substr(comma + 2);
        }
    }
    return false;
}

TEST(ScriptReference, EveryFormOfTheCommandTableIsDocumented) {
    const std::string text = Rendered("kador-script.5");
    const std::size_t commands = text.find("\nCOMMANDS\n");
    ASSERT_NE(commands, std::string::npos);
    int forms = 0;
    for (const CommandRow* row = Scenario::CommandTable(); row->Words[0]; ++row, ++forms)
        EXPECT_TRUE(HasEntry(text.substr(commands), Heading(*row))) << "no entry for \"" << Heading(*row) << "\"";
    EXPECT_GE(forms, 54);
    // The sound effects by number, as "music effect" plays them.
    for (int n = 0; n < kEffectCount; ++n)
        EXPECT_NE(text.find(std::to_string(n) + " " + kEffectFiles[n]), std::string::npos) << kEffectFiles[n];
}

TEST(ScriptReference, ManPagesRenderWithoutWarnings) {
    for (const char* page : {"kador.6", "kador-tool.1", "kador-script.5"}) {
        const RunResult r = Shell("groff -k -man -Tutf8 -ww -z '" + SourceDir() + "/packaging/" + page + "'");
        EXPECT_EQ(r.ExitCode, 0) << page;
        EXPECT_EQ(r.Err, "") << page;
    }
}

TEST(ScriptReference, RepositoryCopyIsThePageAsRendered) {
    std::istringstream copy(ReadFile(SourceDir() + "/docs/kador-script.txt")), page(Rendered("kador-script.5"));
    std::string a, b;
    for (int line = 1; std::getline(page, b); ++line) {
        ASSERT_TRUE(std::getline(copy, a) && a == b)
            << "docs/kador-script.txt differs at line " << line << " (\"" << a << "\" instead of \"" << b
            << "\"): run scripts/render-man.sh packaging/kador-script.5 > docs/kador-script.txt";
    }
    EXPECT_FALSE(std::getline(copy, a)) << "docs/kador-script.txt runs on past the page";
}

// The shell block under the README's heading, run in a scratch folder with
// this build's programs first on the PATH.
TEST(ScriptReference, ReadmeExampleGameLintsCleanAndPlays) {
    const std::string readme = ReadFile(SourceDir() + "/README.md");
    const std::size_t heading = readme.find("### A small game with a menu");
    ASSERT_NE(heading, std::string::npos);
    const std::size_t begin = readme.find("```sh\n", heading);
    const std::size_t end = readme.find("```\n", begin + 6);
    ASSERT_NE(end, std::string::npos);
    TempDir dir;
    WriteFile(dir / "example.sh", readme.substr(begin + 6, end - begin - 6));
    const std::string tool = testsupport::KadorTool();
    const std::string bin = tool.substr(0, tool.rfind('/'));
    const RunResult made = Shell("cd '" + dir.Path() + "' && PATH='" + bin + "':\"$PATH\" sh -e example.sh");
    ASSERT_EQ(made.ExitCode, 0) << made.Out << made.Err;
    EXPECT_NE(made.Out.find("clean\n"), std::string::npos) << made.Out;

    // Talk once, then leave: the evening line of a reader who talked.
    WriteFile(dir / "in.txt", "click\nclick 100 395\nclick\nclick 100 411\nclick\n");
    const RunResult played = testsupport::RunKador(
        {"--headless", "--fast", "--input", dir / "in.txt", "--trace", dir / "trace.txt", dir / "walk"});
    EXPECT_EQ(played.ExitCode, 0) << played.Err;
    const std::string trace = SjisToUtf8(ReadFile(dir / "trace.txt"));
    EXPECT_NE(trace.find("「こんにちは。」"), std::string::npos) << trace;
    EXPECT_NE(trace.find("帰り道、少し笑った。"), std::string::npos) << trace;
    EXPECT_NE(trace.find("#END"), std::string::npos) << trace;
}

}  // namespace
