// The window's scaling as a desktop's mouse meets it: events at window
// points reach the handlers as canvas points, whatever the window's size,
// filter or full-screen state.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>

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

}  // namespace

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
