// SPDX-License-Identifier: GPL-3.0-or-later
// A constructed main window on a temporary game folder, whose interpreter
// waits for FormReady; torn down the way closing the window does.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "app/MainForm.h"
#include "platform/Thread.h"
#include "tests/support/TestSupport.h"

struct WindowFixture : ::testing::Test {
    testsupport::TempDir Dir;
    std::unique_ptr<TMainForm> Form;
    void SetUp() override { Form = std::make_unique<TMainForm>((Dir.Path() + "/").c_str()); }
    void TearDown() override {
        Form->DoDestroy();
        TThread::FinishAll();
        Form.reset();
    }
};
