// A main window on a temporary game folder with marker glyphs, its message
// window shown over the screen picture; the virtual clock, so typing pauses
// cost no time. Torn down the way closing the window does.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/MainForm.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Thread.h"
#include "tests/text/TextFixtures.h"
#include "text/MessageWindow.h"

namespace textfixtures {

struct FormFixture : ::testing::Test {
    testsupport::TempDir Dir;
    std::unique_ptr<TMainForm> Form;
    TMessageWindow* W = nullptr;
    bool WasVirtual = false;

    void SetUp() override {
        WasVirtual = Clock::IsVirtual();
        Clock::UseVirtual(true);
        WriteMarkerFile(Dir / "gothic2.dat", 400);
        Form = std::make_unique<TMainForm>((Dir.Path() + "/").c_str());
        W = Form->MessageWindow.get();
        FillBitmap(Form->ScreenImage(), 40, 80, 120);
        W->CaptureBackground(&Form->ScreenImage());
        W->SetState(2);
        W->Refresh(1);
    }
    void TearDown() override {
        if (Application) Application->OnIdle = nullptr;
        Form->DoDestroy();
        TThread::FinishAll();
        Form.reset();
        Clock::UseVirtual(WasVirtual);
    }

    // Runs fn while the nested message loops see `steps` idle turns, then
    // releases the left button (as the mouse-up handler does).
    void HoldLeftButton(int steps, const std::function<void()>& fn) {
        int idle = 0;
        Form->LeftButtonDown = 1;
        Application->OnIdle = [this, &idle, steps] {
            if (++idle >= steps) Form->LeftButtonDown = 0;
            Application->Post([] {});
        };
        fn();
        Application->OnIdle = nullptr;
        Form->LeftButtonDown = 0;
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
