// The page model: how pictures reach the pages and the window, and the plain
// screen operations (copies, clears, captions, the speed test).
//
// Scripts address the five pictures through eight page numbers; page 0 is
// the screen, and ScreenImage always holds what the window shows so that a
// repaint never recomposes layers. Present is the one way into the window.
#include <cstring>
#include <string>

#include "app/MainForm.h"
#include "interp/Scenario.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Encoding.h"
#include "platform/Files.h"
#include "screen/ScreenSteps.h"
#include "text/MessageWindow.h"

using ScreenSteps::ValidPage;

TRect TMainForm::ToWindowRect(const TRect& r) const {
    return TRect{r.Left + OffsetX, r.Top + OffsetY, r.Right + OffsetX, r.Bottom + OffsetY};
}

void TMainForm::Present(TBitmap& picture, const TRect& r) {
    Canvas().CopyMode = TCopyMode::cmSrcCopy;
    Canvas().CopyRect(ToWindowRect(r), picture.Canvas, r);
}

void TMainForm::RepaintWindow() { Present(ScreenImage(), TRect{0, 0, 640, 480}); }

// ---- Pictures into pages ------------------------------------------------------------

void TMainForm::LoadPage() {
    if (!ValidPage(DstPage)) return;
    TMyGraphic& page = *Pages[DstPage];
    page.ClearLayers();
    if (PageOnWindow[DstPage]) {
        page.LoadFromFile(RequestFile);
        Canvas().CopyMode = TCopyMode::cmSrcCopy;
        Canvas().CopyRect(ToWindowRect(PageRects[DstPage]), page.Canvas, page.ImageRect);
    } else {
        page.SetLayer(0, RequestFile, 0, 0);
    }
}

// The layer is in SrcPage, the position in CaptionX and CaptionY.
void TMainForm::SetPageLayer() {
    if (!ValidPage(DstPage)) return;
    TMyGraphic& page = *Pages[DstPage];
    if (SrcPage < 0) {
        for (int layer = 1; layer <= 8; ++layer) page.RemoveLayer(layer);
    } else if (RequestFile[0] != 0) {
        page.SetLayer(SrcPage, RequestFile, CaptionX, CaptionY);
    } else {
        page.RemoveLayer(SrcPage);
    }
}

// The layer is in SrcPage, the level in CaptionX.
void TMainForm::SetPageLayerOpacity() {
    if (!ValidPage(DstPage)) return;
    Pages[DstPage]->SetLayerOpacity(SrcPage, CaptionX);
}

// A map that cannot be read leaves an empty map behind: every click then
// reads region 0, rather than the regions of an earlier picture.
void TMainForm::LoadClickMap() {
    const std::string path = BGraphic::ImagePath(RequestFile);
    if (!ClickMap.LoadBmpFile(path.c_str()) || ClickMap.PixelFormat() != TPixelFormat::pf4bit) {
        const bool missing = !FileExists(ResolvePath(path.c_str()).c_str());
        ClickMap.SetPixelFormat(TPixelFormat::pf4bit);
        ClickMap.SetSize(0, 0);
        SetFormStyle(TFormStyle::fsNormal);
        if (missing) {
            ShowMessage(BGraphic::ImagePath(SjisToUtf8(RequestFile).c_str()) + "というファイルがありません。");
        } else {
            ShowMessage("指定ファイルが読み込めません。");
        }
    }
    RegionWait = 1;
    ClickedRegion = 0;
}

// ---- Copies and clears ------------------------------------------------------------------

void TMainForm::CopyPage() {
    if (!ValidPage(DstPage) || !ValidPage(SrcPage)) return;
    TMyGraphic& dst = *Pages[DstPage];
    TMyGraphic& src = *Pages[SrcPage];
    src.Rebuild();
    dst.Canvas.CopyMode = TCopyMode::cmSrcCopy;
    dst.Canvas.CopyRect(PageRects[DstPage], src.Canvas, PageRects[SrcPage]);
    if (PageOnWindow[DstPage]) Present(dst, PageRects[DstPage]);
    MessageWindow->CaptureBackground(&dst);
    MessageWindow->Refresh(MessageWindow->DisplayState >= 2 ? 1 : 0);
    BGraphic::CopyLayers(dst, src);
}

namespace {

// A block rectangle that leaves the screen or is turned inside out.
bool FaultyBlock(const TRect& r) {
    return r.Left < 0 || r.Top < 0 || r.Right > 640 || r.Bottom > 480 || r.Right < r.Left || r.Bottom < r.Top;
}

}  // namespace

