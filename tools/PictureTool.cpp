// SPDX-License-Identifier: GPL-3.0-or-later
// kador-tool decode / encode: pictures between the game's own format (or
// BMP) and PNG.
//
//   decode PICTURE OUT.png   an opaque picture as RGB at its own size; a
//                            picture with alpha as RGBA of its planes as stored
//   encode IN.png OUT.gsa [--type 3|4|131|132] [--offset X Y]
//                            the type defaults to 4 for a PNG with alpha, else 3
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/PictureFormat.h"
#include "platform/Files.h"

namespace {

// Any PNG as 8-bit RGBA: palettes and grey expanded, 16-bit samples cut to
// their high byte, no gamma or colour conversion (the stored values).
bool ReadPng(const char* path, RgbaImage& image) {
    // Once the file is open there is no early return: every path, including an error raised inside
    // libpng, runs down to the same cleanup at the end.
    std::FILE* f = OpenFile(path, "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_bytep> rows;
    bool ok = false;
    // With no error handler of its own given, libpng reports an error by jumping back here with a
    // nonzero value, which skips the block and goes on to the cleanup.
    if (png && info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, f);
        png_read_info(png, info);
        const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
        const int colourType = png_get_color_type(png, info);
        // The size is checked before the pixel buffer is allocated, so a header with huge
        // dimensions costs no memory.
        if (PictureSizeAccepted(w, h)) {
            const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS);
            image.Width = static_cast<int>(w);
            image.Height = static_cast<int>(h);
            // Transparency can come from an alpha channel or from a tRNS chunk, which also serves
            // palette pictures. Either one makes the picture count as having alpha.
            image.HasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) || hasTrns;
            png_set_strip_16(png);
            png_set_packing(png);
            // This turns palette entries into RGB and widens grey samples below 8 bits. Palette
            // pictures carry the colour bit too, so the grey conversion below passes them by.
            png_set_expand(png);
            if (hasTrns) png_set_tRNS_to_alpha(png);
            if (!(colourType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
            // An opaque picture still gets a fourth byte of 0xFF, since the buffer and the row
            // pointers below count on four bytes a pixel.
            if (!image.HasAlpha) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
            png_set_interlace_handling(png);
            // This must follow all the transformation requests and precede the reading, because it
            // settles the row layout that libpng will deliver.
            png_read_update_info(png, info);
            image.Pixels.assign(static_cast<std::size_t>(w) * h * 4, 0);
            rows.resize(h);
            // Each row pointer aims into the one pixel buffer, so the buffer must not be resized
            // after this. In a picture 2 pixels wide, row 1 starts at byte 8.
            for (png_uint_32 y = 0; y < h; ++y) rows[y] = image.Pixels.data() + static_cast<std::size_t>(y) * w * 4;
            png_read_image(png, rows.data());
            png_read_end(png, nullptr);
            // Set only after the last libpng call, so an error in the trailing chunks also makes
            // the read fail.
            ok = true;
        }
    }
    png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
    std::fclose(f);
    return ok;
}

bool WritePng(const char* path, const RgbaImage& image) {
    std::FILE* f = OpenFile(path, "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<std::uint8_t> rgb;
    const auto width = static_cast<std::size_t>(image.Width), height = static_cast<std::size_t>(image.Height);
    std::vector<png_bytep> rows(height);
    bool ok = false;
    if (png && info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, f);
        const std::size_t channels = image.HasAlpha ? 4 : 3;
        png_set_IHDR(png, info, static_cast<png_uint_32>(image.Width), static_cast<png_uint_32>(image.Height), 8,
                     image.HasAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        const std::uint8_t* src = image.Pixels.data();
        if (!image.HasAlpha) {
            // Pixels are held as four bytes even without alpha, so the fourth is dropped here:
            // pixel 5 moves from bytes 20-22 to bytes 15-17.
            rgb.resize(width * height * 3);
            for (std::size_t i = 0, n = width * height; i < n; ++i)
                std::memcpy(rgb.data() + i * 3, image.Pixels.data() + i * 4, 3);
            src = rgb.data();
        }
        // The cast is there because libpng's row type is not const; the pixels are only read.
        for (std::size_t y = 0; y < height; ++y)
            rows[y] = const_cast<png_bytep>(src + y * width * channels);
        png_write_image(png, rows.data());
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // Buffered bytes may reach the disk only on closing, so a failure here counts as a failed
    // write.
    if (std::fclose(f) != 0) ok = false;
    return ok;
}

int Usage(const char* line) {
    std::fprintf(stderr, "usage: kador-tool %s\n", line);
    return 2;
}

constexpr const char* kDecodeUsage = "decode PICTURE OUT.png";
constexpr const char* kEncodeUsage = "encode IN.png OUT.gsa [--type 3|4|131|132] [--offset X Y]";

// Base 0 lets the user write 131 or 0x83 alike, but a leading zero means octal: "010" gives 8.
// Empty text and trailing characters are refused.
bool ParseInt(const char* text, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 0);
    return end != text && *end == 0;
}

}  // namespace

int DecodeCommand(int argc, char** argv) {
    if (argc != 2) return Usage(kDecodeUsage);
    std::vector<std::uint8_t> file;
    if (!ReadWholeFile(argv[0], file, PictureMaxFileSize)) {
        std::fprintf(stderr, "decode: cannot read %s\n", argv[0]);
        return 1;
    }
    RgbaImage image;
    if (!DecodePicture(file, image)) {
        std::fprintf(stderr, "decode: %s is no picture this player can show\n", argv[0]);
        return 1;
    }
    if (!WritePng(argv[1], image)) {
        std::fprintf(stderr, "decode: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

int EncodeCommand(int argc, char** argv) {
    if (argc < 2) return Usage(kEncodeUsage);
    // A type of -1 means that none was chosen; the default has to wait until the PNG is read.
    long type = -1, offsetX = 0, offsetY = 0;
    for (int i = 2; i < argc; ++i) {
        // The bound on i makes an option without its value fall through to the usage message
        // instead of reading past argv.
        if (std::strcmp(argv[i], "--type") == 0 && i + 1 < argc) {
            if (!ParseInt(argv[++i], type)) return Usage(kEncodeUsage);
        } else if (std::strcmp(argv[i], "--offset") == 0 && i + 2 < argc) {
            if (!ParseInt(argv[i + 1], offsetX) || !ParseInt(argv[i + 2], offsetY)) return Usage(kEncodeUsage);
            i += 2;
        } else {
            return Usage(kEncodeUsage);
        }
    }
    if (type != -1 && type != 3 && type != 4 && type != 0x83 && type != 0x84) {
        std::fprintf(stderr, "encode: the type must be 3, 4, 131 or 132\n");
        return 2;
    }
    // Checked here because both offsets are narrowed to int for EncodePicture.
    if (offsetX < INT32_MIN || offsetX > INT32_MAX || offsetY < INT32_MIN || offsetY > INT32_MAX)
        return Usage(kEncodeUsage);
    RgbaImage image;
    if (!ReadPng(argv[0], image)) {
        std::fprintf(stderr, "encode: cannot read %s as a PNG of at most %d x %d pixels (%lld in all)\n", argv[0],
                     PictureMaxDimension, PictureMaxDimension, static_cast<long long>(PictureMaxArea));
        return 1;
    }
    if (type == -1) type = image.HasAlpha ? AlphaType : OpaqueType;
    const std::vector<std::uint8_t> coded =
        EncodePicture(image, static_cast<int>(type), static_cast<int>(offsetX), static_cast<int>(offsetY));
    // An empty result from the encoder is treated as a failure and stops before the output is
    // touched.
    if (coded.empty() || !WriteFileAtomic(argv[1], coded.data(), coded.size())) {
        std::fprintf(stderr, "encode: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
