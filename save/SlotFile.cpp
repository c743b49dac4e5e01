// SPDX-License-Identifier: GPL-3.0-or-later
#include "save/SlotFile.h"

#include <cstdio>
#include <cstring>

#include "platform/Files.h"

// Turns a save slot's header into bytes and back, and names the slot files. EncodeSlotHeader and
// DecodeSlotHeader walk the same fields in the same order, so a change to one needs the same
// change to the other. A time stamp goes from FormatSlotTimestamp into the header, and SlotCaption
// makes text of the 12 bytes ReadSlotTimestamp fetches without decoding the rest. The assertion
// ties the field sizes to the header size: 12 + 96 + 5 x 208 + 1 + 14 = 1163.
static_assert(sizeof(THeroNames) + kSlotStampSize + kSlotPictureCount * BGraphic::LayerRecordSize + 1 +
                  kSlotMusicNameSize ==
              kSlotHeaderSize);

std::string SlotFileName(const char* folder, int n) {
    char name[32];
    std::snprintf(name, sizeof name, "KADOR%d.usr", n);
    return std::string(folder) + name;
}

std::string QuickSlotFileName(const char* folder) { return std::string(folder) + "KADORQ.usr"; }

void FormatSlotTimestamp(const std::tm& local, char (&stamp)[kSlotStampSize]) {
    char text[64];
    // tm_year counts from 1900, so 2024 is 124 and gives 24; the second modulo keeps a year before
    // 1900 from going negative.
    std::snprintf(text, sizeof text, "%02d%02d%02d%02d%02d%02d", (local.tm_year % 100 + 100) % 100,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    std::memcpy(stamp, text, kSlotStampSize);
}

std::string SlotCaption(const char (&stamp)[kSlotStampSize]) {
    char caption[32];
    // The precision in %2.2s stops each read after two characters, which a stamp without a NUL
    // needs. "240305143059" becomes "24-03-05 14:30".
    std::snprintf(caption, sizeof caption, "%2.2s-%2.2s-%2.2s %2.2s:%2.2s", stamp, stamp + 2, stamp + 4, stamp + 6,
                  stamp + 8);
    return caption;
}

bool ReadSlotTimestamp(const char* folder, int n, char (&stamp)[kSlotStampSize]) {
    std::FILE* f = OpenFile(SlotFileName(folder, n).c_str(), "rb");
    if (!f) return false;
    const std::size_t got = std::fread(stamp, 1, sizeof stamp, f);
    std::fclose(f);
    // An empty file still counts as a slot in use, with a stamp of 12 spaces.
    if (got < sizeof stamp) std::memset(stamp + got, ' ', sizeof stamp - got);
    return true;
}

void EncodeSlotHeader(const SlotHeader& header, std::vector<std::uint8_t>& out) {
    const auto append = [&out](const void* p, std::size_t n) {
        const auto* bytes = static_cast<const std::uint8_t*>(p);
        out.insert(out.end(), bytes, bytes + n);
    };
    append(header.Timestamp, sizeof header.Timestamp);
    append(&header.Names, sizeof header.Names);
    append(header.Layers, sizeof header.Layers);
    append(&header.MusicState, 1);
    append(header.MusicName, sizeof header.MusicName);
}

bool DecodeSlotHeader(const std::uint8_t* data, std::size_t size, SlotHeader& header) {
    // Must come first: take advances through the data without checking bounds.
    if (size < kSlotHeaderSize) return false;
    const std::uint8_t* p = data;
    const auto take = [&p](void* to, std::size_t n) {
        std::memcpy(to, p, n);
        p += n;
    };
    take(header.Timestamp, sizeof header.Timestamp);
    take(&header.Names, sizeof header.Names);
    take(header.Layers, sizeof header.Layers);
    take(&header.MusicState, 1);
    take(header.MusicName, sizeof header.MusicName);
    // The six names are searched as one run of 16-byte fields, so i = 2 covers bytes 32 to 47. The
    // header is already filled by now, even when the result is false.
    const char* names = reinterpret_cast<const char*>(&header.Names);
    for (int i = 0; i < 6; ++i)
        if (!std::memchr(names + i * THeroNames::kFieldCapacity, 0, THeroNames::kFieldCapacity)) return false;
    for (const auto& record : header.Layers)
        if (!BGraphic::LayerNamesTerminated(record)) return false;
    return std::memchr(header.MusicName, 0, sizeof header.MusicName) != nullptr;
}
