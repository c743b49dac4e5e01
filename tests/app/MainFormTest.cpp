// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "app/MainForm.h"
#include "interp/Scenario.h"
#include "interp/SystemFlags.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Keys.h"
#include "platform/Thread.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/TestSupport.h"
#include "text/DefaultNames.h"
#include "text/MessageWindow.h"

namespace {

// A line of story text: "あいう" in Shift_JIS (story text is full-width).
const std::string kLine = "\x82\xa0\x82\xa2\x82\xa4";

using FormFixture = WindowFixture;

}  // namespace

TEST(NoiseBytes, FollowTheFixedGeneratorOnEveryRun) {
    std::uint8_t a[4255], b[4255];
    FillNoiseBytes(a, 4255);
    FillNoiseBytes(b, 4255);
    const std::uint8_t first[] = {90, 130, 230, 66, 136, 205, 187, 15, 164, 150, 44, 222};
    EXPECT_EQ(std::memcmp(a, first, sizeof first), 0);
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
}

TEST_F(FormFixture, StartsWithItsInitialState) {
    TMainForm& f = *Form;
    EXPECT_EQ(f.ClientWidth(), 640);
    EXPECT_EQ(f.ClientHeight(), 480);
    EXPECT_EQ(f.Reader.FormReady.load(), 0);
    EXPECT_EQ(f.Reader.WaitMode, Wait::Nothing);
    EXPECT_EQ(f.Reader.InputEnabled.load(), 0);
    EXPECT_TRUE(f.Text.InputBlocked());
    EXPECT_EQ(f.Text.HoverChoice, -1);
    EXPECT_EQ(f.Reader.ChosenItem, 0);
    EXPECT_FALSE(f.Text.TextOn());
    EXPECT_EQ(f.Text.Pace.CharDelay, 18);
    EXPECT_EQ(f.Text.Pace.FastText, 0);
    EXPECT_EQ(f.Text.Pace.SkipMode.load(), 0);
    const int pageImage[8] = {0, 0, 3, 3, 1, 2, 3, 4};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(f.Screen->Pages[i], f.Screen->Images[pageImage[i]].get()) << "page " << i;
        EXPECT_EQ(f.Screen->PageOnWindow[i], i == 0 ? 1 : 0);
        EXPECT_EQ(f.Screen->PageRects[i], (TRect{0, 0, 640, 480}));
    }
    EXPECT_EQ(f.Screen->ScreenImage().Width(), 640);
    EXPECT_EQ(f.Screen->ScreenImage().ScanLine(100)[300], 0);
    EXPECT_EQ(f.Text.MessageWindow->WindowRect, (TRect{10, 376, 630, 464}));
    EXPECT_EQ(BGraphic::ImagePath("a.gsa"), Dir.Path() + "/Graphics/a.gsa");
    EXPECT_STREQ(f.Text.HeroNames.GivenNameKanji, DefaultNames::GivenNameKanji);
    EXPECT_STREQ(f.Text.HeroNames.GivenNameStutter, DefaultNames::GivenNameStutter);
    EXPECT_TRUE(f.Midi->Checked);
    EXPECT_FALSE(f.CD1->Checked);
    EXPECT_TRUE(f.Normal->Checked);
    EXPECT_TRUE(f.TextOFF->Checked);
    EXPECT_TRUE(f.FirstRes->Checked);
    EXPECT_FALSE(f.cancel->Enabled);
    EXPECT_FALSE(f.Sload->Enabled);
    EXPECT_FALSE(f.PopupMenu1.AutoPopup);
    // The interpreter waits for the window before it reads anything.
    ASSERT_NE(f.ScenarioThread, nullptr);
    for (int i = 0; i < 5000 && !f.ScenarioThread->Suspended(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(f.ScenarioThread->Suspended());
}

// The pop-up's marks show the state as it is when the menu opens.
// The icon is built into the program: 32, 64 and 256 pixels.
TEST_F(FormFixture, TheWindowHasTheProgramsIcon) {
    std::vector<int> sizes = Form->IconSizes();
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<int>{32, 64, 256}));
}

