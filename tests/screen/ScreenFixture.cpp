// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/screen/ScreenFixture.h"

#include <sys/stat.h>

#include <cstring>

namespace screentest {

namespace {

void Put16(std::string& s, unsigned v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, std::uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

std::string BmpHeader(int w, int h, int bits, int paletteSize, std::size_t imageSize) {
    std::string s = "BM";
    const auto offset = static_cast<std::uint32_t>(14 + 40 + 4 * paletteSize);
    Put32(s, static_cast<std::uint32_t>(offset + imageSize));
    Put32(s, 0);
    Put32(s, offset);
    Put32(s, 40);
    Put32(s, static_cast<std::uint32_t>(w));
    Put32(s, static_cast<std::uint32_t>(h));
    Put16(s, 1);
    Put16(s, static_cast<unsigned>(bits));
    Put32(s, 0);
    Put32(s, static_cast<std::uint32_t>(imageSize));
    Put32(s, 2835);
    Put32(s, 2835);
    Put32(s, static_cast<std::uint32_t>(paletteSize));
    Put32(s, 0);
    return s;
}

}  // namespace

std::string Bmp24(int w, int h, const std::function<std::uint32_t(int, int)>& colour) {
    const auto stride = static_cast<std::size_t>((w * 3 + 3) / 4 * 4);
    std::string s = BmpHeader(w, h, 24, 0, stride * static_cast<std::size_t>(h));
    for (int line = 0; line < h; ++line) {
        const int y = h - 1 - line;
        std::string row(stride, '\0');
        std::size_t at = 0;  // the pixel's first byte in the row
        for (int x = 0; x < w; ++x, at += 3) {
            const std::uint32_t c = colour(x, y);
            row[at] = static_cast<char>(c & 0xFF);
            row[at + 1] = static_cast<char>((c >> 8) & 0xFF);
            row[at + 2] = static_cast<char>((c >> 16) & 0xFF);
        }
        s += row;
    }
    return s;
}

std::string Bmp4(int w, int h, const std::function<int(int, int)>& index) {
    const auto stride = static_cast<std::size_t>(((w * 4 + 31) / 32) * 4);
    std::string s = BmpHeader(w, h, 4, 16, stride * static_cast<std::size_t>(h));
    for (int i = 0; i < 16; ++i) Put32(s, static_cast<std::uint32_t>(i * 0x111111));
    for (int line = 0; line < h; ++line) {
        const int y = h - 1 - line;
        std::string row(stride, '\0');
        for (int x = 0; x < w; ++x) {
            const int v = index(x, y) & 15;
            char& pair = row[static_cast<std::size_t>(x / 2)];  // two pixels a byte
            pair = static_cast<char>(pair | (x % 2 == 0 ? v << 4 : v));
        }
        s += row;
    }
    return s;
}

void FillPattern(TBitmap& b, int seed) {
    for (int y = 0; y < b.Height(); ++y) {
        std::uint8_t* p = b.ScanLine(y);
        for (int x = 0; x < b.Width(); ++x)
            for (int c = 0; c < 3; ++c) p[x * 3 + c] = static_cast<std::uint8_t>(x * 7 + y * 13 + c * 71 + seed * 37);
    }
}

std::uint32_t Pixel(const TBitmap& b, int x, int y) {
    const std::uint8_t* p = b.ScanLine(y) + x * 3;
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16;
}

bool SamePixelsAt(const TBitmap& a, const TRect& ra, const TBitmap& b, const TRect& rb) {
    for (int y = 0; y < ra.Height(); ++y)
        if (std::memcmp(a.ScanLine(ra.Top + y) + ra.Left * 3, b.ScanLine(rb.Top + y) + rb.Left * 3,
                        static_cast<std::size_t>(ra.Width()) * 3) != 0)
            return false;
    return true;
}

bool SamePixels(const TBitmap& a, const TBitmap& b, const TRect& r) { return SamePixelsAt(a, r, b, r); }

WindowLog::WindowLog(TForm& form) : Form(form), Previous(form.Canvas().OnChange) {
    Form.Canvas().OnChange = [this](const TRect& r) {
        Changes.push_back(r);
        if (Previous) Previous(r);
        if (Probe) Probe();
    };
}

WindowLog::~WindowLog() { Form.Canvas().OnChange = Previous; }

void ScreenFixture::SetUp() {
    Clock::UseVirtual(true);
    ::mkdir((Dir.Path() + "/Graphics").c_str(), 0755);
    Form = std::make_unique<TForm>();
    Form->SetClientSize(kScreenWidth, kScreenHeight);
    Text = std::make_unique<TextStage>((Dir.Path() + "/").c_str());
    Text->MessageWindow->AttachWindow(*this);
    Pictures = std::make_unique<::Screen>(*Form, *Text->MessageWindow, Text->Pace);
    Text->Picture = &Pictures->ScreenImage();
    Text->ChoiceArea = &Pictures->PageRects[7];
    Text->LineShown = [this] { Pictures->MarkDestinationForRebuild(); };
    BGraphic::SetImageFolder((Dir.Path() + "/Graphics/").c_str());
    BGraphic::SetDataFolder((Dir.Path() + "/").c_str());
}

void ScreenFixture::TearDown() {
    Pictures.reset();
    Text.reset();
    Form.reset();
}

void ScreenFixture::WritePicture(const std::string& name, const std::string& bytes) const {
    testsupport::WriteFile(Dir.Path() + "/Graphics/" + name, bytes);
}

void ScreenFixture::RecordLayers(BGraphic& b, std::initializer_list<const char*> names) {
    int layer = 0;
    for (const char* name : names) b.SetLayer(layer++, name, 0, 0);
    b.NeedsRebuild = false;
}

}  // namespace screentest
