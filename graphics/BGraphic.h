// BGraphic / TMyGraphic: the 24-bit off-screen pictures of the game.
#pragma once
#include <cstdint>
#include <string>

#include "platform/Bitmap.h"

class BGraphic : public TBitmap {
public:
    BGraphic();
    ~BGraphic() override;

    void SetSize(int width, int height);
    TRect ImageRect{};

    static void SetImageFolder(const char* path);
    static void SetDataFolder(const char* path);
    static std::string ImagePath(const char* name);
    static std::string DataPath(const char* name);
};

class TMyGraphic : public BGraphic {
public:
    // Every pixel := colour (0x00RRGGBB).
    void Fill(std::uint32_t colour);
    // Reads the seen list of the image profile file.
    void LoadSeenList();
};
