// SPDX-License-Identifier: GPL-3.0-or-later
// The program's icon as PNG pictures of several sizes, built into the
// program, so that a run from the build tree shows it too.
#pragma once
#include <cstddef>

struct IconPicture {
    const unsigned char* Png;
    std::size_t Size;
};

// The pictures, smallest first; count is set to how many there are.
const IconPicture* ProgramIconPictures(int& count);
