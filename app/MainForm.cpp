// TMainForm: construction, lifecycle and the small shared operations.
#include "app/MainForm.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "interp/Scenario.h"
#include "interp/SystemFlags.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/MediaPlayer.h"
#include "platform/Sjis.h"

TMainForm::TMainForm(const char* gameFolder, std::FILE* trace, const char* saveFolder) {
    // The form description: timer and pop-up menu.
    BuildPopupMenu();
    PopupMenu = &PopupMenu1;
    PopupMenu1.AutoPopup = false;
    Timer1.SetInterval(250);
    Timer1.OnTimer = [this] { Timer1Timer(); };
    EndCheck.SetInterval(10);
    EndCheck.OnTimer = [this] { CheckEndRequest(); };
    SetCaption("カドール");

    // Client area, not ready, centred; the canvas font.
    SetClientSize(kScreenWidth, kScreenHeight);
    FormReady = 0;
    CenterOnScreen();
    Canvas().Font.Height = 16;
    Canvas().Font.Color = clWhite;

    // An empty 4-bit click map.
    ClickMap.SetPixelFormat(TPixelFormat::pf4bit);
    ChosenItem = 0;
    HoverChoice = -1;

    // Folders.
    std::snprintf(GameFolder, sizeof GameFolder, "%s", gameFolder);
    std::snprintf(MusicFolder, sizeof MusicFolder, "%smusic/", GameFolder);
    std::snprintf(GraphicsFolder, sizeof GraphicsFolder, "%sGraphics/", GameFolder);
    std::snprintf(SaveFolder, sizeof SaveFolder, "%s", saveFolder ? saveFolder : gameFolder);
    Audio.SetFolders(GameFolder, MusicFolder);
    Audio.CheckMusicMenu = [this](std::uint8_t source) { CheckMusicMenu(source); };

    // The message window, then the screen: the five pictures and the pages.
    MessageRect = TRect{10, 376, 630, 464};
    MessageWindow = std::make_unique<TMessageWindow>(MessageRect, GameFolder);
    MessageWindow->AttachWindow(*this);
    Screen = std::make_unique<::Screen>(*this, *MessageWindow, Pace);

    // Picture folders and the seen list.
    BGraphic::SetImageFolder(GraphicsFolder);
    BGraphic::SetDataFolder(SaveFolder);
    ScreenImage().LoadSeenList();

    if (Application) Application->HelpFile = std::string(GameFolder) + "Pelvan.hlp";

    // The interpreter: it starts at once and waits for FormReady.
    ScenarioThread = new Scenario(*this, GameFolder, trace, SaveFolder);

    DisplayChanged = 0;
    Pace.CharDelay = 18;
    Pace.SkipMode = 0;
    MusicState = 0;
    SetMusicSource(0);

    // Check marks.
    Fast->Checked = false;
    Normal->Checked = true;
    TextOFF->Checked = true;
    TextON->Checked = false;
    res1->Checked = false;
    res2->Checked = false;
    FirstRes->Checked = true;
    WaitMode = Wait::Nothing;

    SavedWindowState = -1;
    StopSkipRequest = 0;
    InputBlocked = 1;
    SystemScreenActive = 0;

    // The hero's default names.
    SetDefaultNames(HeroNames);

    InputEnabled = 0;
    SavedWindowCount = 0;
    RegionWait = 0;
}

TMainForm::~TMainForm() { EndCheck.SetEnabled(false); }

void TMainForm::FormCreate() {
    ScreenBits = ScreenBitsPerPixel();
    // Full screen never changes the desktop's mode: both display states are
    // always there, the picture itself (0) and the 800 x 600 canvas (1).
    FullScreenMode = 0;
    HalfScreenMode = 1;
    FormReady = 1;
    if (ScenarioThread && ScenarioThread->Suspended()) ScenarioThread->Resume();
}

void TMainForm::FormPaint() {
    const bool ready = ScenarioThread ? ScenarioThread->ScreenReady : ScreenWasReady;
    if (ready || SystemScreenActive) Screen->RepaintWindow();
}

void TMainForm::Timer1Timer() {
    Audio.VolumeTimerTick(Timer1.Interval());
    // The suspended state is read first: WaitMode is only stable then.
    if (InterpreterSuspended() && WaitMode == Wait::PageEnd) MessageWindow->AnimateWaitMark();
}

bool TMainForm::InterpreterSuspended() const { return ScenarioThread && ScenarioThread->Suspended(); }

void TMainForm::ResumeInterpreter() {
    if (!InterpreterSuspended()) return;
    WaitMode = Wait::Nothing;
    ScenarioThread->Resume();
}

bool TMainForm::WaitingForReader() const {
    if (PointerWait || !ScenarioThread) return true;
    return ScenarioThread->Suspended() && InputEnabled;
}

