// TMainForm: the program's one window and the hub of the system. It owns the
// screen, the message window, the pop-up menu and the interpreter thread,
// holds the state more than one subsystem reads, and is the interpreter's
// host: every hand-over (ScenarioHost) is one of its operations.
//
// Threads: every handler and operation here runs on the GUI thread. The
// interpreter runs a hand-over through Synchronize and is blocked while it
// runs; it writes the wait members only before it suspends itself, and the
// handlers change them only while it is suspended.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/WindowSettings.h"
#include "audio/Music.h"
#include "graphics/BGraphic.h"
#include "interp/Host.h"
#include "platform/Files.h"
#include "platform/Form.h"
#include "platform/Menu.h"
#include "platform/Timer.h"
#include "platform/Types.h"
#include "save/SlotFile.h"
#include "screens/ButtonScreens.h"
#include "screen/Screen.h"
#include "text/HeroNames.h"
#include "text/MessageWindow.h"
#include "text/TextPace.h"

class Scenario;
struct ChoiceMenu;

class TMainForm : public TForm, public ScenarioHost, public MessageWindowHost {
public:
    // gameFolder: the game's folder with a trailing "/", shorter than
    // kFolderCapacity - 16 (the entry point checks it). trace: the statement
    // trace the interpreter writes, or null. saveFolder: where the slots,
    // "usr0.dat" and "prof.dat" are written, likewise (null: the game folder).
    explicit TMainForm(const char* gameFolder, std::FILE* trace = nullptr, const char* saveFolder = nullptr);
    ~TMainForm() override;

    // ---- Handlers --------------------------------------------------------------
    void FormCreate() override;
    void FormPaint() override;
    void FormMouseDown(TMouseButton button, TShiftState shift, int X, int Y) override;
    void FormMouseUp(TMouseButton button, TShiftState shift, int X, int Y) override;
    void FormMouseMove(TShiftState shift, int X, int Y) override;
    void FormKeyDown(WORD& Key, TShiftState shift) override;
    void FormActivate(bool active) override;
    // The pop-up opens only for a right click pressed in the same wait.
    bool PopupOnRelease() override { return RightPressWait == WaitSerial; }
    void FormClose() override {}
    void FormCloseQuery(bool& CanClose) override {}
    void FormDestroy() override;
    void Timer1Timer();

    // ---- Operations other parts call -----------------------------------------
    void SetTextSpeed(bool fast) override;
    void SetWindowState(std::int32_t state);

    // Music (the state machine lives in Audio; these are its operations).
    void SetMusicSource(std::uint8_t source) { Audio.SetMusicSource(source); }
    void CheckMusicMenu(std::uint8_t source);
    void OpenMusic() { Audio.OpenMusic(); }
    void PlayMusic() { Audio.PlayMusic(); }
    void PauseMusic() { Audio.PauseMusic(); }
    void StopMusic(std::int32_t fadeSeconds) { Audio.StopMusic(fadeSeconds); }
    bool EnsureCdReady() { return Audio.EnsureCdReady(); }
    std::int32_t FindCdTrack(const char* name) const { return Audio.FindCdTrack(name); }
    void MediaPlayer1Notify() { Audio.MediaPlayer1Notify(); }
    // A line of the program's own mixer (0..65535).
    std::uint32_t GetMixerVolume(std::int32_t line) { return Audio.GetMixerVolume(line); }
    void SetMixerVolume(std::int32_t line, std::int32_t level);
    // A volume restore still pending is done now (the title menu's end).
    void RestoreVolumeNow() { Audio.RestoreVolumeNow(); }
    void RestoreDisplayMode();
    // The display items: the picture full screen, the 800 x 600 canvas full
    // screen (the picture at (80, 60)); neither changes the display's mode.
    void res1Click();
    void res2Click();
    // Alt+Enter, F11: between the normal window and full screen.
    void ToggleFullScreen();
    // F12: the picture as a PNG file in $XDG_PICTURES_DIR/kador/ (else the
    // save folder); the path is said on standard error. Empty when not written.
    std::string TakeScreenshot();
    // The picture's part of the window canvas.
    TRect PictureRect() const;
    // What the next run starts with; applying it needs FormCreate done.
    WindowSettings RememberedWindow() const;
    void ApplyWindowSettings(const WindowSettings& settings, bool keepSize);

    TMyGraphic& ScreenImage() { return Screen->ScreenImage(); }
    // Copies r of picture to the window: the one way anything reaches it.
    void Present(TBitmap& picture, const TRect& r) { Screen->Present(picture, r); }

    // The interpreter is suspended in a user wait, or has ended: the program
    // waits for the reader (scripted input acts only then).
    bool WaitingForReader() const;

    // ---- The interpreter's host: wait-time state --------------------------------
    bool InSkipMode() const override { return Pace.SkipMode != 0; }
    void SetSkipMode(std::uint8_t value) override { Pace.SkipMode = value; }

