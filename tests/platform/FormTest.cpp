// SPDX-License-Identifier: GPL-3.0-or-later
// The window's scaling: the pixels it shows, and events at window points
// reaching the handlers as canvas points, whatever the window's size, filter
// or full-screen state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>

#include "platform/Application.h"
#include "platform/Edit.h"
#include "platform/Form.h"
#include "platform/Internal.h"

namespace {

struct RecordingForm : TForm {
    int X = -1, Y = -1;
    void FormMouseDown(TMouseButton, TShiftState, int x, int y) override {
        X = x;
        Y = y;
    }
};

void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// A left press at window point (x, y), as the desktop delivers it.
void PressAt(TForm& form, double x, double y) {
    auto* w = static_cast<QWidget*>(platform_internal::FormWidgetOf(form));
    const QPointF local(x, y);
    QMouseEvent e(QEvent::MouseButtonPress, local, w->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Where window pixel i of a line of `to` takes its colour from a canvas line
// of `from`: the canvas pixels about its centre, weighted 256 - Weight : Weight.
struct Sample {
    int First, Second;
    unsigned Weight;
};

Sample SampleAt(int i, int from, int to, bool smooth) {
    const long long centre = (2LL * i + 1) * from;  // in canvas pixels, times 2 * to
    if (!smooth) {
        const int p = static_cast<int>(centre / (2LL * to));
        return {p, p, 0};
    }
    const long long u = std::clamp(centre * 128 / to - 128, 0LL, (from - 1) * 256LL);  // in 1/256 pixels
    const int p = static_cast<int>(u >> 8);
    return {p, std::min(p + 1, from - 1), static_cast<unsigned>(u & 255)};
}

std::uint8_t Blend(unsigned a, unsigned b, unsigned w) { return static_cast<std::uint8_t>((a * (256 - w) + b * w) >> 8); }

// The window as the scaling defines it, one byte at a time: black around the
// target t; inside, the canvas blended across (to whole bytes), then down.
void ScaleByTheRules(const TBitmap& canvas, const QRect& t, bool smooth, TBitmap& out, int w, int h) {
    out.SetPixelFormat(TPixelFormat::pf24bit);
    out.SetSize(w, h);
    for (int y = 0; y < h; ++y) std::fill_n(out.ScanLine(y), 3 * w, std::uint8_t{0});
    for (int y = 0; y < t.height(); ++y) {
        const Sample down = SampleAt(y, canvas.Height(), t.height(), smooth);
        for (int x = 0; x < t.width(); ++x) {
            const Sample across = SampleAt(x, canvas.Width(), t.width(), smooth);
            for (int c = 0; c < 3; ++c) {
                auto line = [&](int row) {
                    const std::uint8_t* p = canvas.ScanLine(row);
                    return Blend(p[3 * across.First + c], p[3 * across.Second + c], across.Weight);
                };
                out.ScanLine(t.top() + y)[3 * (t.left() + x) + c] =
                    Blend(line(down.First), line(down.Second), down.Weight);
            }
        }
    }
}

int PixelsUnlike(const TBitmap& a, const TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return -1;
    int differ = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) differ += std::memcmp(a.ScanLine(y) + 3 * x, b.ScanLine(y) + 3 * x, 3) != 0;
    return differ;
}

// While one lives, a shown window paints at once when asked to (FlushPaint),
// as in a run with a desktop: the test main's application is headless.
struct PaintingAtOnce {
    TApplication* Headless = Application;
    PaintingAtOnce() { Application = nullptr; }
    ~PaintingAtOnce() { Application = Headless; }
    PaintingAtOnce(const PaintingAtOnce&) = delete;
    PaintingAtOnce& operator=(const PaintingAtOnce&) = delete;
};

// A pixel of a test picture; salt makes another picture.
void Pattern(std::uint8_t* p, int x, int y, int salt) {
    for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>((x * (7 + c) + y * 13 + salt) ^ (x * y >> 2));
}

}  // namespace

// What the window's paints leave in its backing store (written there directly)
// and a fresh grab (scaled through an image of its own) are the canvas scaled
// by the rules, pixel for pixel; after a change, too.
TEST(FormScaling, TheWindowShowsTheCanvasScaledByTheRules) {
    struct Case {
        const char* Name;
        int CanvasW, CanvasH, WindowW, WindowH;
        TScaleFilter Filter;
        QRect Target;
    } cases[] = {
        // Ends of the lines off the cache-line grid; large enough to be streamed.
        {"smooth up", 640, 480, 1100, 800, TScaleFilter::sfSmooth, QRect(17, 0, 1066, 800)},
        {"smooth down", 800, 600, 700, 700, TScaleFilter::sfSmooth, QRect(0, 87, 700, 525)},
        {"smooth, small", 37, 29, 301, 203, TScaleFilter::sfSmooth, QRect(21, 0, 259, 203)},
        {"nearest", 640, 480, 1600, 960, TScaleFilter::sfNearest, QRect(160, 0, 1280, 960)},
        {"integer", 200, 150, 700, 500, TScaleFilter::sfInteger, QRect(50, 25, 600, 450)},
    };
    for (const Case& c : cases) {
        RecordingForm form;
        form.SetClientSize(c.CanvasW, c.CanvasH);
        TBitmap& canvas = form.WindowBitmap();
        for (int y = 0; y < c.CanvasH; ++y)
            for (int x = 0; x < 3 * c.CanvasW; ++x)
                canvas.ScanLine(y)[x] = static_cast<std::uint8_t>((x * 7 + y * 13) * (x % 3 + 1) ^ (x * y >> 3));
        form.SetScaleFilter(c.Filter);
        form.Show();
        form.SetWindowSize(c.WindowW, c.WindowH);
        Settle();
        const bool smooth = c.Filter == TScaleFilter::sfSmooth;
        TBitmap want, stored, grabbed;
        ScaleByTheRules(canvas, c.Target, smooth, want, c.WindowW, c.WindowH);
        ASSERT_TRUE(platform_internal::StoredWindow(form, stored)) << c.Name;
        EXPECT_EQ(PixelsUnlike(stored, want), 0) << c.Name;
        form.GrabWindow(grabbed);
        EXPECT_EQ(PixelsUnlike(grabbed, want), 0) << c.Name;
        // A changed block repaints only the window area that shows it; the window
        // still shows the whole canvas by the rules.
        form.Canvas().Brush.Color = static_cast<TColor>(0xFFFFFF);
        form.Canvas().FillRect(TRect{c.CanvasW / 3, c.CanvasH / 3, c.CanvasW / 3 + 7, c.CanvasH / 3 + 5});
        Settle();
        ScaleByTheRules(canvas, c.Target, smooth, want, c.WindowW, c.WindowH);
        ASSERT_TRUE(platform_internal::StoredWindow(form, stored)) << c.Name;
        EXPECT_EQ(PixelsUnlike(stored, want), 0) << c.Name << ", after a change";
    }
}

TEST(FormScaling, WindowPointsReachTheHandlersAsCanvasPoints) {
    struct Case {
        const char* Name;
        int CanvasW, CanvasH, WindowW, WindowH;
        TScaleFilter Filter;
        double X, Y;      // window point
        int WantX, WantY; // canvas point
    } cases[] = {
        {"same size", 640, 480, 640, 480, TScaleFilter::sfSmooth, 100.5, 50.5, 100, 50},
        {"twice", 640, 480, 1280, 960, TScaleFilter::sfSmooth, 201, 101, 100, 50},
        // Wider than the aspect: bars of 160 left and right, scale 2.
        {"pillarbox", 640, 480, 1600, 960, TScaleFilter::sfNearest, 160 + 201, 101, 100, 50},
        // Integer: the largest whole multiple (3) centred at (50, 25).
        {"integer", 200, 150, 700, 500, TScaleFilter::sfInteger, 50 + 301, 25 + 151, 100, 50},
        // The half screen's canvas in a 700 x 700 window: scale 0.875, bars of 87 above and below.
        {"half screen canvas", 800, 600, 700, 700, TScaleFilter::sfSmooth, 85.5 * 0.875, 87 + 65.5 * 0.875, 85, 65},
    };
    for (const Case& c : cases) {
        RecordingForm form;
        form.SetClientSize(c.CanvasW, c.CanvasH);
        form.SetScaleFilter(c.Filter);
        form.Show();
        form.SetWindowSize(c.WindowW, c.WindowH);
        Settle();
        ASSERT_EQ(form.WindowWidth(), c.WindowW) << c.Name;
        ASSERT_EQ(form.WindowHeight(), c.WindowH) << c.Name;
        PressAt(form, c.X, c.Y);
        EXPECT_EQ(form.X, c.WantX) << c.Name;
        EXPECT_EQ(form.Y, c.WantY) << c.Name;
        // And what the window shows there is that canvas pixel.
        form.Canvas().Brush.Color = static_cast<TColor>(0x00FF00);
        form.Canvas().FillRect(TRect{c.WantX, c.WantY, c.WantX + 1, c.WantY + 1});
        TBitmap shown;
        form.GrabWindow(shown);
        ASSERT_EQ(shown.Width(), c.WindowW) << c.Name;
        const std::uint8_t* px = shown.ScanLine(static_cast<int>(c.Y)) + 3 * static_cast<int>(c.X);
        if (c.Filter != TScaleFilter::sfSmooth) EXPECT_EQ(px[1], 0xFF) << c.Name;
        else EXPECT_GT(px[1], 0x40) << c.Name;
        EXPECT_EQ(shown.ScanLine(2)[3 * 2 + 1], 0) << c.Name << ": the corner is border or black canvas";
    }
}

TEST(FormScaling, FullScreenTakesTheMonitorAndComesBack) {
    RecordingForm form;
    form.Show();
    Settle();
    form.SetWindowState(TWindowState::wsMaximized);
    Settle();
    EXPECT_TRUE(form.FullScreen());
    EXPECT_EQ(form.WindowWidth(), form.ScreenWidth());
    // The picture fills the monitor's width; a point maps back through the scale.
    const double scale = static_cast<double>(form.WindowWidth()) / 640;
    const double top = (form.WindowHeight() - 480 * scale) / 2;
    PressAt(form, 320.5 * scale, top + 240.5 * scale);
    EXPECT_EQ(form.X, 320);
    EXPECT_EQ(form.Y, 240);
    form.SetWindowState(TWindowState::wsNormal);
    Settle();
    EXPECT_FALSE(form.FullScreen());
    EXPECT_EQ(form.WindowWidth(), 640);
}

// An edit box keeps its place on the picture when the window is resized or
// goes full screen.
TEST(FormScaling, AnEditBoxFollowsTheScaledPicture) {
    RecordingForm form;
    form.Show();
    Settle();
    TEdit edit(form);
    edit.SetBounds(100, 50, 200, 30);
    edit.SetVisible(true);
    auto* box = static_cast<QWidget*>(platform_internal::FormWidgetOf(form))->findChild<QLineEdit*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->geometry(), QRect(100, 50, 200, 30));
    form.SetWindowSize(1280, 960);
    Settle();
    EXPECT_EQ(box->geometry(), QRect(200, 100, 400, 60));
    form.SetWindowState(TWindowState::wsMaximized);
    Settle();
    const double scale = static_cast<double>(form.WindowWidth()) / 640;
    const int top = static_cast<int>((form.WindowHeight() - 480 * scale) / 2);
    EXPECT_NEAR(box->geometry().left(), 100 * scale, 1);
    EXPECT_NEAR(box->geometry().top(), top + 50 * scale, 1);
}

