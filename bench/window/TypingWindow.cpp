// SPDX-License-Identifier: GPL-3.0-or-later
// The reference for the reading CPU figure: a plain Qt widget that types
// text at the program's pace. It shows a picture, then draws the text's
// characters one at a time, MS milliseconds apart, in 20-pixel cells of four
// lines at the bottom, repainting only the new character's cell.
#include <QApplication>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

class TypingWindow : public QWidget {
public:
    TypingWindow(const QImage& picture, const QString& text, int ms) : Picture(picture), Text(text) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(Picture.size());
        Glyphs.setPixelSize(18);
        Tick.setTimerType(Qt::PreciseTimer);
        Tick.setInterval(ms);
        QObject::connect(&Tick, &QTimer::timeout, this, [this] { TypeNext(); });
        Tick.start();
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        p.drawImage(e->rect(), Picture, e->rect());
        p.setFont(Glyphs);
        p.setPen(Qt::white);
        for (int i = 0; i < Shown; ++i) {
            const QRect cell = Cell(i);
            if (cell.intersects(e->rect())) p.drawText(cell, Qt::AlignCenter, Text.mid(i, 1));
        }
    }

private:
    QRect Cell(int i) const { return QRect(8 + 20 * (i % 30), 390 + 20 * ((i / 30) % 4), 20, 20); }
    void TypeNext() {
        if (Shown >= Text.size()) return Tick.stop();
        update(Cell(Shown++));
    }
    QImage Picture;
    QString Text;
    QFont Glyphs;
    QTimer Tick;
    int Shown = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: typing-window PICTURE.png TEXT.txt MS\n");
        return 2;
    }
    const QImage picture(QString::fromLocal8Bit(argv[1]));
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (picture.isNull() || !file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "typing-window: cannot read %s or %s\n", argv[1], argv[2]);
        return 2;
    }
    QString text = QString::fromUtf8(file.readAll());
    text.remove(QLatin1Char('\n'));
    TypingWindow window(picture.convertToFormat(QImage::Format_RGB32), text, std::atoi(argv[3]));
    window.show();
    return app.exec();
}
