// SPDX-License-Identifier: GPL-3.0-or-later
// Screen: the page model of the 640 x 480 screen and everything that changes
// what the window shows: pictures into pages, copies, clears, captions, the
// transitions, the scroll and the first-run speed test.
//
// Scripts address the five pictures through eight page numbers; page 0 is
// the screen, and ScreenImage always holds what the window shows, so that a
// repaint never recomposes layers. Present is the way into the window; the
// steps of a screen-sized cross-fade or mask wipe alone blend into the
// window's canvas directly.
// It implements the interpreter's picture role. Every operation runs on the
// GUI thread. Page numbers outside 0..7 are ignored.
#pragma once
#include <cstdint>
#include <memory>

#include "graphics/BGraphic.h"
#include "interp/Host.h"
#include "platform/Form.h"
#include "platform/Types.h"
#include "screen/ScreenSteps.h"
#include "text/MessageWindow.h"
#include "text/TextPace.h"

constexpr TRect kScreenRect{0, 0, kScreenWidth, kScreenHeight};
// The half screen's canvas and where the picture lies on it.
constexpr int kHalfScreenWidth = 800, kHalfScreenHeight = 600;
constexpr int kHalfScreenLeft = 80, kHalfScreenTop = 60;

using ScreenSteps::RandStateAfter;

// The noise bytes: the fixed rand()'s first count draws modulo 256, in order.
void FillNoiseBytes(std::uint8_t* out, int count);

class Screen : public PictureRole {
public:
    static constexpr int kImageCount = 5;
    static constexpr int kPageCount = 8;
    static constexpr int kNoiseBytes = 4255;

    // window: the canvas pictures are presented on; text: the message
    // window drawn over the pictures; pace: skip mode and the typing delay
    // of captions.
    Screen(TForm& window, TMessageWindow& text, const TextPace& pace);
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    static bool ValidPage(int page) { return page >= 0 && page < kPageCount; }

    // ---- Pictures and pages ---------------------------------------------------------
    std::unique_ptr<TMyGraphic> Images[kImageCount];
    TMyGraphic& ScreenImage() { return *Images[0]; }
    TMyGraphic& WorkImage() { return *Images[2]; }
    TMyGraphic& MaskImage() { return *Images[3]; }
    TMyGraphic* Pages[kPageCount] = {};
    std::uint8_t PageOnWindow[kPageCount] = {};
    TRect PageRects[kPageCount];
    // Where the picture lies in the window: (0, 0), or (80, 60) on the
    // 800 x 600 canvas.
    std::int32_t OffsetX = 0, OffsetY = 0;
    // The operands of the last page operation: the text display marks the
    // destination for a rebuild, and a dissolve stores its mode back.
    std::int32_t DstPage = 0, SrcPage = 0, EffectMode = 0;
    std::int32_t EffectPause = 0;    // ms after a transition that keeps the message window
    std::int32_t SpeedTestTime = 0;  // ms of the first-run speed test
    // A system screen (or the speed test) is on the window: it is repainted
    // from the screen picture even before the story first drew there.
    std::uint8_t SystemScreenActive = 0;
    // The noise bytes are the generator's first draws; the noise fade's
    // jumps continue the same sequence.
    std::uint8_t NoiseBytes[kNoiseBytes] = {};
    std::uint32_t RandState = RandStateAfter(kNoiseBytes);

    // ---- Presenting ------------------------------------------------------------------
    // A rectangle of the picture moved to where it lies in the window.
    TRect ToWindowRect(const TRect& r) const;
    // Copies r of picture to the window at ToWindowRect(r).
    void Present(TBitmap& picture, const TRect& r);
    void RepaintWindow();

    // ---- Page operations -----------------------------------------------------------------
    void LoadPage(std::int32_t page, const char* file) override;
    // layer 0..8 set from file at (x, y); with no file it is removed; layer
    // -1 removes every overlay.
    void SetPageLayer(std::int32_t page, std::int32_t layer, const char* file, std::int32_t x,
                      std::int32_t y) override;
    void SetPageLayerOpacity(std::int32_t page, std::int32_t layer, std::int32_t level) override;
    // Page becomes a view of a rectangle of source's picture: x and w count
    // 8-pixel columns, y and h pixels.
    void SetPageView(std::int32_t page, std::int32_t source, std::int32_t x, std::int32_t y, std::int32_t w,
                     std::int32_t h);
    void SetPageView(const PageView& v) override { SetPageView(v.Page, v.Source, v.X, v.Y, v.Width, v.Height); }
    // Page 3 stands for the message window. colour: 0x00RRGGBB.
    void ClearPage(std::int32_t page, std::uint32_t colour) override;
    void CopyPage(std::int32_t dst, std::int32_t src) override;
    // A block: source (x, y) from the top, destination y from the screen's
    // bottom edge to the block's bottom edge.
    void CopyBlock(std::int32_t dst, std::int32_t dstX, std::int32_t dstY, std::int32_t src, std::int32_t srcX,
                   std::int32_t srcY, std::int32_t width, std::int32_t height);
    void CopyBlock(const BlockCopy& b) override {
        CopyBlock(b.Dst, b.DstX, b.DstY, b.Src, b.SrcX, b.SrcY, b.Width, b.Height);
    }
    // Text onto the screen picture at (x, y), character by character at
    // the typing pace (all at once in skip mode).
    void TypeCaption(std::int32_t page, std::int32_t x, std::int32_t y, const char* text) override;
    // Sixteen full frames as fast as the window takes them; the time goes
    // into SpeedTestTime.
    void SpeedTest() override;
    void SetSpeedTestTime(std::int32_t ms) override { SpeedTestTime = ms; }
    void SetEffectPause(std::int32_t ms) override { EffectPause = ms; }

    // ---- The click map of "graphic map" -------------------------------------------------
    // A 4-bit picture of regions 0..15. One that cannot be read leaves an
    // empty map behind (every click then reads region 0) and says so.
    void LoadClickMap(const char* file) override;
    // The region under a picture point; 0 outside the map.
    std::int32_t ClickMapRegion(int x, int y) const;
    TBitmap ClickMap;

    // ---- Transitions (Transitions.cpp) and the scroll (Scroll.cpp) --------------------------
    void LineWipe(std::int32_t dst, std::int32_t src, std::int32_t mode) override;
    void PatternDissolve(std::int32_t dst, std::int32_t src, std::int32_t mode) override;
    void ColourFade(std::int32_t dst, std::int32_t src, std::int32_t mode) override;
    void CrossFade(std::int32_t dst, std::int32_t src, std::int32_t mode) override;
    void MaskWipe(std::int32_t dst, std::int32_t src, std::int32_t mode) override;
    // The operands of a transition are kept without one running.
    void StoreEffectOperands(std::int32_t dst, std::int32_t src, std::int32_t mode) override {
        DstPage = dst;
        SrcPage = src;
        EffectMode = mode;
    }
    // axis 0 vertical, 1 horizontal; area in screen coordinates, Left -1:
    // the whole screen.
    void ScrollPicture(std::int32_t dst, std::int32_t src, std::int32_t axis, std::int32_t step, const TRect& area);
    void ScrollPicture(const ScrollRequest& r) override { ScrollPicture(r.Dst, r.Src, r.Axis, r.Step, r.Area); }
    // The page last operated on gets its layers composed again (text went over it).
    void MarkDestinationForRebuild() {
        if (ValidPage(DstPage) && Pages[DstPage]) Pages[DstPage]->NeedsRebuild = true;
    }

    TForm& Window;
    TMessageWindow& Text;
    const TextPace& Pace;
};