    // ---- Hand-overs (run through Synchronize by the interpreter) ---------------
    void ShowText(const char* text) override;
    void PreparePageWait(bool clearFirst) override;
    void NextTextLine() override;
    void ShowChoices(ChoiceMenu& menu) override;
    void EnableSaveLoad(bool enabled) override;
    void DoPopup(bool enabled) override;
    void SetTextMode(bool shown) override;
    void ApplyWindowState(std::int32_t state) override { SetWindowState(state); }
    void ClearMessageWindow(int mode) override;
    void SetCharDelay(std::int32_t ms) override { Pace.CharDelay = ms; }
    void SetEffectPause(std::int32_t ms) override { Screen->EffectPause = ms; }
    void LoadPage(std::int32_t page, const char* file) override { Screen->LoadPage(page, file); }
    void SetPageLayer(std::int32_t page, std::int32_t layer, const char* file, std::int32_t x,
                      std::int32_t y) override {
        Screen->SetPageLayer(page, layer, file, x, y);
    }
    void SetPageLayerOpacity(std::int32_t page, std::int32_t layer, std::int32_t level) override {
        Screen->SetPageLayerOpacity(page, layer, level);
    }
    void SetPageView(const PageView& v) override {
        Screen->SetPageView(v.Page, v.Source, v.X, v.Y, v.Width, v.Height);
    }
    void LoadClickMap(const char* file) override;
    void ClearPage(std::int32_t page, std::uint32_t colour) override;
    void CopyPage(std::int32_t dst, std::int32_t src) override { Screen->CopyPage(dst, src); }
    void CopyBlock(const BlockCopy& b) override {
        Screen->CopyBlock(b.Dst, b.DstX, b.DstY, b.Src, b.SrcX, b.SrcY, b.Width, b.Height);
    }
    void TypeCaption(std::int32_t page, std::int32_t x, std::int32_t y, const char* text) override {
        Screen->TypeCaption(page, x, y, text);
    }
    void LineWipe(std::int32_t dst, std::int32_t src, std::int32_t mode) override { Screen->LineWipe(dst, src, mode); }
    void PatternDissolve(std::int32_t dst, std::int32_t src, std::int32_t mode) override {
        Screen->PatternDissolve(dst, src, mode);
    }
    void ColourFade(std::int32_t dst, std::int32_t src, std::int32_t mode) override {
        Screen->ColourFade(dst, src, mode);
    }
    void CrossFade(std::int32_t dst, std::int32_t src, std::int32_t mode) override { Screen->CrossFade(dst, src, mode); }
    void MaskWipe(std::int32_t dst, std::int32_t src, std::int32_t mode) override { Screen->MaskWipe(dst, src, mode); }
    void StoreEffectOperands(std::int32_t dst, std::int32_t src, std::int32_t mode) override {
        Screen->StoreEffectOperands(dst, src, mode);
    }
    void ScrollPicture(const ScrollRequest& r) override { Screen->ScrollPicture(r.Dst, r.Src, r.Axis, r.Step, r.Area); }
    void MusicCommand(std::int32_t kind, const char* name, std::int32_t seconds) override;
    void SoundCommand(std::int32_t kind, const char* name) override;
    void ApplyStoredMusicSource(std::uint8_t source) override;
    void ShowLogo() override;
    void PlayCallScene(std::int32_t scene) override;
    void PlayStaffRoll() override;
    void SpeedTest() override;
    void SetSpeedTestTime(std::int32_t ms) override { Screen->SpeedTestTime = ms; }
    void ShowTitleMenu(std::int32_t endArgument) override;
    void QuitGame() override;
    void WriteSystemFlags() override;
    void ShowErrorBox(const char* text) override;
    void ScenarioFinished() override;

    // ---- The message window's host ------------------------------------------------
    TForm& Window() override { return *this; }
    TextPace& TypingPace() override { return Pace; }
    bool LeftButtonHeld() const override { return LeftButtonDown != 0; }
    bool ChoicePending() const override { return ChosenItem < 0; }
    void UnprintableCharacter() override;

    // Resumes the interpreter if it is suspended (WaitMode Nothing first).
    void ResumeInterpreter();
    bool InterpreterSuspended() const;

    // ---- Components --------------------------------------------------------------
    TTimer Timer1;
    TPopupMenu PopupMenu1;
    TMenuItem *cancel, *NextSelect, *Sload, *SSave, *DispMenu, *res1, *res2, *FirstRes, *MusicMenu, *CD1, *Midi,
        *None, *frameon, *Fast, *Normal, *TextON, *TextOFF, *help, *SQuit;
    TMenuItem* Load[kSlotCount + 1] = {};  // Load[1] .. Load[20]
    TMenuItem* Save[kSlotCount + 1] = {};  // Save[1] .. Save[20]

    // ---- Folders -------------------------------------------------------------------
    char GameFolder[kFolderCapacity] = {};
    char GraphicsFolder[kFolderCapacity] = {};
    char MusicFolder[kFolderCapacity] = {};
    char SaveFolder[kFolderCapacity] = {};

    // ---- Screen and text ---------------------------------------------------------------
    TextPace Pace;
    TBitmap ClickMap;
    TRect MessageRect{};
    std::unique_ptr<TMessageWindow> MessageWindow;
    std::unique_ptr<::Screen> Screen;
    std::int32_t SavedWindowState = -1;

