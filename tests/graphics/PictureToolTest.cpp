// SPDX-License-Identifier: GPL-3.0-or-later
// The encoder and kador-tool's decode and encode commands, on images made
// by ImageMagick and by the tests.
#include <gtest/gtest.h>
#include <png.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "graphics/BGraphic.h"
#include "tests/graphics/PictureFixtures.h"

using namespace fixtures;
using testsupport::RunTool;
using testsupport::TempDir;

namespace {

// Any PNG as 8-bit RGBA rows.
bool ReadPngRgba(const std::string& path, RgbaImage& out) {
    // libpng's simplified reader needs the structure zeroed and its version set before the first
    // call.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Asking for RGBA here makes the final read convert palette, grey and opaque files alike. It
    // must come before PNG_IMAGE_SIZE, which works out the buffer size from the format.
    image.format = PNG_FORMAT_RGBA;
    out.Width = static_cast<int>(image.width);
    out.Height = static_cast<int>(image.height);
    out.HasAlpha = image.format & PNG_FORMAT_FLAG_ALPHA;
    out.Pixels.assign(PNG_IMAGE_SIZE(image), 0);
    // A row stride of 0 means rows packed without gaps, top row first, which is the layout of
    // Pixels.
    return png_image_finish_read(&image, nullptr, out.Pixels.data(), 0, nullptr) != 0;
}

// The pixels a picture of this type gives back: the reduced types drop the
// low bits of the colour, opaque types drop the alpha.
RgbaImage Expected(RgbaImage img, int type) {
    for (std::size_t i = 0; i < img.Pixels.size(); i += 4) {
        if (type & ReducedFlag) {
            // Red and green keep six bits and blue five: 103 becomes 100 in red or green, but 96
            // in blue.
            img.Pixels[i] &= 0xFC;
            img.Pixels[i + 1] &= 0xFC;
            img.Pixels[i + 2] &= 0xF8;
        }
        // With the reduced flag masked off, one comparison covers both opaque types.
        if ((type & ~ReducedFlag) == OpaqueType) img.Pixels[i + 3] = 255;
    }
    img.HasAlpha = (type & ~ReducedFlag) != OpaqueType;
    return img;
}

// The text goes through the shell, so callers must quote or escape parentheses and spaces.
// Messages are thrown away; only the exit status tells of failure.
bool Convert(const std::string& args) { return std::system(("convert " + args + " 2>/dev/null").c_str()) == 0; }

// Mode counts of a picture's bit stream.
std::vector<int> ModesUsed(const Bytes& file, int planes) {
    const PictureHeader h = ReadPictureHeader(file);
    std::vector<int> count(8, 0);
    // One bit position runs through all planes, because they follow each other without being
    // aligned to bytes.
    std::size_t bit = 0;
    auto read = [&](int n) {
        unsigned v = 0;
        for (int i = 0; i < n; ++i, ++bit)
            if (PictureHeaderSize + bit / 8 < file.size() && (file[PictureHeaderSize + bit / 8] >> (bit % 8)) & 1)
                v |= 1u << i;
        return v;
    };
    // planes must fit the picture's type. Bits past the end read as zero, so asking for too many
    // planes would add false counts to mode 0.
    for (int p = 0; p < planes; ++p)
        for (int b = 0; b < ((h.Width + 1) / 2) * ((h.Height + 1) / 2); ++b) {
            const unsigned mode = read(3);
            ++count[mode];
            // The values are read only to move on to the next block's mode.
            read(4 * ModeBits[mode]);
        }
    return count;
}

}  // namespace

TEST(Encoder, RoundTripsEveryTypeAndSize) {
    // The odd sizes have blocks that reach past the right and top or bottom edge, down to a single
    // pixel in a block.
    const int sizes[][2] = {{1, 1}, {2, 2}, {3, 5}, {17, 9}, {64, 48}};
    for (const auto& s : sizes)
        for (int type : {3, 4, 0x83, 0x84}) {
            // The source has alpha for the opaque types too, which shows that they drop it.
            const RgbaImage img = TestImage(s[0], s[1], static_cast<unsigned>(s[0] * 31 + s[1]), true);
            const Bytes file = EncodePicture(img, type, 0, 0);
            RgbaImage back;
            ASSERT_TRUE(DecodePicture(file, back)) << s[0] << "x" << s[1] << " type " << type;
            const RgbaImage want = Expected(img, type);
            EXPECT_EQ(back.Width, want.Width);
            EXPECT_EQ(back.HasAlpha, want.HasAlpha);
            EXPECT_EQ(back.Pixels, want.Pixels) << s[0] << "x" << s[1] << " type " << type;
        }
}

