// SPDX-License-Identifier: GPL-3.0-or-later
// TMainForm: the program's one window. It owns the subsystems and wires them
// together: the text stage (text role), the screen (picture role), the music
// (sound role), the reader wait and the interpreter thread; itself it is the
// session (the pop-up menu's offer, the flags file, errors, quitting), the
// host of the system screens (screens/, the scene role) and the window the
// message window lives in. Its
// handlers turn the reader's clicks and keys into answers of the reader wait.
//
// Threads: every handler and operation here runs on the GUI thread. The
// interpreter runs a hand-over through Synchronize and is blocked while it
// runs; what both share around a wait is the ReaderWait (interp/ReaderWait.h).
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/DisplayModes.h"
#include "app/WindowSettings.h"
#include "audio/Music.h"
#include "graphics/BGraphic.h"
#include "interp/Host.h"
#include "interp/ReadText.h"
#include "platform/PreferencesDialog.h"
#include "interp/ReaderWait.h"
#include "platform/Files.h"
#include "platform/Form.h"
#include "platform/Menu.h"
#include "platform/Timer.h"
#include "platform/Types.h"
#include "save/SlotFile.h"
#include "screen/Screen.h"
#include "screens/SystemScreens.h"
#include "text/MessageWindow.h"
#include "text/TextStage.h"

class Scenario;

class TMainForm : public TForm, public TitleSession, public MessageWindowHost, public ScreenHost {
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
    void FormKeyUp(WORD Key, TShiftState shift) override;
    void FormMouseWheel(int steps, TShiftState shift, int X, int Y) override;
    void FormActivate(bool active) override;
    // Closing the window quits a story in progress: asked first when the
    // reader wants it, but never when the program closes it itself.
    void FormCloseQuery(bool& canClose) override;
    // The program closes the window (an end signal, the input script's
    // end): nothing is asked, and a question already open is answered.
    void CloseByProgram();
    // The pop-up opens only for a right click pressed in the same wait.
    bool PopupOnRelease() override { return RightPressWait == WaitSerial; }
    void FormDestroy() override;
    void Timer1Timer();

    // ---- Display ------------------------------------------------------------------
    // F12: the picture as a PNG file in $XDG_PICTURES_DIR/kador/ (else the
    // save folder); the path is said on standard error. Empty when not written.
    std::string TakeScreenshot();
    // The picture's part of the window canvas.
    TRect PictureRect() const;

    // The interpreter waits for the reader, or a system screen for the
    // pointer, or the story has ended: scripted input acts only then.
    bool WaitingForReader() const;
    // How many waits have offered the pop-up menu so far.
    std::int32_t WaitCount() const { return WaitSerial; }

    // ---- The session role ------------------------------------------------------------
    void EnableSaveLoad(bool enabled) override;
    void DoPopup(bool enabled) override;
    void QuitGame() override;
    void WriteSystemFlags() override;
    void ShowErrorBox(const char* text) override;
    void HaltProgram(int code) override;
    void ScenarioFinished() override;

    // ---- The message window's host ------------------------------------------------
    TForm& Window() override { return *this; }
    TextPace& TypingPace() override { return Text.Pace; }
    bool LeftButtonHeld() const override { return Mouse.LeftDown != 0; }
    bool ChoicePending() const override { return Reader.ChosenItem < 0; }
    void UnprintableCharacter() override;

    // ---- The system screens' host and the title menu's session ----------------------------
    PointerState& Pointer() override { return Mouse; }
    void WaitForPointer() override;
    void WaitLeftButtonUp() override;
    void ProcessPendingEvents() override;
    void TitleMenuShown(bool shown) override;
    bool GameCleared() const override;
    void EndFromTitleMenu() override;

    // ---- Subsystems -----------------------------------------------------------------
    TextStage Text;
    Music Audio{*this};
    std::unique_ptr<::Screen> Screen;
    std::unique_ptr<SystemScenes> Scenes;
    // The display states; what the next run starts with is applied once FormCreate is done.
    std::unique_ptr<DisplayModes> Displays;
    ReaderWait Reader;
    Scenario* ScenarioThread = nullptr;  // cleared on the GUI thread when the thread ends