// The common end of QuitGame and FormDestroy: the volume restored, the music
// stopped, the interpreter ended.
void TMainForm::StopInterpreter() {
    RestoreVolumeNow();
    MusicCommand(kMusicStop, "", 0);
    if (ScenarioThread) {
        ScenarioThread->Terminate();
        if (ScenarioThread->Suspended()) {
            WaitMode = Wait::Nothing;
            ScenarioThread->Resume();
            cancel->Enabled = false;
        }
    }
}

void TMainForm::QuitGame() {
    ShutdownDone = 1;
    QuitRequested = 1;
    RestoreDisplayMode();
    Clock::Sleep(100);
    StopInterpreter();
    if (Application) Application->Terminate();
}

void TMainForm::FormDestroy() {
    if (ShutdownDone) return;
    StopInterpreter();
}

void TMainForm::ScenarioFinished() {
    if (ScenarioThread) ScreenWasReady = ScenarioThread->ScreenReady;
    ScenarioThread = nullptr;
}

void TMainForm::SetTextSpeed(bool fast) {
    Pace.FastText = fast ? 1 : 0;
    Fast->Checked = fast;
    Normal->Checked = !fast;
}

void TMainForm::SetWindowState(std::int32_t state) { MessageWindow->SetState(state); }

void TMainForm::SetTextMode(bool shown) {
    const std::int32_t state = MessageWindow->DisplayState;
    if (shown) {
        if (state >= 2) return;
        TextON->Checked = true;
        TextOFF->Checked = false;
        SavedWindowState = state + 2;
        InputBlocked = 0;
    } else {
        if (state <= 1) return;
        InputBlocked = 1;
        TextON->Checked = false;
        TextOFF->Checked = true;
        MessageWindow->RestoreBackground(1);
        MessageWindow->SetState(state - 2);
    }
}

void TMainForm::CheckMusicMenu(std::uint8_t source) {
    if (source == 3) return;
    Midi->Checked = source == 0;
    CD1->Checked = source == 1;
    None->Checked = source != 0 && source != 1;
}

// ---- Display states ---------------------------------------------------------------------
// Full and half screen are the window shown full screen on its monitor with
// the canvas scaled into it; the desktop's mode never changes, so other
// programs' windows never move and nothing of theirs is recorded.

void TMainForm::res1Click() {
    if (FullScreenMode == -1) return;
    if (FirstRes->Checked) {
        SavedLeft = Left();
        SavedTop = Top();
        SavedWidth = WindowWidth();
        SavedHeight = WindowHeight();
    }
    Screen->OffsetX = Screen->OffsetY = 0;
    MessageWindow->SetDisplayOffset(0, 0);
    SetBorderStyle(TBorderStyle::bsNone);
    SetFormStyle(TFormStyle::fsStayOnTop);
    // Full screen first: the canvas then changes inside the monitor-sized window.
    TForm::SetWindowState(TWindowState::wsMaximized);
    if (ClientWidth() != kScreenWidth || ClientHeight() != kScreenHeight) SetClientSize(kScreenWidth, kScreenHeight);
    DisplayChanged = 1;
    ChosenDisplay = 1;
    res1->Checked = true;
    res2->Checked = false;
    FirstRes->Checked = false;
    Invalidate();
}

void TMainForm::res2Click() {
    if (HalfScreenMode == -1) return;
    if (FirstRes->Checked) {
        SavedLeft = Left();
        SavedTop = Top();
        SavedWidth = WindowWidth();
        SavedHeight = WindowHeight();
    }
    Screen->OffsetX = kHalfScreenLeft;
    Screen->OffsetY = kHalfScreenTop;
    MessageWindow->SetDisplayOffset(kHalfScreenLeft, kHalfScreenTop);
    SetBorderStyle(TBorderStyle::bsNone);
    SetFormStyle(TFormStyle::fsStayOnTop);
    TForm::SetWindowState(TWindowState::wsMaximized);
    if (ClientWidth() != kHalfScreenWidth || ClientHeight() != kHalfScreenHeight)
        SetClientSize(kHalfScreenWidth, kHalfScreenHeight);
    DisplayChanged = 1;
    ChosenDisplay = 2;
    res2->Checked = true;
    res1->Checked = false;
    FirstRes->Checked = false;
    Invalidate();
    // The canvas is the half screen's "display": not 800 wide, undone.
    if (ClientWidth() != kHalfScreenWidth) RestoreDisplayMode();
}

void TMainForm::RestoreDisplayMode() {
    if (DisplayChanged != 1) return;
    // The program's own return at its end is not the player's choice.
    if (!QuitRequested) ChosenDisplay = 0;
    Screen->OffsetX = Screen->OffsetY = 0;
    MessageWindow->SetDisplayOffset(0, 0);
    TForm::SetWindowState(TWindowState::wsNormal);
    SetPosition(SavedLeft, SavedTop);
    SetBorderStyle(TBorderStyle::bsToolWindow);
    SetClientSize(kScreenWidth, kScreenHeight);
    SetWindowSize(SavedWidth, SavedHeight);
    Invalidate();
    SetFormStyle(TFormStyle::fsNormal);
    res1->Checked = false;
    res2->Checked = false;
    FirstRes->Checked = true;
}