    // ---- Interpreter link ------------------------------------------------------------------
    Scenario* ScenarioThread = nullptr;  // cleared on the GUI thread when the thread ends
    std::uint8_t ScreenWasReady = 0;     // the interpreter's ScreenReady when it ended
    std::uint8_t InputBlocked = 1;
    std::int32_t HoverChoice = -1;
    ChoiceMenu* CurrentMenu = nullptr;   // the menu ShowChoices put up
    std::uint8_t RegionWait = 0;
    std::uint8_t StopSkipRequest = 0;
    // Counts the waits that offered the pop-up menu; RightPressWait is the
    // one the last right-button press fell in (-1: none).
    std::int32_t WaitSerial = 0;
    std::int32_t RightPressWait = -1;
    std::uint8_t FlagsWriteReported = 0;  // "usr0.dat" could not be written, and it was said
    // Set by QuitGame; FormDestroy then does nothing.
    std::atomic<std::uint8_t> ShutdownDone{0};

    // ---- Mouse and system screens ------------------------------------------------------------
    std::int32_t MouseX = 0, MouseY = 0;
    std::uint8_t LeftButtonDown = 0;
    std::uint8_t SystemScreenActive = 0;
    std::uint8_t TitleMenuActive = 0;
    std::uint8_t QuitRequested = 0;

    THeroNames HeroNames{};

    // ---- Music: the members live in Audio, under the same names here ------------------------------
    Music Audio{*this};
    std::uint8_t& MusicSource = Audio.MusicSource;
    std::uint8_t& StoredMusicSource = Audio.StoredMusicSource;
    char (&MusicName)[14] = Audio.MusicName;
    std::uint8_t& MusicState = Audio.MusicState;
    std::int32_t& SavedVolume = Audio.SavedVolume;
    std::int32_t& VolumeRestoreDelay = Audio.VolumeRestoreDelay;
    std::uint8_t& VolumeRestorePending = Audio.VolumeRestorePending;
    std::int32_t& FadeLine = Audio.FadeLine;
    TMediaPlayer& MediaPlayer1 = Audio.MediaPlayer1;
    TMediaPlayer& MediaPlayer2 = Audio.MediaPlayer2;

    // ---- Display ------------------------------------------------------------------------------------
    std::int32_t ScreenBits = 0;
    std::int32_t FullScreenMode = -1, HalfScreenMode = -1;
    std::int32_t SavedLeft = 0, SavedTop = 0;
    std::uint8_t DisplayChanged = 0;
    std::int32_t SavedWindowCount = 0;
    // The normal window's size when it was left (it may have been resized).
    std::int32_t SavedWidth = 0, SavedHeight = 0;
    // The display state the player chose last (0 normal, 1 full, 2 half):
    // the program's own return to the window at its end keeps it.
    std::int32_t ChosenDisplay = 0;
    bool MuteWhenInactive = false;

    // ---- Input steps shared by the handlers --------------------------------------
    void PickChoice();    // the highlighted choice becomes the answer and is counted
    void CancelChoice();  // the menu's cancel item is the answer (menus with one only)
    void ShowMessageWindowByUser();
    void HideMessageWindowByUser();
    std::int32_t ClickMapRegion(int x, int y) const;

    // ---- The title menu and its screens (TitleMenu.cpp, NameEntry.cpp) ----------
    // Each screen returns the title menu's next state (screens/ButtonScreens.h).
    int RunButtonScreen(const ButtonScreen& screen);
    int LoadScreen();
    int NameEntry();
    int ShowGallery(int set);
    // One page of the gallery from entry offset of names (count of them) on
    // the screen picture, presented: Images[1] the plain picture, [3] the
    // thumbnail sheet, [4] the placeholder's picture.
    void DrawGalleryPage(const std::vector<std::string>& names, int count, int offset);
    int MusicRoom(int page);
    std::string MusicTableRow(int row);
    // Shows the plain picture, lights the button under the pointer and
    // returns the one clicked (or the lit one when a quit ends the wait).
    int ButtonMenu(const ButtonRect* rects, int count);
    // The button under the pointer lit, the one it left put back.
    void TrackButtons(const ButtonRect* rects, int count, int& hover);
    void PlayClick();
    void CopyToScreen(TMyGraphic& picture, const TRect& r);
    // Handles the window's events until the left button is up.
    void WaitLeftButtonUp();
    // One wait for the window's events (scripted input acts).
    void WaitForPointer();
    std::uint8_t PointerWait = 0;  // a system screen waits for the pointer

    // Save slots (n = 1..20). A slot that cannot be written keeps its old
    // file; one that cannot be read whole, or holds more than the tables,
    // is refused and changes nothing.
    void LoadSlot(int n);
    void SaveSlot(int n);

private:
    void BuildPopupMenu();
    void StopInterpreter();
    // The interpreter, suspended in a wait, goes on to its end procedure:
    // no item picked, reading from the start.
    void ResumeToEnd();
    // After a half-width character: resumes the interpreter, should it wait
    // for the reader, until its end procedure has begun.
    void CheckEndRequest();
    TTimer EndCheck;
};
