// SPDX-License-Identifier: GPL-3.0-or-later
// A save slot file, "KADOR<n>.usr" (n = 1..20) in the save folder; a slot is
// in use exactly when its file exists. Numbers are little-endian:
//
//   offset  size  content
//        0    12  time stamp, ASCII YYMMDDhhmmss of local time, no NUL
//       12    96  the hero's names, six 16-byte fields as they lie in memory
//      108  5x208 the layer record of each of the five pictures
//     1148     1  the music state at saving (0 closed, 1 opened, 2 playing, 3 paused)
//     1149    14  the music name as in memory
//     1163  rest  the interpreter's block (Scenario::SaveState)
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "graphics/BGraphic.h"
#include "text/HeroNames.h"

constexpr int kSlotCount = 20;
constexpr int kSlotPictureCount = 5;
constexpr int kSlotMusicNameSize = 14;
constexpr int kSlotStampSize = 12;
constexpr std::size_t kSlotHeaderSize = 1163;
// Far beyond the largest slot (1325 + 88 x 100 + 16 x 25 + 44 x 500 bytes):
// a larger file is no slot.
constexpr std::size_t kSlotFileLimit = 1u << 20;

struct SlotHeader {
    char Timestamp[kSlotStampSize] = {};
    THeroNames Names{};
    std::uint8_t Layers[kSlotPictureCount][BGraphic::LayerRecordSize] = {};
    std::uint8_t MusicState = 0;
    char MusicName[kSlotMusicNameSize] = {};
};

// "<folder>KADOR<n>.usr"; folder ends in "/".
std::string SlotFileName(const char* folder, int n);
// The quick slot, "<folder>KADORQ.usr": one more file of the same layout,
// none of the numbered slots.
std::string QuickSlotFileName(const char* folder);

// The 12 digits of a local date and time: two each of year, month, day,
// hour, minute and second.
void FormatSlotTimestamp(const std::tm& local, char (&stamp)[kSlotStampSize]);
// "YY-MM-DD hh:mm" of a time stamp, as the load menu shows it.
std::string SlotCaption(const char (&stamp)[kSlotStampSize]);
// The first 12 bytes of slot n's file (spaces for what a short file lacks);
// false when the slot is not in use.
bool ReadSlotTimestamp(const char* folder, int n, char (&stamp)[kSlotStampSize]);

// Appends the header's 1163 bytes to out.
void EncodeSlotHeader(const SlotHeader& header, std::vector<std::uint8_t>& out);
// The header at the front of a slot file; false when the file is shorter or
// a hero name, a layer name or the music name has no NUL within its field.
bool DecodeSlotHeader(const std::uint8_t* data, std::size_t size, SlotHeader& header);
