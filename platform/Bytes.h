// SPDX-License-Identifier: GPL-3.0-or-later
// Little-endian integers in byte buffers: the stored files ("usr0.dat",
// "prof.dat", save slots, pictures) keep every number this way.
#pragma once
#include <cstdint>

inline void PutLE32(std::uint8_t* out, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    out[0] = static_cast<std::uint8_t>(u);
    out[1] = static_cast<std::uint8_t>(u >> 8);
    out[2] = static_cast<std::uint8_t>(u >> 16);
    out[3] = static_cast<std::uint8_t>(u >> 24);
}

inline std::int32_t GetLE32(const std::uint8_t* in) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(in[0]) | (static_cast<std::uint32_t>(in[1]) << 8) |
                                     (static_cast<std::uint32_t>(in[2]) << 16) |
                                     (static_cast<std::uint32_t>(in[3]) << 24));
}

inline std::uint16_t GetLE16(const std::uint8_t* in) {
    return static_cast<std::uint16_t>(in[0] | (in[1] << 8));
}

inline void PutLE16(std::uint8_t* out, std::uint16_t v) {
    out[0] = static_cast<std::uint8_t>(v);
    out[1] = static_cast<std::uint8_t>(v >> 8);
}
