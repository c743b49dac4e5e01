// SPDX-License-Identifier: GPL-3.0-or-later
// TMainForm: construction, lifecycle and the small shared operations.
#include "app/MainForm.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/Preferences.h"
#include "interp/Scenario.h"
#include "interp/SystemFlags.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Encoding.h"
#include "platform/MediaPlayer.h"
#include "platform/Sjis.h"
#include "resources/Icon.h"

TMainForm::TMainForm(const char* gameFolder, std::FILE* trace, const char* saveFolder) : Text(gameFolder) {
    // The form description: timer and pop-up menu.
    BuildPopupMenu();
    PopupMenu = &PopupMenu1;
    PopupMenu1.AutoPopup = false;
    PopupMenu1.OnPopup = [this] { RefreshMenuMarks(); };
    Timer1.SetInterval(250);
    Timer1.OnTimer = [this] { Timer1Timer(); };
    // Under the virtual clock the timer ticks only in the virtual time a
    // scripted wait lets pass, so the wait mark's frames do not depend on
    // how fast the machine runs.
    Timer1.SetEnabled(!Clock::IsVirtual());
    EndCheck.SetInterval(10);
    EndCheck.OnTimer = [this] { CheckEndRequest(); };
    AutoTimer.SetInterval(50);
    AutoTimer.SetEnabled(false);
    AutoTimer.OnTimer = [this] { AutoModeTick(); };
    SetCaption("カドール");
    int iconCount = 0;
    const IconPicture* icon = ProgramIconPictures(iconCount);
    for (int i = 0; i < iconCount; ++i) AddIconPicture(icon[i].Png, icon[i].Size);

    // Client area, centred; the canvas font.
    SetClientSize(kScreenWidth, kScreenHeight);
    CenterOnScreen();
    Canvas().Font.Height = 16;
    Canvas().Font.Color = clWhite;

    // Folders.
    std::snprintf(GameFolder, sizeof GameFolder, "%s", gameFolder);
    std::snprintf(SaveFolder, sizeof SaveFolder, "%s", saveFolder ? saveFolder : gameFolder);
    char musicFolder[kFolderCapacity], graphicsFolder[kFolderCapacity];
    std::snprintf(musicFolder, sizeof musicFolder, "%smusic/", GameFolder);
    std::snprintf(graphicsFolder, sizeof graphicsFolder, "%sGraphics/", GameFolder);
    Audio.SetFolders(GameFolder, musicFolder);

    // The message window, then the screen over it: the five pictures and the pages.
    Text.MessageWindow->AttachWindow(*this);
    Screen = std::make_unique<::Screen>(*this, *Text.MessageWindow, Text.Pace);
    Text.Picture = &Screen->ScreenImage();
    Text.ChoiceArea = &Screen->PageRects[7];
    Displays = std::make_unique<DisplayModes>(*this, *Screen, *Text.MessageWindow);
    Text.SkipEnded = [this] { Audio.EndSkip(); };
    Text.LineShown = [this] { Screen->MarkDestinationForRebuild(); };
    Scenes = std::make_unique<SystemScenes>(
        ScreenContext{*this, *Screen, Text, Audio, *this, GameFolder, SaveFolder}, *this);

    // Picture folders and the seen list.
    BGraphic::SetImageFolder(graphicsFolder);
    BGraphic::SetDataFolder(SaveFolder);
    Screen->ScreenImage().LoadSeenList(GameFolder);

    if (Application) Application->HelpFile = std::string(GameFolder) + "Pelvan.hlp";
    // Messages said while the story runs name its statement's line.
    SetMessageOrigin([this] { return ScenarioThread ? ScenarioThread->WhereNow() : std::string(); });

    // The interpreter: it starts at once and waits for FormReady.
    ScenarioThread = new Scenario(ScenarioHost{Text, *Screen, Audio, *Scenes, *this}, Reader, GameFolder, trace,
                                  SaveFolder);
    // The lines read of this script (the interpreter waits for FormReady
    // before its first statement).
    std::vector<std::uint8_t> script;
    if (ReadWholeFile((std::string(GameFolder) + "maincon.scs").c_str(), script, std::size_t{64} << 20)) {
        std::string problem;
        ReadLines.Load(std::string(SaveFolder) + "read.dat", ReadText::KeyOf(script.data(), script.size()),
                       script.size(), problem);
        if (!problem.empty())
            std::fprintf(stderr, "kador: %sread.dat is %s: what has been read starts afresh\n", SaveFolder,
                         problem.c_str());
        ReadLinesKept = true;
        ScenarioThread->ReadLines = &ReadLines;
    }
    Audio.SetMusicSource(kSourceMidi);
    RefreshMenuMarks();
}

TMainForm::~TMainForm() {
    EndCheck.SetEnabled(false);
    SetMessageOrigin(nullptr);
}

void TMainForm::FormCreate() {
    // Full screen never changes the desktop's mode: both display states are
    // always there, the picture itself and the 800 x 600 canvas.
    Displays->ModesKnown = 1;
    Reader.SetFormReady();
}