TEST_F(FormFixture, TheTextItemsMarksFollowTheTextDisplay) {
    TMainForm& f = *Form;
    auto marks = [&] {
        f.PopupMenu1.OnPopup();
        return std::string(f.TextON->Checked ? "on" : "") + (f.TextOFF->Checked ? "off" : "");
    };
    f.Text.SetTextMode(false);  // already off: nothing changes
    EXPECT_EQ(marks(), "off");
    EXPECT_TRUE(f.Text.InputBlocked());
    f.Text.MessageWindow->DisplayState = 1;
    f.Text.SetTextMode(true);  // on at the next line
    EXPECT_EQ(marks(), "on");
    EXPECT_FALSE(f.Text.InputBlocked());
    f.Text.SetTextMode(false);  // the window was not up yet: nothing changes
    EXPECT_EQ(marks(), "on");
    f.Text.MessageWindow->DisplayState = 2;
    f.Text.SetTextMode(false);
    EXPECT_EQ(f.Text.MessageWindow->DisplayState, 0);
    EXPECT_TRUE(f.Text.InputBlocked());
    f.PopupMenu1.PickByName("TextON");
    EXPECT_EQ(f.Text.MessageWindow->DisplayState, 2);
    EXPECT_EQ(marks(), "on");
    f.PopupMenu1.PickByName("TextOFF");
    EXPECT_EQ(marks(), "off");
}

TEST_F(FormFixture, TextSpeedMovesTheCheckMark) {
    Form->Text.SetTextSpeed(true);
    Form->PopupMenu1.OnPopup();
    EXPECT_EQ(Form->Text.Pace.FastText, 1);
    EXPECT_TRUE(Form->Fast->Checked);
    EXPECT_FALSE(Form->Normal->Checked);
    Form->PopupMenu1.PickByName("Normal");
    Form->PopupMenu1.OnPopup();
    EXPECT_EQ(Form->Text.Pace.FastText, 0);
    EXPECT_TRUE(Form->Normal->Checked);
}

TEST_F(FormFixture, MusicSourceMenuChecksOneSource) {
    Form->PopupMenu1.PickByName("CD1");
    Form->PopupMenu1.OnPopup();
    EXPECT_EQ(Form->Audio.MusicSource, kSourceCd);
    EXPECT_TRUE(Form->CD1->Checked);
    EXPECT_FALSE(Form->Midi->Checked);
    Form->Audio.SetMusicSource(kSourceSkipping);  // silenced while skipping: the marks stay
    Form->PopupMenu1.OnPopup();
    EXPECT_TRUE(Form->CD1->Checked);
    Form->Audio.EndSkip();
    EXPECT_EQ(Form->Audio.MusicSource, kSourceCd);
    Form->PopupMenu1.PickByName("None");
    Form->PopupMenu1.OnPopup();
    EXPECT_TRUE(Form->None->Checked);
    EXPECT_FALSE(Form->CD1->Checked);
}

// --mute-in-background: the output is muted while the window is not the
// active one; without the option leaving the window changes nothing.
TEST_F(FormFixture, AWindowMutedInTheBackgroundFollowsItsActivation) {
    Form->FormActivate(false);
    EXPECT_FALSE(OutputMuted());
    Form->MuteWhenInactive = true;
    Form->FormActivate(false);
    EXPECT_TRUE(OutputMuted());
    Form->FormActivate(true);
    EXPECT_FALSE(OutputMuted());
}

TEST_F(FormFixture, PaintBeforeTheFirstPictureLeavesTheFormBlack) {
    TMainForm& f = *Form;
    f.Screen->ScreenImage().Fill(0xFFFFFF);
    f.FormPaint();
    EXPECT_EQ(f.WindowBitmap().ScanLine(10)[30], 0);
    f.Screen->SystemScreenActive = 1;
    f.FormPaint();
    EXPECT_EQ(f.WindowBitmap().ScanLine(10)[30], 0xFF);
}

