// TMainForm: construction, lifecycle and the small shared operations.
#include "app/MainForm.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/DefaultNames.h"
#include "interp/Scenario.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "text/MessageWindow.h"

std::atomic<std::uint8_t> ShutdownDone{0};

void FillNoiseBytes(std::uint8_t* out, int count) {
    std::uint32_t x = 1;
    for (int i = 0; i < count; ++i) {
        x = x * 22695477u + 1u;
        out[i] = static_cast<std::uint8_t>(((x >> 16) & 0x7FFF) % 256);
    }
}

TMainForm::TMainForm(const char* gameFolder) {
    // The form description: timer and pop-up menu.
    BuildPopupMenu();
    PopupMenu = &PopupMenu1;
    PopupMenu1.AutoPopup = false;
    Timer1.SetInterval(250);
    Timer1.OnTimer = [this] { Timer1Timer(); };
    SetCaption("カドール");

    // 1. Client area, not ready, centred; the canvas font.
    SetClientSize(640, 480);
    FormReady = 0;
    CenterOnScreen();
    Canvas().Font.Height = 16;
    Canvas().Font.Color = clWhite;

    // 2. The five pictures, black.
    for (auto& image : Images) {
        image = std::make_unique<TMyGraphic>();
        image->SetSize(640, 480);
        image->Fill(0);
    }
    // 3. An empty 4-bit click map.
    ClickMap.SetPixelFormat(TPixelFormat::pf4bit);

    // 4. The caption font of the screen picture.
    TCanvas& sc = ScreenImage().Canvas;
    sc.Font.Color = clWhite;
    sc.Font.Height = 16;
    sc.Font.Style |= fsBold;
    sc.Font.Pitch = TFontPitch::fpFixed;
    sc.Font.Name = "ＭＳ ゴシック";
    sc.Brush.Color = clBlack;

    // 5. Pages.
    static constexpr int kPageImage[8] = {0, 0, 3, 3, 1, 2, 3, 4};
    for (int i = 0; i < 8; ++i) {
        PageRects[i] = TRect{0, 0, 640, 480};
        Pages[i] = Images[kPageImage[i]].get();
        PageOnWindow[i] = i == 0;
    }
    ChosenItem = 0;
    HoverChoice = -1;

    // 6. Folders.
    std::snprintf(GameFolder, sizeof GameFolder, "%s", gameFolder);
    std::snprintf(MusicFolder, sizeof MusicFolder, "%smusic/", GameFolder);
    std::snprintf(GraphicsFolder, sizeof GraphicsFolder, "%sGraphics/", GameFolder);

    // 7. The message window.
    MessageRect = TRect{10, 376, 630, 464};
    MessageWindow = std::make_unique<TMessageWindow>(MessageRect, GameFolder);
    MessageWindow->AttachWindow(*this);

    // 8. Picture folders and the seen list.
    BGraphic::SetImageFolder(GraphicsFolder);
    BGraphic::SetDataFolder(GameFolder);
    ScreenImage().LoadSeenList();

    // 9. Help file.
    if (Application) Application->HelpFile = std::string(GameFolder) + "Pelvan.hlp";

    // 10. The interpreter: it starts at once and waits for FormReady.
    ScenarioThread = new Scenario(*this, GameFolder);

    // 11.
    DisplayChanged = 0;
    CharDelay = 18;
    SkipMode = 0;
    MusicState = 0;
    SetMusicSource(0);

    // 12. Check marks.
    Fast->Checked = false;
    Normal->Checked = true;
    TextOFF->Checked = true;
    TextON->Checked = false;
    res1->Checked = false;
    res2->Checked = false;
    FirstRes->Checked = true;
    WaitMode = 3;

    // 13.
    SavedWindowState = -1;
    StopSkipRequest = 0;
    InputBlocked = 1;
    OffsetX = OffsetY = 0;
    SystemScreenActive = 0;

    // 14. The hero's default names.
    std::snprintf(HeroNames.FamilyNameKana, 16, "%s", DefaultNames::FamilyNameKana);
    std::snprintf(HeroNames.GivenNameKana, 16, "%s", DefaultNames::GivenNameKana);
    std::snprintf(HeroNames.FamilyNameKanji, 16, "%s", DefaultNames::FamilyNameKanji);
    std::snprintf(HeroNames.GivenNameKanji, 16, "%s", DefaultNames::GivenNameKanji);
    std::snprintf(HeroNames.GivenNameSpelled, 16, "%s", DefaultNames::GivenNameSpelled);
    std::snprintf(HeroNames.GivenNameStutter, 16, "%s", DefaultNames::GivenNameStutter);

    // 15.
    InputEnabled = 0;
    SavedWindowCount = 0;
    RegionWait = 0;

    // 16.
    FillNoiseBytes(NoiseBytes, sizeof NoiseBytes);
}