// Pieces drawn as the paint takes them over: each drawn once, on the canvas
// and in the window's image, and a watcher of the canvas hears of the change
// once, after the drawing; a notice over them or a hidden window has them
// drawn all the same.
TEST(FormPaint, DrawnPiecesReachTheCanvasAndTheWindowOnce) {
    struct Case {
        const char* Name;
        bool Shown, Notice;
    } cases[] = {{"shown", true, false}, {"a notice over them", true, true}, {"hidden", false, false}};
    for (const Case& c : cases) {
        RecordingForm form;
        form.SetClientSize(700, 48);
        if (c.Shown) form.Show();
        if (c.Notice) form.ShowNotice("notice", 60000);
        Settle();
        struct Drawing {
            TForm* Form;
            int Calls = 0;
        } drawing{&form};
        int told = 0;
        bool drawnWhenTold = false;
        form.Canvas().OnChange = [&, previous = form.Canvas().OnChange](const TRect& r) {
            ++told;
            drawnWhenTold = form.WindowBitmap().ScanLine(20)[3 * 600] == 0xFF;
            previous(r);
        };
        const TForm::LinePiece pieces[] = {{12, 3, 650}, {20, 600, 690}};
        const PaintingAtOnce desktop;
        form.DrawPieces(TRect{1, 10, 690, 30}, pieces, 2, [](void* context, const TForm::LinePiece& piece) {
            auto& d = *static_cast<Drawing*>(context);
            ++d.Calls;
            std::memset(d.Form->WindowBitmap().ScanLine(piece.Y) + 3 * piece.Left, 0xFF,
                        3 * static_cast<std::size_t>(piece.Right - piece.Left));
        }, &drawing);
        EXPECT_EQ(drawing.Calls, 2) << c.Name;
        EXPECT_EQ(told, 1) << c.Name;
        EXPECT_TRUE(drawnWhenTold) << c.Name;
        EXPECT_EQ(form.WindowBitmap().ScanLine(12)[3 * 649], 0xFF) << c.Name;
        if (!c.Shown) continue;
        Settle();
        TBitmap stored;
        ASSERT_TRUE(platform_internal::StoredWindow(form, stored)) << c.Name;
        int shown = 0;
        for (int x = 400; x < 650; ++x) shown += stored.ScanLine(12)[3 * x] == 0xFF;
        for (int x = 600; x < 690; ++x) shown += stored.ScanLine(20)[3 * x] == 0xFF;
        EXPECT_EQ(shown, 250 + 90) << c.Name;
        EXPECT_EQ(stored.ScanLine(12)[3 * 650], 0) << c.Name;
    }
}

