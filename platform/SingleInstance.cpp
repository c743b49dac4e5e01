#include "platform/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool SingleInstanceLock::Acquire(const char* name) {
    Release();
    std::string path = LockPath(name);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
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