TMainForm::~TMainForm() = default;

void TMainForm::FormCreate() {
    ScreenBits = ScreenBitsPerPixel();
    FullScreenMode = -1;
    HalfScreenMode = -1;
    EnumerateDisplayModes();
    FormReady = 1;
    if (ScenarioThread && ScenarioThread->Suspended()) ScenarioThread->Resume();
}

// The modes a scaled full-screen window can show: 640 x 480 and 800 x 600 at
// the desktop's depth. Chosen by the rule of the original enumeration: the
// first mode of a width, replaced by a deeper one the desktop allows.
void TMainForm::EnumerateDisplayModes() {
    struct Mode {
        int Width, Height;
        unsigned Bits;
    };
    const Mode modes[] = {{640, 480, static_cast<unsigned>(ScreenBits)},
                          {800, 600, static_cast<unsigned>(ScreenBits)}};
    unsigned best640 = 0, best800 = 0;
    for (int i = 0; i < static_cast<int>(std::size(modes)); ++i) {
        const Mode& m = modes[i];
        const unsigned screen = static_cast<unsigned>(ScreenBits);
        if (m.Width == 640 && (FullScreenMode == -1 || (m.Bits > best640 && m.Bits <= screen))) {
            FullScreenMode = i;
            best640 = m.Bits;
        }
        if (m.Width == 800 && (HalfScreenMode == -1 || (m.Bits > best800 && m.Bits <= screen))) {
            HalfScreenMode = i;
            best800 = m.Bits;
        }
    }
}

void TMainForm::FormPaint() {
    const bool ready = ScenarioThread ? ScenarioThread->ScreenReady : ScreenWasReady;
    if (ready || SystemScreenActive) RepaintWindow();
}

void TMainForm::Timer1Timer() {
    if (VolumeRestorePending && SavedVolume > 0) {
        VolumeRestoreDelay -= 250;
        if (VolumeRestoreDelay <= 0) {
            SetMixerVolume(FadeLine, SavedVolume);
            SavedVolume = -1;
            VolumeRestoreDelay = 0;
            VolumeRestorePending = 0;
        }
    }
    // The suspended state is read first: WaitMode is only stable then.
    if (InterpreterSuspended() && WaitMode == 1) MessageWindow->AnimateWaitMark();
}

bool TMainForm::InterpreterSuspended() const { return ScenarioThread && ScenarioThread->Suspended(); }

void TMainForm::ResumeInterpreter() {
    if (!InterpreterSuspended()) return;
    WaitMode = 3;
    ScenarioThread->Resume();
}

bool TMainForm::WaitingForReader() const {
    if (!ScenarioThread) return true;
    return ScenarioThread->Suspended() && InputEnabled;
}

