#include "graphics/BGraphic.h"

namespace {
std::string imageFolder = ".\\";
std::string dataFolder = ".\\";

std::string Join(const std::string& folder, const char* name) {
    if (folder.empty()) return name;
    char last = folder.back();
    if (last == '\\' || last == '/') return folder + name;
    return folder + "\\" + name;
}
}  // namespace

BGraphic::BGraphic() { SetPixelFormat(TPixelFormat::pf24bit); }
BGraphic::~BGraphic() = default;

void BGraphic::SetSize(int width, int height) {
    ImageRect = TRect{0, 0, width, height};
    SetHeight(height);
    SetWidth(width);
}

void BGraphic::SetImageFolder(const char* path) { imageFolder = path; }
void BGraphic::SetDataFolder(const char* path) { dataFolder = path; }
std::string BGraphic::ImagePath(const char* name) { return Join(imageFolder, name); }
std::string BGraphic::DataPath(const char* name) { return Join(dataFolder, name); }

void TMyGraphic::Fill(std::uint32_t colour) {
    const std::uint8_t blue = colour & 0xFF, green = (colour >> 8) & 0xFF, red = (colour >> 16) & 0xFF;
    for (int y = 0; y < Height(); ++y) {
        std::uint8_t* p = ScanLine(y);
        for (int x = 0; x < Width(); ++x, p += 3) {
            p[0] = blue;
            p[1] = green;
            p[2] = red;
        }
    }
}

void TMyGraphic::LoadSeenList() {}
