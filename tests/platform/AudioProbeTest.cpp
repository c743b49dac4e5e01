// SPDX-License-Identifier: GPL-3.0-or-later
// The sound files' probe and the MIDI parser on files made to lie in one
// header field each, and the name tables on control bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/AudioProbe.h"
#include "platform/MidiFile.h"
#include "platform/NameTable.h"
#include "tests/support/SoundBytes.h"
#include "tests/support/TestSupport.h"

using namespace soundbytes;

namespace {

Bytes Patched(Bytes b, std::size_t at, std::uint32_t value, int n) {
    for (int i = 0; i < n; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    return b;
}

}  // namespace

TEST(AudioProbe, EachUseTakesItsFormatsByContentAndSaneHeadersOnly) {
    Wave w;
    const Bytes wave = MakeWave(w);
    const Bytes flac = MakeFlac({});
    Flac lying;
    lying.InfoChannels = 2;
    lying.FrameChannels = 1;
    Flac eight;
    eight.InfoChannels = 1;
    eight.FrameChannels = 1;
    Wave zero = w, fast = w;
    zero.Channels = 0;
    Wave slow = w;
    slow.Rate = 1;
    fast.Rate = 400000;
    Wave longEffect = w;
    longEffect.Rate = 4000;
    longEffect.Bits = 8;
    longEffect.Frames = 4000 * 601;
    Wave badAlign = w;
    badAlign.BlockAlign = 7;
    const Bytes shortData(wave.begin(), wave.end() - 10);  // the data chunk claims more than the file has
    Bytes cutTag = wave;  // a tag list after the samples, cut short
    cutTag.insert(cutTag.end(), {'L', 'I', 'S', 'T', 200, 0, 0, 0, 'I', 'N'});
    // A second STREAMINFO of one channel after the first (its frames carry two).
    Bytes twoInfos = Patched(flac, 4, 0x00, 1);
    twoInfos.insert(twoInfos.begin() + 42, flac.begin() + 4, flac.begin() + 42);
    twoInfos[42 + 4 + 12] = static_cast<std::uint8_t>(twoInfos[42 + 4 + 12] & ~0x0E);
    const Bytes midi = MakeMidi({Notes(4, 24)});
    const Bytes mp3 = MakeMp3();
    const struct {
        const char* Name;
        Bytes File;
        AudioUse Use;
        bool Allowed;
        const char* Problem;
    } cases[] = {
        {"wav track", wave, AudioUse::Track, true, ""},
        {"wav effect", wave, AudioUse::Effect, true, ""},
        {"flac track", flac, AudioUse::Track, true, ""},
        {"mp3 track", mp3, AudioUse::Track, true, ""},
        {"midi music", midi, AudioUse::Music, true, ""},
        {"flac effect", flac, AudioUse::Effect, false, "FLAC is not a sound effect"},
        {"midi track", midi, AudioUse::Track, false, "MIDI is not a track"},
        {"wav music", wave, AudioUse::Music, false, "WAV is not music"},
        {"text", Bytes{'h', 'i'}, AudioUse::Track, false, "no known sound format"},
        {"empty", Bytes{}, AudioUse::Effect, false, "no known sound format"},
        {"flac of lying channels", MakeFlac(lying), AudioUse::Track, false, "a frame of 1 channels"},
        {"flac of 8-bit samples", Patched(MakeFlac(eight), 8 + 13, 0x70, 1), AudioUse::Track, false, "-bit samples"},
        // STREAMINFO not marked the last block: the first frame reads as a block of type 127.
        {"flac of broken metadata", Patched(flac, 4, 0x00, 1), AudioUse::Track, false, "metadata that does not parse"},
        {"flac of two STREAMINFO blocks", twoInfos, AudioUse::Track, false, "a second STREAMINFO"},
        {"wav of 0 channels", MakeWave(zero), AudioUse::Track, false, "0 channels"},
        {"wav of 1 Hz", MakeWave(slow), AudioUse::Effect, false, "a rate of 1 Hz"},
        {"wav of 400 kHz", MakeWave(fast), AudioUse::Track, false, "a rate of 400000 Hz"},
        {"wav effect of ten minutes", MakeWave(longEffect), AudioUse::Effect, false, "longer than 600 seconds"},
        {"wav track of ten minutes", MakeWave(longEffect), AudioUse::Track, true, ""},
        {"wav of a wrong block align", MakeWave(badAlign), AudioUse::Effect, false, "block align"},
        {"wav of 12-bit samples", Patched(wave, 34, 12, 2), AudioUse::Effect, false, "12-bit samples"},
        {"wav cut short", shortData, AudioUse::Effect, false, "past the file's end"},
        {"wav with a cut tag list at its end", cutTag, AudioUse::Effect, true, ""},
        {"wav without data", Bytes(wave.begin(), wave.begin() + 36), AudioUse::Effect, false, "no data chunk"},
        {"mp3 of a reserved rate", Patched(mp3, 20 + 2, 0x9C, 1), AudioUse::Track, false, "reserved sample rate"},
    };
    for (const auto& c : cases) {
        const AudioProbe p = ProbeAudio(c.File, c.Use);
        EXPECT_EQ(p.Allowed, c.Allowed) << c.Name << ": " << p.Problem;
        EXPECT_NE(p.Problem.find(c.Problem), std::string::npos) << c.Name << ": " << p.Problem;
    }
}

TEST(MidiFile, APieceIsOneTimelineInTimeOrderAndLiesAreRefused) {
    // Two tracks: a tempo of a second a quarter in the first, notes in the
    // second, which sets half a second at the same tick (the later one wins).
    Bytes tempo = {0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x00, 0xFF, 0x2F, 0x00};
    MidiPiece piece;
    std::string error;
    ASSERT_TRUE(ParseMidi(MakeMidi({tempo, Notes(3, 48, true)}), piece, error)) << error;
    // A program change and three notes of half a quarter (0.25 s) each.
    ASSERT_EQ(piece.Events.size(), 7u);
    EXPECT_EQ(piece.Events[0].Status, 0xC0);
    EXPECT_EQ(piece.Events[2].Microseconds, 250000u);
    EXPECT_EQ(piece.Events[6].Microseconds, 750000u);
    EXPECT_EQ(piece.LengthMicroseconds, 750000u);
    // A tempo change halfway through a note counts from where it comes.
    Bytes change = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x30, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,
                    0x30, 0xFF, 0x2F, 0x00};
    ASSERT_TRUE(ParseMidi(MakeMidi({change, Notes(1, 96, true)}), piece, error)) << error;
    EXPECT_EQ(piece.Events.back().Microseconds, 250000u + 500000u);

