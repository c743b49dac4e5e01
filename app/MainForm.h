// TMainForm: the program's one window and the hub of the system. It owns the
// pictures, the message window, the pop-up menu and the interpreter thread,
// and holds every piece of state that more than one subsystem reads.
//
// Threads: every handler and operation here runs on the GUI thread. The
// interpreter writes the hand-over arguments (Request*, DstPage, ...) and then
// runs an operation through Synchronize; it writes the wait members only
// before it suspends itself, and the handlers change them only while it is
// suspended. The few members either side may touch while the other runs are
// atomic.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "graphics/BGraphic.h"
#include "platform/Form.h"
#include "platform/Menu.h"
#include "platform/Timer.h"
#include "platform/Types.h"

class Scenario;
class TMessageWindow;
struct ChoiceMenu;

// Capacity of the folder members (the executable's folder with a trailing
// separator, and the sub-folders). Longer folders are refused at start.
constexpr int kFolderCapacity = 1024;

// The hero's names, stored as one 96-byte block in save slots.
struct THeroNames {
    char FamilyNameKana[16];
    char GivenNameKana[16];
    char FamilyNameKanji[16];
    char GivenNameKanji[16];
    char GivenNameSpelled[16];
    char GivenNameStutter[16];
};
static_assert(sizeof(THeroNames) == 96);

// Set by QuitGame; FormDestroy then does nothing.
extern std::atomic<std::uint8_t> ShutdownDone;

// The state of the run-time library's rand() (x = x * 22695477 + 1 from
// x = 1) after n draws.
constexpr std::uint32_t RandStateAfter(int n) {
    std::uint32_t x = 1;
    for (int i = 0; i < n; ++i) x = x * 22695477u + 1u;
    return x;
}

class TMainForm : public TForm {
public:
    // gameFolder: the game's folder with a trailing "/", shorter than
    // kFolderCapacity - 16 (the entry point checks it).
    explicit TMainForm(const char* gameFolder);
    ~TMainForm() override;

    // ---- Handlers --------------------------------------------------------------
    void FormCreate() override;
    void FormPaint() override;
    void FormMouseDown(TMouseButton button, TShiftState shift, int X, int Y) override;
    void FormMouseUp(TMouseButton button, TShiftState shift, int X, int Y) override;
    void FormMouseMove(TShiftState shift, int X, int Y) override;
    void FormKeyDown(WORD& Key, TShiftState shift) override;
    void FormClose() override {}
    void FormCloseQuery(bool& CanClose) override {}
    void FormDestroy() override;
    void Timer1Timer();

    // ---- Operations other parts call -----------------------------------------
    void QuitGame();
    void SetInputEnabled(std::uint8_t value) { InputEnabled = value; }
    void SetSkipMode(std::uint8_t value) { SkipMode = value; }
    void SetTextSpeed(std::uint8_t value);
    void SetWindowState(std::int32_t state);
    void SetTextMode();
    // First byte position of the n bytes of pattern in text, or -1.
    static int FindText(const char* text, const char* pattern, int n);
    // Replaces the first occurrence of pattern in the NUL-terminated text held
    // in a buffer of capacity bytes. Returns text, or nullptr when pattern is
    // empty or absent or the result would not fit (text is then unchanged).
    static char* ReplaceText(char* text, int capacity, const char* pattern, const char* replacement);

    // Music source (the device side comes with the music player).
    void SetMusicSource(std::uint8_t source);
    void CheckMusicMenu(std::uint8_t source);
    // Sets a line of the program's own mixer (0..65535).
    void SetMixerVolume(std::int32_t line, std::int32_t level);
    void RestoreDisplayMode();

    // ---- Screen ----------------------------------------------------------------
    // A rectangle of the picture moved to where it lies in the window.
    TRect ToWindowRect(const TRect& r) const;
    // Copies r of picture to the window at ToWindowRect(r): the one way
    // anything reaches the window.
    void Present(TBitmap& picture, const TRect& r);
    void RepaintWindow();

    // The interpreter is suspended in a user wait, or has ended: the program
    // waits for the reader (scripted input acts only then).
    bool WaitingForReader() const;

    // ---- Hand-overs (run through Synchronize by the interpreter) ---------------
    void EnableSaveLoad();
    void DoPopup();
    void ApplyWindowState();
    void ShowText();
    void PreparePageWait();
    void NextTextLine();
    void ShowChoices();
    void LoadPage();
    void SetPageLayer();
    void SetPageLayerOpacity();
    void LoadClickMap();
    void ClearPage();
    void CopyPage();
    void CopyBlock();
    void TypeCaption();
    void LineWipe();
    void PatternDissolve();
    void ColourFade();
    void CrossFade();
    void MaskWipe();
    void ScrollPicture();
    void MusicCommand();
    void SoundCommand();
    void ApplyStoredMusicSource();
    void ShowLogo();
    void PlayCallScene();
    void PlayStaffRoll();
    void SpeedTest();
    void ShowTitleMenu();
    void WriteSystemFlags();
    // Shows a message box on the GUI thread (asked for by the interpreter).
    void ShowErrorBox();
    void ScenarioFinished();

    // Resumes the interpreter if it is suspended (WaitMode = 3 first).
    void ResumeInterpreter();
    bool InterpreterSuspended() const;

    // ---- Components --------------------------------------------------------------
    TTimer Timer1;
    TPopupMenu PopupMenu1;
    TMenuItem *cancel, *NextSelect, *Sload, *SSave, *DispMenu, *res1, *res2, *FirstRes, *MusicMenu, *CD1, *Midi,
        *None, *frameon, *Fast, *Normal, *TextON, *TextOFF, *help, *SQuit;
    TMenuItem* Load[21] = {};  // Load[1] .. Load[20]
    TMenuItem* Save[21] = {};  // Save[1] .. Save[20]

