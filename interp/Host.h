// SPDX-License-Identifier: GPL-3.0-or-later
// The interpreter's host roles: everything it asks of the program around it,
// split by the subsystem that owns the state each operation changes.
//
// The interpreter never draws, plays or opens a menu itself. Each operation
// below is a hand-over: Scenario::Handover runs it on the GUI thread through
// TThread::Synchronize, the interpreter blocked until it returns, so an
// implementation may read and write the interpreter's state while it runs.
// Strings are NUL-terminated Shift_JIS and live only for the call. No role
// holds data: what both sides share around a wait for the reader is the
// ReaderWait (interp/ReaderWait.h).
//
//   TextRole      the message window, the typing pace, choices   (text/TextStage)
//   PictureRole   pages, pictures, transitions, captions          (screen/Screen)
//   SoundRole     music and sound effects                         (audio/Music)
//   SceneRole     the title menu and the fixed scenes             (screens/)
//   SessionRole   the pop-up menu's offer, the flags file, errors,
//                 quitting and the interpreter's end              (app/TMainForm)
#pragma once
#include <cstdint>

#include "platform/Types.h"

// Capacity of a text handed to ShowText or TypeCaption: 127 bytes and the NUL.
constexpr int kRequestTextCapacity = 128;

// What the reader's next click or key answers (ReaderWait::WaitMode).
enum class Wait : std::uint8_t {
    Choice = 0,    // a pick in the choice menu on screen
    PageEnd = 1,   // the end of a text page
    AnyClick = 2,  // "key sense": any click or key
    Nothing = 3,   // the interpreter is not waiting for the reader
};

// "graphic copy2": a block of page Src copied to page Dst. Source
// coordinates count from the top; the destination's DstY counts from the
// screen's bottom edge to the block's bottom edge.
struct BlockCopy {
    std::int32_t Dst = 0, DstX = 0, DstY = 0;
    std::int32_t Src = 0, SrcX = 0, SrcY = 0;
    std::int32_t Width = 0, Height = 0;
};

// "graphic scroll": page Src moved through an area of page Dst.
struct ScrollRequest {
    std::int32_t Dst = 0, Src = 0;
    std::int32_t Axis = 0;              // 0 vertical ("tilt"), 1 horizontal ("slide")
    std::int32_t Step = 0;              // rows or columns per step, signed
    TRect Area{-1, -1, -1, -1};         // screen coordinates; Left -1: the whole screen
};

// "graphic page": page Page shows a rectangle (x and w in 8-pixel columns,
// y and h in pixels) of page Source's picture.
struct PageView {
    std::int32_t Page = 0, Source = 0;
    std::int32_t X = 0, Y = 0, Width = 0, Height = 0;
};

// The items of a choice menu to put on screen, as the interpreter's choice
// rules decided them: which items show, in order, with their pick counts.
struct ChoiceList {
    static constexpr int kMaxItems = 10;
    static constexpr int kTextCapacity = 40;  // 39 bytes and the NUL
    struct Item {
        std::int32_t Number = 0;     // the item's number in its menu (1..10): the pick reported
        char Text[kTextCapacity] = {};  // Shift_JIS
        std::int32_t PickCount = 0;  // how often it was picked before
    };
    Item Items[kMaxItems];
    int Count = 0;
};

// The kinds of "music" and "music effect" operation (MusicCommand,
// SoundCommand).
enum MusicKind : std::int32_t { kMusicOpen = 0, kMusicPlay = 1, kMusicStop = 2 };
enum SoundKind : std::int32_t { kSoundOpen = 0, kSoundPlay = 1 };

class TextRole {
public:
    virtual ~TextRole() = default;
    // Skip mode: nothing waits for a page click. Read on both threads.
    virtual bool InSkipMode() const = 0;
    // Called on the interpreter thread (the end procedure); atomic.
    virtual void SetSkipMode(std::uint8_t value) = 0;

