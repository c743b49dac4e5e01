// SPDX-License-Identifier: GPL-3.0-or-later
// A host for the interpreter that records each hand-over as one line of
// text ("LoadPage 1 bg.gsa") instead of drawing or playing anything. The
// interpreter's tests read the lines to check what it handed over, with
// which arguments and in which order.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "interp/ChoiceMenu.h"
#include "interp/Host.h"
#include "interp/ReaderWait.h"

// Every role in one object, so that the order of all hand-overs is recorded.
class RecordingHost : public TextRole,
                      public PictureRole,
                      public SoundRole,
                      public SceneRole,
                      public SessionRole {
public:
    // One list for the five roles, in call order. InterpFixture::NewScenario empties it but leaves
    // Skip and the callbacks as they are.
    std::vector<std::string> Calls;
    // Non-zero means skip mode. A test may set it directly, which records nothing; a change
    // through SetSkipMode adds a line.
    std::uint8_t Skip = 0;
    ReaderWait Reader;
    // Runs inside ShowChoices with the items shown, as the window's choice
    // display would (it may answer at once: Reader.ChosenItem).
    std::function<void(const ChoiceList&)> OnShowChoices;

    // The same object fills each role, so calls made through different roles land in the one list
    // and their relative order can be checked.
    ScenarioHost Roles() { return ScenarioHost{*this, *this, *this, *this, *this}; }

    // The calls whose line starts with prefix.
    std::vector<std::string> CallsOf(const std::string& prefix) const {
        // The match is on characters, not words: "SetPageLayer" also finds the
        // "SetPageLayerOpacity" lines, while "SetPageLayer " with a trailing blank does not. An
        // empty prefix returns everything.
        std::vector<std::string> out;
        for (const std::string& c : Calls)
            if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
        return out;
    }

    // A question and not a hand-over, so it leaves no line; otherwise the expected lists would
    // depend on how often the interpreter asks.
    bool InSkipMode() const override { return Skip != 0; }
    // Stored as well as recorded, so that the next InSkipMode answers with the new value.
    void SetSkipMode(std::uint8_t value) override {
        Skip = value;
        Record("SetSkipMode %d", value);
    }

    void ShowText(const char* text) override { Record("ShowText %s", text); }
    // Flags are printed as 0 or 1.
    void PreparePageWait(bool clearFirst) override { Record("PreparePageWait %d", clearFirst); }
    void NextTextLine() override { Record("NextTextLine"); }
    void BeginChoices(bool offered, bool cancellable) override {
        Record("BeginChoices %d %d", offered, cancellable);
    }
    // "ShowChoices" and the numbers of the items shown.
    void ShowChoices(const ChoiceList& items) override {
        // Put together as a string and not through Record, so a long list is not cut. Items
        // numbered 1 and 3 give "ShowChoices 1 3"; an empty list gives the bare word.
        std::string line = "ShowChoices";
        for (int i = 0; i < items.Count; ++i) line += " " + std::to_string(items.Items[i].Number);
        // Recorded before the callback runs, so that anything the callback sets off is listed
        // after it.
        Calls.push_back(line);
        if (OnShowChoices) OnShowChoices(items);
    }
    void EnableSaveLoad(bool enabled) override { Record("EnableSaveLoad %d", enabled); }
    void DoPopup(bool enabled) override { Record("DoPopup %d", enabled); }
    void SetTextMode(bool shown) override { Record("SetTextMode %d", shown); }
    void ApplyWindowState(std::int32_t state) override { Record("ApplyWindowState %d", state); }
    void ClearMessageWindow(int mode) override { Record("ClearMessageWindow %d", mode); }
    void SetTextSpeed(bool fast) override { Record("SetTextSpeed %d", fast); }
    void SetCharDelay(std::int32_t ms) override { Record("SetCharDelay %d", ms); }
    void SetEffectPause(std::int32_t ms) override { Record("SetEffectPause %d", ms); }

    void LoadPage(std::int32_t page, const char* file) override { Record("LoadPage %d %s", page, file); }
    // The brackets keep an empty file name visible, as in "SetPageLayer 1 2 [] 0 0", where the
    // numbers would otherwise seem to follow each other directly.
    void SetPageLayer(std::int32_t page, std::int32_t layer, const char* file, std::int32_t x,
                      std::int32_t y) override {
        Record("SetPageLayer %d %d [%s] %d %d", page, layer, file, x, y);
    }
    void SetPageLayerOpacity(std::int32_t page, std::int32_t layer, std::int32_t level) override {
        Record("SetPageLayerOpacity %d %d %d", page, layer, level);
    }
    void SetPageView(const PageView& v) override {
        Record("SetPageView %d %d %d %d %d %d", v.Page, v.Source, v.X, v.Y, v.Width, v.Height);
    }
    void LoadClickMap(const char* file) override { Record("LoadClickMap %s", file); }
    // The colour is in hexadecimal, padded to six digits: 255 on page 1 gives "ClearPage 1
    // 0000ff".
    void ClearPage(std::int32_t page, std::uint32_t colour) override { Record("ClearPage %d %06x", page, colour); }
    void CopyPage(std::int32_t dst, std::int32_t src) override { Record("CopyPage %d %d", dst, src); }
    // Destination first, then source, then the size shared by both.
    void CopyBlock(const BlockCopy& b) override {
        Record("CopyBlock %d %d %d %d %d %d %d %d", b.Dst, b.DstX, b.DstY, b.Src, b.SrcX, b.SrcY, b.Width, b.Height);
    }
    void TypeCaption(std::int32_t page, std::int32_t x, std::int32_t y, const char* text) override {
        Record("TypeCaption %d %d %d %s", page, x, y, text);
    }
    // The effects from here to StoreEffectOperands print the same three operands in the same
    // order, so only the first word tells which one was chosen.
    void LineWipe(std::int32_t dst, std::int32_t src, std::int32_t mode) override {
        Record("LineWipe %d %d %d", dst, src, mode);
    }
    void PatternDissolve(std::int32_t dst, std::int32_t src, std::int32_t mode) override {
        Record("PatternDissolve %d %d %d", dst, src, mode);
    }
    void ColourFade(std::int32_t dst, std::int32_t src, std::int32_t mode) override {
        Record("ColourFade %d %d %d", dst, src, mode);
    }
    void CrossFade(std::int32_t dst, std::int32_t src, std::int32_t mode) override {
        Record("CrossFade %d %d %d", dst, src, mode);
    }
    void MaskWipe(std::int32_t dst, std::int32_t src, std::int32_t mode) override {
        Record("MaskWipe %d %d %d", dst, src, mode);
    }
    void StoreEffectOperands(std::int32_t dst, std::int32_t src, std::int32_t mode) override {
        Record("StoreEffectOperands %d %d %d", dst, src, mode);
    }
    // The area is printed by its edges, left, top, right, bottom, and not as a position and a
    // size.
    void ScrollPicture(const ScrollRequest& r) override {
        Record("ScrollPicture %d %d %d %d %d %d %d %d", r.Dst, r.Src, r.Axis, r.Step, r.Area.Left, r.Area.Top,
               r.Area.Right, r.Area.Bottom);
    }

    void MusicCommand(std::int32_t kind, const char* name, std::int32_t seconds) override {
        Record("MusicCommand %d [%s] %d", kind, name, seconds);
    }
    void SoundCommand(std::int32_t kind, const char* name) override { Record("SoundCommand %d [%s]", kind, name); }
    void ApplyStoredMusicSource(std::uint8_t source) override { Record("ApplyStoredMusicSource %d", source); }

    void ShowLogo() override { Record("ShowLogo"); }
    void PlayCallScene(std::int32_t scene) override { Record("PlayCallScene %d", scene); }
    void PlayStaffRoll() override { Record("PlayStaffRoll"); }
    void SpeedTest() override { Record("SpeedTest"); }
    void SetSpeedTestTime(std::int32_t ms) override { Record("SetSpeedTestTime %d", ms); }
    // Without a callback the answer is 0. The line is recorded first, so it stands ahead of
    // whatever the callback causes.
    std::int32_t ShowTitleMenu(std::int32_t endArgument) override {
        Record("ShowTitleMenu %d", endArgument);
        return OnTitleMenu ? OnTitleMenu() : 0;
    }
    // The callback is tested first because calling an empty std::function throws. Without one, the
    // call returns to the interpreter as if nothing had happened.
    void QuitGame() override {
        Record("QuitGame");
        if (OnQuit) OnQuit();
    }
    // InterpFixture uses the callback to have the scenario collect its flags, so a test can look
    // at them after this line.
    void WriteSystemFlags() override {
        Record("WriteSystemFlags");
        if (OnWriteSystemFlags) OnWriteSystemFlags();
    }
    void ShowErrorBox(const char* text) override { Record("ShowErrorBox %s", text); }
    // Records and returns: the program is not halted, so whatever the interpreter does after this
    // call still runs and is recorded.
    void HaltProgram(int code) override { Record("HaltProgram %d", code); }
    void ScenarioFinished() override { Record("ScenarioFinished"); }

    // Run inside ShowTitleMenu and QuitGame (a window's title menu returns
    // where the story goes; its QuitGame ends the interpreter's thread).
    std::function<std::int32_t()> OnTitleMenu;
    std::function<void()> OnQuit;
    // Empty unless a test or fixture sets it; WriteSystemFlags then only records its line.
    std::function<void()> OnWriteSystemFlags;

private:
    // The arguments go on to snprintf as they are, where bool and std::uint8_t are promoted to int
    // and so fit %d. The format has to match the argument types, and a text for %s must not be
    // null.
    template <class... Args>
    void Record(const char* format, Args... args) {
        // A line holds at most 511 characters and longer ones are cut, so a test with a very long
        // text has to expect the shortened line.
        char line[512];
        std::snprintf(line, sizeof line, format, args...);
        Calls.emplace_back(line);
    }
    // Chosen over the template when there are no arguments. The text is stored as it stands, not
    // read as a format.
    void Record(const char* text) { Calls.emplace_back(text); }
};