void TMainForm::FormPaint() {
    const bool ready = ScenarioThread ? ScenarioThread->ScreenReady : ScreenWasReady;
    if (ready || Screen->SystemScreenActive) Screen->RepaintWindow();
}

void TMainForm::Timer1Timer() {
    Audio.VolumeTimerTick(Timer1.Interval());
    // The suspended state is read first: WaitMode is only stable then.
    if (Reader.Suspended() && Reader.WaitMode == Wait::PageEnd) Text.MessageWindow->AnimateWaitMark();
}

bool TMainForm::WaitingForReader() const {
    if (PointerWait || !ScenarioThread) return true;
    // A page wait in auto mode ends by itself, and so does a page read
    // before while Ctrl is held.
    if ((Text.AutoMode || (ControlDown && (Text.SkipUnread || (ReadLinesKept && !Reader.PageUnread)))) && Reader.Waiting() &&
        Reader.WaitMode == Wait::PageEnd && !Text.InputBlocked())
        return false;
    return Reader.Waiting();
}

void TMainForm::ToggleAutoMode() {
    if (Text.AutoMode) {
        EndAutoMode();
        return;
    }
    Text.AutoMode = true;
    AutoWait = -1;
    AutoTimer.SetEnabled(true);
    ShowNotice("オートモード：入", kNoticeMs);
}

void TMainForm::EndAutoMode() {
    if (!Text.AutoMode) return;
    Text.AutoMode = false;
    AutoTimer.SetEnabled(ControlDown);
    ShowNotice("オートモード：切", kNoticeMs);
}

void TMainForm::AutoModeTick() {
    StartReadSkip();
    if (!Text.AutoMode) {
        if (!ControlDown) AutoTimer.SetEnabled(false);
        return;
    }
    if (!Reader.Waiting() || Reader.WaitMode != Wait::PageEnd || Text.InputBlocked()) {
        AutoWait = -1;
        return;
    }
    const std::uint32_t pause = Text.AutoPause();
    if (AutoWait != WaitSerial) {
        AutoWait = WaitSerial;
        AutoWaitStart = Clock::GetTickCount();
        // The virtual clock lets the pause pass at once.
        if (Clock::IsVirtual()) Clock::Sleep(pause);
    }
    if (Clock::GetTickCount() - AutoWaitStart < pause) return;
    AutoWait = -1;
    Reader.Continue();
}

void TMainForm::RefreshMenuMarks() {
    cancel->Enabled = Text.CancelOffered;
    Midi->Checked = Audio.MenuSource == kSourceMidi;
    CD1->Checked = Audio.MenuSource == kSourceCd;
    None->Checked = Audio.MenuSource == kSourceNone;
    Fast->Checked = Text.Pace.FastText != 0;
    Normal->Checked = Text.Pace.FastText == 0;
    TextON->Checked = Text.TextOn();
    TextOFF->Checked = !Text.TextOn();
    res1->Checked = Displays->Current() == kDisplayFull;
    res2->Checked = Displays->Current() == kDisplayHalf;
    FirstRes->Checked = Displays->Current() == kDisplayWindow;
}

// The common end of QuitGame and FormDestroy: the volume restored, the music
// stopped, the interpreter ended.
void TMainForm::StopInterpreter() {
    Audio.RestoreVolumeNow();
    Audio.MusicCommand(kMusicStop, "", 0);
    if (ScenarioThread) {
        ScenarioThread->Terminate();
        if (Reader.Suspended()) {
            Reader.Continue();
            Text.CancelOffered = false;
        }
    }
}

void TMainForm::QuitGame() {
    ShutdownDone = 1;
    Mouse.QuitRequested = 1;
    Displays->Restore(/*programEnding=*/true);
    Clock::Sleep(100);
    StopInterpreter();
    if (Application) Application->Terminate();
}

void TMainForm::FormDestroy() {
    if (ShutdownDone) return;
    StopInterpreter();
}

void TMainForm::ScenarioFinished() {
    // The program ends from the window (closed, Alt+F4, an end signal) and
    // not through the end procedure, which has written them: the endings
    // reached, the seen pictures and the settings are kept all the same.
    // The interpreter is blocked in this hand-over, its variables still.
    if (ScenarioThread && !ShutdownDone && ScenarioThread->SystemFlagsRead) WriteSystemFlags();
    if (ScenarioThread) {
        ScreenWasReady = ScenarioThread->ScreenReady;
        Reader.Detach(*ScenarioThread);
    }
    ScenarioThread = nullptr;
}

