// SPDX-License-Identifier: GPL-3.0-or-later
// The page model: how pictures reach the pages and the window, and the plain
// screen operations (copies, clears, captions, the speed test).
#include "screen/Screen.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Sjis.h"
#include "screen/ScreenSteps.h"

// Maps eight page numbers onto five bitmaps and brings their pixels to the window. Pages holds
// plain pointers into Images, so several pages can share one picture, while PageRects and
// PageOnWindow say which part belongs to a page and whether a change to it must be shown. Drawing
// goes into the picture first, then the affected rectangle is copied to the window through
// ToWindowRect. DstPage is stored before the page check, so its later users have to test it again.
void FillNoiseBytes(std::uint8_t* out, int count) {
    std::uint32_t x = 1;
    for (int i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>(ScreenSteps::NextRand(x) % 256);
}

Screen::Screen(TForm& window, TMessageWindow& text, const TextPace& pace) : Window(window), Text(text), Pace(pace) {
    // The five pictures, black (a new bitmap is zero: left unwritten, a page
    // no picture has reached yet takes no memory).
    for (auto& image : Images) {
        image = std::make_unique<TMyGraphic>();
        image->SetSize(kScreenWidth, kScreenHeight);
    }
    // An empty 4-bit click map.
    ClickMap.SetPixelFormat(TPixelFormat::pf4bit);
    // The caption font of the screen picture.
    TCanvas& sc = ScreenImage().Canvas;
    sc.Font.Color = clWhite;
    sc.Font.Height = 16;
    sc.Font.Style |= fsBold;
    sc.Font.Pitch = TFontPitch::fpFixed;
    sc.Font.Name = "ＭＳ ゴシック";
    sc.Brush.Color = clBlack;
    // The pictures behind the eight pages; only page 0 is on the window.
    static constexpr int kPageImage[kPageCount] = {0, 0, 3, 3, 1, 2, 3, 4};
    // Pages 0 and 1 both start on picture 0, but only page 0 is flagged, so drawing to page 1
    // alters the screen picture without presenting it. The pointers do not own the pictures.
    for (int i = 0; i < kPageCount; ++i) {
        PageRects[i] = kScreenRect;
        Pages[i] = Images[kPageImage[i]].get();
        PageOnWindow[i] = i == 0;
    }
    FillNoiseBytes(NoiseBytes, kNoiseBytes);
}

TRect Screen::ToWindowRect(const TRect& r) const {
    return TRect{r.Left + OffsetX, r.Top + OffsetY, r.Right + OffsetX, r.Bottom + OffsetY};
}

void Screen::Present(TBitmap& picture, const TRect& r) {
    Window.Canvas().CopyMode = TCopyMode::cmSrcCopy;
    // Source and target have the same size, so nothing is scaled. With the offset at (80, 60) the
    // full screen lands on (80, 60) to (720, 540).
    Window.Canvas().CopyRect(ToWindowRect(r), picture.Canvas, r);
}

void Screen::RepaintWindow() { Present(ScreenImage(), kScreenRect); }

// ---- Pictures into pages ------------------------------------------------------------

void Screen::LoadPage(std::int32_t p, const char* file) {
    DstPage = p;
    if (!ValidPage(p)) return;
    TMyGraphic& page = *Pages[p];
    page.ClearLayers();
    // A page on the window is loaded at once. Another page only gets the file as layer 0; CopyPage
    // and CopyBlock call Rebuild before they read its pixels.
    if (PageOnWindow[p]) {
        page.LoadFromFile(file);
        Window.Canvas().CopyMode = TCopyMode::cmSrcCopy;
        Window.Canvas().CopyRect(ToWindowRect(PageRects[p]), page.Canvas, page.ImageRect);
    } else {
        page.SetLayer(0, file, 0, 0);
    }
}

void Screen::SetPageLayer(std::int32_t p, std::int32_t layer, const char* file, std::int32_t x, std::int32_t y) {
    DstPage = p;
    SrcPage = layer;
    if (!ValidPage(p)) return;
    TMyGraphic& page = *Pages[p];
    // A negative layer strips overlays 1 to 8 and leaves layer 0 in place; file is not read in
    // that case.
    if (layer < 0) {
        for (int overlay = 1; overlay <= 8; ++overlay) page.RemoveLayer(overlay);
    } else if (file[0] != 0) {
        page.SetLayer(layer, file, x, y);
    } else {
        page.RemoveLayer(layer);
    }
}

void Screen::SetPageLayerOpacity(std::int32_t p, std::int32_t layer, std::int32_t level) {
    DstPage = p;
    SrcPage = layer;
    if (!ValidPage(p)) return;
    Pages[p]->SetLayerOpacity(layer, level);
}

void Screen::SetPageView(std::int32_t p, std::int32_t q, std::int32_t x, std::int32_t y, std::int32_t w,
                         std::int32_t h) {
    if (!ValidPage(p) || !ValidPage(q)) return;
    // Widening before the multiplication keeps large values from overflowing. x = 10 and w = 20
    // give pixel columns 80 to 240.
    const std::int64_t x8 = std::int64_t{x} * 8, w8 = std::int64_t{w} * 8;
    TRect r = ScreenSteps::ClampRect(x8, y, x8 + w8, std::int64_t{y} + h);
    const TRect& other = PageRects[q];
    const TMyGraphic& picture = *Pages[q];
    // An edge is cut back only if it lies beyond both the source page's rectangle and its picture.
    // With y = 400, h = 200 and both 480 high, Bottom goes from 600 to 480.
    if (other.Bottom < r.Bottom && picture.Height() < r.Bottom) r.Bottom = other.Bottom;
    if (other.Right < r.Right && picture.Width() < r.Right) r.Right = other.Right;
    PageRects[p] = r;
    // The picture is shared, not copied, so drawing through either page changes both; the window
    // flag goes along so that such drawing is still presented.
    Pages[p] = Pages[q];
    PageOnWindow[p] = PageOnWindow[q];
}

// ---- Copies and clears ------------------------------------------------------------------

void Screen::CopyPage(std::int32_t dstPage, std::int32_t srcPage) {
    DstPage = dstPage;
    SrcPage = srcPage;
    if (!ValidPage(dstPage) || !ValidPage(srcPage)) return;
    TMyGraphic& dst = *Pages[dstPage];
    TMyGraphic& src = *Pages[srcPage];
    src.Rebuild();
    dst.Canvas.CopyMode = TCopyMode::cmSrcCopy;
    dst.Canvas.CopyRect(PageRects[dstPage], src.Canvas, PageRects[srcPage]);
    if (PageOnWindow[dstPage]) Present(dst, PageRects[dstPage]);
    // The message window captures its background from dst, so this must follow the pixel copy, and
    // the refresh must follow the capture.
    Text.CaptureBackground(&dst);
    Text.Refresh(Text.DisplayState >= 2 ? 1 : 0);
    BGraphic::CopyLayers(dst, src);
}

namespace {

// A block rectangle that leaves the screen or is turned inside out.
bool FaultyBlock(const TRect& r) {
    return r.Left < 0 || r.Top < 0 || r.Right > kScreenWidth || r.Bottom > kScreenHeight || r.Right < r.Left ||
           r.Bottom < r.Top;
}

}  // namespace

void Screen::CopyBlock(std::int32_t dstPage, std::int32_t dstX, std::int32_t dstY, std::int32_t srcPage,
                       std::int32_t srcX, std::int32_t srcY, std::int32_t width, std::int32_t height) {
    DstPage = dstPage;
    SrcPage = srcPage;
    if (!ValidPage(dstPage) || !ValidPage(srcPage)) return;
    TMyGraphic& dst = *Pages[dstPage];
    TMyGraphic& src = *Pages[srcPage];
    src.Rebuild();
    const std::int64_t w = width, h = height;
    const TRect to = ScreenSteps::ClampRect(dstX, kScreenHeight - std::int64_t{dstY} - h, dstX + w,
                                            kScreenHeight - std::int64_t{dstY});
    const TRect from = ScreenSteps::ClampRect(srcX, srcY, srcX + w, srcY + h);
    for (const TRect* r : {&to, &from}) {
        if (!FaultyBlock(*r)) continue;
        Window.SetFormStyle(TFormStyle::fsNormal);
        ShowMessage("ＣＯＰＹ２範囲エラー");
    }
    // Bit 0 of DisplayState decides whether the text's background is put back before the block is
    // copied and captured again from the new pixels afterwards.
    const bool windowKept = (Text.DisplayState & 1) != 0;
    if (windowKept) Text.RestoreBackground(1);
    dst.Canvas.CopyMode = TCopyMode::cmSrcCopy;
    dst.Canvas.CopyRect(to, src.Canvas, from);
    if (PageOnWindow[dstPage]) Present(dst, to);
    if (windowKept) {
        Text.CaptureBackground(&dst);
        Text.Refresh(Text.DisplayState >= 2 ? 1 : 0);
    }
}

void Screen::ClearPage(std::int32_t p, std::uint32_t colour) {
    DstPage = p;
    if (!ValidPage(p)) return;
    if (p == 3) {
        Text.Clear(TMessageWindow::ClearPanel);
        return;
    }
    TMyGraphic& page = *Pages[p];
    page.ClearLayers();
    page.RemoveLayer(0);
    page.Fill(colour);
    if (PageOnWindow[p]) Present(page, PageRects[p]);
}

// ---- Captions --------------------------------------------------------------------------

void Screen::TypeCaption(std::int32_t p, std::int32_t x, std::int32_t y, const char* caption) {
    DstPage = p;
    Window.Canvas().CopyMode = TCopyMode::cmSrcCopy;
    TMyGraphic& screen = ScreenImage();
    screen.Canvas.Font.Color = clWhite;
    char text[128];
    // At most 127 bytes survive. If the cut splits a two-byte character, the test on i + 1 below
    // treats its lone lead byte as a single byte.
    std::snprintf(text, sizeof text, "%s", caption);
    const int n = static_cast<int>(std::strlen(text));
    if (Pace.SkipMode) {
        screen.Canvas.TextOut(x, y, text);
        Present(screen, TRect{x, y, x + (17 * n) / 2, y + 17});
        return;
    }
    int cx = x;
    for (int i = 0; i < n;) {
        const int size = IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < n ? 2 : 1;
        char character[3] = {text[i], size == 2 ? text[i + 1] : '\0', '\0'};
        screen.Canvas.TextOut(cx, y, character);
        Present(screen, TRect{cx, y, cx + 17, y + 17});
        // A two-byte character takes 17 pixels and a single byte 8. One of each ends at x + 25,
        // matching the skip-mode width (17 * 3) / 2.
        cx += size == 2 ? 17 : 8;
        i += size;
        const std::uint32_t pause = Pace.CharacterPause();
        if (pause > 0) Clock::Sleep(pause);
    }
}

// ---- The first-run speed test ---------------------------------------------------------------

void Screen::SpeedTest() {
    const std::uint32_t start = Clock::GetTickCount();
    TMyGraphic& page = *Images[1];
    for (int frame = 0; frame < 16; ++frame) {
        // The level runs from 0 to 7 and back: frames 3 and 12 both fill with 0x030303, and the
        // last frame leaves picture 1 black.
        const std::uint32_t i = static_cast<std::uint32_t>(frame < 8 ? frame : 15 - frame);
        page.Fill(i * 0x10101u);
        Present(page, kScreenRect);
        Window.FlushPaint();
    }
    SpeedTestTime = static_cast<std::int32_t>(Clock::GetTickCount() - start);
    page.ClearLayers();
    SystemScreenActive = 0;
}