TEST(Encoder, TakesTheCheapestModeOfEveryBlock) {
    // A flat 8 x 4 picture of 100: per plane one raw 7-bit block (31 bits),
    // one below-delta block (19) and six copies (3 each).
    RgbaImage flat{8, 4, false, Bytes(8 * 4 * 4, 100)};
    const Bytes file = EncodePicture(flat, 3, 0, 0);
    // The planes share one stream, so rounding up to a byte happens once: 3 * 68 = 204 bits take
    // 26 bytes.
    EXPECT_EQ(file.size(), PictureHeaderSize + (3 * (31 + 19 + 6 * 3) + 7) / 8);
    const std::vector<int> flatModes = ModesUsed(file, 3);
    EXPECT_EQ(flatModes[0], 18);
    // The first block of the second row has no picture to its left, so it refers to the row below
    // instead of copying.
    EXPECT_EQ(flatModes[4], 3);
    EXPECT_EQ(flatModes[6], 3);

    // A varied picture uses every mode, copies and below-deltas included.
    const std::vector<int> modes = ModesUsed(EncodePicture(TestImage(96, 64, 5, true), 4, 0, 0), 4);
    for (std::size_t m = 0; m < 8; ++m) EXPECT_GT(modes[m], 0) << "mode " << m;
}

TEST(Encoder, PicturesDecodeTheSameWhereverTheyAreDrawn) {
    const RgbaImage img = TestImage(21, 13, 9, false);
    const Bytes file = EncodePicture(img, 3, 0, 0);
    // Every position keeps the 21 x 13 picture inside the 40 x 20 bitmap; {19, 2} just touches the
    // right edge. Clipping plays no part here.
    for (const auto& p : {std::pair{0, 0}, std::pair{1, 0}, std::pair{5, 7}, std::pair{19, 2}}) {
        TMyGraphic g;
        g.SetSize(40, 20);
        // Decoding takes its references from the bitmap's own memory. The uneven old content makes
        // a reference outside the picture show up as wrong pixels.
        for (std::size_t i = 0; i < g.BitsSize(); ++i) g.Bits()[i] = static_cast<std::uint8_t>(i * 7);
        g.CurrentLayer = 2;
        g.LayerX[2] = p.first;
        g.LayerY[2] = p.second;
        ASSERT_TRUE(g.LoadFromBytes(file));
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 21; ++x) {
                const std::uint8_t* s = img.Pixels.data() + (static_cast<std::ptrdiff_t>(12 - y) * 21 + x) * 4;
                ASSERT_EQ(PixelUp(g, p.first + x, p.second + y), (s[0] << 16) | (s[1] << 8) | s[2])
                    << "at " << p.first << "," << p.second;
            }
    }
}

TEST(Tool, EncodesAndDecodesImageMagickPictures) {
    TempDir dir;
    struct Case {
        const char* Name;
        std::string Make;
        bool Alpha;
    } cases[] = {
        {"photo", "-seed 5 -size 65x47 plasma:fractal -depth 8 PNG24:", false},
        {"figure",
         "-seed 6 -size 33x21 plasma:fractal \\( -size 33x21 radial-gradient: \\) -alpha off -compose CopyOpacity "
         "-composite -depth 8 PNG32:",
         true},
        {"palette", "-size 10x10 xc:red -fill blue -draw \"point 3,3\" PNG8:", false},
        {"grey", "-size 9x7 gradient: -colorspace Gray -depth 8 PNG:", false},
    };
    // Each source goes through PNG, own format and PNG again. Fixed seeds keep the plasma pictures
    // the same from run to run.
    for (const Case& c : cases) {
        const std::string png = dir / (std::string(c.Name) + ".png");
        ASSERT_TRUE(Convert(c.Make + png)) << c.Name;
        RgbaImage source;
        ASSERT_TRUE(ReadPngRgba(png, source)) << c.Name;
        // -1 is no picture type; it stands for leaving out --type, so that the tool chooses.
        for (int type : {-1, 3, 4, 0x83, 0x84}) {
            const std::string gsa = dir / "out.gsa", back = dir / "back.png";
            std::vector<std::string> args{"encode", png, gsa};
            if (type != -1) args.insert(args.end(), {"--type", std::to_string(type)});
            testsupport::RunResult r = RunTool(args);
            ASSERT_EQ(r.ExitCode, 0) << c.Name << " " << type << ": " << r.Err;
            r = RunTool({"decode", gsa, back});
            ASSERT_EQ(r.ExitCode, 0) << r.Err;
            RgbaImage decoded;
            ASSERT_TRUE(ReadPngRgba(back, decoded));
            // Without --type the tool is expected to choose 4 for a source with alpha and 3 for
            // one without.
            const int effective = type == -1 ? (c.Alpha ? 4 : 3) : type;
            EXPECT_EQ(decoded.Pixels, Expected(source, effective).Pixels) << c.Name << " type " << type;
            int w, h;
            std::vector<std::uint8_t> rgb;
            // A second reader opens the same file, as a check apart from ReadPngRgba.
            ASSERT_TRUE(testsupport::ReadPngRgb(back, w, h, rgb));
            EXPECT_EQ(w, source.Width);
        }
    }
}

