// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Application.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QMessageBox>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/Files.h"
#include "platform/Internal.h"
#include "platform/MediaPlayer.h"
#include "platform/Thread.h"

TApplication* Application = nullptr;

namespace platform_internal {
void SetGuiThreadToCurrent();
void SetWakeHook(std::function<void()> hook);
}  // namespace platform_internal

namespace {

// An end signal: set by the handler, which also wakes the loop through the
// eventfd (both async-signal-safe); the loop acts on it. The same request
// often comes twice in a moment (timeout(1) and session managers signal the
// process and then its whole group), so repeats within a second are the same
// request; a later one ends the process at once, for a program that does not
// end by itself.
volatile std::sig_atomic_t endSignal = 0;
volatile std::sig_atomic_t endRequested = 0;
timespec endRequestedAt{};
int wakeFd = -1;

void OnSignal(int sig) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    if (endRequested) {
        const long long ms = (now.tv_sec - endRequestedAt.tv_sec) * 1000LL +
                             (now.tv_nsec - endRequestedAt.tv_nsec) / 1000000;
        if (ms >= 1000) {
            std::signal(sig, SIG_DFL);
            std::raise(sig);
        }
        return;
    }
    endRequestedAt = now;
    endRequested = 1;
    endSignal = 1;
    const std::uint64_t one = 1;
    if (wakeFd >= 0) {
        [[maybe_unused]] ssize_t r = ::write(wakeFd, &one, sizeof one);
    }
}

// The application's dispatcher (below), for the sleeps that serve its wake-ups.
class Dispatcher;
Dispatcher* servingDispatcher = nullptr;

// Wakes the GUI loop from other threads without touching a Qt object there:
// they write an eventfd, a notifier on the GUI thread reads it and serves the
// hand-over queue (whose own mutex orders the data).
class Dispatcher : public QObject {
public:
    Dispatcher() : Fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), Notifier(Fd, QSocketNotifier::Read) {
        wakeFd = Fd;
        servingDispatcher = this;
        QObject::connect(&Notifier, &QSocketNotifier::activated, this, [this] { Serve(); });
    }
    ~Dispatcher() override {
        wakeFd = -1;
        servingDispatcher = nullptr;
        ::close(Fd);
    }
    void Wake() {
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t r = ::write(Fd, &one, sizeof one);
    }
    // What a wake-up asks for: the hand-overs and posts queued, finished
    // threads, an end signal.
    void Serve() {
        std::uint64_t n;
        while (::read(Fd, &n, sizeof n) > 0) {
        }
        platform_internal::ServeGuiQueue();
        TThread::ReapFinished();
        if (endSignal && Application) {
            endSignal = 0;
            if (Application->OnEndSignal) Application->OnEndSignal();
            else Application->Terminate();
        }
    }

private:
    int Fd;
    QSocketNotifier Notifier;
};

// While the toolkit starts: its messages are held back, and its fatal one
// (no display could be opened, which it follows with an abort) becomes one
// line and exit status 1.
QtMessageHandler previousHandler = nullptr;
std::vector<std::string> heldMessages;

[[noreturn]] void NoDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool x11 = x && *x, way = wayland && *wayland;
    if (!x11 && !way)
        std::fputs("kador: no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                   "--headless plays without one\n",
                   stderr);
    else
        std::fprintf(stderr, "kador: cannot open a window on the display %s%s; --headless plays without one\n",
                     x11 ? x : wayland, x11 ? "" : " (Wayland)");
    std::fflush(stderr);
    ::_exit(1);
}

void HoldStartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) NoDisplay();
    std::string line = context.category && std::strcmp(context.category, "default") != 0
                           ? std::string(context.category) + ": "
                           : std::string();
    heldMessages.push_back(line + text.toStdString());
}

int fakeArgc = 1;
char fakeName[] = "kador";
char* fakeArgv[] = {fakeName, nullptr};

}  // namespace

struct TApplication::Impl {
    QApplication* App = nullptr;
    Dispatcher* Wake = nullptr;
};

