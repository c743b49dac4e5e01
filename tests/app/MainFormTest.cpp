#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "app/DefaultNames.h"
#include "app/MainForm.h"
#include "interp/Scenario.h"
#include "platform/Application.h"
#include "platform/Thread.h"
#include "tests/support/TestSupport.h"
#include "text/MessageWindow.h"

namespace {

// A line of story text: "あいう" in Shift_JIS (story text is full-width).
const std::string kLine = "\x82\xa0\x82\xa2\x82\xa4";

// A constructed main window whose interpreter waits for FormReady; torn down
// the way closing the window does.
struct FormFixture : ::testing::Test {
    testsupport::TempDir Dir;
    std::unique_ptr<TMainForm> Form;
    void SetUp() override { Form = std::make_unique<TMainForm>((Dir.Path() + "/").c_str()); }
    void TearDown() override {
        Form->DoDestroy();
        TThread::FinishAll();
        Form.reset();
    }
};

}  // namespace

TEST(NoiseBytes, FollowTheFixedGeneratorOnEveryRun) {
    std::uint8_t a[4255], b[4255];
    FillNoiseBytes(a, 4255);
    FillNoiseBytes(b, 4255);
    const std::uint8_t first[] = {90, 130, 230, 66, 136, 205, 187, 15, 164, 150, 44, 222};
    EXPECT_EQ(std::memcmp(a, first, sizeof first), 0);
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
}

TEST(FindText, ComparesBytesSoAMatchMayStartOnATrailByte) {
    // "ア" is 83 41 in Shift_JIS; its trail byte is the letter "A".
    EXPECT_EQ(TMainForm::FindText("\x83\x41" "B", "AB", 2), 1);
    EXPECT_EQ(TMainForm::FindText("abcabc", "ca", 2), 2);
    EXPECT_EQ(TMainForm::FindText("abc", "abcd", 4), -1);
    EXPECT_EQ(TMainForm::FindText("abc", "", 0), -1);
}

TEST(ReplaceText, ReplacesTheFirstOccurrenceOnly) {
    char text[128] = "taro and taro";
    EXPECT_EQ(TMainForm::ReplaceText(text, sizeof text, "taro", "jiro"), text);
    EXPECT_STREQ(text, "jiro and taro");
    EXPECT_EQ(TMainForm::ReplaceText(text, sizeof text, "saburo", "x"), nullptr);
    EXPECT_EQ(TMainForm::ReplaceText(text, sizeof text, "", "x"), nullptr);
    EXPECT_STREQ(text, "jiro and taro");
}

TEST(ReplaceText, NeverWritesPastTheBufferAndCutsOnACharacterBoundary) {
    char buffer[20];
    std::memset(buffer, '#', sizeof buffer);
    // 16 bytes of text in a 16-byte capacity would not leave room for the NUL.
    std::strcpy(buffer, "x\x91\xbe\x98\x59yyyy");  // x太郎yyyy
    const std::string name = "\x82\xa0\x82\xa0\x82\xa0\x82\xa0";  // ああああ
    ASSERT_NE(TMainForm::ReplaceText(buffer, 12, "\x91\xbe\x98\x59", name.c_str()), nullptr);
    EXPECT_EQ(std::strlen(buffer), 11u);  // x + ああああ + yy
    EXPECT_EQ(std::string(buffer, 11), "x" + name + "yy");
    EXPECT_EQ(buffer[12], '#');
    // A cut that would split a two-byte character drops the whole character.
    char odd[8] = "ab";
    ASSERT_NE(TMainForm::ReplaceText(odd, 5, "b", "\x82\xa0\x82\xa0"), nullptr);
    EXPECT_STREQ(odd, "a\x82\xa0");
}

TEST_F(FormFixture, StartsWithTheDocumentedState) {
    TMainForm& f = *Form;
    EXPECT_EQ(f.ClientWidth(), 640);
    EXPECT_EQ(f.ClientHeight(), 480);
    EXPECT_EQ(f.FormReady.load(), 0);
    EXPECT_EQ(f.WaitMode, 3);
    EXPECT_EQ(f.InputEnabled.load(), 0);
    EXPECT_EQ(f.InputBlocked, 1);
    EXPECT_EQ(f.HoverChoice, -1);
    EXPECT_EQ(f.ChosenItem, 0);
    EXPECT_EQ(f.SavedWindowState, -1);
    EXPECT_EQ(f.CharDelay, 18);
    const int pageImage[8] = {0, 0, 3, 3, 1, 2, 3, 4};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(f.Pages[i], f.Images[pageImage[i]].get()) << "page " << i;
        EXPECT_EQ(f.PageOnWindow[i], i == 0 ? 1 : 0);
        EXPECT_EQ(f.PageRects[i], (TRect{0, 0, 640, 480}));
    }
    EXPECT_EQ(f.ScreenImage().Width(), 640);
    EXPECT_EQ(f.ScreenImage().ScanLine(100)[300], 0);
    EXPECT_EQ(f.MessageWindow->WindowRect, (TRect{10, 376, 630, 464}));
    EXPECT_STREQ(f.GraphicsFolder, (Dir.Path() + "/Graphics/").c_str());
    EXPECT_STREQ(f.HeroNames.GivenNameKanji, DefaultNames::GivenNameKanji);
    EXPECT_STREQ(f.HeroNames.GivenNameStutter, DefaultNames::GivenNameStutter);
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

