// SPDX-License-Identifier: GPL-3.0-or-later
// The Debian package, unpacked into a scratch root with dpkg -x: the install
// tree's contents, the package's dependencies against what the programs
// link, lintian's and appstreamcli's verdicts where they are installed, and
// the installed programs run from there (the demo played headless, its
// script linted, the install tree left as it was).
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sys/stat.h>
#include <set>
#include <sstream>

#include "platform/Encoding.h"
#include "tests/support/TestSupport.h"

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

std::string DebFile() {
    for (const auto& entry : fs::directory_iterator(KADOR_DEB_DIR))
        if (entry.path().extension() == ".deb") return entry.path().string();
    return "";
}

RunResult Shell(const std::string& command) { return testsupport::Run("/bin/sh", {"-c", command}); }

std::string Gunzip(const std::string& path) { return Shell("gzip -dc '" + path + "'").Out; }

// Every entry under folder with its kind, mode, owner, size, time and
// contents: what "left as installed" compares.
std::string TreeState(const std::string& folder) {
    std::string state;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        struct stat st {};
        ::lstat(entry.path().c_str(), &st);
        state += fs::relative(entry.path(), folder).string() + " " + std::to_string(st.st_mode) + " " +
                 std::to_string(st.st_uid) + " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtime) +
                 "\n";
        if (S_ISREG(st.st_mode)) state += ReadFile(entry.path().string()) + "\n";
    }
    return state;
}

// The package unpacked into a fresh root.
class PackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        Deb = DebFile();
        ASSERT_FALSE(Deb.empty()) << "no .deb in " << KADOR_DEB_DIR;
        const RunResult r = testsupport::Run("/usr/bin/dpkg-deb", {"-x", Deb, Root.Path()});
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
    }
    std::string Usr(const std::string& path) const { return Root / ("usr/" + path); }
    std::string Field(const std::string& name) const {
        const RunResult r = testsupport::Run("/usr/bin/dpkg-deb", {"-f", Deb, name});
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        return r.Out;
    }
    // Every file under folder, relative to it.
    static std::set<std::string> Files(const std::string& folder) {
        std::set<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), folder).string());
        return files;
    }

    std::string Deb;
    TempDir Root;
};

TEST_F(PackageTest, InstallTreeHoldsProgramsDesktopEntryIconsAndManPages) {
    for (const char* program : {"games/kador", "bin/kador-tool"}) {
        const fs::perms p = fs::status(Usr(program)).permissions();
        EXPECT_NE(p & fs::perms::others_exec, fs::perms::none) << program;
    }
    const std::string desktop = ReadFile(Usr("share/applications/kador.desktop"));
    for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nName=Kador\n", "\nName[ja]=カドール\n",
                             "\nExec=kador %f\n", "\nIcon=kador\n", "\nCategories=Game;"})
        EXPECT_NE(desktop.find(line), std::string::npos) << line << "\n" << desktop;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::string dim = std::to_string(size) + "x" + std::to_string(size);
        int w = 0, h = 0;
        std::vector<std::uint8_t> rgb;
        ASSERT_TRUE(ReadPngRgb(Usr("share/icons/hicolor/" + dim + "/apps/kador.png"), w, h, rgb)) << dim;
        EXPECT_EQ(w, size);
        EXPECT_EQ(h, size);
    }
    // The man pages name every option of the program and every tool command.
    const std::string page6 = Gunzip(Usr("share/man/man6/kador.6.gz"));
    const std::string page1 = Gunzip(Usr("share/man/man1/kador-tool.1.gz"));
    ASSERT_FALSE(page6.empty());
    ASSERT_FALSE(page1.empty());
    const std::string help = testsupport::Run(Usr("games/kador"), {"--help"}).Out;
    const std::regex option("--([a-z-]+)");
    int options = 0;
    for (std::sregex_iterator m(help.begin(), help.end(), option), end; m != end; ++m, ++options) {
        std::string roff = (*m)[1].str();
        for (std::size_t at = roff.find('-'); at != std::string::npos; at = roff.find('-', at + 2))
            roff.replace(at, 1, "\\-");
        EXPECT_NE(page6.find("\\-\\-" + roff), std::string::npos) << (*m)[0].str();
    }
    EXPECT_GE(options, 8);
    const std::string usage = testsupport::Run(Usr("bin/kador-tool"), {}).Err;
    std::istringstream lines(usage);
    int commands = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string tool, command;
        if (!(words >> tool >> command) || tool != "kador-tool") continue;
        ++commands;
        EXPECT_NE(page1.find("\"" + command), std::string::npos) << command;
    }
    EXPECT_GE(commands, 9);
}

