// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/golden/Pictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/TestSupport.h"

namespace golden {

Frame Draw(const Colour& colour, int w, int h) {
    Frame f{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3)};
    std::uint8_t* p = f.Rgb.data();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += 3) colour(x, y, p);
    return f;
}

// The picture the window shows at the start: a night sky, dark blue at the
// top to violet at the horizon, with a pale moon.
void Night(int x, int y, std::uint8_t* p) {
    const int dx = x - 460, dy = y - 140;
    if (dx * dx + dy * dy < 50 * 50) {
        p[0] = 240, p[1] = 236, p[2] = 200;
        return;
    }
    p[0] = static_cast<std::uint8_t>(16 + y / 6);
    p[1] = static_cast<std::uint8_t>(16 + y / 12);
    p[2] = static_cast<std::uint8_t>(64 + y / 4);
}

// The picture that arrives: a pale sky over a green field with a checked
// red and white band, so that each step's pixels stand out against the night.
void Day(int x, int y, std::uint8_t* p) {
    if (y < 280) {
        p[0] = static_cast<std::uint8_t>(120 + y / 4), p[1] = static_cast<std::uint8_t>(180 + y / 8), p[2] = 250;
    } else if (y < 340) {
        const bool white = ((x / 40) + (y - 280) / 30) % 2 == 0;
        p[0] = 230, p[1] = white ? 230 : 40, p[2] = white ? 230 : 40;
    } else {
        p[0] = static_cast<std::uint8_t>(40 + (y - 340) / 2), p[1] = 150, p[2] = 50;
    }
}

// The wipe's mask: bright in the middle, darker towards the edges in
// diamond rings of one grey each, so the new picture opens out from the
// centre ring by ring (and its frames compress).
void Diamond(int x, int y, std::uint8_t* p) {
    const int d = std::abs(x - 320) * 3 + std::abs(y - 240) * 4;  // 0 in the middle, 1920 at a corner
    p[0] = p[1] = p[2] = static_cast<std::uint8_t>(d >= 1020 ? 0 : 255 - d / 128 * 32);
}

namespace {

void Put(std::uint8_t* p, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    p[0] = r;
    p[1] = g;
    p[2] = b;
}

// Whether (x, y) lies on one of count small squares in a row, centred in box.
bool OnMark(const Box& box, int count, int x, int y) {
    const int size = 6, gap = 4, width = count * size + (count - 1) * gap;
    const int left = (box.Left + box.Right - width) / 2, top = (box.Top + box.Bottom - size) / 2;
    if (y < top || y >= top + size || x < left || x >= left + width) return false;
    return (x - left) % (size + gap) < size;
}

}  // namespace

Frame MenuPicture(const std::vector<Box>& buttons, bool lit) {
    return Draw([&](int x, int y, std::uint8_t* p) {
        Put(p, 16, static_cast<std::uint8_t>(48 + y / 16), static_cast<std::uint8_t>(64 + y / 16));
        for (std::size_t k = 0; k < buttons.size(); ++k) {
            const Box& b = buttons[k];
            if (!b.Contains(x, y)) continue;
            const Box inner{b.Left + 3, b.Top + 3, b.Right - 3, b.Bottom - 3};
            if (!inner.Contains(x, y)) Put(p, 200, 200, 210);
            else if (OnMark(b, static_cast<int>(k) + 1, x, y)) Put(p, lit ? 40 : 230, lit ? 40 : 230, lit ? 40 : 230);
            else if (lit) Put(p, 250, 210, 90);
            else Put(p, 40, 70, 100);
        }
    });
}

Frame ThumbnailSheet() {
    return Draw(
        [](int x, int y, std::uint8_t* p) {
            const int k = (y / 60) * 8 + x / 80, cx = x % 80, cy = y % 60;
            Put(p, static_cast<std::uint8_t>(60 + k * 37 % 190), static_cast<std::uint8_t>(60 + k * 71 % 190),
                static_cast<std::uint8_t>(60 + k * 113 % 190));
            if (OnMark(Box{0, 0, 80, 60}, k % 5 + 1, cx, cy)) Put(p, 255, 255, 255);
        },
        640, 1020);
}

bool MakePicture(const std::string& folder, const std::string& name, const Frame& frame) {
    std::filesystem::create_directories(folder + "/Graphics");
    const std::string png = folder + "/" + name + ".png";
    if (!WriteFrame(png, frame)) {
        ADD_FAILURE() << "cannot write " << png;
        return false;
    }
    const testsupport::RunResult r = testsupport::RunTool({"encode", png, folder + "/Graphics/" + name});
    if (r.ExitCode != 0) ADD_FAILURE() << "kador-tool encode " << name << ": " << r.Err;
    return r.ExitCode == 0;
}

}  // namespace golden
