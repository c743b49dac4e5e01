// SPDX-License-Identifier: GPL-3.0-or-later
// The text stage on a plain window and a temporary game folder with marker
// glyphs, its message window shown over a screen picture of its own; the
// virtual clock, so typing pauses cost no time. The fixture is the window
// the message window lives in: it holds the left button and the pending
// choice the message window asks about.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "graphics/BGraphic.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Form.h"
#include "tests/text/TextFixtures.h"
#include "text/MessageWindow.h"
#include "text/TextStage.h"

namespace textfixtures {

struct StageFixture : ::testing::Test, MessageWindowHost {
    testsupport::TempDir Dir;
    std::unique_ptr<TForm> Form;
    std::unique_ptr<TextStage> Stage;
    TMyGraphic Picture;
    TMessageWindow* W = nullptr;
    bool WasVirtual = false;
    // What the message window asks of its window.
    std::uint8_t LeftButtonDown = 0;
    std::int32_t ChosenItem = 0;
    int Unprintable = 0;

    void SetUp() override {
        WasVirtual = Clock::IsVirtual();
        Clock::UseVirtual(true);
        WriteMarkerFile(Dir / "gothic2.dat", 400);
        Form = std::make_unique<TForm>();
        Form->SetClientSize(kScreenWidth, kScreenHeight);
        Stage = std::make_unique<TextStage>((Dir.Path() + "/").c_str());
        Picture.SetSize(kScreenWidth, kScreenHeight);
        Stage->Picture = &Picture;
        W = Stage->MessageWindow.get();
        W->AttachWindow(*this);
        FillBitmap(Picture, 40, 80, 120);
        W->CaptureBackground(&Picture);
        W->SetState(2);
        W->Refresh(1);
    }
    void TearDown() override {
        if (Application) Application->OnIdle = nullptr;
        Stage.reset();
        Form.reset();
        Clock::UseVirtual(WasVirtual);
    }

    TForm& Window() override { return *Form; }
    TextPace& TypingPace() override { return Stage->Pace; }
    bool LeftButtonHeld() const override { return LeftButtonDown != 0; }
    bool ChoicePending() const override { return ChosenItem < 0; }
    void UnprintableCharacter() override { ++Unprintable; }

    // Runs fn while the nested message loops see `steps` idle turns, then
    // releases the left button (as the mouse-up handler does).
    void HoldLeftButton(int steps, const std::function<void()>& fn) {
        int idle = 0;
        LeftButtonDown = 1;
        Application->OnIdle = [this, &idle, steps] {
            if (++idle >= steps) LeftButtonDown = 0;
            Application->Post([] {});
        };
        fn();
        Application->OnIdle = nullptr;
        LeftButtonDown = 0;
    }

    // Window coordinates of a local point of the message window.
    int X(int local) const { return W->WindowRect.Left + W->OffsetX + local; }
    int Y(int local) const { return W->WindowRect.Top + W->OffsetY + local; }

    static std::string Line(int first, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += CharOfIndex(first + i);
        return s;
    }
};

}  // namespace textfixtures