// Steps 3 to 6 of the shutdown: restore the volume, stop the music, end the interpreter.
void TMainForm::StopInterpreter() {
    if (SavedVolume > 0) {
        VolumeRestorePending = 0;
        SetMixerVolume(FadeLine, SavedVolume);
        SavedVolume = -1;
    }
    RequestKind = 2;
    RequestTime = 0;
    MusicCommand();
    if (ScenarioThread) {
        ScenarioThread->Terminate();
        if (ScenarioThread->Suspended()) {
            WaitMode = 3;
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

void TMainForm::SetTextSpeed(std::uint8_t value) {
    FastText = value;
    Fast->Checked = value != 0;
    Normal->Checked = value == 0;
}

void TMainForm::SetWindowState(std::int32_t state) { MessageWindow->SetState(state); }

void TMainForm::ApplyWindowState() { SetWindowState(RequestKind); }

void TMainForm::SetTextMode() {
    const std::int32_t state = MessageWindow->DisplayState;
    if (RequestFlag == 1) {
        if (state >= 2) return;
        TextON->Checked = true;
        TextOFF->Checked = false;
        SavedWindowState = state + 2;
        InputBlocked = 0;
    } else if (RequestFlag == 0) {
        if (state <= 1) return;
        InputBlocked = 1;
        TextON->Checked = false;
        TextOFF->Checked = true;
        MessageWindow->RestoreBackground(1);
        MessageWindow->SetState(state - 2);
    }
}

int TMainForm::FindText(const char* text, const char* pattern, int n) {
    if (!text || !pattern || n <= 0) return -1;
    const int len = static_cast<int>(std::strlen(text));
    for (int i = 0; i + n <= len; ++i)
        if (std::memcmp(text + i, pattern, static_cast<std::size_t>(n)) == 0) return i;
    return -1;
}

namespace {
inline bool LeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
}  // namespace

char* TMainForm::ReplaceText(char* text, int capacity, const char* pattern, const char* replacement) {
    if (!text || !pattern || !*pattern || capacity <= 0) return nullptr;
    const int plen = static_cast<int>(std::strlen(pattern));
    const int pos = FindText(text, pattern, plen);
    if (pos < 0) return nullptr;
    std::string result(text, static_cast<std::size_t>(pos));
    result += replacement;
    result += text + pos + plen;
    // A result that does not fit is cut after the last whole character.
    std::size_t keep = result.size();
    if (keep > static_cast<std::size_t>(capacity - 1)) {
        std::size_t i = 0;
        while (i < static_cast<std::size_t>(capacity - 1)) {
            std::size_t step = LeadByte(static_cast<unsigned char>(result[i])) ? 2 : 1;
            if (i + step > static_cast<std::size_t>(capacity - 1)) break;
            i += step;
        }
        keep = i;
    }
    std::memcpy(text, result.data(), keep);
    text[keep] = 0;
    return text;
}

void TMainForm::CheckMusicMenu(std::uint8_t source) {
    if (source == 3) return;
    Midi->Checked = source == 0;
    CD1->Checked = source == 1;
    None->Checked = source != 0 && source != 1;
}

void TMainForm::SetMusicSource(std::uint8_t source) {
    CheckMusicMenu(source);
    if (source == MusicSource) return;
    // Without a piece on a device there is nothing to carry over.
    MusicSource = source;
}

void TMainForm::RestoreDisplayMode() {
    if (DisplayChanged != 1) return;
    OffsetX = OffsetY = 0;
    MessageWindow->SetDisplayOffset(0, 0);
    TForm::SetWindowState(TWindowState::wsNormal);
    SetPosition(SavedLeft, SavedTop);
    SetBorderStyle(TBorderStyle::bsToolWindow);
    SetClientSize(640, 480);
    Invalidate();
    SetFormStyle(TFormStyle::fsNormal);
    res1->Checked = false;
    res2->Checked = false;
    FirstRes->Checked = true;
}

void TMainForm::ShowErrorBox() {
    SetFormStyle(TFormStyle::fsNormal);
    ShowMessage(ErrorText);
}

// ---- Hand-overs ---------------------------------------------------------------------

void TMainForm::EnableSaveLoad() {
    Sload->Enabled = RequestFlag != 0;
    SSave->Enabled = RequestFlag != 0;
}

void TMainForm::DoPopup() { PopupMenu1.AutoPopup = RequestFlag != 0; }