TEST_F(FormFixture, SetTextModeChangesNothingWhenAlreadyInThatState) {
    TMainForm& f = *Form;
    // Text already off (hidden window): "off" changes nothing.
    f.TextON->Checked = true;  // a mark the operation must not touch
    f.RequestFlag = 0;
    f.SetTextMode();
    EXPECT_TRUE(f.TextON->Checked);
    EXPECT_EQ(f.InputBlocked, 1);
    // Text on: marks, saved state and input change.
    f.TextON->Checked = false;
    f.MessageWindow->DisplayState = 1;
    f.RequestFlag = 1;
    f.SetTextMode();
    EXPECT_TRUE(f.TextON->Checked);
    EXPECT_FALSE(f.TextOFF->Checked);
    EXPECT_EQ(f.SavedWindowState, 3);
    EXPECT_EQ(f.InputBlocked, 0);
    // Already on: "on" again leaves everything.
    f.MessageWindow->DisplayState = 2;
    f.TextON->Checked = false;
    f.SavedWindowState = -1;
    f.SetTextMode();
    EXPECT_FALSE(f.TextON->Checked);
    EXPECT_EQ(f.SavedWindowState, -1);
    // Off from shown: hidden again, input blocked.
    f.RequestFlag = 0;
    f.SetTextMode();
    EXPECT_EQ(f.MessageWindow->DisplayState, 0);
    EXPECT_EQ(f.InputBlocked, 1);
    EXPECT_TRUE(f.TextOFF->Checked);
}

TEST_F(FormFixture, TextSpeedMovesTheCheckMark) {
    Form->SetTextSpeed(1);
    EXPECT_EQ(Form->FastText, 1);
    EXPECT_TRUE(Form->Fast->Checked);
    EXPECT_FALSE(Form->Normal->Checked);
    Form->PopupMenu1.PickByName("Normal");
    EXPECT_EQ(Form->FastText, 0);
    EXPECT_TRUE(Form->Normal->Checked);
}

TEST_F(FormFixture, MusicSourceMenuChecksOneSource) {
    Form->PopupMenu1.PickByName("CD1");
    EXPECT_EQ(Form->MusicSource, 1);
    EXPECT_TRUE(Form->CD1->Checked);
    EXPECT_FALSE(Form->Midi->Checked);
    Form->SetMusicSource(3);  // silenced while skipping: the marks stay
    EXPECT_TRUE(Form->CD1->Checked);
    Form->PopupMenu1.PickByName("None");
    EXPECT_TRUE(Form->None->Checked);
    EXPECT_FALSE(Form->CD1->Checked);
}

TEST_F(FormFixture, PaintBeforeTheFirstPictureLeavesTheFormBlack) {
    TMainForm& f = *Form;
    f.ScreenImage().Fill(0xFFFFFF);
    f.FormPaint();
    EXPECT_EQ(f.WindowBitmap().ScanLine(10)[30], 0);
    f.SystemScreenActive = 1;
    f.FormPaint();
    EXPECT_EQ(f.WindowBitmap().ScanLine(10)[30], 0xFF);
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
    EXPECT_EQ(ShutdownDone.load(), 1);
    EXPECT_EQ(form.QuitRequested, 1);
    // The end procedure goes on after QuitGame; let it finish before the
    // hand-over members are looked at.
    TThread::FinishAll();
    EXPECT_EQ(form.ScenarioThread, nullptr);
    form.RequestKind = 77;
    form.DoDestroy();
    EXPECT_EQ(form.RequestKind, 77) << "FormDestroy stopped the music again";
}

// Closing the window while the interpreter waits for a click: the interpreter
// is resumed with its terminate flag set and finishes.
TEST(MainFormLifecycle, ClosingDuringAWaitEndsTheInterpreter) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "maincon.scs", testsupport::ScriptText({"#text frame on", kLine, "%", "#END"}));
    TMainForm form((dir.Path() + "/").c_str());
    form.DoCreate();
    while (!form.WaitingForReader()) Application->HandleMessage();
    EXPECT_EQ(form.WaitMode, 1);
    EXPECT_TRUE(form.PopupMenu1.AutoPopup);
    form.Close();
    EXPECT_TRUE(Application->Terminated());
    form.DoDestroy();
    EXPECT_EQ(form.RequestKind, 2);  // the music was stopped without fade
    EXPECT_EQ(form.RequestTime, 0);
    TThread::FinishAll();
    EXPECT_EQ(form.ScenarioThread, nullptr);
    EXPECT_EQ(ShutdownDone.load(), 0) << "the END after the wait must not run";
    EXPECT_FALSE(form.PopupMenu1.AutoPopup);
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
    EXPECT_EQ(form.LeftButtonDown, 1);
    form.SendMouse(TForm::MouseAction::Release, TMouseButton::mbLeft, 100, 100);
    Application->Run();  // the END after the page ends the program
    EXPECT_EQ(ShutdownDone.load(), 1);
    form.DoDestroy();
    TThread::FinishAll();
}
