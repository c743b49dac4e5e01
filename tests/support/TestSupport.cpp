// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/TestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <png.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

// Runs the programs under test and gives tests the files, scripts and pictures they work with. A
// launch passes through Run, which captures both output streams until they close or a deadline
// passes; the wrappers above it choose the program and its environment. Scratch directories last
// as long as their TempDir object. Script text and line offsets share one CRLF convention, and
// pixel checks depend on a screenshot having been loaded first.
extern char** environ;

namespace testsupport {

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kador-test-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    // mkdtemp rewrites the X characters in place, so it needs a writable, NUL-terminated buffer.
    buf.push_back(0);
    if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    Dir = buf.data();
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
}

RunResult Run(const std::string& program, const std::vector<std::string>& args,
              const std::vector<std::string>& extraEnv, int timeoutMs) {
    RunResult result;
    int outPipe[2], errPipe[2];
    // Close-on-exec keeps the original pipe ends out of the child; the dup2 copies on 1 and 2 lack
    // the flag and survive exec.
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) return result;

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&fa, errPipe[1], 2);

    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers refer into argStore, which must stay unchanged until the spawn.
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        bool replaced = false;
        for (const auto& x : extraEnv)
            if (entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0) replaced = true;
        if (!replaced) envStore.push_back(entry);
    }
    envStore.insert(envStore.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid;
    int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), envp.data());
    // The parent must also give up its write ends, or the reads below would never see end of file.
    posix_spawn_file_actions_destroy(&fa);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (rc != 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        // posix_spawn returns the error number itself, so rc is used here, not errno.
        result.Err = "spawn failed: " + std::string(std::strerror(rc));
        return result;
    }

    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        // Output read before the deadline stays in the result.
        if (left <= 0) {
            result.TimedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        // A timeout or an interrupted poll goes back to the deadline check.
        if (::poll(fds, 2, left) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            // A hangup can arrive with data still buffered, so it also leads to a read; only a
            // read of 0 or an error closes the stream.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                ::close(fds[i].fd);
                // poll ignores negative descriptors, and the cleanup after the loop skips them.
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? result.Out : result.Err).append(buf, static_cast<std::size_t>(n));
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) ::close(f.fd);
    // Reaps the child on the timeout path too, so no zombie remains.
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A signal death follows the shell convention: SIGKILL, 9, gives 137.
    if (WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) result.ExitCode = 128 + WTERMSIG(status);
    return result;
}

// A variable set to an empty string counts as unset.
static std::string Env(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

std::string KadorBin() { return Env("KADOR_BIN", KADOR_BIN_DEFAULT); }
std::string KadorTool() { return Env("KADOR_TOOL", KADOR_TOOL_DEFAULT); }
std::string SourceDir() { return Env("KADOR_SOURCE_DIR", KADOR_SOURCE_DIR_DEFAULT); }

RunResult RunKador(const std::vector<std::string>& args, const std::string& runtimeDir, int timeoutMs) {
    if (!runtimeDir.empty()) return Run(KadorBin(), args, {"XDG_RUNTIME_DIR=" + runtimeDir}, timeoutMs);
    // This directory is removed only after Run has returned, so it exists for the program's whole
    // run.
    TempDir runtime;
    return Run(KadorBin(), args, {"XDG_RUNTIME_DIR=" + runtime.Path()}, timeoutMs);
}

RunResult RunTool(const std::vector<std::string>& args, int timeoutMs) { return Run(KadorTool(), args, {}, timeoutMs); }

void WriteFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream f(path, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

std::string ScriptText(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

bool ReadPngRgb(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgb) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    // The size macro depends on the format, so the format has to be set first.
    rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

// Byte offset of line k in ScriptText's output, with 2 added per line for CRLF. For "ab" and
// "cde", k = 1 gives 4 and k = 2 gives 9; a larger k stays at 9.
std::int32_t LineStart(const std::vector<std::string>& lines, std::size_t k) {
    std::int32_t p = 0;
    for (std::size_t i = 0; i < k && i < lines.size(); ++i) p += static_cast<std::int32_t>(lines[i].size() + 2);
    return p;
}

bool Screenshot::Load(const std::string& path) {
    int w = 0, h = 0;
    // Any size but 640 by 480 counts as a failed load, because At computes its index with a fixed
    // row width.
    if (!ReadPngRgb(path, w, h, Rgb) || w != 640 || h != 480) Rgb.clear();
    return !Rgb.empty();
}

std::uint32_t Screenshot::At(int x, int y) const {
    // This value lies outside the 24-bit colour range, so it can't be mistaken for a pixel.
    if (Rgb.empty() || x < 0 || y < 0 || x >= 640 || y >= 480) return 0xFFFFFFFFu;
    const auto i = static_cast<std::size_t>((y * 640 + x) * 3);
    return static_cast<std::uint32_t>(Rgb[i] << 16 | Rgb[i + 1] << 8 | Rgb[i + 2]);
}

// Right and bottom are exclusive. Points outside the picture, or any point after a failed load,
// differ from every 24-bit colour and are counted.
int Screenshot::Differ(int left, int top, int right, int bottom, std::uint32_t colour) const {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) n += At(x, y) != colour;
    return n;
}

}  // namespace testsupport
