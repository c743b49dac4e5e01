// SPDX-License-Identifier: GPL-3.0-or-later
// Save slot files built byte by byte from their layout, independently of the
// program's own writer, so tests can make any slot, well-formed or not.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testsupport {

inline void AppendLE32(std::string& out, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int k = 0; k < 4; ++k) out += static_cast<char>((u >> (8 * k)) & 0xFF);
}

inline std::int32_t ReadLE32(const std::string& s, std::size_t at) {
    std::uint32_t u = 0;
    for (std::size_t k = 0; k < 4 && at + k < s.size(); ++k) u |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + k])) << (8 * k);
    return static_cast<std::int32_t>(u);
}

// Text in a field of n bytes, NUL-padded (cut to n bytes, so n characters
// leave no NUL).
inline void AppendField(std::string& out, const std::string& text, std::size_t n) {
    std::string f = text.substr(0, n);
    f.resize(n, '\0');
    out += f;
}

// The interpreter's block.
struct BlockBytes {
    struct Frame {
        std::int32_t Position = 0, Menu = -1, IfDepth = 0, IfCount = 0;
    };
    struct Variable {
        std::string Name;
        std::int32_t Value = 0;
    };
    std::int32_t Resume = 0;
    std::vector<std::vector<std::int32_t>> Menus;  // 22 counters each: the first array, then the second
    std::int32_t LastMenu = 0;
    std::vector<Frame> Frames;
    std::uint8_t CaseSkip[10] = {};
    std::int32_t CaseOpen[10] = {1};
    std::int32_t CaseLevel = 0;
    std::int32_t IfStack[20] = {1};
    std::int32_t IfDepth = 0;
    std::int32_t OpenIfs = 0;
    std::vector<Variable> Variables;
    // Overrides of the three counts as written (the entries stay as listed).
    std::int32_t MenuCount = -1000, Depth = -1000, VariableCount = -1000;

    std::string Bytes() const {
        std::string out;
        AppendLE32(out, Resume);
        AppendLE32(out, MenuCount != -1000 ? MenuCount : static_cast<std::int32_t>(Menus.size()));
        for (const auto& m : Menus)
            for (std::size_t k = 0; k < 22; ++k) AppendLE32(out, k < m.size() ? m[k] : 0);
        AppendLE32(out, LastMenu);
        AppendLE32(out, Depth != -1000 ? Depth : static_cast<std::int32_t>(Frames.size()));
        for (const Frame& f : Frames) AppendLE32(out, f.Position);
        for (const Frame& f : Frames) AppendLE32(out, f.Menu);
        for (const Frame& f : Frames) AppendLE32(out, f.IfDepth);
        for (const Frame& f : Frames) AppendLE32(out, f.IfCount);
        out.append(reinterpret_cast<const char*>(CaseSkip), 10);
        for (std::int32_t v : CaseOpen) AppendLE32(out, v);
        AppendLE32(out, CaseLevel);
        for (std::int32_t v : IfStack) AppendLE32(out, v);
        AppendLE32(out, IfDepth);
        AppendLE32(out, OpenIfs);
        AppendLE32(out, VariableCount != -1000 ? VariableCount : static_cast<std::int32_t>(Variables.size()));
        for (const Variable& v : Variables) {
            AppendField(out, v.Name, 40);
            AppendLE32(out, v.Value);
        }
        return out;
    }
};

// One picture's layer record: 9 use flags, 9 names of 14 bytes, 9 x, 9 y,
// the empty flag.
struct LayerBytes {
    struct Layer {
        bool Used = false;
        std::string Name;
        std::int32_t X = 0, Y = 0;
    };
    Layer Layers[9];
    std::uint8_t Empty = 1;

    std::string Bytes() const {
        std::string out;
        for (const Layer& l : Layers) out += static_cast<char>(l.Used ? 1 : 0);
        for (const Layer& l : Layers) AppendField(out, l.Name, 14);
        for (const Layer& l : Layers) AppendLE32(out, l.X);
        for (const Layer& l : Layers) AppendLE32(out, l.Y);
        out += static_cast<char>(Empty);
        return out;
    }
};

// A whole slot file.
struct SlotBytes {
    std::string Stamp = "010305090402";
    std::string Names[6];  // Shift_JIS, 16-byte fields
    LayerBytes Pictures[5];
    std::uint8_t MusicState = 0;
    std::string MusicName;
    BlockBytes Block;

    std::string Bytes() const {
        std::string out;
        AppendField(out, Stamp, 12);
        for (const std::string& n : Names) AppendField(out, n, 16);
        for (const LayerBytes& p : Pictures) out += p.Bytes();
        out += static_cast<char>(MusicState);
        AppendField(out, MusicName, 14);
        return out + Block.Bytes();
    }
};

}  // namespace testsupport
