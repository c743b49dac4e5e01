// SPDX-License-Identifier: GPL-3.0-or-later
// The system screens: the title menu and the screens it moves between (the
// button screens, the load screen, the name entry, the picture gallery, the
// music room) and the fixed scenes the script starts (logo, call scene,
// staff roll). SystemScenes implements the interpreter's scene role over
// them. Each screen is a class whose Run returns the title menu's next
// state (MenuState); they all run on the GUI thread inside the interpreter's
// hand-over and handle the window's events themselves while they wait for
// the pointer, through one narrow host.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "interp/Host.h"
#include "screens/ButtonScreens.h"

class Screen;
class TextStage;
class Music;
class TForm;
class TMyGraphic;
struct TRect;

// The pointer as the window's handlers keep it, and the reader's quit.
struct PointerState {
    std::int32_t X = 0, Y = 0;      // window coordinates of the last event
    std::uint8_t LeftDown = 0;      // the left button is held
    // A left press came since a screen last looked: a quick tap, whose press
    // and release arrive together, still counts as a click.
    std::uint8_t Pressed = 0;
    std::uint8_t QuitRequested = 0; // "ゲームの終了", a closed window, the menu's quit
    // The buttons of the screen waiting for the pointer, which the keyboard
    // moves among (picture coordinates; none: null), and the one lit (-1).
    const ButtonRect* Buttons = nullptr;
    std::int32_t ButtonCount = 0;
    std::int32_t LitButton = -1;
};

// Offers a screen's buttons to the keyboard while it waits for the pointer.
class OfferedButtons {
public:
    OfferedButtons(PointerState& pointer, const ButtonRect* rects, int count) : P(pointer) {
        P.Buttons = rects;
        P.ButtonCount = count;
        P.LitButton = -1;
    }
    ~OfferedButtons() {
        P.Buttons = nullptr;
        P.ButtonCount = 0;
        P.LitButton = -1;
    }
    OfferedButtons(const OfferedButtons&) = delete;
    OfferedButtons& operator=(const OfferedButtons&) = delete;

private:
    PointerState& P;
};

// What a system screen needs of the window around it.
class ScreenHost {
public:
    virtual ~ScreenHost() = default;
    virtual PointerState& Pointer() = 0;
    // One wait for the window's events (scripted input acts); a closed
    // window asks to quit.
    virtual void WaitForPointer() = 0;
    // Handles the window's events until the left button is up.
    virtual void WaitLeftButtonUp() = 0;
    // The events already queued, without waiting (scripted input is offered
    // its next action): the staff roll never blocks.
    virtual void ProcessPendingEvents() = 0;
};

// What the title menu needs of the session: its role (the pop-up offered in
// the music room) and the menu's own steps.
class TitleSession : public SessionRole {
public:
    // The menu is up (the pop-up's text and skip items are withdrawn) or gone.
    virtual void TitleMenuShown(bool shown) = 0;
    // The game has been completed once: the extras open.
    virtual bool GameCleared() const = 0;
    // Slot n loaded from the load screen.
    virtual void LoadSlot(int n) = 0;
    // The reader quit from the menu: flags and seen list kept, the display
    // and the volume back, the program ending.
    virtual void EndFromTitleMenu() = 0;
};

// Everything a screen works with.
struct ScreenContext {
    ScreenHost& Host;
    ::Screen& Pictures;
    TextStage& Text;
    Music& Audio;
    TForm& Window;           // the name entry's edit boxes live in it
    const char* GameFolder;  // with a trailing "/"
    const char* SaveFolder;  // the slots
};

// The steps every screen shares.
class SystemScreen {
protected:
    explicit SystemScreen(ScreenContext& context) : C(context) {}
    PointerState& Mouse() { return C.Host.Pointer(); }
    // The left button is down now, or was pressed since the last look (a tap).
    bool TakePress() {
        const bool down = Mouse().LeftDown != 0 || Mouse().Pressed != 0;
        Mouse().Pressed = 0;
        return down;
    }
    // The button counts as up, and an earlier press as taken.
    void ForgetPress() {
        Mouse().LeftDown = 0;
        Mouse().Pressed = 0;
    }
    bool Quitting() { return C.Host.Pointer().QuitRequested != 0; }
    // r of picture onto the screen picture, and shown.
    void CopyToScreen(TMyGraphic& picture, const TRect& r);
    // Shows the plain picture (Images[1]), lights the button under the
    // pointer (from Images[2]) and returns the one clicked (or the lit one
    // when a quit ends the wait).
    int ButtonMenu(const ButtonRect* rects, int count);
    // The button under the pointer lit, the one it left put back.
    void TrackButtons(const ButtonRect* rects, int count, int& hover);
    void PlayClick();
    ScreenContext& C;
};

class ButtonScreenRun : public SystemScreen {
public:
    ButtonScreenRun(ScreenContext& context, const ButtonScreen& screen, bool extrasOpen)
        : SystemScreen(context), Data(screen), ExtrasOpen(extrasOpen) {}
    int Run();

private:
    const ButtonScreen& Data;
    bool ExtrasOpen;  // the title screen's extras button works
};

class LoadScreen : public SystemScreen {
public:
    LoadScreen(ScreenContext& context, TitleSession& session) : SystemScreen(context), Session(session) {}
    int Run();
    // A slot was loaded: the story goes on from it.
    bool SlotLoaded = false;

private:
    TitleSession& Session;
};

class NameEntryScreen : public SystemScreen {
public:
    explicit NameEntryScreen(ScreenContext& context) : SystemScreen(context) {}
    int Run();
};

class GalleryScreen : public SystemScreen {
public:
    GalleryScreen(ScreenContext& context, int set) : SystemScreen(context), Set(set != 0) {}
    int Run();
    // One page of names (count of them) from entry offset on the screen
    // picture, presented: Images[1] the plain picture, [3] the thumbnail
    // sheet, [4] the placeholder's picture.
    void DrawPage(const std::vector<std::string>& names, int count, int offset);

private:
    int Set;
};

class MusicRoomScreen : public SystemScreen {
public:
    MusicRoomScreen(ScreenContext& context, TitleSession& session, int page)
        : SystemScreen(context), Session(session), Page(page != 0) {}
    int Run();

private:
    TitleSession& Session;
    int Page;
};

// The scene role: the title menu's run from screen to screen, and the fixed scenes.
class SystemScenes : public SceneRole {
public:
    SystemScenes(ScreenContext context, TitleSession& session) : C(context), Session(session) {}
    void ShowLogo() override;
    void PlayCallScene(std::int32_t scene) override;
    void PlayStaffRoll() override;
    std::int32_t ShowTitleMenu(std::int32_t endArgument) override;

private:
    // Runs the screen of state and returns the next one. The one place that
    // marks a system screen as on the window: while it runs, and after it
    // when it was left by a quit or by loading a slot (the window then goes
    // on repainting the screen picture).
    int RunScreen(int state);
    ScreenContext C;
    TitleSession& Session;
};
