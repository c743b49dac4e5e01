// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowSettings.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <vector>

#include "platform/Files.h"
#include "platform/UserDirs.h"

namespace {

// Bounds both a size read from the file and the screen room used for clamping.
constexpr int kLargestWindow = 16384;
constexpr int kSmallestWidth = 160, kSmallestHeight = 120;

std::string WithSlash(std::string s) {
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}

}  // namespace

// The trailing slash is required: "/a/b/" makes "/a" and then "/a/b", while without it the last
// folder would not be made. The scan starts at 1 to pass over the root slash. A folder that exists
// already is no failure.
bool MakeSettingsFolder(const std::string& folder) {
    for (std::size_t at = 1; at < folder.size(); ++at) {
        if (folder[at] != '/') continue;
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    // The slash is cut off because lstat on a path that ends in one follows a link, and the link
    // itself must be seen here.
    const std::string own = folder.substr(0, folder.size() - 1);
    return ::lstat(own.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string WindowSettingsPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    std::string base;
    // A relative XDG_CONFIG_HOME is passed over in favour of HOME: "/home/u" gives
    // "/home/u/.config/kador/window.conf".
    if (xdg && xdg[0] == '/') base = xdg;
    else if (home && home[0] == '/') base = WithSlash(home) + ".config";
    else return {};
    return WithSlash(base) + "kador/window.conf";
}

bool ReadWindowSettings(const std::string& path, WindowSettings& settings) {
    std::vector<std::uint8_t> bytes;
    if (path.empty() || !ReadWholeFile(path.c_str(), bytes, 4096)) return false;
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string name, value;
    // Starts from the caller's values, so a name absent from the file keeps what it had.
    WindowSettings s = settings;
    while (in >> name >> value) {
        if (name == "width" || name == "height") {
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            // Refuses trailing letters ("800px"), zero and negative numbers. A number too long for
            // strtol comes back as the largest long and fails the upper bound.
            if (*end || n < 1 || n > kLargestWindow) continue;
            (name == "width" ? s.Width : s.Height) = static_cast<int>(n);
        } else if (name == "display") {
            if (value == "normal") s.Display = 0;
            else if (value == "full") s.Display = 1;
            else if (value == "half") s.Display = 2;
        }
    }
    settings = s;
    return true;
}

void ClampWindowSize(WindowSettings& settings, int screenWidth, int screenHeight) {
    auto clamp = [](int& v, int smallest, int largest) {
        // The smallest size wins over a smaller screen: a width of 5000 on a 1920 screen becomes
        // 1920, a width of 100 becomes 160, and on a screen 100 wide the result is still 160.
        if (v > 0) v = std::max(smallest, std::min(v, std::max(largest, smallest)));
    };
    clamp(settings.Width, kSmallestWidth, std::min(screenWidth, kLargestWindow));
    clamp(settings.Height, kSmallestHeight, std::min(screenHeight, kLargestWindow));
}

bool WriteWindowSettings(const std::string& path, const WindowSettings& settings) {
    const std::size_t slash = path.rfind('/');
    // The substring keeps its last slash, which MakeSettingsFolder needs.
    if (path.empty() || slash == std::string::npos || !MakeSettingsFolder(path.substr(0, slash + 1))) return false;
    static const char* const kDisplay[] = {"normal", "full", "half"};
    // Keeps the index inside kDisplay; an unknown mode is written as normal.
    const int display = settings.Display >= 0 && settings.Display <= 2 ? settings.Display : 0;
    std::string text;
    // A size is written only when both halves are known, so the file never holds a width alone.
    if (settings.Width > 0 && settings.Height > 0)
        text += "width " + std::to_string(settings.Width) + "\nheight " + std::to_string(settings.Height) + "\n";
    text += std::string("display ") + kDisplay[display] + "\n";
    return WriteFileAtomic(path.c_str(), text.data(), text.size());
}

std::string ScreenshotFolder(const std::string& saveFolder) {
    const std::string pictures = PicturesFolder();
    if (!pictures.empty()) {
        const std::string folder = WithSlash(pictures) + "kador/";
        if (MakeSettingsFolder(folder)) return folder;
    }
    return WithSlash(saveFolder);
}

std::string NewScreenshotPath(const std::string& folder) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = WithSlash(folder) + "kador-" + stamp;
    std::string path = base + ".png";
    struct stat st;
    // Tries the plain name, then -2 and upward, with -999 as the last. lstat also counts a link
    // that leads nowhere as a name taken.
    for (int n = 2; ::lstat(path.c_str(), &st) == 0 && n < 1000; ++n) path = base + "-" + std::to_string(n) + ".png";
    return path;
}