TEST_F(PackageTest, LicenceChangelogCompletionAndMetadataAreInstalled) {
    const std::string copyright = ReadFile(Usr("share/doc/kador/copyright"));
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u);
    for (const char* part : {"License: GPL-3+\n", "Files: usr/share/kador/demo/gothic2.dat\n", "License: OFL-1.1\n",
                             "SIL OPEN FONT LICENSE Version 1.1", "Files: usr/share/kador/demo/cd/*\n"})
        EXPECT_NE(copyright.find(part), std::string::npos) << part;
    const std::string changelog = Gunzip(Usr("share/doc/kador/changelog.gz"));
    EXPECT_EQ(changelog.rfind("kador (" + Field("Version").substr(0, Field("Version").find('\n')) + ") ", 0), 0u)
        << changelog;
    const std::string version = testsupport::Run(Usr("games/kador"), {"--version"}).Out;
    EXPECT_EQ(version, "kador " + Field("Version"));
    // The completions load in bash and know both programs.
    for (const char* program : {"kador", "kador-tool"}) {
        const std::string script = Usr(std::string("share/bash-completion/completions/") + program);
        const RunResult r = testsupport::Run("/bin/bash", {"-c", ". '" + script + "' && complete -p " + program});
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_NE(r.Out.find(program), std::string::npos) << r.Out;
    }
    const std::string metainfo = ReadFile(Usr("share/metainfo/kador.metainfo.xml"));
    for (const char* part : {"<launchable type=\"desktop-id\">kador.desktop</launchable>", "<content_rating",
                             "<screenshot type=\"default\">", "<description>", "GPL-3.0-or-later"})
        EXPECT_NE(metainfo.find(part), std::string::npos) << part;
    // The screenshot the build took: the demo's first page, drawn.
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgb;
    ASSERT_TRUE(ReadPngRgb(Usr("share/kador/screenshot.png"), w, h, rgb));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) colours.insert(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
    EXPECT_GT(colours.size(), 50u);
}

// Hardened as Debian builds (PIE, full RELRO, stack protector, checked
// calls), stripped, with each program's debug information in the
// kador-dbgsym package under its build ID.
TEST_F(PackageTest, ProgramsAreHardenedAndStrippedWithTheirDebugInformationApart) {
    // kador_VERSION_ARCH.deb beside kador-dbgsym_VERSION_ARCH.ddeb
    const fs::path deb(Deb);
    const std::string rest = deb.stem().string().substr(std::string("kador_").size());
    const std::string ddeb = (deb.parent_path() / ("kador-dbgsym_" + rest + ".ddeb")).string();
    ASSERT_TRUE(fs::exists(ddeb)) << ddeb;
    const std::string debug = Shell("dpkg-deb -c '" + ddeb + "'").Out;
    for (const char* program : {"games/kador", "bin/kador-tool"}) {
        const std::string path = Usr(program);
        const std::string dynamic = Shell("readelf -dW '" + path + "'").Out;
        EXPECT_NE(dynamic.find("BIND_NOW"), std::string::npos) << program;
        EXPECT_NE(dynamic.find("PIE"), std::string::npos) << program;
        EXPECT_NE(Shell("readelf -lW '" + path + "'").Out.find("GNU_RELRO"), std::string::npos) << program;
        const std::string symbols = Shell("nm -D '" + path + "'").Out;
        EXPECT_NE(symbols.find("__stack_chk_fail"), std::string::npos) << program;
        EXPECT_TRUE(std::regex_search(symbols, std::regex("__\\w+_chk@"))) << program;
        EXPECT_EQ(Shell("readelf -SW '" + path + "'").Out.find(".debug_info"), std::string::npos) << program;
        std::smatch id;
        const std::string notes = Shell("readelf -n '" + path + "'").Out;
        ASSERT_TRUE(std::regex_search(notes, id, std::regex("Build ID: ([0-9a-f]{2})([0-9a-f]+)"))) << program;
        EXPECT_NE(debug.find("./usr/lib/debug/.build-id/" + id[1].str() + "/" + id[2].str() + ".debug"),
                  std::string::npos)
            << program << "\n" << debug;
    }
}