// A change narrowed to pieces of its rectangle brings only those pieces to a
// window of the canvas's size; with any other change since the paint before,
// or a notice shown over it, the whole rectangle is painted.
TEST(FormPaint, ANarrowedChangeBringsOnlyItsPiecesOver) {
    struct Case {
        const char* Name;
        bool ChangeBefore, ChangeAfter, Notice;
        bool OutsideShown;  // the changed pixel outside the pieces reaches the window
    } cases[] = {
        {"narrowed", false, false, false, false},
        {"another change before it", true, false, false, true},
        {"another change after it", false, true, false, true},
        {"a notice over it", false, false, true, true},
    };
    for (const Case& c : cases) {
        RecordingForm form;
        form.SetClientSize(700, 48);
        form.Show();
        if (c.Notice) form.ShowNotice("notice", 60000);
        Settle();
        TBitmap& canvas = form.WindowBitmap();
        if (c.ChangeBefore) form.Canvas().FillRect(TRect{0, 0, 2, 2});
        // Line 12 from column 3 on and one pixel below change within the
        // rectangle (1, 10)-(690, 30); the pieces name line 12's part only
        // (a long one, ends off the cache-line grid).
        std::memset(canvas.ScanLine(12) + 3 * 3, 0xFF, 3 * (690 - 3));
        std::memset(canvas.ScanLine(25) + 3 * 500, 0xFF, 3);
        form.Canvas().OnChange(TRect{1, 10, 690, 30});
        const TForm::LinePiece pieces[] = {{12, 3, 650}, {12, 650, 695}, {5, 0, 64}};  // clipped; outside
        form.NarrowLastChange(pieces, 3);
        if (c.ChangeAfter) form.Canvas().FillRect(TRect{660, 40, 662, 42});
        Settle();
        TBitmap stored;
        ASSERT_TRUE(platform_internal::StoredWindow(form, stored)) << c.Name;
        // Beside the notice, which lies at the left.
        int shown = 0;
        for (int x = 400; x < 690; ++x) shown += stored.ScanLine(12)[3 * x] == 0xFF;
        EXPECT_EQ(shown, 690 - 400) << c.Name;
        if (!c.Notice) {
            for (int x = 3; x < 400; ++x) shown += stored.ScanLine(12)[3 * x] == 0xFF;
            EXPECT_EQ(shown, 690 - 3) << c.Name;
            EXPECT_EQ(stored.ScanLine(12)[3 * 2], 0) << c.Name;
        }
        EXPECT_EQ(stored.ScanLine(25)[3 * 500], c.OutsideShown ? 0xFF : 0) << c.Name;
    }
}

