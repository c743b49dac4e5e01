#include "platform/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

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
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

}  // namespace

bool SingleInstanceLock::Acquire(const char* name) {
    Release();
    std::string path = LockPath(name);
    if (!FolderIsOurs(path)) {
        std::fprintf(stderr, "kador: the lock folder of %s does not belong to this user\n", path.c_str());
        return false;
    }
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    Fd = fd;
    return true;
}

void SingleInstanceLock::Release() {
    if (Fd >= 0) {
        ::flock(Fd, LOCK_UN);
        ::close(Fd);
        Fd = -1;
    }
}

SingleInstanceLock::~SingleInstanceLock() { Release(); }