// lintian and appstreamcli where installed: no error and no warning.
TEST_F(PackageTest, LintianAndAppstreamFindNothingToReport) {
    if (fs::exists("/usr/bin/lintian")) {
        const RunResult r = Shell("lintian --tag-display-limit 0 '" + Deb + "' 2>&1");
        std::istringstream lines(r.Out);
        for (std::string line; std::getline(lines, line);)
            EXPECT_FALSE(line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0) << line;
    }
    if (fs::exists("/usr/bin/appstreamcli")) {
        const RunResult r =
            testsupport::Run("/usr/bin/appstreamcli", {"validate", "--no-net", Usr("share/metainfo/kador.metainfo.xml")});
        EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    }
    if (!fs::exists("/usr/bin/lintian") || !fs::exists("/usr/bin/appstreamcli"))
        GTEST_SKIP() << "lintian or appstreamcli is not installed (scripts/install-deps.sh adds them)";
}

TEST_F(PackageTest, DemoIsInstalledWithoutWhatRunsLeaveBehind) {
    const std::set<std::string> files = Files(Usr("share/kador/demo"));
    for (const char* name : {"maincon.scs", "gothic2.dat", "prof.dat", "Pelvan.html", "Graphics/bg1.gsa",
                             "Graphics/start01.sga", "music/search.mid", "music/click2.wav"})
        EXPECT_EQ(files.count(name), 1u) << name;
    // The CD tracks are compressed.
    const std::regex made(R"((maincon\.scs|gothic2\.dat|prof\.dat|Pelvan\.html|Graphics/\w+\.(gsa|sga)|)"
                          R"(music/\w+\.(mid|wav)|cd/track\d\d\.ogg))");
    for (const std::string& f : files) EXPECT_TRUE(std::regex_match(f, made)) << f;
    // The gallery list as the source has it: nothing seen yet.
    EXPECT_EQ(ReadFile(Usr("share/kador/demo/prof.dat")), ReadFile(SourceDir() + "/demo/prof.dat"));
}

TEST_F(PackageTest, DependsOnThePackagesOfEveryLinkedLibrary) {
    const std::string depends = Field("Depends");
    // dpkg-shlibdeps's entries carry the least version that has their symbols.
    EXPECT_TRUE(std::regex_search(depends, std::regex(R"(libc6 \(>= [0-9.]+\))"))) << depends;
    for (const char* package : {"libqt6widgets6", "libsdl2-2.0-0", "libsdl2-mixer-2.0-0", "libfluidsynth3",
                                "libfreetype6", "libfontconfig1", "libpng16-16", "fonts-ipafont-gothic",
                                "fonts-ipafont-mincho"})
        EXPECT_NE(depends.find(package), std::string::npos) << package << " in " << depends;
    EXPECT_EQ(Field("Recommends"), "fluid-soundfont-gm, xdg-utils\n");
    std::set<std::string> listed;
    std::istringstream items(depends);
    for (std::string item; std::getline(items, item, ',');) {
        item = item.substr(0, item.find_first_of("(|"));
        item.erase(0, item.find_first_not_of(" \n"));
        item.erase(item.find_last_not_of(" \n") + 1);
        listed.insert(item);
    }
    // The package of every shared library the installed programs load.
    for (const char* program : {"games/kador", "bin/kador-tool"}) {
        const RunResult needed = Shell("readelf -d '" + Usr(program) + "' | sed -n 's/.*(NEEDED).*\\[\\(.*\\)\\]/\\1/p'");
        ASSERT_EQ(needed.ExitCode, 0);
        std::istringstream sonames(needed.Out);
        int count = 0;
        for (std::string soname; std::getline(sonames, soname); ++count) {
            // The package of this machine's architecture that holds the library.
            const RunResult owner = Shell("dpkg -S '*/" + soname + "' 2>/dev/null | grep \"^[^:]*:$(dpkg "
                                          "--print-architecture): \" | sed 's/:.*//' | head -1");
            ASSERT_FALSE(owner.Out.empty()) << soname << " belongs to no package";
            const std::string package = owner.Out.substr(0, owner.Out.find('\n'));
            EXPECT_EQ(listed.count(package), 1u) << program << " links " << soname << " of " << package;
        }
        EXPECT_GT(count, 3) << program;
    }
}