TApplication::TApplication(int& argc, char** argv, bool headless) : HeadlessMode(headless), P(new Impl) {
    if (headless) qputenv("QT_QPA_PLATFORM", "offscreen");
    platform_internal::SetGuiThreadToCurrent();
    previousHandler = qInstallMessageHandler(HoldStartupMessage);
    if (argc <= 0 || !argv) P->App = new QApplication(fakeArgc, fakeArgv);
    else P->App = new QApplication(argc, argv);
    qInstallMessageHandler(previousHandler);
    for (const std::string& line : heldMessages) std::fprintf(stderr, "%s\n", line.c_str());
    heldMessages.clear();
    P->Wake = new Dispatcher;
    Dispatcher* wake = P->Wake;
    platform_internal::SetWakeHook([wake] { wake->Wake(); });
    // An end signal closes the program as its window's close does. The
    // three signals block each other while the handler runs.
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        struct sigaction on {};
        on.sa_handler = OnSignal;
        on.sa_flags = SA_RESTART;
        sigemptyset(&on.sa_mask);
        for (int other : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&on.sa_mask, other);
        ::sigaction(sig, &on, nullptr);
    }
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [this] {
        if (OnIdle) OnIdle();
    });
    Application = this;
}

TApplication::~TApplication() {
    // The audio thread posts here: it ends first.
    ShutdownAudio();
    platform_internal::SetWakeHook(nullptr);
    delete P->Wake;
    delete P->App;
    delete P;
    if (Application == this) Application = nullptr;
}

void TApplication::Post(std::function<void()> fn) {
    QMetaObject::invokeMethod(P->Wake, std::move(fn), Qt::QueuedConnection);
}

void TApplication::Run() {
    while (!TerminateFlag) HandleMessage();
}

void TApplication::Terminate() {
    TerminateFlag = true;
    platform_internal::WakeGui();
}

void TApplication::HandleMessage() {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TApplication::ProcessMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool platform_internal::ServeEventsFor(int ms) {
    if (!servingDispatcher || !IsGuiThread() || wakeFd < 0) return false;
    pollfd wake{wakeFd, POLLIN, 0};
    const int r = ::poll(&wake, 1, ms);
    if (r < 0 && errno != EINTR) return false;
    if (r > 0) servingDispatcher->Serve();
    return true;
}

bool platform_internal::ServeAllEventsFor(int ms) {
    if (!servingDispatcher || !IsGuiThread() || !QCoreApplication::instance()) return false;
    // The timer wakes the loop's wait at the deadline.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    deadline.start(ms);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return true;
}

namespace {

constexpr const char* kHelpExtensions[] = {".html", ".htm", ".pdf", ".txt"};

// path with its extension (the part after the last "." of its name) replaced.
std::string WithExtension(const std::string& path, const char* extension) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    const bool hasDot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasDot ? path.substr(0, dot) : path) + extension;
}

}  // namespace

std::string TApplication::HelpDocument() const {
    if (HelpFile.empty()) return {};
    for (const char* extension : kHelpExtensions) {
        const std::string candidate = WithExtension(HelpFile, extension);
        if (FileExists(candidate.c_str())) return ResolvePath(candidate.c_str());
    }
    return {};
}

std::string TApplication::HelpLookedFor() const {
    return HelpFile.empty() ? std::string() : WithExtension(HelpFile, kHelpExtensions[0]);
}

bool TApplication::HelpCommand(int command, long data) {
    if (command != 3) return false;
    const std::string document = HelpDocument();
    if (document.empty()) return false;
    if (HeadlessMode) {
        std::fprintf(stderr, "help: %s\n", document.c_str());
        return true;
    }
    return QProcess::startDetached("xdg-open", {QString::fromStdString(document)});
}

void TApplication::ShowException(const char* what) {
    std::string text = what ? what : "unknown exception";
    if (HeadlessMode) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return;
    }
    platform_internal::RunOnGui([&] {
        QMessageBox::critical(nullptr, QString::fromStdString(Title), QString::fromStdString(text));
    });
}

void TApplication::Halt(int code) {
    std::fflush(nullptr);
    ::_exit(code);
}

void SetClipboardText(const std::string& utf8) { QGuiApplication::clipboard()->setText(QString::fromStdString(utf8)); }

std::string ClipboardText() { return QGuiApplication::clipboard()->text().toStdString(); }
