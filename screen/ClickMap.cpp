// SPDX-License-Identifier: GPL-3.0-or-later
// Screen: the click map of "graphic map", whose regions answer a click.
#include <string>

#include "platform/Dialogs.h"
#include "platform/Encoding.h"
#include "platform/Files.h"
#include "screen/Screen.h"

// A map that cannot be read leaves an empty map behind: every click then
// reads region 0, rather than the regions of an earlier picture.
void Screen::LoadClickMap(const char* file) {
    const std::string path = BGraphic::ImagePath(file);
    const bool inside = StaysInFolder(file);
    if (!inside || !ClickMap.LoadBmpFile(path.c_str()) || ClickMap.PixelFormat() != TPixelFormat::pf4bit) {
        const bool missing = !inside || !FileExists(ResolvePath(path.c_str()).c_str());
        ClickMap.SetPixelFormat(TPixelFormat::pf4bit);
        ClickMap.SetSize(0, 0);
        Window.SetFormStyle(TFormStyle::fsNormal);
        if (missing) {
            ShowMessage(BGraphic::ImagePath(SjisToUtf8(file).c_str()) + "というファイルがありません。");
        } else {
            ShowMessage("指定ファイルが読み込めません。");
        }
    }
}

// The high nibble of the ClickMap byte for an even x, the low one for an odd x.
std::int32_t Screen::ClickMapRegion(int x, int y) const {
    if (ClickMap.PixelFormat() != TPixelFormat::pf4bit) return 0;
    if (x < 0 || y < 0 || x >= ClickMap.Width() || y >= ClickMap.Height()) return 0;
    const std::uint8_t b = ClickMap.ScanLine(y)[x / 2];
    return (x % 2 == 0) ? b >> 4 : b & 0x0F;
}
