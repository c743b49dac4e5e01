// How pictures reach the window.
#include "app/MainForm.h"

TRect TMainForm::ToWindowRect(const TRect& r) const {
    return TRect{r.Left + OffsetX, r.Top + OffsetY, r.Right + OffsetX, r.Bottom + OffsetY};
}

void TMainForm::Present(TBitmap& picture, const TRect& r) {
    Canvas().CopyMode = TCopyMode::cmSrcCopy;
    Canvas().CopyRect(ToWindowRect(r), picture.Canvas, r);
}

void TMainForm::RepaintWindow() { Present(ScreenImage(), TRect{0, 0, 640, 480}); }
