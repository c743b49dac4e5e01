// SPDX-License-Identifier: GPL-3.0-or-later
// What a sound file is, told by its content before any library sees it:
// the format by its first bytes, whatever the file's name says, and the
// headers a decoder would trust checked against sane bounds and against the
// file's length.
//   WAV    RIFF/WAVE: PCM 8/16/24/32-bit, float 32/64, A-law/mu-law,
//          extensible PCM or float; 1..8 channels; block align equal to
//          channels x bytes a sample; the data chunk inside the file
//   FLAC   native FLAC: STREAMINFO first and consistent, and every frame
//          decoded (by libFLAC) with STREAMINFO's channels, rate and depth
//   Ogg    Vorbis or Opus identification header
//   MP3    an optional ID3v2 tag, then an MPEG audio frame header
//   MIDI   a Standard MIDI File that ParseMidi reads
// Rates are 4000..192000 Hz; an effect lasts at most kMaxEffectSeconds.
// Other formats (AIFF, VOC, Ogg FLAC, tracker modules ...) are refused.
#pragma once
#include <cstdint>
#include <span>
#include <string>

enum class AudioUse { Track, Effect, Music };
enum class AudioFormat { Unknown, Wave, Flac, Vorbis, Opus, Mp3, Midi };

constexpr int kMinAudioRate = 4000;
constexpr int kMaxAudioRate = 192000;
constexpr int kMaxAudioChannels = 8;
constexpr int kMaxEffectSeconds = 600;

struct AudioProbe {
    AudioFormat Format = AudioFormat::Unknown;
    bool Allowed = false;  // a file of a format the use takes, with sane headers
    std::string Problem;   // why not, for the message
};

// Tracks take ogg, flac, opus, mp3 and wav; effects wav; music MIDI.
AudioProbe ProbeAudio(std::span<const std::uint8_t> bytes, AudioUse use);
const char* AudioFormatName(AudioFormat format);