    // ---- Folders -------------------------------------------------------------------
    char GameFolder[kFolderCapacity] = {};
    char GraphicsFolder[kFolderCapacity] = {};
    char MusicFolder[kFolderCapacity] = {};

    // ---- Pictures and screen ---------------------------------------------------------
    std::unique_ptr<TMyGraphic> Images[5];
    TMyGraphic& ScreenImage() { return *Images[0]; }
    TMyGraphic& WorkImage() { return *Images[2]; }
    TMyGraphic& MaskImage() { return *Images[3]; }
    TBitmap ClickMap;
    TMyGraphic* Pages[8] = {};
    std::uint8_t PageOnWindow[8] = {};
    TRect PageRects[8];
    std::int32_t OffsetX = 0, OffsetY = 0;
    std::uint8_t NoiseBytes[4255] = {};
    std::int32_t CharDelay = 18;
    std::atomic<std::uint8_t> SkipMode{0};
    std::uint8_t FastText = 0;
    std::int32_t DstPage = 0, SrcPage = 0, EffectMode = 0, EffectPause = 0;
    std::int32_t CaptionX = 0, CaptionY = 0;
    std::int32_t SpeedTestTime = 0;
    // Operands of ClearPage, CopyBlock and ScrollPicture, written with
    // DstPage and SrcPage before the hand-over.
    std::uint32_t ClearColour = 0;  // 0x00RRGGBB
    // CopyBlock: destination x and y (y from the bottom edge to the block's
    // bottom edge), source x and y (from the top), width and height.
    std::int32_t BlockDstX = 0, BlockDstY = 0, BlockSrcX = 0, BlockSrcY = 0, BlockWidth = 0, BlockHeight = 0;
    std::int32_t ScrollAxis = 0;       // 0 vertical ("tilt"), 1 horizontal ("slide")
    std::int32_t ScrollStep = 0;       // rows or columns the picture advances per step, signed
    TRect ScrollArea{-1, -1, -1, -1};  // screen coordinates; Left -1: the whole screen
    // The run-time library's rand() state: the noise fade's jumps continue
    // the sequence that filled NoiseBytes.
    std::uint32_t RandState = RandStateAfter(4255);

    // ---- Message window ------------------------------------------------------------------
    TRect MessageRect{};
    std::unique_ptr<TMessageWindow> MessageWindow;
    std::int32_t SavedWindowState = -1;

    // ---- Interpreter link ------------------------------------------------------------------
    Scenario* ScenarioThread = nullptr;  // cleared on the GUI thread when the thread ends
    std::uint8_t ScreenWasReady = 0;     // the interpreter's ScreenReady when it ended
    std::atomic<std::int32_t> FormReady{0};
    std::atomic<std::uint8_t> InputEnabled{0};
    std::uint8_t InputBlocked = 1;
    std::uint8_t WaitMode = 3;  // 0 a choice, 1 end of page, 2 any click, 3 nothing
    std::int32_t HoverChoice = -1;
    std::int32_t ChosenItem = 0;
    ChoiceMenu* CurrentMenu = nullptr;
    std::uint8_t RegionWait = 0;
    std::int32_t ClickedRegion = 0;
    std::uint8_t StopSkipRequest = 0;
    std::int32_t RequestKind = 0;
    char RequestName[16] = {};
    std::int32_t RequestTime = 0;
    std::uint8_t RequestFlag = 0;
    char RequestText[128] = {};
    char RequestFile[128] = {};
    char ErrorText[1024] = {};  // UTF-8 text of the box ShowErrorBox shows

    // ---- Mouse and system screens ------------------------------------------------------------
    std::int32_t MouseX = 0, MouseY = 0;
    std::uint8_t LeftButtonDown = 0;
    std::uint8_t SystemScreenActive = 0;
    std::uint8_t TitleMenuActive = 0;
    std::uint8_t QuitRequested = 0;

    THeroNames HeroNames{};

    // ---- Music ------------------------------------------------------------------------------------
    std::uint8_t MusicSource = 0;
    std::uint8_t StoredMusicSource = 0;
    char MusicName[14] = {};
    std::uint8_t MusicState = 0;
    std::int32_t SavedVolume = 0;
    std::int32_t VolumeRestoreDelay = 0;
    std::uint8_t VolumeRestorePending = 0;
    std::int32_t FadeLine = 0;

    // ---- Display ------------------------------------------------------------------------------------
    std::int32_t ScreenBits = 0;
    std::int32_t FullScreenMode = -1, HalfScreenMode = -1;
    std::int32_t SavedLeft = 0, SavedTop = 0;
    std::uint8_t DisplayChanged = 0;
    std::int32_t SavedWindowCount = 0;

    // ---- Input steps shared by the handlers --------------------------------------
    void PickChoice();    // the highlighted choice becomes the answer and is counted
    void CancelChoice();  // the menu's cancel item is the answer (menus with one only)
    void ShowMessageWindowByUser();
    void HideMessageWindowByUser();
    std::int32_t ClickMapRegion(int x, int y) const;

    // Save slots (n = 1..20).
    void LoadSlot(int n);
    void SaveSlot(int n);

private:
    void BuildPopupMenu();
    void EnumerateDisplayModes();
    void StopInterpreter();
};

// The noise bytes: rand() of the fixed generator (x = x * 22695477 + 1 from
// x = 1, bits 16..30) modulo 256, in order.
void FillNoiseBytes(std::uint8_t* out, int count);
