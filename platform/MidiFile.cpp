// SPDX-License-Identifier: GPL-3.0-or-later
// file   -> "MThd" length(4) format(2) tracks(2) division(2) chunk*
// chunk  -> "MTrk" length(4) (delta event)*  |  other id length(4) bytes
// delta  -> variable-length quantity of at most 4 bytes
// event  -> status? data data?  (channel message; running status allowed)
//         | F0/F7 length bytes  (system exclusive, dropped)
//         | FF type length bytes (meta: 51 sets the tempo, 2F ends the track)
// Every length is checked against what is left of its chunk and file.
#include "platform/MidiFile.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint64_t kMaxLengthMicroseconds = 3600ull * 1000000ull;  // an hour
constexpr std::uint32_t kDefaultTempo = 500000;                         // microseconds a quarter note

std::uint32_t Be32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}
std::uint16_t Be16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

// One event as read, before the tracks are merged: a channel message, a
// tempo (Status 0xFF, the tempo in Tempo) or a track's end (Status 0).
struct Raw {
    std::uint64_t Tick;
    std::uint32_t Tempo;
    std::uint8_t Status, Data1, Data2;
};

class TrackReader {
public:
    TrackReader(const std::uint8_t* data, std::size_t size) : At(data), End(data + size) {}

    bool Quantity(std::uint32_t& value) {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            if (At >= End) return false;
            const std::uint8_t b = *At++;
            value = value << 7 | (b & 0x7F);
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    bool Byte(std::uint8_t& b) {
        if (At >= End) return false;
        b = *At++;
        return true;
    }
    bool Skip(std::uint32_t n) {
        if (static_cast<std::size_t>(End - At) < n) return false;
        At += n;
        return true;
    }
    const std::uint8_t* Here() const { return At; }
    bool Done() const { return At >= End; }

private:
    const std::uint8_t* At;
    const std::uint8_t* End;
};

// Data bytes of a channel message by its status's high nibble.
int DataBytes(std::uint8_t status) { return (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2; }

bool ReadTrack(const std::uint8_t* data, std::size_t size, int track, std::vector<Raw>& out, std::string& error) {
    TrackReader r(data, size);
    std::uint64_t tick = 0;
    std::uint8_t running = 0;
    auto fail = [&](const char* why) {
        error = "track " + std::to_string(track + 1) + ": " + why;
        return false;
    };
    while (!r.Done()) {
        std::uint32_t delta;
        if (!r.Quantity(delta)) return fail("a delta time runs past the track's end");
        tick += delta;
        std::uint8_t b;
        if (!r.Byte(b)) return fail("an event runs past the track's end");
        if (b == 0xFF) {
            std::uint8_t type;
            std::uint32_t length;
            if (!r.Byte(type) || !r.Quantity(length)) return fail("a meta event runs past the track's end");
            const std::uint8_t* body = r.Here();
            if (!r.Skip(length)) return fail("a meta event runs past the track's end");
            if (type == 0x2F) break;
            if (type == 0x51 && length == 3) {
                const std::uint32_t tempo =
                    std::uint32_t{body[0]} << 16 | std::uint32_t{body[1]} << 8 | std::uint32_t{body[2]};
                if (tempo == 0) return fail("a tempo of zero");
                out.push_back({tick, tempo, 0xFF, 0, 0});
            }
        } else if (b == 0xF0 || b == 0xF7) {
            std::uint32_t length;
            if (!r.Quantity(length) || !r.Skip(length)) return fail("a system exclusive message runs past the track's end");
            running = 0;
        } else if (b >= 0xF1) {
            return fail("a system message inside a file");
        } else {
            std::uint8_t status = b, d1 = 0, d2 = 0;
            if (b < 0x80) {
                if (!running) return fail("a data byte without a status");
                status = running;
                d1 = b;
            } else if (!r.Byte(d1)) {
                return fail("an event runs past the track's end");
            }
            if (DataBytes(status) == 2 && !r.Byte(d2)) return fail("an event runs past the track's end");
            if ((d1 | d2) & 0x80) return fail("a data byte above 127");
            running = status;
            out.push_back({tick, 0, status, d1, d2});
        }
        if (out.size() > kMaxMidiEvents) {
            error = "more than " + std::to_string(kMaxMidiEvents) + " events";
            return false;
        }
    }
    out.push_back({tick, 0, 0, 0, 0});
    return true;
}

}  // namespace

bool ParseMidi(std::span<const std::uint8_t> bytes, MidiPiece& piece, std::string& error) {
    piece = {};
    error.clear();
    if (bytes.size() > kMaxMidiFileBytes) {
        error = "larger than " + std::to_string(kMaxMidiFileBytes >> 20) + " MB";
        return false;
    }
    if (bytes.size() < 14 || std::memcmp(bytes.data(), "MThd", 4) != 0) {
        error = "no MIDI header";
        return false;
    }
    const std::uint32_t headerLength = Be32(bytes.data() + 4);
    if (headerLength < 6 || headerLength > bytes.size() - 8) {
        error = "a header of a wrong length";
        return false;
    }
    const std::uint16_t format = Be16(bytes.data() + 8), tracks = Be16(bytes.data() + 10),
                        division = Be16(bytes.data() + 12);
    if (format > 1 || tracks == 0 || tracks > kMaxMidiTracks || (format == 0 && tracks != 1)) {
        error = "format " + std::to_string(format) + " with " + std::to_string(tracks) + " tracks";
        return false;
    }
    // Microseconds a tick: metrical ticks follow the tempo; SMPTE ones are fixed.
    const bool smpte = division & 0x8000;
    const std::uint32_t ticksPerQuarter = smpte ? 0 : division;
    std::uint64_t smpteTicksPerSecond = 0;
    if (smpte) {
        const int fps = -static_cast<std::int8_t>(division >> 8);
        smpteTicksPerSecond = static_cast<std::uint64_t>(fps) * (division & 0xFF);
    }
    if ((!smpte && ticksPerQuarter == 0) || (smpte && smpteTicksPerSecond == 0)) {
        error = "a time division of zero";
        return false;
    }

    std::vector<Raw> raw;
    std::size_t at = 8 + headerLength;
    int found = 0;
    while (found < tracks) {
        if (bytes.size() - at < 8) {
            error = std::to_string(found) + " of " + std::to_string(tracks) + " tracks";
            return false;
        }
        const std::uint32_t length = Be32(bytes.data() + at + 4);
        if (length > bytes.size() - at - 8) {
            error = "a chunk runs past the file's end";
            return false;
        }
        if (std::memcmp(bytes.data() + at, "MTrk", 4) == 0) {
            if (!ReadTrack(bytes.data() + at + 8, length, found, raw, error)) return false;
            ++found;
        }
        at += 8 + static_cast<std::size_t>(length);
    }

    // One timeline: by tick, each track's events in their order, the tracks in
    // theirs (a tempo in the first track applies to the others' events at the
    // same tick).
    std::stable_sort(raw.begin(), raw.end(), [](const Raw& a, const Raw& b) { return a.Tick < b.Tick; });
    std::uint32_t tempo = kDefaultTempo;
    std::uint64_t lastTick = 0;
    unsigned __int128 lastTime = 0;  // in microseconds times the ticks per quarter
    piece.Events.reserve(raw.size());
    std::uint64_t now = 0;
    for (const Raw& e : raw) {
        if (smpte) {
            now = static_cast<std::uint64_t>(static_cast<unsigned __int128>(e.Tick) * 1000000u / smpteTicksPerSecond);
        } else {
            lastTime += static_cast<unsigned __int128>(e.Tick - lastTick) * tempo;
            lastTick = e.Tick;
            const unsigned __int128 us = lastTime / ticksPerQuarter;
            now = us > kMaxLengthMicroseconds ? kMaxLengthMicroseconds + 1 : static_cast<std::uint64_t>(us);
        }
        if (now > kMaxLengthMicroseconds) {
            error = "longer than an hour";
            piece = {};
            return false;
        }
        if (e.Status == 0xFF) tempo = e.Tempo;
        else if (e.Status != 0) piece.Events.push_back({now, e.Status, e.Data1, e.Data2});
        piece.LengthMicroseconds = std::max(piece.LengthMicroseconds, now);
    }
    return true;
}

MidiPresets PresetsOf(const MidiPiece& piece) {
    MidiPresets out;
    std::uint16_t bank[16] = {};
    std::uint16_t changed = 0;  // bit c: channel c has had a program change
    std::vector<bool> seen((kDrumBank + 1) * 128);
    for (const MidiEvent& e : piece.Events) {
        const int channel = e.Status & 0x0F;
        const auto bit = static_cast<std::uint16_t>(1u << channel);
        switch (e.Status & 0xF0) {
        case 0x90:
            // A note-on of velocity 0 is a note-off.
            if (e.Data2 != 0 && !(changed & bit)) out.ResetChannels |= bit;
            break;
        case 0xB0:
            if (e.Data1 == 0 && channel != kDrumChannel) bank[channel] = e.Data2 & 0x7F;
            break;
        case 0xC0: {
            changed |= bit;
            const MidiPreset p{channel == kDrumChannel ? kDrumBank : bank[channel],
                               static_cast<std::uint8_t>(e.Data1 & 0x7F)};
            if (!seen[p.Bank * 128u + p.Program]) {
                seen[p.Bank * 128u + p.Program] = true;
                out.Selected.push_back(p);
            }
            break;
        }
        default: break;
        }
    }
    return out;
}
