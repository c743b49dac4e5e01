#include "platform/Dialogs.h"

#include <QMessageBox>

#include <cstdio>

#include "platform/Application.h"
#include "platform/Internal.h"

namespace {
QString Title() { return Application ? QString::fromStdString(Application->Title) : QString(); }
bool Headless() { return !Application || Application->Headless(); }
std::function<std::string()> origin;
}  // namespace

void SetMessageOrigin(std::function<std::string()> o) { origin = std::move(o); }

void ShowMessage(const std::string& text) {
    const std::string where = origin && platform_internal::IsGuiThread() ? origin() : std::string();
    if (Headless() || !where.empty()) {
        std::fprintf(stderr, "%s%s\n", where.c_str(), text.c_str());
        std::fflush(stderr);
    }
    if (Headless()) return;
    platform_internal::RunOnGui([&] {
        QMessageBox box(QMessageBox::NoIcon, Title(), QString::fromStdString(text), QMessageBox::Ok);
        box.exec();
    });
}

int MessageBoxRetryCancel(const std::string& text, const std::string& caption) {
    if (Headless()) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        std::fflush(stderr);
        return IDCANCEL;
    }
    int result = IDCANCEL;
    platform_internal::RunOnGui([&] {
        QMessageBox box(QMessageBox::Warning, QString::fromStdString(caption), QString::fromStdString(text),
                        QMessageBox::Retry | QMessageBox::Cancel);
        result = box.exec() == QMessageBox::Retry ? IDRETRY : IDCANCEL;
    });
    return result;
}
