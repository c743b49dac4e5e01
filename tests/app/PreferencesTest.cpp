// SPDX-License-Identifier: GPL-3.0-or-later
// The reader's preferences: kept and read back through the settings file,
// and what each does to the window once applied.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/MainForm.h"
#include "app/Preferences.h"
#include "platform/Application.h"
#include "platform/Encoding.h"
#include "platform/Thread.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/TestSupport.h"

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

TEST(Preferences, AreKeptAndReadBackAndBadValuesGiveTheDefaults) {
    TempDir dir;
    const std::string path = dir / "conf/kador/kador.conf";
    // Nothing kept yet: the game's own behaviour.
    EXPECT_EQ(ReadPreferences(path), ReaderPreferences{});
    EXPECT_EQ(ReadPreferences(""), ReaderPreferences{});

    ReaderPreferences p;
    p.MusicVolume = 40;
    p.EffectVolume = 0;
    p.AutoPauseBaseMs = 2500;
    p.AutoPausePerCharacterMs = 15;
    p.SkipAllText = true;
    p.AskBeforeQuit = true;
    p.ClickShowsPage = true;
    p.CopyPagesToClipboard = true;
    ASSERT_TRUE(WritePreferences(path, p));
    EXPECT_EQ(ReadPreferences(path), p);

    // Values not numbers, not booleans or out of range.
    WriteFile(path, "[sound]\nmusic=loud\neffects=400\n[auto]\npause=-5\n[text]\nskipAll=maybe\n");
    const ReaderPreferences bad = ReadPreferences(path);
    EXPECT_EQ(bad.MusicVolume, 100);
    EXPECT_EQ(bad.EffectVolume, 100);
    EXPECT_EQ(bad.AutoPauseBaseMs, 0);
    EXPECT_FALSE(bad.SkipAllText);

    // A file that is a link is neither read nor written through.
    const std::string elsewhere = dir / "elsewhere.conf";
    WriteFile(elsewhere, "[sound]\nmusic=10\n");
    std::filesystem::remove(path);
    std::filesystem::create_symlink(elsewhere, path);
    EXPECT_EQ(ReadPreferences(path).MusicVolume, 10) << "a link to a regular file is read";
    EXPECT_FALSE(WritePreferences(path, p));
    EXPECT_EQ(ReadFile(elsewhere), "[sound]\nmusic=10\n");
}

namespace {

const std::string kLine = "\x82\xa0\x82\xa2\x82\xa4";  // あいう

using PreferencesForm = WindowFixture;

}  // namespace

// The defaults change nothing; each preference reaches its owner.
TEST_F(PreferencesForm, EachPreferenceReachesWhatItChanges) {
    TMainForm& f = *Form;
    f.ApplyPreferences(ReaderPreferences{});
    EXPECT_EQ(f.Text.AutoPauseBaseMs, 1000);
    EXPECT_EQ(f.Text.AutoPausePerCharacterMs, 60);
    EXPECT_FALSE(f.Text.SkipUnread);
    EXPECT_FALSE(f.Text.PageFinished);

    ReaderPreferences p;
    p.AutoPauseBaseMs = 300;
    p.AutoPausePerCharacterMs = 7;
    p.SkipAllText = true;
    f.ApplyPreferences(p);
    EXPECT_EQ(f.Text.AutoPauseBaseMs, 300);
    EXPECT_EQ(f.Text.AutoPausePerCharacterMs, 7);
    // A skip of all text goes on past a line not read.
    f.Text.BeginReadSkip();
    f.Text.UnreadLine();
    EXPECT_TRUE(f.Text.InSkipMode());
    f.Text.SetSkipMode(0);
    p.SkipAllText = false;
    f.ApplyPreferences(p);
    f.Text.BeginReadSkip();
    f.Text.UnreadLine();
    EXPECT_FALSE(f.Text.InSkipMode());
}

// With the clipboard preference each finished page's lines are on the
// clipboard, one a line, when the page waits; without it the clipboard is
// left alone.
TEST_F(PreferencesForm, TheClipboardGetsEachFinishedPage) {
    TMainForm& f = *Form;
    SetClipboardText("before");
    ReaderPreferences p;
    p.CopyPagesToClipboard = true;
    f.ApplyPreferences(p);
    f.Text.ShowText(kLine.c_str());
    f.Text.ShowText(("$$" + kLine).c_str());
    EXPECT_EQ(ClipboardText(), "before") << "copied before the page was finished";
    f.Text.PreparePageWait(false);
    EXPECT_EQ(ClipboardText(), "あいう\nあいう");
    f.Text.ShowText("$");
    f.Text.ShowText("\x82\xa6");
    f.Text.PreparePageWait(false);
    EXPECT_EQ(ClipboardText(), "え");

    f.ApplyPreferences(ReaderPreferences{});
    SetClipboardText("kept");
    f.Text.ShowText(kLine.c_str());
    f.Text.PreparePageWait(false);
    EXPECT_EQ(ClipboardText(), "kept");
}

// Closing the window quits the story: with the preference it is asked first
// (a headless run says the question and takes it as yes), never when the
// program closes the window itself or at the title menu.
TEST_F(PreferencesForm, ClosingTheWindowAsksFirstWhenTheReaderWantsIt) {
    TMainForm& f = *Form;
    auto asked = [&f] {
        testing::internal::CaptureStderr();
        bool can = true;
        f.FormCloseQuery(can);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(can);
        return said.find("ゲームを終了しますか？") != std::string::npos;
    };
    ASSERT_NE(f.ScenarioThread, nullptr);
    EXPECT_FALSE(asked()) << "without the preference";
    ReaderPreferences p;
    p.AskBeforeQuit = true;
    f.ApplyPreferences(p);
    EXPECT_TRUE(asked());
    f.TitleMenuActive = 1;
    EXPECT_FALSE(asked()) << "at the title menu";
    f.TitleMenuActive = 0;
    f.ClosingByProgram = true;
    EXPECT_FALSE(asked()) << "closed by the program";
}