// The flags file comes from the interpreter the window hosts (its flag
// variables, collected first: a reached ending marks the game completed)
// and from the window's own settings; without an interpreter nothing is
// written.
TEST_F(FormFixture, WriteSystemFlagsStoresTheInterpretersFlagsAndTheWindowsSettings) {
    const std::string file = Dir / "usr0.dat";
    testsupport::WriteFile(Dir / "maincon.scs", testsupport::ScriptText({"#init"}));
    ReaderWait reader;
    Scenario s(ScenarioHost{Form->Text, *Form->Screen, Form->Audio, *Form->Scenes, *Form}, reader,
               (Dir.Path() + "/").c_str(), Scenario::Unstarted{});
    s.ScriptFile = OpenFile((Dir / "maincon.scs").c_str(), "rb");
    ASSERT_NE(s.ScriptFile, nullptr);
    ASSERT_TRUE(s.PrepareScript());  // the pre-scan declares the flag variables
    s.FlagCache[kClearInit] = 1;
    ASSERT_TRUE(s.SetVariable("clearend3", 1));
    ASSERT_TRUE(s.SetVariable("h2", 7));
    ASSERT_TRUE(s.SetVariable("h12", 0x01020304));  // every byte in its place
    ASSERT_EQ(s.GetVariable("cleargame"), 0);
    Form->Screen->SetSpeedTestTime(1234);
    Form->Audio.SetMusicSource(kSourceNone);
    Form->Text.SetTextSpeed(true);
    Form->Text.MessageWindow->DisplayState = 3;

    struct RestoreThread {
        TMainForm& F;
        Scenario* Own;
        ~RestoreThread() { F.ScenarioThread = Own; }
    } restore{*Form, Form->ScenarioThread};
    Form->ScenarioThread = nullptr;
    Form->WriteSystemFlags();
    EXPECT_FALSE(testsupport::Exists(file));

    Form->ScenarioThread = &s;
    Form->WriteSystemFlags();
    const std::string bytes = testsupport::ReadFile(file);
    ASSERT_EQ(bytes.size(), 100u);
    auto value = [&](int i) {
        const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data()) + 4 * i;
        return static_cast<std::int32_t>(std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
                                         std::uint32_t{b[3]} << 24);
    };
    // clearinit, cleargame, SpeedTestTime, MusicSource, window state,
    // FastText, clearend1..7, h1..h12.
    const std::int32_t expected[25] = {1, 1, 1234, 2, 3, 1, 0, 0, 1, 0, 0, 0, 0,
                                       0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01020304};
    for (int i = 0; i < 25; ++i) EXPECT_EQ(value(i), expected[i]) << "value " << i;
}

// The whole life of a game that ends itself: the interpreter runs "END",
// whose QuitGame ends the application; the window's destruction that follows
// must not stop the music or the interpreter a second time.
TEST(MainFormLifecycle, QuitGameThenDestructionDoesNothingTwice) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "maincon.scs", testsupport::ScriptText({"#END"}));
    TMainForm form((dir.Path() + "/").c_str());
    form.DoCreate();
    Application->Run();  // ends when QuitGame terminates the application
    EXPECT_EQ(form.ShutdownDone.load(), 1);
    EXPECT_EQ(form.Mouse.QuitRequested, 1);
    // The end procedure goes on after QuitGame; let it finish before the
    // hand-over members are looked at.
    TThread::FinishAll();
    EXPECT_EQ(form.ScenarioThread, nullptr);
    // A mixer volume still to be restored: stopping again would restore it.
    form.Audio.SavedVolume = 77;
    form.DoDestroy();
    EXPECT_EQ(form.Audio.SavedVolume, 77) << "FormDestroy stopped the interpreter again";
}

// Closing the window while the interpreter waits for a click: the interpreter
// is resumed with its terminate flag set and finishes.
TEST(MainFormLifecycle, ClosingDuringAWaitEndsTheInterpreter) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "maincon.scs", testsupport::ScriptText({"#text frame on", kLine, "%", "#END"}));
    TMainForm form((dir.Path() + "/").c_str());
    form.DoCreate();
    while (!form.WaitingForReader()) Application->HandleMessage();
    EXPECT_EQ(form.Reader.WaitMode, Wait::PageEnd);
    EXPECT_TRUE(form.PopupMenu1.AutoPopup);
    // A faded-out mixer line: stopping restores its volume at once.
    form.Audio.SavedVolume = 40000;
    form.Close();
    EXPECT_TRUE(Application->Terminated());
    form.DoDestroy();
    EXPECT_EQ(form.Audio.SavedVolume, -1) << "FormDestroy did not stop the interpreter";
    TThread::FinishAll();
    EXPECT_EQ(form.ScenarioThread, nullptr);
    EXPECT_EQ(form.ShutdownDone.load(), 0) << "the END after the wait must not run";
    EXPECT_FALSE(form.PopupMenu1.AutoPopup);
}

