// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Edit.h"

#include <QEvent>
#include <QLineEdit>
#include <QPalette>

#include <algorithm>
#include <functional>

#include "platform/Encoding.h"
#include "platform/Internal.h"

namespace {

// Calls Fn after every resize of the widget it watches.
class ResizeWatch : public QObject {
public:
    explicit ResizeWatch(std::function<void()> fn) : Fn(std::move(fn)) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize) Fn();
        return false;
    }

private:
    std::function<void()> Fn;
};

}  // namespace

struct TEdit::Impl {
    QLineEdit* Box = nullptr;
    QString Accepted;  // the text before the edit being checked
    ResizeWatch* Watch = nullptr;
};

namespace {

// The installed faces the game's names stand for (as text out maps them).
QString FaceOf(const std::string& name) {
    if (name.find("明朝") != std::string::npos) return QStringLiteral("IPAMincho");
    return QStringLiteral("IPAGothic");
}

int SjisLength(const QString& text) { return static_cast<int>(Utf8ToSjis(text.toStdString()).size()); }

}  // namespace

TEdit::TEdit(TForm& owner) : Owner(owner), P(new Impl) {
    auto* window = static_cast<QWidget*>(platform_internal::FormWidgetOf(owner));
    P->Box = new QLineEdit(window);
    // The box keeps its place on the picture however the window is scaled.
    P->Watch = new ResizeWatch([this] { ApplyLooks(); });
    window->installEventFilter(P->Watch);
    P->Box->hide();
    P->Box->setFrame(false);
    P->Box->setAttribute(Qt::WA_InputMethodEnabled, true);
    QObject::connect(P->Box, &QLineEdit::textEdited, [this](const QString& text) {
        // Too long in Shift_JIS: of what was typed (or pasted, or committed
        // by the input method) only the characters that fit are kept, as a
        // box of that many bytes takes them.
        if (MaxLength > 0 && SjisLength(text) > MaxLength) {
            const QString& old = P->Accepted;
            qsizetype head = 0, tail = 0;
            while (head < old.size() && head < text.size() && old[head] == text[head]) ++head;
            while (tail < old.size() - head && tail < text.size() - head &&
                   old[old.size() - 1 - tail] == text[text.size() - 1 - tail])
                ++tail;
            const QString before = text.left(head), after = text.right(tail);
            const QString typed = text.mid(head, text.size() - head - tail);
            int room = MaxLength - SjisLength(before) - SjisLength(after);
            qsizetype kept = 0;
            while (kept < typed.size()) {
                const int n = SjisLength(typed.mid(kept, 1));
                if (n > room) break;
                room -= n;
                ++kept;
            }
            const QString cut = before + typed.left(kept) + after;
            P->Box->setText(cut);
            P->Box->setCursorPosition(static_cast<int>(head + kept));
            if (cut == old) return;
            P->Accepted = cut;
            Modified = true;
            return;
        }
        P->Accepted = text;
        Modified = true;
    });
}

TEdit::~TEdit() {
    delete P->Watch;
    delete P->Box;
    delete P;
}

std::string TEdit::Text() const { return Utf8ToSjis(P->Box->text().toStdString()); }

void TEdit::SetText(const std::string& sjis) {
    P->Accepted = QString::fromStdString(SjisToUtf8(sjis));
    P->Box->setText(P->Accepted);
}

void TEdit::ApplyLooks() {
    int x, y, w, h;
    platform_internal::ClientToWidget(Owner, TRect{BoxLeft, BoxTop, BoxLeft + BoxWidth, BoxTop + BoxHeight}, x, y, w, h);
    P->Box->setGeometry(x, y, w, h);
    QFont font(FaceOf(Font.Name));
    const double scale = BoxHeight > 0 ? static_cast<double>(h) / BoxHeight : 1.0;
    font.setPixelSize(std::max(1, static_cast<int>(std::abs(Font.Height) * scale)));
    font.setBold((Font.Style & fsBold) != 0);
    P->Box->setFont(font);
    const auto rgb = [](TColor c) {
        const auto v = static_cast<unsigned>(c);
        return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
    };
    QPalette palette = P->Box->palette();
    palette.setColor(QPalette::Base, rgb(Color));
    palette.setColor(QPalette::Text, rgb(Font.Color));
    P->Box->setPalette(palette);
    P->Box->setTextMargins(0, 0, 0, 0);
}

void TEdit::SetBounds(int left, int top, int width, int height) {
    BoxLeft = left;
    BoxTop = top;
    BoxWidth = width;
    BoxHeight = height;
    ApplyLooks();
}

void TEdit::SetVisible(bool visible) { P->Box->setVisible(visible); }
bool TEdit::Visible() const { return P->Box->isVisible(); }
// A box given the focus has its whole text selected, so typing replaces it.
void TEdit::SetFocus() {
    P->Box->setFocus(Qt::OtherFocusReason);
    P->Box->selectAll();
}
bool TEdit::Focused() const { return P->Box->window()->focusWidget() == P->Box; }
