// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers for tests that run the real programs on small fixture games.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return Dir; }
    // Path of name inside the folder.
    std::string operator/(const std::string& name) const { return Dir + "/" + name; }

private:
    std::string Dir;
};

struct RunResult {
    int ExitCode = -1;   // exit status, or 128 + signal
    bool TimedOut = false;
    std::string Out, Err;
};

// Runs program with args; standard input is /dev/null. extraEnv entries are
// "NAME=value". The run is killed after timeoutMs.
RunResult Run(const std::string& program, const std::vector<std::string>& args,
              const std::vector<std::string>& extraEnv = {}, int timeoutMs = 60000);

// The programs under test (paths given by the build through the environment).
std::string KadorBin();
std::string KadorTool();
std::string SourceDir();

// Runs kador with args; each run gets its own runtime folder (so the
// single-instance lock of one test never meets another's) unless
// runtimeDir is given.
RunResult RunKador(const std::vector<std::string>& args, const std::string& runtimeDir = "",
                   int timeoutMs = 60000);
RunResult RunTool(const std::vector<std::string>& args, int timeoutMs = 60000);

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);

// A plain script (CR LF line ends) from lines given without line ends.
std::string ScriptText(const std::vector<std::string>& lines);

// The pixels of a PNG file as RGB rows (top row first); false if unreadable.
bool ReadPngRgb(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgb);

// The script position where line k of a plain script (CR LF line ends) starts.
std::int32_t LineStart(const std::vector<std::string>& lines, std::size_t k);

// A 640 x 480 screenshot, read back for checks of its pixels.
struct Screenshot {
    std::vector<std::uint8_t> Rgb;  // empty when the file was no 640 x 480 PNG
    bool Load(const std::string& path);
    // 0xRRGGBB of (x, y); 0xFFFFFFFF without a picture.
    std::uint32_t At(int x, int y) const;
    // How many pixels of the rectangle are not the colour.
    int Differ(int left, int top, int right, int bottom, std::uint32_t colour) const;
};

}  // namespace testsupport
