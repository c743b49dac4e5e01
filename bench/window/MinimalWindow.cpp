// SPDX-License-Identifier: GPL-3.0-or-later
// The reference for the program's start-up and memory figures: the least a
// Qt Widgets program does to show one picture. It opens a window of the
// picture's size, draws the picture once and ends after that first frame
// (with --stay it stays open until closed).
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>

namespace {

class PictureWindow : public QWidget {
public:
    PictureWindow(const QImage& picture, bool stay) : Picture(picture), Stay(stay) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(Picture.size());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).drawImage(0, 0, Picture);
        if (!Stay) QTimer::singleShot(0, qApp, &QApplication::quit);
    }

private:
    QImage Picture;
    bool Stay;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: minimal-window PICTURE.png [--stay]\n");
        return 2;
    }
    const QImage picture(QString::fromLocal8Bit(argv[1]));
    if (picture.isNull()) {
        std::fprintf(stderr, "minimal-window: cannot read %s\n", argv[1]);
        return 2;
    }
    PictureWindow window(picture.convertToFormat(QImage::Format_RGB32), argc > 2 && std::strcmp(argv[2], "--stay") == 0);
    window.show();
    return app.exec();
}