// A scaled window shows pieces drawn as its paint takes them over just as a
// full scaled paint of the canvas would: each piece drawn once, and a window
// pixel whose canvas pixels no piece meets left as it was. After another
// change since the paint before, the whole change is scaled anew.
TEST(FormPaint, DrawnPiecesReachAScaledWindowAsAFullPaintWould) {
    using Pieces = std::vector<TForm::LinePiece>;
    constexpr int kW = 160, kH = 90;
    // The picture's edges: both ends of the first line and of a middle one,
    // the whole last line.
    const Pieces edges = {{0, 0, 5}, {0, kW - 4, kW}, {kH - 1, 0, kW}, {45, 0, 1}, {45, kW - 1, kW}};
    // Alternate lines bottom-up, two pieces each, and a line of short
    // pieces close together, out of order.
    Pieces scattered;
    for (int y = 79; y >= 21; y -= 2) {
        scattered.push_back({y, 12, 40});
        scattered.push_back({y, 90 + y % 7, 140});
    }
    for (int x = 134; x >= 20; x -= 6) scattered.push_back({30, x, x + 2});
    const TRect whole{0, 0, kW, kH}, part{10, 20, 150, 80};
    struct Case {
        const char* Name;
        int WindowW, WindowH;
        TScaleFilter Filter;
        const Pieces* Drawn;
        TRect Area;
        bool ChangeBefore;
    } cases[] = {
        {"twice, edges", 2 * kW, 2 * kH, TScaleFilter::sfSmooth, &edges, whole, false},
        {"twice, scattered", 2 * kW, 2 * kH, TScaleFilter::sfSmooth, &scattered, part, false},
        {"twice unfiltered, scattered", 2 * kW, 2 * kH, TScaleFilter::sfNearest, &scattered, part, false},
        {"filtered, edges", 517, 301, TScaleFilter::sfSmooth, &edges, whole, false},
        {"filtered, scattered", 517, 301, TScaleFilter::sfSmooth, &scattered, part, false},
        // Large enough to be streamed.
        {"filtered, larger, edges", 1279, 719, TScaleFilter::sfSmooth, &edges, whole, false},
        {"filtered, larger, scattered", 1279, 719, TScaleFilter::sfSmooth, &scattered, part, false},
        {"unfiltered, smaller (lines left unread)", 100, 56, TScaleFilter::sfNearest, &scattered, part, false},
        {"another change before", 517, 301, TScaleFilter::sfSmooth, &scattered, part, true},
    };
    for (const Case& c : cases) {
        RecordingForm form;
        form.SetClientSize(kW, kH);
        TBitmap& canvas = form.WindowBitmap();
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) Pattern(canvas.ScanLine(y) + 3 * x, x, y, 0);
        form.SetScaleFilter(c.Filter);
        form.Show();
        form.SetWindowSize(c.WindowW, c.WindowH);
        Settle();
        const bool smooth = c.Filter == TScaleFilter::sfSmooth;
        int tx, ty, tw, th;
        platform_internal::ClientToWidget(form, whole, tx, ty, tw, th);
        const QRect target(tx, ty, tw, th);
        TBitmap want, stored;
        ScaleByTheRules(canvas, target, smooth, want, c.WindowW, c.WindowH);
        ASSERT_TRUE(platform_internal::StoredWindow(form, stored)) << c.Name;
        ASSERT_EQ(PixelsUnlike(stored, want), 0) << c.Name << ", before the pieces";
        // A window pixel inside the change, far from every piece, marked.
        int mx, my, mw, mh;
        platform_internal::ClientToWidget(form, TRect{65, 50, 66, 51}, mx, my, mw, mh);
        mx += mw / 2;
        my += mh / 2;
        auto* widget = static_cast<QWidget*>(platform_internal::FormWidgetOf(form));
        auto* image = static_cast<QImage*>(widget->backingStore()->paintDevice());
        image->setPixel(mx, my, 0xFF123456u);
        if (c.ChangeBefore) form.Canvas().FillRect(TRect{2, 2, 4, 4});
        struct Drawing {
            TForm* Form;
            int Calls = 0;
        } drawing{&form};
        const PaintingAtOnce desktop;
        form.DrawPieces(c.Area, c.Drawn->data(), c.Drawn->size(), [](void* context, const TForm::LinePiece& piece) {
            auto& d = *static_cast<Drawing*>(context);
            ++d.Calls;
            for (int x = piece.Left; x < piece.Right; ++x)
                Pattern(d.Form->WindowBitmap().ScanLine(piece.Y) + 3 * x, x, piece.Y, 91);
        }, &drawing);
        Settle();
        EXPECT_EQ(drawing.Calls, static_cast<int>(c.Drawn->size())) << c.Name;
        ScaleByTheRules(canvas, target, smooth, want, c.WindowW, c.WindowH);
        ASSERT_TRUE(platform_internal::StoredWindow(form, stored)) << c.Name;
        const std::uint8_t* marked = stored.ScanLine(my) + 3 * mx;
        const bool kept = marked[0] == 0x56 && marked[1] == 0x34 && marked[2] == 0x12;
        EXPECT_EQ(kept, !c.ChangeBefore) << c.Name;
        EXPECT_EQ(PixelsUnlike(stored, want), kept ? 1 : 0) << c.Name;
    }
}