void TMainForm::CopyBlock() {
    if (!ValidPage(DstPage) || !ValidPage(SrcPage)) return;
    TMyGraphic& dst = *Pages[DstPage];
    TMyGraphic& src = *Pages[SrcPage];
    src.Rebuild();
    const std::int64_t w = BlockWidth, h = BlockHeight;
    // The destination's y counts from the bottom edge of the screen to the
    // bottom edge of the block.
    const TRect to = ScreenSteps::ClampRect(BlockDstX, 480 - std::int64_t{BlockDstY} - h, BlockDstX + w,
                                            480 - std::int64_t{BlockDstY});
    const TRect from = ScreenSteps::ClampRect(BlockSrcX, BlockSrcY, BlockSrcX + w, BlockSrcY + h);
    for (const TRect* r : {&to, &from}) {
        if (!FaultyBlock(*r)) continue;
        SetFormStyle(TFormStyle::fsNormal);
        ShowMessage("ＣＯＰＹ２範囲エラー");
    }
    const bool windowKept = (MessageWindow->DisplayState & 1) != 0;
    if (windowKept) MessageWindow->RestoreBackground(1);
    dst.Canvas.CopyMode = TCopyMode::cmSrcCopy;
    dst.Canvas.CopyRect(to, src.Canvas, from);
    if (PageOnWindow[DstPage]) Present(dst, to);
    if (windowKept) {
        MessageWindow->CaptureBackground(&dst);
        MessageWindow->Refresh(MessageWindow->DisplayState >= 2 ? 1 : 0);
    }
}

// The colour is in ClearColour. Page 3 stands for the message window.
void TMainForm::ClearPage() {
    if (!ValidPage(DstPage)) return;
    if (DstPage == 3) {
        MessageWindow->Clear(1);
        return;
    }
    TMyGraphic& page = *Pages[DstPage];
    page.ClearLayers();
    page.RemoveLayer(0);
    page.Fill(ClearColour);
    if (DstPage == 0 && ScenarioThread) ScenarioThread->ScreenReady = 1;
    if (PageOnWindow[DstPage]) Present(page, PageRects[DstPage]);
}

// ---- Captions --------------------------------------------------------------------------

namespace {

inline bool LeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace

void TMainForm::TypeCaption() {
    Canvas().CopyMode = TCopyMode::cmSrcCopy;
    TMyGraphic& screen = ScreenImage();
    screen.Canvas.Font.Color = clWhite;
    char text[sizeof RequestText];
    std::memcpy(text, RequestText, sizeof text);
    text[sizeof text - 1] = 0;
    const int n = static_cast<int>(std::strlen(text));
    const int x = CaptionX, y = CaptionY;
    if (SkipMode) {
        screen.Canvas.TextOut(x, y, text);
        Present(screen, TRect{x, y, x + (17 * n) / 2, y + 17});
    } else {
        int cx = x;
        for (int i = 0; i < n;) {
            const int size = LeadByte(static_cast<unsigned char>(text[i])) && i + 1 < n ? 2 : 1;
            char character[3] = {text[i], size == 2 ? text[i + 1] : '\0', '\0'};
            screen.Canvas.TextOut(cx, y, character);
            Present(screen, TRect{cx, y, cx + 17, y + 17});
            cx += size == 2 ? 17 : 8;
            i += size;
            if (!FastText) {
                if (CharDelay > 0) Clock::Sleep(static_cast<std::uint32_t>(CharDelay));
            } else if (CharDelay >= 36) {
                Clock::Sleep(static_cast<std::uint32_t>(CharDelay - 36));
            }
        }
    }
    CaptionX = 0;
    CaptionY = 0;
}

// ---- The first-run speed test ---------------------------------------------------------------

void TMainForm::SpeedTest() {
    const std::uint32_t start = Clock::GetTickCount();
    TMyGraphic& page = *Images[1];
    for (int frame = 0; frame < 16; ++frame) {
        const std::uint32_t i = frame < 8 ? frame : 15 - frame;
        page.Fill(i * 0x10101u);
        Present(page, TRect{0, 0, 640, 480});
        FlushPaint();
    }
    SpeedTestTime = static_cast<std::int32_t>(Clock::GetTickCount() - start);
    page.ClearLayers();
    SystemScreenActive = 0;
}
