// SPDX-License-Identifier: GPL-3.0-or-later
// The three ways "maincon.scs" may be stored, shared by the reader and by
// kador-tool's pack and unpack:
//
//   form 0  plain text     Shift_JIS lines ending in CR LF; the first byte is "#"
//   form 1  substituted    the same lines, every byte other than NUL, CR and LF
//                          stored through the one-to-one table below
//   form 2  records        "PE", then per statement { uint16 little-endian
//                          length <= 256; length bytes xor a key stream }
//
// Key stream of a record: state = (file position of its length field) | 1;
// per byte, state = state * kKeyMultiplier (mod 2^32) and the byte is xored
// with the low 8 bits of the new state. A length above 256 is an end marker.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace ScriptForms {

constexpr int kPlain = 0;
constexpr int kSubstituted = 1;
constexpr int kRecords = 2;

// The longest statement a record may hold; a larger length is an end marker.
constexpr int kMaxRecordLength = 256;
// The length field written as an end marker by the tools.
constexpr std::uint16_t kEndMarker = 0xFFFF;

constexpr std::uint32_t kKeyMultiplier = 0x41C64E6Du;

// Byte substitution of form 1: Encode[b] is the stored byte of b, Decode
// inverts it. NUL, CR and LF map to themselves. No byte that a Shift_JIS text
// holds is stored as "#" or "P" (only 0xFF and 0xFE are), so a substituted
// file never looks like a plain one or a record file.
extern const std::array<std::uint8_t, 256> Encode;
extern const std::array<std::uint8_t, 256> Decode;

// Scrambles or unscrambles (the same operation) n bytes of the record whose
// length field is at file position recordPos.
void ApplyKeyStream(std::uint8_t* bytes, std::size_t n, std::uint32_t recordPos);

// The form of an open script, from its first bytes: "PE" gives 2; otherwise
// a first line beginning with "#" gives 0 and anything else 1. Leaves the
// stream at position 0.
int DetectForm(std::FILE* stream);

}  // namespace ScriptForms
