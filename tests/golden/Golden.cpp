// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/golden/Golden.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "tests/support/TestSupport.h"

namespace golden {

namespace {

// Compares a frame with its stored PNG byte for byte, or rewrites the stored file.
// MatchesReference supplies the built-in folders and the mode read from the environment, and
// MatchesReferenceIn does the work on the folders it is given. A frame of the right shape is
// checked against ReadFrame's result; on a mismatch WriteFrame saves the frame and, when the sizes
// agree, the output of Differences. An unreadable reference comes back as an empty frame, which
// can't equal a valid one.
bool Updating() {
    const char* v = std::getenv("KADOR_UPDATE_GOLDEN");
    return v && std::strcmp(v, "1") == 0;
}

// The 8 bytes are exactly '#', six digits and the terminator: 10, 200, 10 gives #0ac80a.
std::string Hex(const std::uint8_t* p) {
    char s[8];
    std::snprintf(s, sizeof s, "#%02x%02x%02x", p[0], p[1], p[2]);
    return s;
}

// The reference dimmed to grey, with the differing pixels in magenta.
Frame Differences(const Frame& want, const Frame& got) {
    // Both frames must have the same size, since got is indexed by want's length; the caller
    // compares the dimensions first.
    Frame d{want.Width, want.Height, std::vector<std::uint8_t>(want.Rgb.size())};
    for (std::size_t i = 0; i + 2 < want.Rgb.size(); i += 3) {
        const bool same = std::memcmp(&want.Rgb[i], &got.Rgb[i], 3) == 0;
        // A quarter of the pixel's average plus 32, so it stays within 32 to 95 and can't be taken
        // for magenta. A pixel of 10, 10, 10 gives 30 / 12 + 32 = 34.
        const auto grey = static_cast<std::uint8_t>((want.Rgb[i] + want.Rgb[i + 1] + want.Rgb[i + 2]) / 12 + 32);
        d.Rgb[i] = same ? grey : 255;
        d.Rgb[i + 1] = same ? grey : 0;
        d.Rgb[i + 2] = same ? grey : 255;
    }
    return d;
}

}  // namespace

Frame ReadFrame(const std::string& path) {
    Frame f;
    // A fresh frame, not f, so that a failed read can't pass on a half-filled size or pixels.
    if (!testsupport::ReadPngRgb(path, f.Width, f.Height, f.Rgb)) return Frame{};
    return f;
}

bool WriteFrame(const std::string& path, const Frame& frame) {
    std::error_code ec;
    // An error here isn't checked on its own: without the folder, fopen fails and the null file is
    // caught below.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file || frame.Width <= 0 || frame.Height <= 0) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng reports an error in any later call by jumping back here, past the normal returns. The
    // file's owner is made before this point, so it still closes the file on return.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    // The frames live in the source tree: the smallest file deflate makes.
    png_set_compression_level(png, 9);
    // Lets libpng choose among all the filters for each row, which helps gradients compress.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_set_IHDR(png, info, static_cast<png_uint_32>(frame.Width), static_cast<png_uint_32>(frame.Height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    const auto stride = static_cast<std::size_t>(frame.Width) * 3;
    for (int y = 0; y < frame.Height; ++y)
        png_write_row(png, frame.Rgb.data() + static_cast<std::size_t>(y) * stride);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only now, so a full disk shows here; the result of the
    // closing fclose is not seen.
    return std::fflush(file.get()) == 0;
}

::testing::AssertionResult MatchesReference(const std::string& name, const Frame& frame) {
    return MatchesReferenceIn(KADOR_GOLDEN_DIR, KADOR_GOLDEN_OUT, name, frame, Updating());
}

::testing::AssertionResult MatchesReferenceIn(const std::string& referenceDir, const std::string& outputDir,
                                              const std::string& name, const Frame& frame, bool update) {
    // Comes before both modes: an empty frame can't overwrite a reference, and the loops below can
    // rely on three bytes for each pixel.
    if (frame.Width <= 0 || frame.Height <= 0 ||
        frame.Rgb.size() != static_cast<std::size_t>(frame.Width) * static_cast<std::size_t>(frame.Height) * 3)
        return ::testing::AssertionFailure() << name << ": no frame was made";
    const std::string reference = referenceDir + "/" + name + ".png", actual = outputDir + "/" + name + ".png",
                      diff = outputDir + "/" + name + "-diff.png";
    const Frame want = ReadFrame(reference);
    const bool same = want.Width == frame.Width && want.Height == frame.Height && want.Rgb == frame.Rgb;
    if (update) {
        // An unchanged frame keeps its file, whatever this libpng would write.
        if (!same && !WriteFrame(reference, frame))
            return ::testing::AssertionFailure() << "cannot write " << reference;
        return ::testing::AssertionSuccess();
    }
    // Pictures left by an earlier failure go before the result is known, so a passing comparison
    // leaves none behind.
    std::remove(actual.c_str());
    std::remove(diff.c_str());
    if (same) return ::testing::AssertionSuccess();

    WriteFrame(actual, frame);
    auto failure = ::testing::AssertionFailure();
    if (want.Rgb.empty())
        return failure << name << ": no reference frame " << reference << " (the frame as made: " << actual
                       << "; KADOR_UPDATE_GOLDEN=1 writes it, look at it before committing)";
    // Frames of different sizes have no matching pixels, so this returns before the loop and no
    // difference picture is written.
    if (want.Width != frame.Width || want.Height != frame.Height)
        return failure << name << ": the frame is " << frame.Width << " x " << frame.Height << ", its reference "
                       << want.Width << " x " << want.Height << " (as made: " << actual << ")";
    // The sizes agree and the bytes don't, so the loop finds at least one pixel and first is no
    // longer -1 when it is used as an index.
    long differing = 0, first = -1;
    for (std::size_t i = 0; i < want.Rgb.size(); i += 3)
        if (std::memcmp(&want.Rgb[i], &frame.Rgb[i], 3) != 0) {
            if (first < 0) first = static_cast<long>(i / 3);
            ++differing;
        }
    WriteFrame(diff, Differences(want, frame));
    const auto at = static_cast<std::size_t>(first) * 3;
    // Pixel index back to coordinates: 21 in a frame 8 wide is x = 21 % 8 = 5, y = 21 / 8 = 2.
    return failure << name << ": " << differing << " of " << want.Width * want.Height
                   << " pixels differ from the reference " << reference << "; the first at (" << first % want.Width
                   << ", " << first / want.Width << "): " << Hex(&frame.Rgb[at]) << " instead of "
                   << Hex(&want.Rgb[at]) << ". As made: " << actual << ", differences (magenta): " << diff;
}

}  // namespace golden