TEST_F(PackageTest, InstalledDemoPlaysHeadlessFromTheScratchRoot) {
    TempDir saves;
    const std::set<std::string> before = Files(Usr("share/kador/demo"));
    WriteFile(saves / "in.txt", "click 300 130\nclick 300 150\nclick\nclick\n");
    const std::string demo = fs::canonical(Usr("share/kador/demo")).string() + "/";
    // No game folder and no "maincon.scs" beside the program: the installed demo.
    const RunResult installed =
        testsupport::Run(Usr("games/kador"), {"--headless", "--fast", "--input", saves / "in.txt", "--trace", saves / "trace.txt",
                               "--screenshot", saves / "shot.png", "--save-dir", saves / "slots"},
            {"XDG_RUNTIME_DIR=" + saves.Path()});
    EXPECT_EQ(installed.ExitCode, 0) << installed.Err;
    EXPECT_NE(installed.Err.find("playing the demo game installed in " + demo), std::string::npos) << installed.Err;
    const std::string trace = ReadFile(saves / "trace.txt");
    EXPECT_NE(trace.find(Utf8ToSjis("高橋太郎は、見知らぬ丘の上で目を覚ました。")), std::string::npos);
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgb;
    EXPECT_TRUE(ReadPngRgb(saves / "shot.png", w, h, rgb));
    EXPECT_EQ(w, 640);
    // The run wrote into its save folder, never into the installed demo.
    EXPECT_EQ(Files(Usr("share/kador/demo")), before);
    // The installed tool finds the installed demo's script clean.
    const RunResult lint = testsupport::Run(Usr("bin/kador-tool"), {"lint", Usr("share/kador/demo/maincon.scs")});
    EXPECT_EQ(lint.ExitCode, 0) << lint.Out << lint.Err;
}

TEST_F(PackageTest, GameBesideTheProgramComesBeforeTheDemoAndNoneIsReported) {
    TempDir run;
    const std::vector<std::string> args = {"--headless", "--fast", "--trace", run / "trace.txt"};
    // The folder beside the installed program is part of the installation:
    // its saves go to the data home, kept in the scratch folder.
    const std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + run.Path(), "HOME=" + run.Path(),
                                          "XDG_DATA_HOME=" + (run / "data")};
    // A game of its own beside the installed program is played, not the demo.
    WriteFile(Usr("games/maincon.scs"), ScriptText({"#cls", "#END"}));
    RunResult r = testsupport::Run(Usr("games/kador"), args, env);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Err.find("demo"), std::string::npos) << r.Err;
    EXPECT_NE(ReadFile(run / "trace.txt").find("#END"), std::string::npos);
    // Neither a game nor the demo: the missing script is reported.
    fs::remove(Usr("games/maincon.scs"));
    fs::remove_all(Usr("share/kador"));
    r = testsupport::Run(Usr("games/kador"), args, env);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Err.find("maincon.scsがありません。"), std::string::npos) << r.Err;
}

// The install tree is no save folder, even for root, who may write into it:
// a game saved in the installed demo, found on its own or named by its
// script's path, goes to the data home, and the tree stays byte for byte.
TEST_F(PackageTest, ARunLeavesTheInstallTreeAsInstalled) {
    const std::string before = TreeState(Root.Path());
    const std::string demo = fs::canonical(Usr("share/kador/demo")).string() + "/";
    TempDir home;
    WriteFile(home / "in.txt", "click 300 130\nclick 300 150\nclick\nmenu Save1\nclick\n");
    for (const std::vector<std::string>& folder : {std::vector<std::string>{}, {Usr("share/kador/demo/maincon.scs")}}) {
        std::vector<std::string> args = {"--headless", "--fast", "--input", home / "in.txt"};
        args.insert(args.end(), folder.begin(), folder.end());
        const RunResult r = testsupport::Run(Usr("games/kador"), args,
                                             {"XDG_RUNTIME_DIR=" + home.Path(), "HOME=" + home.Path(),
                                              "XDG_DATA_HOME=" + (home / "data")});
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_NE(r.Err.find("the game folder " + demo + " is part of the installation"), std::string::npos) << r.Err;
        EXPECT_EQ(TreeState(Root.Path()), before) << (folder.empty() ? "found" : "named");
    }
    std::string saves;
    for (const auto& e : fs::directory_iterator(home / "data/kador")) saves = e.path().string();
    EXPECT_EQ(fs::path(saves).filename().string().rfind("demo-", 0), 0u) << saves;
    EXPECT_TRUE(fs::exists(saves + "/KADOR1.usr"));
    // The gallery list came along from the installed copy.
    EXPECT_TRUE(fs::exists(saves + "/prof.dat"));
}

}  // namespace