void TMainForm::HaltProgram(int code) {
    if (Application) Application->Halt(code);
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

void TMainForm::ShowErrorBox(const char* text) {
    SetFormStyle(TFormStyle::fsNormal);
    ShowMessage(text);
}

// ---- The session role ------------------------------------------------------------------

void TMainForm::EnableSaveLoad(bool enabled) {
    Sload->Enabled = enabled;
    SSave->Enabled = enabled;
}

void TMainForm::DoPopup(bool enabled) {
    PopupMenu1.AutoPopup = enabled;
    if (enabled) ++WaitSerial;
}

// GUI thread: the interpreter is blocked in this hand-over, or the title
// menu calls it while the interpreter waits for the menu's answer.
void TMainForm::WriteSystemFlags() {
    if (!ScenarioThread) return;
    ScenarioThread->CollectSystemFlags();
    StoredSettings settings;
    settings.SpeedTestTime = Screen->SpeedTestTime;
    settings.MusicSource = Audio.SourceToStore();
    settings.WindowState = Text.MessageWindow->DisplayState;
    settings.FastText = Text.Pace.FastText;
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
    SaveReadLines();
}

// GUI thread, while the interpreter is blocked in a hand-over, waits, or has ended.
void TMainForm::SaveReadLines() {
    if (!ReadLinesKept) return;
    const std::string path = std::string(SaveFolder) + "read.dat";
    if (!ReadLines.Save(path) && !ReadLinesWriteReported) {
        ReadLinesWriteReported = true;
        std::fprintf(stderr, "kador: cannot write %s: what has been read is not kept\n", path.c_str());
    }
}

// ---- Ending from the GUI side ------------------------------------------------------------

// The interpreter is blocked in a hand-over now and sees the request at its
// next statement; should it wait for the reader first (a choice item),
// EndCheck ends that wait the way the quit item does.
void TMainForm::UnprintableCharacter() {
    // The story stops on an error: the program ends with a status that says so.
    ExitStatus = 1;
    if (!ScenarioThread) {
        if (Application) Application->Terminate();
        return;
    }
    Reader.RequestEnd();
    EndCheck.SetEnabled(true);
}

void TMainForm::CheckEndRequest() {
    if (!ScenarioThread || !ScenarioThread->EndRequested || (Application && Application->Terminated())) {
        EndCheck.SetEnabled(false);
        return;
    }
    if (!Reader.Suspended()) return;
    Text.HoverChoice = -1;
    Reader.RequestEnd();
}

// ---- The system screens' host and the title menu's session -------------------------------------

// One wait for the window's events while a system screen waits for the
// pointer: scripted input acts here. A closed window ends the menu as its
// quit item does.
void TMainForm::WaitForPointer() {
    if (!Application || Application->Terminated()) {
        Mouse.QuitRequested = 1;
        return;
    }
    PointerWait = 1;
    Application->HandleMessage();
    PointerWait = 0;
    if (Application->Terminated()) Mouse.QuitRequested = 1;
}

void TMainForm::WaitLeftButtonUp() {
    bool previous = false;
    for (;;) {
        const bool down = Mouse.LeftDown != 0;
        if (!down && !previous) return;
        previous = down;
        if (!Application || Application->Terminated()) return;
        // Down: its release is on the way. Up but down before: one more pass
        // over what is queued, without waiting for more.
        if (down) Application->HandleMessage();
        else Application->ProcessMessages();
    }
}

void TMainForm::ProcessPendingEvents() {
    if (!Application) return;
    PointerWait = 1;
    if (Application->OnIdle) Application->OnIdle();
    Application->ProcessMessages();
    PointerWait = 0;
}

void TMainForm::TitleMenuShown(bool shown) {
    TitleMenuActive = shown ? 1 : 0;
    frameon->Enabled = !shown;
    NextSelect->Enabled = !shown;
    if (shown) Canvas().Brush.Color = clWhite;
}

bool TMainForm::GameCleared() const { return ScenarioThread && ScenarioThread->FlagCache[kClearGame] != 0; }

void TMainForm::EndFromTitleMenu() {
    WriteSystemFlags();
    BGraphic::SaveSeenList();
    Displays->Restore(Mouse.QuitRequested != 0);
    Audio.RestoreVolumeNow();
    // The story does not go on behind a program that is ending.
    if (ScenarioThread) ScenarioThread->Terminate();
    if (Application) Application->Terminate();
}

void TMainForm::ApplyPreferences(const ReaderPreferences& prefs) {
    Preferences = prefs;
    Preferences.Clamp();
    SetReaderVolumes(Preferences.MusicVolume, Preferences.EffectVolume);
    Text.AutoPauseBaseMs = Preferences.AutoPauseBaseMs;
    Text.AutoPausePerCharacterMs = Preferences.AutoPausePerCharacterMs;
    Text.SkipUnread = Preferences.SkipAllText;
    Text.Pace.ClickShowsPage = Preferences.ClickShowsPage;
    if (Preferences.CopyPagesToClipboard)
        Text.PageFinished = [](const std::string& sjis) { SetClipboardText(SjisToUtf8(sjis)); };
    else
        Text.PageFinished = nullptr;
}

void TMainForm::OpenPreferences() {
    ReaderPreferences edited = Preferences;
    if (!EditPreferences(edited)) return;
    ApplyPreferences(edited);
    if (!PreferencesFile.empty() && !WritePreferences(PreferencesFile, Preferences))
        ShowMessage(PreferencesFile + "に環境設定を書き込めません。");
}