TEST(Tool, DecodesBmpFiles) {
    TempDir dir;
    // The / binds tighter than the +, so the path is built before it joins the arguments. The # is
    // inside a word, so the shell does not take it for a comment.
    ASSERT_TRUE(Convert("-size 5x3 xc:#123456 -type TrueColor BMP3:" + dir / "plain.bmp"));
    ASSERT_TRUE(Convert("-size 4x4 xc:#204060 -type Palette BMP3:" + dir / "palette.bmp"));
    for (const char* name : {"plain.bmp", "palette.bmp"}) {
        ASSERT_EQ(RunTool({"decode", dir / name, dir / "out.png"}).ExitCode, 0) << name;
        int w, h;
        std::vector<std::uint8_t> rgb;
        ASSERT_TRUE(testsupport::ReadPngRgb(dir / "out.png", w, h, rgb));
        // The second letter tells the files apart: "plain" is 5 wide and "palette" 4.
        EXPECT_EQ(w, name[0] == 'p' && name[1] == 'l' ? 5 : 4);
        EXPECT_EQ(rgb[0], name[1] == 'l' ? 0x12 : 0x20) << name;
        // The first byte is the red of the first pixel and the last byte the blue of the last one,
        // so swapped channels would be noticed.
        EXPECT_EQ(rgb[rgb.size() - 1], name[1] == 'l' ? 0x56 : 0x60) << name;
    }

    // A BMP with alpha: its planes as stored, bottom row first in the file.
    const Bytes bgr = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const Bytes alpha = {0, 85, 170, 255};
    const Bytes bmp = AlphaBmp(2, 2, bgr, alpha);
    testsupport::WriteFile(dir / "alpha.bmp", std::string(bmp.begin(), bmp.end()));
    ASSERT_EQ(RunTool({"decode", dir / "alpha.bmp", dir / "alpha.png"}).ExitCode, 0);
    RgbaImage out;
    ASSERT_TRUE(ReadPngRgba(dir / "alpha.png", out));
    // The top row comes from the second half of each plane, with blue and red swapped: bytes 7, 8,
    // 9 with alpha 170 become 9, 8, 7, 170.
    const Bytes want = {9, 8, 7, 170, 12, 11, 10, 255, 3, 2, 1, 0, 6, 5, 4, 85};
    EXPECT_EQ(out.Pixels, want);
}

TEST(Tool, WritesOffsetsAndRejectsBadInput) {
    TempDir dir;
    ASSERT_TRUE(Convert("-size 4x4 xc:none -depth 8 PNG32:" + dir / "clear.png"));
    // The -7 must be taken as the second offset, not as an option.
    ASSERT_EQ(RunTool({"encode", dir / "clear.png", dir / "c.gsa", "--offset", "5", "-7"}).ExitCode, 0);
    const std::string f = testsupport::ReadFile(dir / "c.gsa");
    const PictureHeader h = ReadPictureHeader(Bytes(f.begin(), f.end()));
    // No type was given, so 4 comes from the alpha of the source.
    EXPECT_EQ(h.Type, 4);
    EXPECT_EQ(h.OffsetX, 5);
    EXPECT_EQ(h.OffsetY, -7);

    // Exit code 2 stands for a wrong command line, such as an unknown type or a missing output
    // name. Code 1 stands for input that cannot be read or decoded.
    EXPECT_EQ(RunTool({"encode", dir / "clear.png", dir / "c.gsa", "--type", "5"}).ExitCode, 2);
    EXPECT_EQ(RunTool({"encode", dir / "clear.png"}).ExitCode, 2);
    EXPECT_EQ(RunTool({"decode", dir / "c.gsa"}).ExitCode, 2);
    EXPECT_EQ(RunTool({"encode", dir / "missing.png", dir / "x.gsa"}).ExitCode, 1);
    EXPECT_EQ(RunTool({"decode", dir / "missing.gsa", dir / "x.png"}).ExitCode, 1);
    // These 20 bytes are also shorter than a picture header.
    testsupport::WriteFile(dir / "junk.gsa", "not a picture at all");
    EXPECT_EQ(RunTool({"decode", dir / "junk.gsa", dir / "x.png"}).ExitCode, 1);
}