// Closing the window during a long pause (18 s on the real clock): the pause
// ends at once, the interpreter finishes and nothing outlives the window.
TEST(MainFormLifecycle, ClosingDuringAPauseEndsTheInterpreterAtOnce) {
    ASSERT_FALSE(Clock::IsVirtual());
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "maincon.scs", testsupport::ScriptText({"#text frame on", "#pause 1000", "#END"}));
    TMainForm form((dir.Path() + "/").c_str());
    form.DoCreate();
    const auto start = std::chrono::steady_clock::now();
    // The interpreter starts its pause while the window serves its hand-over.
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(300)) Application->ProcessMessages();
    ASSERT_NE(form.ScenarioThread, nullptr);
    form.Close();
    form.DoDestroy();
    TThread::FinishAll();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(2)) << "the pause outlived the window";
    EXPECT_EQ(form.ScenarioThread, nullptr);
    EXPECT_EQ(form.ShutdownDone.load(), 0) << "the END after the pause must not run";
}

// A right press that cancels a choice: its release, arriving once the next
// page waits, opens no pop-up; a right click within that wait does.
TEST(MainFormLifecycle, ARightClickThatCancelsAChoiceOpensNoPopupOverTheNextPage) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "maincon.scs",
                           testsupport::ScriptText({"#text frame on", kLine, "%", "#menu ask", "#item 0", "#goto page",
                                                    "#item \"\x82\xcd\x82\xa2\"", "#endmenu", "#:page", kLine, "%",
                                                    "#END"}));
    TMainForm form((dir.Path() + "/").c_str());
    form.DoCreate();
    form.Show();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto waitFor = [&](Wait mode) {
        while (!(form.WaitingForReader() && form.Reader.WaitMode == mode) && std::chrono::steady_clock::now() < deadline)
            Application->ProcessMessages();
        return form.Reader.WaitMode == mode;
    };
    // The first page shows the message window; a click leads to the menu.
    ASSERT_TRUE(waitFor(Wait::PageEnd));
    form.SendMouse(TForm::MouseAction::Press, TMouseButton::mbLeft, 100, 100);
    form.SendMouse(TForm::MouseAction::Release, TMouseButton::mbLeft, 100, 100);
    ASSERT_TRUE(waitFor(Wait::Choice));
    form.SendMouse(TForm::MouseAction::Press, TMouseButton::mbRight, 100, 100);
    // The cancel branch runs on to the next page end and its wait.
    ASSERT_TRUE(waitFor(Wait::PageEnd));
    form.SendMouse(TForm::MouseAction::Release, TMouseButton::mbRight, 100, 100);
    EXPECT_EQ(form.PopupMenu1.OpenCount(), 0) << "the cancelling click opened the menu over the page";
    form.SendMouse(TForm::MouseAction::Press, TMouseButton::mbRight, 100, 100);
    form.SendMouse(TForm::MouseAction::Release, TMouseButton::mbRight, 100, 100);
    EXPECT_EQ(form.PopupMenu1.OpenCount(), 1);
    form.PopupMenu1.CloseMenu();
    form.Close();
    form.DoDestroy();
    TThread::FinishAll();
}