void TMainForm::ToggleFullScreen() {
    if (FirstRes->Checked) res1Click();
    else RestoreDisplayMode();
}

TRect TMainForm::PictureRect() const {
    return TRect{Screen->OffsetX, Screen->OffsetY, Screen->OffsetX + kScreenWidth, Screen->OffsetY + kScreenHeight};
}

std::string TMainForm::TakeScreenshot() {
    const std::string path = NewScreenshotPath(ScreenshotFolder(SaveFolder));
    if (!SaveScreenshot(path.c_str(), PictureRect())) {
        std::fprintf(stderr, "kador: cannot write the screenshot %s\n", path.c_str());
        return {};
    }
    std::fprintf(stderr, "kador: screenshot saved to %s\n", path.c_str());
    return path;
}

void TMainForm::FormActivate(bool active) {
    if (MuteWhenInactive) SetOutputMuted(!active);
}

WindowSettings TMainForm::RememberedWindow() const {
    WindowSettings s;
    const bool normal = FirstRes->Checked;
    s.Width = normal ? WindowWidth() : SavedWidth;
    s.Height = normal ? WindowHeight() : SavedHeight;
    s.Display = ChosenDisplay;
    return s;
}

void TMainForm::ApplyWindowSettings(const WindowSettings& remembered, bool keepSize) {
    WindowSettings s = remembered;
    int screenWidth = 0, screenHeight = 0;
    AvailableScreenSize(screenWidth, screenHeight);
    ClampWindowSize(s, screenWidth, screenHeight);
    if (!keepSize && s.Width > 0 && s.Height > 0) {
        SetWindowSize(s.Width, s.Height);
        CenterOnScreen();
    }
    if (s.Display == 1) res1Click();
    else if (s.Display == 2) res2Click();
}

void TMainForm::ShowErrorBox(const char* text) {
    SetFormStyle(TFormStyle::fsNormal);
    ShowMessage(text);
}

// ---- Hand-overs ---------------------------------------------------------------------

void TMainForm::EnableSaveLoad(bool enabled) {
    Sload->Enabled = enabled;
    SSave->Enabled = enabled;
}

void TMainForm::DoPopup(bool enabled) {
    PopupMenu1.AutoPopup = enabled;
    if (enabled) ++WaitSerial;
}

void TMainForm::ClearMessageWindow(int mode) { MessageWindow->Clear(mode); }

void TMainForm::ClearPage(std::int32_t page, std::uint32_t colour) {
    Screen->ClearPage(page, colour);
    // The screen has been drawn: from now on the window repaints it.
    if (page == 0 && ScenarioThread) ScenarioThread->ScreenReady = 1;
}

void TMainForm::SpeedTest() {
    Screen->SpeedTest();
    SystemScreenActive = 0;
}

// GUI thread: the interpreter is blocked in this hand-over, or the title
// menu calls it while the interpreter waits for the menu's answer.
void TMainForm::WriteSystemFlags() {
    if (!ScenarioThread) return;
    ScenarioThread->CollectSystemFlags();
    StoredSettings settings;
    settings.SpeedTestTime = Screen->SpeedTestTime;
    settings.MusicSource = MusicSource;
    settings.WindowState = MessageWindow->DisplayState;
    settings.FastText = Pace.FastText;
    char path[kFolderCapacity + 16];
    std::snprintf(path, sizeof path, "%s%s", SaveFolder, "usr0.dat");
    // The game goes on without it, but the player is told once where it failed.
    if (!WriteSystemFlagsFile(path, ScenarioThread->FlagCache, settings) && !FlagsWriteReported) {
        FlagsWriteReported = true;
        std::fprintf(stderr, "kador: cannot write %s: the endings reached and the settings are not kept\n", path);
    }
    // The pictures seen are kept whenever the flags are: the end of the
    // story writes the flags but leaves by no title menu.
    BGraphic::SaveSeenList();
}

void TMainForm::ApplyStoredMusicSource(std::uint8_t source) {
    StoredMusicSource = source;
    SetMusicSource(StoredMusicSource);
}

// ---- Ending from the GUI side ------------------------------------------------------------

void TMainForm::ResumeToEnd() {
    ChosenItem = 0;
    HoverChoice = -1;
    ScenarioThread->PendingSeek = 0;
    ScenarioThread->Resume();
}

// The interpreter is blocked in a hand-over now and sees the request at its
// next statement; should it wait for the reader first (a choice item),
// EndCheck resumes it the way the quit item does.
void TMainForm::UnprintableCharacter() {
    if (!ScenarioThread) {
        if (Application) Application->Terminate();
        return;
    }
    ScenarioThread->EndRequested = 1;
    EndCheck.SetEnabled(true);
}

void TMainForm::CheckEndRequest() {
    if (!ScenarioThread || !ScenarioThread->EndRequested || (Application && Application->Terminated())) {
        EndCheck.SetEnabled(false);
        return;
    }
    if (ScenarioThread->Suspended()) ResumeToEnd();
}