    virtual void ShowText(const char* text) = 0;           // one story line, names substituted
    // In skip mode, before a line the reader has not read: a skip of read
    // text ends here (a skip of all text goes on).
    virtual void UnreadLine() {}
    virtual void PreparePageWait(bool clearFirst) = 0;      // clearFirst: an empty page
    virtual void NextTextLine() = 0;
    // A menu comes (shown or decided at once): skip mode ends, the choice
    // cells start afresh. offered: the pop-up's cancel item is offered;
    // cancellable: the menu has a cancel item ("item 0"), which a right
    // click, Escape or that pop-up item picks.
    virtual void BeginChoices(bool offered, bool cancellable) = 0;
    virtual void ShowChoices(const ChoiceList& items) = 0;
    virtual void SetTextMode(bool shown) = 0;               // the text display on or off
    virtual void ApplyWindowState(std::int32_t state) = 0;  // a message-window state
    virtual void ClearMessageWindow(int mode) = 0;          // the message window's Clear(mode)
    virtual void SetTextSpeed(bool fast) = 0;
    virtual void SetCharDelay(std::int32_t ms) = 0;         // "text wait"
};

class PictureRole {
public:
    virtual ~PictureRole() = default;
    virtual void LoadPage(std::int32_t page, const char* file) = 0;
    // layer 0 is the base picture, 1..8 overlays; layer -1 with no file removes
    // every overlay; a layer with no file is removed.
    virtual void SetPageLayer(std::int32_t page, std::int32_t layer, const char* file, std::int32_t x,
                              std::int32_t y) = 0;
    virtual void SetPageLayerOpacity(std::int32_t page, std::int32_t layer, std::int32_t level) = 0;
    virtual void SetPageView(const PageView& view) = 0;
    virtual void LoadClickMap(const char* file) = 0;        // the map of the next region wait
    virtual void ClearPage(std::int32_t page, std::uint32_t colour) = 0;  // 0x00RRGGBB
    virtual void CopyPage(std::int32_t dst, std::int32_t src) = 0;
    virtual void CopyBlock(const BlockCopy& block) = 0;
    virtual void TypeCaption(std::int32_t page, std::int32_t x, std::int32_t y, const char* text) = 0;
    virtual void LineWipe(std::int32_t dst, std::int32_t src, std::int32_t mode) = 0;
    virtual void PatternDissolve(std::int32_t dst, std::int32_t src, std::int32_t mode) = 0;
    virtual void ColourFade(std::int32_t dst, std::int32_t src, std::int32_t mode) = 0;
    virtual void CrossFade(std::int32_t dst, std::int32_t src, std::int32_t mode) = 0;
    virtual void MaskWipe(std::int32_t dst, std::int32_t src, std::int32_t mode) = 0;
    // An effect of no known type: nothing moves, but its pages and mode are
    // stored as a transition's are (the text display reads the destination).
    virtual void StoreEffectOperands(std::int32_t dst, std::int32_t src, std::int32_t mode) = 0;
    virtual void ScrollPicture(const ScrollRequest& scroll) = 0;
    virtual void SetEffectPause(std::int32_t ms) = 0;       // "text lwait"
    virtual void SpeedTest() = 0;
    virtual void SetSpeedTestTime(std::int32_t ms) = 0;     // the stored speed-test result
};

class SoundRole {
public:
    virtual ~SoundRole() = default;
    virtual void MusicCommand(std::int32_t kind, const char* name, std::int32_t seconds) = 0;
    virtual void SoundCommand(std::int32_t kind, const char* name) = 0;
    virtual void ApplyStoredMusicSource(std::uint8_t source) = 0;
};

class SceneRole {
public:
    virtual ~SceneRole() = default;
    virtual void ShowLogo() = 0;
    virtual void PlayCallScene(std::int32_t scene) = 0;
    virtual void PlayStaffRoll() = 0;
    // The title menu and its screens. Returns where the story goes: 0 on
    // (a new game, a slot loaded), 1 the staff room, 2 the scenes.
    virtual std::int32_t ShowTitleMenu(std::int32_t endArgument) = 0;
};

class SessionRole {
public:
    virtual ~SessionRole() = default;
    virtual void EnableSaveLoad(bool enabled) = 0;          // the Load and Save items
    virtual void DoPopup(bool enabled) = 0;                 // the right-click menu
    virtual void QuitGame() = 0;
    virtual void WriteSystemFlags() = 0;
    virtual void ShowErrorBox(const char* text) = 0;        // UTF-8; returns when closed
    // The game cannot start (its script is missing or too large): the
    // message has been shown; the program ends at once with code.
    virtual void HaltProgram(int code) = 0;
    // The interpreter's thread procedure has returned; the object goes next.
    virtual void ScenarioFinished() = 0;
};

// The interpreter's host: one implementation of each role.
struct ScenarioHost {
    TextRole& Text;
    PictureRole& Pictures;
    SoundRole& Sound;
    SceneRole& Scenes;
    SessionRole& Session;
};