TEST(MainFormLifecycle, ALeftClickEndsThePageWaitAndARightClickDoesNot) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "maincon.scs", testsupport::ScriptText({"#text frame on", kLine, "%", "#END"}));
    TMainForm form((dir.Path() + "/").c_str());
    form.DoCreate();
    form.Show();
    while (!form.WaitingForReader()) Application->HandleMessage();
    form.SendMouse(TForm::MouseAction::Press, TMouseButton::mbRight, 100, 100);
    form.SendMouse(TForm::MouseAction::Release, TMouseButton::mbRight, 100, 100);
    EXPECT_TRUE(form.WaitingForReader());
    EXPECT_EQ(form.PopupMenu1.OpenCount(), 1) << "the right release opens the pop-up during a wait";
    form.PopupMenu1.CloseMenu();
    form.SendMouse(TForm::MouseAction::Press, TMouseButton::mbLeft, 100, 100);
    EXPECT_EQ(form.Mouse.LeftDown, 1);
    form.SendMouse(TForm::MouseAction::Release, TMouseButton::mbLeft, 100, 100);
    Application->Run();  // the END after the page ends the program
    EXPECT_EQ(form.ShutdownDone.load(), 1);
    form.DoDestroy();
    TThread::FinishAll();
}

// Shift+F10 and the menu key open the pop-up during a wait for the reader;
// F10 alone, and the keys the game uses, do not. F5 says on the window what
// it did.
TEST(MainFormLifecycle, ShiftF10AndTheMenuKeyOpenThePopupDuringAWait) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "maincon.scs",
                           testsupport::ScriptText({"#text frame on", kLine, "%", "#END"}));
    TMainForm form((dir.Path() + "/").c_str());
    form.DoCreate();
    form.Show();
    while (!form.WaitingForReader()) Application->HandleMessage();
    form.SendKey(VirtualKey::F10);
    form.SendKey(VirtualKey::Home);
    form.SendKey(VirtualKey::Home);
    EXPECT_EQ(form.PopupMenu1.OpenCount(), 0);
    form.SendKey(VirtualKey::F10, ssShift);
    EXPECT_EQ(form.PopupMenu1.OpenCount(), 1);
    EXPECT_TRUE(form.PopupMenu1.IsOpen());
    form.PopupMenu1.CloseMenu();
    form.SendKey(VirtualKey::Menu);
    EXPECT_EQ(form.PopupMenu1.OpenCount(), 2);
    form.PopupMenu1.CloseMenu();
    EXPECT_EQ(form.Notice(), "");
    form.SendKey(VirtualKey::F5);
    EXPECT_EQ(form.Notice(), "クイックセーブしました");
    EXPECT_TRUE(testsupport::Exists(dir / "KADORQ.usr"));
    form.Close();
    form.DoDestroy();
    TThread::FinishAll();
}

// The slot items as the files stand when the menu opens: loads for the
// slots in use, captioned with their minute; check marks on the saves.
TEST_F(FormFixture, TheSlotItemsFollowTheSlotFilesInAnyLetterCase) {
    TMainForm& f = *Form;
    testsupport::WriteFile(Dir / "KADOR1.usr", "010305090402" + std::string(1400, '\0'));
    testsupport::WriteFile(Dir / "kador3.USR", "261220183007");
    f.Sload->Click();
    f.SSave->Click();
    for (int n = 1; n <= kSlotCount; ++n) {
        const bool used = n == 1 || n == 3;
        EXPECT_EQ(f.Load[n]->Enabled, used) << n;
        EXPECT_EQ(f.Save[n]->Checked, used) << n;
    }
    EXPECT_EQ(f.Load[1]->Caption, "01-03-05 09:04");
    EXPECT_EQ(f.Load[3]->Caption, "26-12-20 18:30");

    // Removed after the menu was built: the load is refused, nothing changes.
    std::remove((Dir / "KADOR1.usr").c_str());
    std::strcpy(f.Text.HeroNames.GivenNameKanji, "x");
    const std::uint8_t state = f.Audio.MusicState;
    f.Load[1]->Click();
    EXPECT_STREQ(f.Text.HeroNames.GivenNameKanji, "x");
    EXPECT_EQ(f.Audio.MusicState, state);
    EXPECT_EQ(f.ScenarioThread->PendingSeek, -1);
}

// ---- Display states -------------------------------------------------------------------

