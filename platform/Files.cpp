// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>

namespace {

bool Exists(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

// Finds an entry of folder whose name equals name without regard to ASCII case.
bool FindCaseless(const std::string& folder, const std::string& name, std::string& found) {
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return false;
    bool ok = false;
    while (dirent* e = ::readdir(d)) {
        if (::strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            ok = true;
            break;
        }
    }
    ::closedir(d);
    return ok;
}

}  // namespace

std::string ResolvePath(const char* path) {
    std::string in(path ? path : "");
    for (char& c : in)
        if (c == '\\') c = '/';
    if (in.empty() || Exists(in)) return in;

    std::string out;
    std::size_t pos = 0;
    if (in[0] == '/') {
        out = "/";
        pos = 1;
    }
    bool matching = true;  // once a component is missing, the rest cannot exist
    while (pos <= in.size()) {
        std::size_t next = in.find('/', pos);
        if (next == std::string::npos) next = in.size();
        std::string comp = in.substr(pos, next - pos);
        if (!comp.empty()) {
            std::string folder = out.empty() ? std::string() : out;
            std::string candidate = folder + comp;
            if (matching && !Exists(candidate) && comp != "." && comp != "..") {
                std::string found;
                if (FindCaseless(folder, comp, found)) candidate = folder + found;
                else matching = false;
            }
            out = candidate;
            if (next < in.size()) out += '/';
        } else if (next < in.size() && !out.empty() && out.back() != '/') {
            out += '/';
        }
        pos = next + 1;
    }
    return out;
}

std::FILE* OpenFile(const char* path, const char* mode) {
    const std::string resolved = ResolvePath(path);
    const bool readOnly = mode[0] == 'r' && !std::strchr(mode, '+');
    if (!readOnly) return std::fopen(resolved.c_str(), mode);
    // Reading opens regular files only: a FIFO would block the open or the
    // reads for ever, a device (a link to /dev/zero) never ends, a folder
    // reads nothing. They are treated as missing. O_NONBLOCK keeps the open
    // of a FIFO from waiting for a writer; it is taken off again.
    const int fd = ::open(resolved.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0) {
        ::close(fd);
        errno = ENOENT;
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, mode);
    if (!f) ::close(fd);
    return f;
}

bool StaysInFolder(const char* name) {
    if (!name || name[0] == '/' || name[0] == '\\') return false;
    for (const char* p = name; *p;) {
        const char* end = p;
        while (*end && *end != '/' && *end != '\\') ++end;
        if (end - p == 2 && p[0] == '.' && p[1] == '.') return false;
        p = *end ? end + 1 : end;
    }
    return true;
}

bool FileExists(const char* path) {
    struct stat st;
    return ::stat(ResolvePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const char* path) {
    struct stat st;
    return ::stat(ResolvePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ReadWholeFile(const char* path, std::vector<std::uint8_t>& data, std::size_t maxBytes) {
    std::FILE* f = OpenFile(path, "rb");
    if (!f) return false;
    bool ok = false;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        long n = std::ftell(f);
        if (n >= 0 && static_cast<unsigned long>(n) <= maxBytes && std::fseek(f, 0, SEEK_SET) == 0) {
            data.resize(static_cast<std::size_t>(n));
            ok = n == 0 || std::fread(data.data(), 1, data.size(), f) == data.size();
        }
    }
    std::fclose(f);
    return ok;
}

bool WriteFileAtomic(const char* path, const void* data, std::size_t size) {
    const std::string target = ResolvePath(path);
    // A file its owner made read-only stays as it is, as an open for
    // writing would refuse it (a link is replaced, below, whatever it names).
    struct stat st;
    if (::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(target.c_str(), W_OK) != 0)
        return false;
    // A fresh temporary name, created exclusively: whatever the folder holds
    // under a fixed name (a link to a file elsewhere, say) is never opened.
    std::string temp = target + ".XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, 0644) == 0;
    const char* p = static_cast<const char*>(data);
    std::size_t left = size;
    while (ok && left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    // rename replaces the target's own entry: a target that is a link
    // becomes a regular file, and what it pointed to stays as it was.
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

std::string ExecutableFolder() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "./";
    buf[n] = 0;
    std::string s(buf);
    std::size_t slash = s.rfind('/');
    return slash == std::string::npos ? std::string("./") : s.substr(0, slash + 1);
}
