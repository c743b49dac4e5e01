// SPDX-License-Identifier: GPL-3.0-or-later
// A Standard MIDI File parsed once into one timeline of channel events, for
// the sequencer to send to the synthesizer as the samples are rendered.
// Formats 0 and 1 (format 2's independent patterns are refused); metrical
// and SMPTE time divisions; running status; tempo changes from any track.
// System exclusive messages and meta events other than the tempo are
// dropped. Limits: kMaxMidiFileBytes and kMaxMidiEvents; a file beyond them,
// or one whose chunks or events run past their ends, is refused whole. A
// parsed piece also tells the presets it selects, so that a synthesizer can
// load them before it plays.
#pragma once
#include <compare>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

constexpr std::size_t kMaxMidiFileBytes = 2u << 20;
constexpr std::size_t kMaxMidiEvents = 262144;
constexpr int kMaxMidiTracks = 256;

struct MidiEvent {
    std::uint64_t Microseconds = 0;  // from the start of the piece
    std::uint8_t Status = 0;         // 0x80..0xEF
    std::uint8_t Data1 = 0, Data2 = 0;
};

struct MidiPiece {
    std::vector<MidiEvent> Events;  // in time order
    std::uint64_t LengthMicroseconds = 0;  // the last track's end
};

// False with the reason in error when the file is not one this reads.
bool ParseMidi(std::span<const std::uint8_t> bytes, MidiPiece& piece, std::string& error);

// The drum channel (channel 10 as players count): its programs are drum
// kits, bank kDrumBank.
constexpr int kDrumChannel = 9;
constexpr std::uint16_t kDrumBank = 128;

struct MidiPreset {
    std::uint16_t Bank = 0;
    std::uint8_t Program = 0;
    auto operator<=>(const MidiPreset&) const = default;
};

// The presets a General MIDI synthesizer selects for a piece from its reset
// state, banks chosen in the GS manner: controller 0 sets the bank of the
// program changes after it on its channel, controller 32 is ignored, and the
// drum channel keeps bank kDrumBank.
struct MidiPresets {
    std::vector<MidiPreset> Selected;  // by the program changes, each once, in order of first use
    // Bit c: channel c plays a note before its first program change, on the
    // preset the reset gives it (program 0 of bank 0, or of the drum bank).
    std::uint16_t ResetChannels = 0;
};
MidiPresets PresetsOf(const MidiPiece& piece);