namespace {

// A shown main window whose display states are available (as FormCreate
// makes them), placed at a known point of the desktop.
struct DisplayFixture : FormFixture {
    void SetUp() override {
        FormFixture::SetUp();
        Form->Displays->ModesKnown = 1;  // as FormCreate has it
        Form->Show();
        Form->SetPosition(30, 40);
        Form->SetWindowSize(700, 525);
        Settle();
    }
    void Settle() {
        for (int i = 0; i < 5; ++i) Application->ProcessMessages();
    }
    // The check marks of res1, res2 and FirstRes as "110"-like text.
    std::string Checks() const {
        Form->PopupMenu1.OnPopup();
        return std::string(Form->res1->Checked ? "1" : "0") + (Form->res2->Checked ? "1" : "0") +
               (Form->FirstRes->Checked ? "1" : "0");
    }
};

}  // namespace

TEST_F(DisplayFixture, FullAndHalfScreenAndBackKeepTheNormalWindowsPlace) {
    TMainForm& f = *Form;
    const int left = f.Left(), top = f.Top();

    // FirstRes before any switch: nothing happens, not even a move.
    f.SetPosition(left + 5, top + 5);
    Settle();
    f.FirstRes->Click();
    Settle();
    EXPECT_EQ(f.Left(), left + 5);
    EXPECT_EQ(f.Displays->Changed, 0);
    EXPECT_EQ(Checks(), "001");
    f.SetPosition(left, top);
    Settle();

    f.res1->Click();
    Settle();
    EXPECT_EQ(Checks(), "100");
    EXPECT_EQ(f.Displays->Changed, 1);
    EXPECT_TRUE(f.FullScreen());
    EXPECT_EQ(f.WindowWidth(), f.ScreenWidth());
    EXPECT_EQ(f.ClientWidth(), 640);
    EXPECT_EQ(f.Displays->SavedLeft, left);
    EXPECT_EQ(f.Displays->SavedTop, top);

    // Full straight to half: the normal window's place is not taken again.
    f.res2->Click();
    Settle();
    EXPECT_EQ(Checks(), "010");
    EXPECT_EQ(f.Displays->SavedLeft, left);
    EXPECT_EQ(f.Displays->SavedWidth, 700);
    EXPECT_EQ(f.Screen->OffsetX, 80);
    EXPECT_EQ(f.Screen->OffsetY, 60);
    EXPECT_EQ(f.Text.MessageWindow->OffsetX, 80);
    EXPECT_EQ(f.Text.MessageWindow->OffsetY, 60);
    EXPECT_EQ(f.ClientWidth(), 800);
    EXPECT_EQ(f.ClientHeight(), 600);
    EXPECT_EQ(f.PictureRect(), (TRect{80, 60, 720, 540}));

    f.FirstRes->Click();
    Settle();
    EXPECT_EQ(Checks(), "001");
    EXPECT_FALSE(f.FullScreen());
    EXPECT_EQ(f.Screen->OffsetX, 0);
    EXPECT_EQ(f.Text.MessageWindow->OffsetY, 0);
    EXPECT_EQ(f.ClientWidth(), 640);
    EXPECT_EQ(f.ClientHeight(), 480);
    EXPECT_EQ(f.Left(), left);
    EXPECT_EQ(f.Top(), top);
    EXPECT_EQ(f.WindowWidth(), 700);
    EXPECT_EQ(f.WindowHeight(), 525);

    // Once a switch has happened, FirstRes moves the window back every time.
    f.SetPosition(left + 50, top + 20);
    Settle();
    f.FirstRes->Click();
    Settle();
    EXPECT_EQ(f.Left(), left);
    EXPECT_EQ(f.Top(), top);

    // F11 and Alt+Enter toggle between the window and full screen.
    WORD f11 = VirtualKey::F11, enter = VirtualKey::Return;
    f.FormKeyDown(f11, 0);
    EXPECT_EQ(Checks(), "100");
    f.FormKeyDown(enter, ssAlt);
    EXPECT_EQ(Checks(), "001");
}