    const Bytes whole = MakeMidi({Notes(3, 24)});
    const Bytes truncated(whole.begin(), whole.end() - 5);
    Bytes noStatus = {0x00, 0x40, 0x40, 0x00, 0xFF, 0x2F, 0x00};
    Bytes longDelta = {0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x40, 0x40};
    Bytes divisionZero = MakeMidi({Notes(1, 1)});
    divisionZero[12] = divisionZero[13] = 0;
    const struct {
        const char* Name;
        Bytes File;
        const char* Problem;
    } bad[] = {
        {"a chunk past the end", truncated, "past the file's end"},
        {"running status without a status", MakeMidi({noStatus}), "a data byte without a status"},
        {"a delta of five bytes", MakeMidi({longDelta}), "a delta time"},
        {"a division of zero", divisionZero, "a time division of zero"},
        {"too many events", MakeMidi({Notes(static_cast<int>(kMaxMidiEvents / 2) + 1, 0, true)}), "more than"},
        {"too large a file", Bytes(kMaxMidiFileBytes + 1, 0), "larger than"},
        {"no header", Bytes{'M', 'T', 'r', 'k'}, "no MIDI header"},
    };
    for (const auto& c : bad) {
        EXPECT_FALSE(ParseMidi(c.File, piece, error)) << c.Name;
        EXPECT_NE(error.find(c.Problem), std::string::npos) << c.Name << ": " << error;
        EXPECT_TRUE(piece.Events.empty()) << c.Name;
    }
}

// What a piece's program changes select from the reset state, banks in the
// GS manner, and the channels that play on the reset's own preset.
TEST(MidiFile, APiecesPresetsFollowItsBanksAndTheDrumChannel) {
    MidiPiece piece;
    piece.Events = {
        {0, 0x92, 60, 100},   // channel 2 plays before any program change
        {0, 0x94, 60, 0},     // a note-on of velocity 0 is a note-off
        {0, 0xB0, 0, 8},      // bank 8 ...
        {0, 0xB0, 32, 3},     // ... its LSB ignored
        {0, 0xC0, 48, 0},     // 8:48
        {0, 0xB9, 0, 5},      // the drum channel keeps its bank
        {0, 0xC9, 25, 0},     // 128:25
        {0, 0x99, 36, 100},   // after its program change
        {0, 0xC1, 48, 0},     // another channel's bank is its own: 0:48
        {10, 0xC0, 48, 0},    // 8:48 again: once
        {10, 0xB0, 0, 0},
        {10, 0xC0, 40, 0},    // 0:40
        {20, 0x95, 60, 100},  // channel 5, late but before its program change
        {20, 0xC5, 1, 0},     // 0:1
    };
    const MidiPresets p = PresetsOf(piece);
    const std::vector<MidiPreset> selected = {{8, 48}, {kDrumBank, 25}, {0, 48}, {0, 40}, {0, 1}};
    EXPECT_EQ(p.Selected, selected);
    EXPECT_EQ(p.ResetChannels, (1u << 2) | (1u << 5));
}

TEST(NameTable, NamesWithControlBytesAreRefusedWhole) {
    testsupport::TempDir d;
    const struct {
        std::string Text;
        bool Read;
    } cases[] = {{"one\ntwo\n", true},         {std::string("o\0e\ntwo\n", 8), false}, {"o\tne\ntwo\n", false},
                 {"one\ntw\x7f\n", false},     {"\x8a\x43\n\x8b\xf3\r\n", true}};
    for (const auto& c : cases) {
        testsupport::WriteFile(d / "names.txt", c.Text);
        std::vector<std::string> names;
        std::string error;
        EXPECT_EQ(ReadNameTable((d / "names.txt").c_str(), 2, 15, names, error), c.Read) << error;
        EXPECT_EQ(names.size(), c.Read ? 2u : 0u);
        if (!c.Read) {
            EXPECT_NE(error.find("control byte"), std::string::npos) << error;
        }
    }
}
