// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures folder: the environment first, then the desktop's
// user-dirs.dirs, and none when neither names an existing folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/UserDirs.h"
#include "tests/support/TestSupport.h"

using namespace testsupport;

TEST(UserDirs, PicturesFolderComesFromTheEnvironmentOrUserDirs) {
    TempDir dir;
    const std::string home = std::filesystem::canonical(dir.Path()).string();
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    ::unsetenv("XDG_PICTURES_DIR");
    // No user-dirs.dirs and no ~/Pictures: none.
    EXPECT_EQ(PicturesFolder(), "");
    // The desktop's entry, once its folder exists.
    WriteFile(home + "/config/user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ(PicturesFolder(), "");
    std::filesystem::create_directories(home + "/Bilder");
    EXPECT_EQ(PicturesFolder(), home + "/Bilder");
    // An entry of the home folder itself turns the folder off.
    WriteFile(home + "/config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/\"\n");
    EXPECT_EQ(PicturesFolder(), "");
    // The environment comes first; a relative one is ignored.
    ::setenv("XDG_PICTURES_DIR", "relative", 1);
    EXPECT_EQ(PicturesFolder(), "");
    ::setenv("XDG_PICTURES_DIR", "/srv/shots", 1);
    EXPECT_EQ(PicturesFolder(), "/srv/shots");
}