// Quitting from half screen: QuitGame returns to the window, and the state
// the player chose is what the next run starts with.
TEST(DisplayLifecycle, QuittingFromHalfScreenReturnsToTheWindowAndRemembersHalf) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "maincon.scs", testsupport::ScriptText({"#text frame on", kLine, "%", "#END"}));
    TMainForm form((dir.Path() + "/").c_str());
    form.DoCreate();
    form.Show();
    while (!form.WaitingForReader()) Application->HandleMessage();
    form.res2->Click();
    form.PopupMenu1.OnPopup();
    EXPECT_TRUE(form.res2->Checked);
    form.Reader.Continue();
    while (!form.ShutdownDone) Application->HandleMessage();
    form.PopupMenu1.OnPopup();
    EXPECT_TRUE(form.FirstRes->Checked);
    EXPECT_FALSE(form.res2->Checked);
    EXPECT_EQ(form.Screen->OffsetX, 0);
    EXPECT_EQ(form.ClientWidth(), 640);
    // The desktop's late reports of the earlier switch change none of it.
    for (int i = 0; i < 5; ++i) Application->ProcessMessages();
    EXPECT_FALSE(form.FullScreen());
    EXPECT_EQ(form.WindowWidth(), 640);
    EXPECT_EQ(form.Left(), form.Displays->SavedLeft);
    EXPECT_EQ(form.Displays->Remembered().Display, 2);
    TThread::FinishAll();
    form.DoDestroy();
}

TEST_F(DisplayFixture, RememberedSettingsRoundTripAndStartTheWindowSo) {
    const std::string path = Dir / "config/kador/window.conf";
    WindowSettings written;
    written.Width = 1280;
    written.Height = 960;
    written.Display = 2;
    ASSERT_TRUE(WriteWindowSettings(path, written));
    WindowSettings read;
    ASSERT_TRUE(ReadWindowSettings(path, read));
    EXPECT_EQ(read.Width, 1280);
    EXPECT_EQ(read.Height, 960);
    EXPECT_EQ(read.Display, 2);

    // Lines it does not know and values out of range change nothing.
    testsupport::WriteFile(path, "width 99999\nheight -4\ndisplay sideways\ncolour blue\nwidth 800\n");
    WindowSettings odd;
    ASSERT_TRUE(ReadWindowSettings(path, odd));
    EXPECT_EQ(odd.Width, 800);
    EXPECT_EQ(odd.Height, 0);
    EXPECT_EQ(odd.Display, 0);
    EXPECT_FALSE(ReadWindowSettings(Dir / "none.conf", odd));

    // A "kador" folder that is a link is never written through.
    const std::string linked = Dir / "linked";
    ASSERT_EQ(::mkdir(linked.c_str(), 0700), 0);
    ASSERT_EQ(::symlink((Dir / "config").c_str(), (linked + "/kador").c_str()), 0);
    EXPECT_FALSE(WriteWindowSettings(linked + "/kador/window.conf", written));

    // Sizes the screen cannot show are brought within it.
    const struct {
        int Width, Height, ScreenWidth, ScreenHeight, WantWidth, WantHeight;
    } clamps[] = {{1, 1, 1920, 1080, 160, 120},          {16384, 16384, 1920, 1080, 1920, 1080},
                  {1280, 960, 1920, 1080, 1280, 960},    {0, 0, 1920, 1080, 0, 0},
                  {2000, 500, 1366, 768, 1366, 500},     {800, 600, 100, 100, 160, 120}};
    for (const auto& c : clamps) {
        WindowSettings w;
        w.Width = c.Width;
        w.Height = c.Height;
        ClampWindowSize(w, c.ScreenWidth, c.ScreenHeight);
        EXPECT_EQ(w.Width, c.WantWidth) << c.Width << "x" << c.Height;
        EXPECT_EQ(w.Height, c.WantHeight) << c.Width << "x" << c.Height;
    }

    int screenWidth = 0, screenHeight = 0;
    Form->AvailableScreenSize(screenWidth, screenHeight);
    Form->Displays->Apply(read, false);
    Settle();
    EXPECT_EQ(Checks(), "010");
    EXPECT_EQ(Form->Displays->SavedWidth, std::min(1280, screenWidth));
    EXPECT_EQ(Form->Displays->Remembered().Width, std::min(1280, screenWidth));
    EXPECT_EQ(Form->Displays->Remembered().Display, 2);
}
