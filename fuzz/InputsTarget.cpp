// SPDX-License-Identifier: GPL-3.0-or-later
// The small text files' targets: a game's name table (read for each of the
// tables' shapes), "window.conf" (read, brought within a screen, written
// back) and the --input script (parsed, its key names looked up). The
// seeds: files as they are meant to be, and near misses.
#include <cstdint>
#include <string>
#include <vector>

#include "app/InputScript.h"
#include "app/WindowSettings.h"
#include "fuzz/Harness.h"
#include "fuzz/Targets.h"
#include "platform/NameTable.h"

int FuzzNames(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = fuzzing::MakeFolder("names");
    const std::string path = folder + "names.txt";
    if (!fuzzing::WriteBytes(path, data, size)) return 0;
    // The tables' rows and name sizes: music names, gallery names, staff-roll
    // backgrounds.
    const int shapes[][2] = {{19, 15}, {3, 13}, {9, 12}, {1, 127}};
    for (const auto& shape : shapes) {
        std::vector<std::string> names;
        std::string error;
        ReadNameTable(path.c_str(), shape[0], shape[1], names, error);
    }
    return 0;
}

int FuzzWindowConf(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = fuzzing::MakeFolder("window");
    const std::string path = folder + "kador/window.conf";
    // The first write makes the file's own folder, as the program does.
    WindowSettings s;
    if (!WriteWindowSettings(path, s) || !fuzzing::WriteBytes(path, data, size)) return 0;
    if (!ReadWindowSettings(path, s)) return 0;
    ClampWindowSize(s, 1920, 1080);
    WriteWindowSettings(path, s);
    return 0;
}

int FuzzInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<InputAction> actions;
    std::string error;
    ParseInputScript(text, actions, error);
    for (const InputAction& a : actions)
        if (a.What == InputAction::Kind::Key) KeyCodeByName(a.Text);
    return 0;
}

namespace {

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

FuzzSeeds NamesSeeds() {
    std::string nineteen;
    for (int i = 1; i <= 19; ++i) nineteen += "music" + std::to_string(i) + ".mid\r\n";
    return {{"music.txt", Bytes(nineteen)},
            {"three.txt", Bytes("BG1\nBG2\nTOWER\n")},
            // "海" "空" in Shift_JIS
            {"sjis.txt", Bytes("\x8a\x43\n\x8b\xf3\n\x8a\x43\x8b\xf3\n")}};
}

FuzzSeeds WindowConfSeeds() {
    return {{"window.conf", Bytes("width 1280\nheight 960\ndisplay full\n")},
            {"half.conf", Bytes("display half\nwidth 800\nheight 600\n")},
            {"odd.conf", Bytes("width 99999\nheight -4\ndisplay sideways\ncolour blue\n")}};
}

FuzzSeeds InputSeeds() {
    return {{"walk.txt", Bytes("click\n# a comment\nclick 10 20\r\nrclick 5 6\nmove 7 8\nkey Enter\nkey f12\n"
                               "menu Save3\ntype \xe3\x81\x82 text\ngrab out.png\n")},
            {"far.txt", Bytes("move -2147483648 -2147483648\nclick 2147483647 2147483647\n")},
            {"bad.txt", Bytes("jump\n")}};
}
