// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Lets one process at a time hold a named lock, and lets another start ask that process to show
// itself. Acquire takes flock on the file LockPath names; Listen then opens a Unix socket beside
// it, and a QSocketNotifier handles requests as they come. AskToRaise is the other end: it sends
// one line and waits for one line back. The socket belongs to the lock's holder, so Listen needs
// Fd, and Release stops listening before it unlocks. Name is kept because StopListening builds the
// socket's path from it again.
std::string SingleInstanceLock::LockPath(const char* name) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder;
    if (runtime && *runtime) {
        folder = runtime;
    } else {
        folder = "/tmp/kador-" + std::to_string(::getuid());
        ::mkdir(folder.c_str(), 0700);
    }
    return folder + "/" + name + ".lock";
}

namespace {

// The lock's folder must be a real folder of this user (a folder in /tmp
// could have been made by someone else).
bool FolderIsOurs(const std::string& lockPath) {
    const std::string folder = lockPath.substr(0, lockPath.rfind('/'));
    struct stat st;
    // lstat does not follow a symbolic link, so a link in the folder's place fails S_ISDIR even
    // when it leads to a real folder. A failed mkdir in LockPath also shows up here if no folder
    // exists.
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

}  // namespace

bool SingleInstanceLock::Acquire(const char* name) {
    // This must come before Name changes, as it removes the old socket by the old name.
    Release();
    Busy = false;
    Name = name;
    std::string path = LockPath(name);
    if (!FolderIsOurs(path)) {
        std::fprintf(stderr, "kador: the lock folder of %s does not belong to this user\n", path.c_str());
        return false;
    }
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is read before close can change it. Only EWOULDBLOCK means that the lock is held;
        // other failures leave Busy false.
        Busy = errno == EWOULDBLOCK;
        ::close(fd);
        return false;
    }
    Fd = fd;
    return true;
}

void SingleInstanceLock::Release() {
    // The socket file goes while the lock is still held. Once it is dropped, the next holder may
    // have its own socket at that path, and this would delete it.
    StopListening();
    if (Fd >= 0) {
        ::flock(Fd, LOCK_UN);
        ::close(Fd);
        Fd = -1;
    }
}

SingleInstanceLock::SingleInstanceLock() = default;
SingleInstanceLock::~SingleInstanceLock() { Release(); }

// ---- Raising the running copy ---------------------------------------------------------

namespace {

constexpr char kRequest[] = "raise\n";
constexpr char kAnswer[] = "raised\n";

bool SocketAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The terminating NUL must fit too: with the 108 bytes Linux gives sun_path, the longest path
    // is 107 bytes.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Reads up to size - 1 bytes into buffer, waiting at most timeoutMs for
// each part; the bytes read, NUL-terminated.
std::size_t ReadSome(int fd, char* buffer, std::size_t size, int timeoutMs) {
    std::size_t n = 0;
    while (n + 1 < size) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) break;
        const ssize_t got = ::read(fd, buffer + n, size - 1 - n);
        if (got <= 0) break;
        n += static_cast<std::size_t>(got);
        // A line may come in parts: "rai" and then "se\n" take n to 3 and then 6, and the newline
        // ends the read without waiting for the timeout.
        if (buffer[n - 1] == '\n') break;
    }
    buffer[n] = 0;
    return n;
}

}  // namespace

struct SingleInstanceLock::Listener {
    std::unique_ptr<QSocketNotifier> Notifier;
    std::function<void()> Raise;
};

std::string SingleInstanceLock::SocketPath(const char* name) {
    std::string path = LockPath(name);
    // 5 is the length of ".lock", so a.lock becomes a.sock.
    return path.substr(0, path.size() - 5) + ".sock";
}

bool SingleInstanceLock::Listen(std::function<void()> raise) {
    if (Fd < 0 || Listening) return false;
    const std::string path = SocketPath(Name.c_str());
    sockaddr_un address;
    if (!SocketAddress(path, address)) return false;
    // A socket left by a copy that ended without removing it is ours to
    // replace (we hold the lock); anything else there is left alone.
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode) || st.st_uid != ::getuid()) return false;
        ::unlink(path.c_str());
    }
    // Non-blocking, so that accept4 returns at once instead of holding up the event loop when the
    // client has already gone.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return false;
    }
    ::chmod(path.c_str(), 0600);
    ListenFd = fd;
    Listening = std::make_unique<Listener>();
    Listening->Raise = std::move(raise);
    Listening->Notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(Listening->Notifier.get(), &QSocketNotifier::activated, [this] {
        const int client = ::accept4(ListenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        // Only a process of this user may ask.
        ucred peer{};
        socklen_t length = sizeof peer;
        char request[16];
        if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid() &&
            ReadSome(client, request, sizeof request, 500) > 0 && std::strcmp(request, kRequest) == 0) {
            // Raise runs before the answer is written, so the asker reads "raised" only after it
            // has returned.
            if (Listening->Raise) Listening->Raise();
            (void)!::write(client, kAnswer, sizeof kAnswer - 1);
        }
        ::close(client);
    });
    return true;
}

void SingleInstanceLock::StopListening() {
    if (!Listening) return;
    // The notifier goes before its descriptor is closed, since the number could be given to
    // another file while Qt still watches it.
    Listening.reset();
    ::close(ListenFd);
    ListenFd = -1;
    ::unlink(SocketPath(Name.c_str()).c_str());
}

bool SingleInstanceLock::AskToRaise(const char* name, int timeoutMs) {
    sockaddr_un address;
    if (!SocketAddress(SocketPath(name), address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool raised = false;
    // connect fails when nobody listens. MSG_NOSIGNAL turns a connection closed by the holder into
    // an error; SIGPIPE would by default end this process.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, kRequest, sizeof kRequest - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof kRequest - 1)) {
        char answer[16];
        raised = ReadSome(fd, answer, sizeof answer, timeoutMs) > 0 && std::strcmp(answer, kAnswer) == 0;
    }
    ::close(fd);
    return raised;
}
