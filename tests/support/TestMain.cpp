// SPDX-License-Identifier: GPL-3.0-or-later
// The main of every test program: a headless application object exists for
// the whole run, as the game code expects one.
#include <gtest/gtest.h>

#include "platform/Application.h"

#include <cstdlib>

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::testing::InitGoogleTest(&argc, argv);
    TApplication app(argc, argv, true);
    return RUN_ALL_TESTS();
}
