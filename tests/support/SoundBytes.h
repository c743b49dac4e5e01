// SPDX-License-Identifier: GPL-3.0-or-later
// Small sound files as bytes, for fixtures and fuzz seeds, each with the
// header fields a test may want to make lie: a WAV of PCM samples, a FLAC of
// verbatim frames (its STREAMINFO may claim other channels than its frames
// carry), silent MP3 frames and Standard MIDI Files from track bodies.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace soundbytes {

using Bytes = std::vector<std::uint8_t>;

inline void Le(Bytes& out, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void Be(Bytes& out, std::uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void Text(Bytes& out, const char* s) {
    while (*s) out.push_back(static_cast<std::uint8_t>(*s++));
}

// A sine tone's 16-bit sample at frame i.
inline std::int16_t Tone(int i, int rate) {
    return static_cast<std::int16_t>(8000 * std::sin(2 * 3.14159265 * 440 * i / rate));
}

struct Wave {
    int Channels = 1, Rate = 22050, Bits = 16, Frames = 2205;
    int Format = 1;  // 1 PCM
    int BlockAlign = -1;  // -1: what the samples take
};

inline Bytes MakeWave(const Wave& w) {
    const int align = w.BlockAlign >= 0 ? w.BlockAlign : w.Channels * w.Bits / 8;
    Bytes data;
    for (int i = 0; i < w.Frames; ++i)
        for (int c = 0; c < w.Channels; ++c) {
            const std::int16_t s = Tone(i, w.Rate > 0 ? w.Rate : 1);
            if (w.Bits == 8) data.push_back(static_cast<std::uint8_t>(128 + s / 256));
            else Le(data, static_cast<std::uint16_t>(s), w.Bits / 8 > 0 ? w.Bits / 8 : 2);
        }
    Bytes out;
    Text(out, "RIFF");
    Le(out, static_cast<std::uint32_t>(36 + data.size()), 4);
    Text(out, "WAVEfmt ");
    Le(out, 16, 4);
    Le(out, static_cast<std::uint32_t>(w.Format), 2);
    Le(out, static_cast<std::uint32_t>(w.Channels), 2);
    Le(out, static_cast<std::uint32_t>(w.Rate), 4);
    Le(out, static_cast<std::uint32_t>(w.Rate * align), 4);
    Le(out, static_cast<std::uint32_t>(align), 2);
    Le(out, static_cast<std::uint32_t>(w.Bits), 2);
    Text(out, "data");
    Le(out, static_cast<std::uint32_t>(data.size()), 4);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

inline std::uint8_t Crc8(const std::uint8_t* p, std::size_t n) {
    std::uint8_t crc = 0;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int b = 0; b < 8; ++b) crc = static_cast<std::uint8_t>(crc & 0x80 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}
inline std::uint16_t Crc16(const std::uint8_t* p, std::size_t n) {
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < n; ++i) {
        crc = static_cast<std::uint16_t>(crc ^ (p[i] << 8));
        for (int b = 0; b < 8; ++b) crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x8005 : crc << 1);
    }
    return crc;
}

struct Flac {
    int InfoChannels = 2;   // what STREAMINFO claims
    int FrameChannels = 2;  // what the frames carry
    int Rate = 44100, Frames = 8, BlockSize = 256;
};

// 16-bit samples in VERBATIM subframes, independent channels.
inline Bytes MakeFlac(const Flac& f) {
    Bytes out;
    Text(out, "fLaC");
    out.push_back(0x80);  // the last metadata block, STREAMINFO
    Be(out, 34, 3);
    Be(out, static_cast<std::uint32_t>(f.BlockSize), 2);
    Be(out, static_cast<std::uint32_t>(f.BlockSize), 2);
    Be(out, 0, 3);
    Be(out, 0, 3);
    const std::uint64_t total = static_cast<std::uint64_t>(f.Frames) * static_cast<std::uint64_t>(f.BlockSize);
    // rate(20) channels-1(3) bits-1(5) total samples(36)
    const std::uint64_t packed = static_cast<std::uint64_t>(f.Rate) << 44 |
                                 static_cast<std::uint64_t>(f.InfoChannels - 1) << 41 | std::uint64_t{15} << 36 | total;
    for (int i = 7; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(packed >> (8 * i)));
    for (int i = 0; i < 16; ++i) out.push_back(0);
    for (int frame = 0; frame < f.Frames; ++frame) {
        const std::size_t start = out.size();
        out.push_back(0xFF);
        out.push_back(0xF8);
        out.push_back(0x70);  // block size: 16 bits follow; rate: STREAMINFO's
        out.push_back(static_cast<std::uint8_t>((f.FrameChannels - 1) << 4 | 4 << 1));  // 16-bit samples
        out.push_back(static_cast<std::uint8_t>(frame));                                 // frame number (< 128)
        Be(out, static_cast<std::uint32_t>(f.BlockSize - 1), 2);
        out.push_back(Crc8(out.data() + start, out.size() - start));
        for (int c = 0; c < f.FrameChannels; ++c) {
            out.push_back(0x02);  // VERBATIM
            for (int i = 0; i < f.BlockSize; ++i)
                Be(out, static_cast<std::uint16_t>(Tone(frame * f.BlockSize + i, f.Rate)), 2);
        }
        Be(out, Crc16(out.data() + start, out.size() - start), 2);
    }
    return out;
}

// An ID3v2 tag and silent MPEG-1 layer III frames (128 kbit/s, 44.1 kHz).
inline Bytes MakeMp3(int frames = 4) {
    Bytes out;
    Text(out, "ID3");
    out.insert(out.end(), {3, 0, 0, 0, 0, 0, 10});
    for (int i = 0; i < 10; ++i) out.push_back(0);
    for (int f = 0; f < frames; ++f) {
        out.insert(out.end(), {0xFF, 0xFB, 0x90, 0x00});
        out.insert(out.end(), 417 - 4, 0);
    }
    return out;
}

inline void Quantity(Bytes& out, std::uint32_t v) {
    std::uint8_t b[5];
    int n = 0;
    do {
        b[n++] = static_cast<std::uint8_t>(v & 0x7F);
        v >>= 7;
    } while (v);
    while (n--) out.push_back(static_cast<std::uint8_t>(b[n] | (n ? 0x80 : 0)));
}

// A format 0 or 1 file of the given track bodies (each ends with its own
// end-of-track event unless a test leaves it out), 96 ticks a quarter.
inline Bytes MakeMidi(const std::vector<Bytes>& tracks) {
    Bytes out;
    Text(out, "MThd");
    Be(out, 6, 4);
    Be(out, tracks.size() > 1 ? 1 : 0, 2);
    Be(out, static_cast<std::uint32_t>(tracks.size()), 2);
    Be(out, 96, 2);
    for (const Bytes& t : tracks) {
        Text(out, "MTrk");
        Be(out, static_cast<std::uint32_t>(t.size()), 4);
        out.insert(out.end(), t.begin(), t.end());
    }
    return out;
}

// A track of notes: count pairs of note on and off, each note ticks long
// (0: every event at the same instant), ended.
inline Bytes Notes(int count, std::uint32_t ticks, bool runningStatus = false) {
    Bytes t;
    t.insert(t.end(), {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});  // tempo 500000
    t.insert(t.end(), {0x00, 0xC0, 0x00});
    for (int i = 0; i < count; ++i) {
        const std::uint8_t key = static_cast<std::uint8_t>(48 + i % 24);
        Quantity(t, 0);
        if (!runningStatus || i == 0) t.push_back(0x90);
        t.insert(t.end(), {key, 100});
        Quantity(t, ticks);
        if (!runningStatus) t.push_back(0x90);
        t.insert(t.end(), {key, 0});
    }
    t.insert(t.end(), {0x00, 0xFF, 0x2F, 0x00});
    return t;
}

}  // namespace soundbytes
