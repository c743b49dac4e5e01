// SPDX-License-Identifier: GPL-3.0-or-later
// Reference frames: pictures of what the program shows, made once by it,
// looked at, and kept in frames/ beside this file. A test hands over a frame
// it produced; it must equal its reference pixel for pixel.
//
// KADOR_UPDATE_GOLDEN=1 writes the frames into the source tree instead of
// comparing (for a deliberate change of what is shown: look at each
// rewritten frame before committing it). On a mismatch the frame as made
// and a picture of the differences go into the build folder, and the
// failure names them.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace golden {

// A picture as RGB bytes, rows from the top.
struct Frame {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Rgb;
};

// Frame read from a PNG file; an empty frame when it cannot be read.
Frame ReadFrame(const std::string& path);
// False when the file cannot be written.
bool WriteFrame(const std::string& path, const Frame& frame);

// Success when frame equals the reference frames/NAME.png (or, with
// KADOR_UPDATE_GOLDEN=1, once it has been written there).
::testing::AssertionResult MatchesReference(const std::string& name, const Frame& frame);

// The same with the reference in referenceDir/NAME.png and, on a mismatch,
// the frame as made in outputDir/NAME.png and its differences in
// outputDir/NAME-diff.png.
::testing::AssertionResult MatchesReferenceIn(const std::string& referenceDir, const std::string& outputDir,
                                              const std::string& name, const Frame& frame, bool update);

}  // namespace golden