    // ---- Components ------------------------------------------------------------------
    TTimer Timer1;
    TPopupMenu PopupMenu1;
    TMenuItem *cancel, *NextSelect, *Sload, *SSave, *DispMenu, *res1, *res2, *FirstRes, *MusicMenu, *CD1, *Midi,
        *None, *frameon, *Fast, *Normal, *TextON, *TextOFF, *help, *SQuit, *Prefs;
    TMenuItem* Load[kSlotCount + 1] = {};  // Load[1] .. Load[20]
    TMenuItem* Save[kSlotCount + 1] = {};  // Save[1] .. Save[20]

    // ---- Folders -----------------------------------------------------------------------
    char GameFolder[kFolderCapacity] = {};
    char SaveFolder[kFolderCapacity] = {};

    // ---- Mouse, system screens, the end -----------------------------------------------
    PointerState Mouse;
    std::uint8_t TitleMenuActive = 0;
    std::uint8_t PointerWait = 0;  // a system screen waits for the pointer
    bool MuteWhenInactive = false;
    bool ClosingByProgram = false;  // CloseByProgram was called: nothing is asked
    bool AskingToClose = false;     // FormCloseQuery's question is open

    // Save slots (n = 1..20). A slot that cannot be written keeps its old
    // file; one that cannot be read whole, or holds more than the tables,
    // is refused and changes nothing.
    void LoadSlot(int n) override;
    void SaveSlot(int n);
    // F5 and F9: the quick slot, wherever the pop-up's save or load items
    // could be picked; each says on the window, briefly, what it did.
    void QuickSave();
    void QuickLoad();
    // "A": auto mode on or off.
    void ToggleAutoMode();
    // Shift+F10, the menu key: the pop-up where a right click would open it.
    void OpenPopupByKey();
    // The lines read, kept in "read.dat" in the save folder: written at the
    // story's end, the title menu's quit and the program's end (by the
    // entry point once the interpreter has ended).
    ReadText ReadLines;
    bool ReadLinesKept = false;  // the script was read and the record is in use
    void SaveReadLines();
    // The reader's preferences: the volumes, auto mode's pause, what Ctrl
    // skips, the question before quitting, the pages' text to the clipboard.
    // Kept in PreferencesFile when the dialog confirms them (empty: not kept).
    ReaderPreferences Preferences;
    std::string PreferencesFile;
    void ApplyPreferences(const ReaderPreferences& prefs);
    // F2 and the pop-up's last item.
    void OpenPreferences();
    // How long the window's notices stay.
    static constexpr int kNoticeMs = 1500;

private:
    void BuildPopupMenu();
    // The items' check marks and the cancel item as the state stands.
    void RefreshMenuMarks();
    void StopInterpreter();
    bool LoadSlotFrom(const std::string& path);
    // Page Up / Down and the wheel: the history steps back or forward, as
    // the message window's buttons do.
    void ScrollHistory(bool back, int steps);
    // Auto mode's timer: answers a page wait once its pause has passed.
    void AutoModeTick();
    void StartReadSkip();
    // Arrows and Enter on a system screen; false for other keys.
    bool KeyOnSystemScreen(WORD key);
    void EndAutoMode();
    // After a half-width character: ends the reader's wait, should the
    // interpreter wait for the reader, until its end procedure has begun.
    void CheckEndRequest();
    // The reader's pick and cancel of the choice on screen.
    void PickChoice();
    void CancelChoice();

    TTimer EndCheck;
    // Auto mode and a held Ctrl: the waits they answer are watched.
    TTimer AutoTimer;
    bool ControlDown = false;  // Ctrl pressed and not yet released
    std::int32_t AutoWait = -1;      // the wait (WaitSerial) auto mode times
    std::uint32_t AutoWaitStart = 0;  // when it was first seen
    std::uint8_t ScreenWasReady = 0;     // the interpreter's ScreenReady when it ended
    // Counts the waits that offered the pop-up menu; RightPressWait is the
    // one the last right-button press fell in (-1: none).
    std::int32_t WaitSerial = 0;
    std::int32_t RightPressWait = -1;
    std::uint8_t FlagsWriteReported = 0;  // "usr0.dat" could not be written, and it was said
    bool ReadLinesWriteReported = false;

public:
    // ---- The end and the display, as the window's tests read them -------------------
    // Set by QuitGame; FormDestroy then does nothing.
    std::atomic<std::uint8_t> ShutdownDone{0};
    // The program's exit status: 1 once the story has stopped on an error.
    int ExitStatus = 0;
};
