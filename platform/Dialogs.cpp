// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Dialogs.h"

#include <QMessageBox>
#include <QTimer>

#include <cstdio>

#include "platform/Application.h"
#include "platform/Internal.h"

namespace {
// Puts messages and questions to the user in boxes run on the GUI thread, or falls back to stderr
// and a fixed answer when there is no display or the program is ending. Each function checks for
// headless running first, then hands a lambda to RunOnGui, which checks for the ending again there
// before opening a box through Run.
QString Title() { return Application ? QString::fromStdString(Application->Title) : QString(); }
bool Headless() { return !Application || Application->Headless(); }
std::function<std::string()> origin;

// Once the program is ending (its window closed, an end signal) no box
// waits for an answer: one still open is answered Cancel, a later one is
// only printed, so a box never keeps the program from ending. GUI thread.
bool Ending() { return !Application || Application->Terminated(); }

void Print(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

int Run(QMessageBox& box) {
    // exec blocks until the box closes, so a timer running inside its event loop looks every 50 ms
    // whether the program is ending.
    QTimer watch(&box);
    QObject::connect(&watch, &QTimer::timeout, &box, [&box] {
        if (Ending()) box.done(QMessageBox::Cancel);
    });
    watch.start(50);
    return box.exec();
}
}  // namespace

void SetMessageOrigin(std::function<std::string()> o) { origin = std::move(o); }

void ShowMessage(const std::string& text) {
    // The origin callback is called on the GUI thread only; messages from other threads carry no
    // origin.
    const std::string where = origin && platform_internal::IsGuiThread() ? origin() : std::string();
    if (Headless() || !where.empty()) Print(where + text);
    if (Headless()) return;
    platform_internal::RunOnGui([&] {
        if (Ending()) {
            // With an origin the text has already been printed above, so it is printed here only
            // without one.
            if (where.empty()) Print(text);
            return;
        }
        QMessageBox box(QMessageBox::NoIcon, Title(), QString::fromStdString(text), QMessageBox::Ok);
        Run(box);
    });
}

int MessageBoxRetryCancel(const std::string& text, const std::string& caption) {
    if (Headless()) {
        Print(caption + ": " + text);
        return IDCANCEL;
    }
    // This stands as the answer when the program is ending and no box opens.
    int result = IDCANCEL;
    platform_internal::RunOnGui([&] {
        if (Ending()) return Print(caption + ": " + text);
        QMessageBox box(QMessageBox::Warning, QString::fromStdString(caption), QString::fromStdString(text),
                        QMessageBox::Retry | QMessageBox::Cancel);
        result = Run(box) == QMessageBox::Retry ? IDRETRY : IDCANCEL;
    });
    return result;
}

bool AskYesNo(const std::string& text) {
    if (Headless()) {
        Print(text);
        return true;
    }
    // Headless or already ending counts as yes without asking. A box that is open when the ending
    // comes is closed with Cancel, which is not Yes, and so gives false.
    bool yes = true;
    platform_internal::RunOnGui([&] {
        if (Ending()) return;
        QMessageBox box(QMessageBox::Question, Title(), QString::fromStdString(text),
                        QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        yes = Run(box) == QMessageBox::Yes;
    });
    return yes;
}
