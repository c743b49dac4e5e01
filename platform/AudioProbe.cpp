// SPDX-License-Identifier: GPL-3.0-or-later
// The probe reads only inside the span: every header offset is checked
// against its length first. FLAC is the one format decoded whole (its frames
// may disagree with its STREAMINFO, which the player's decoder trusts).
#include "platform/AudioProbe.h"

#include <FLAC/stream_decoder.h>

#include <cstring>

#include "platform/MidiFile.h"

namespace {

// Built byte by byte, so p needs no alignment and the host's byte order does not matter. The casts
// come before the shifts so that a high top byte cannot reach an int's sign bit. The caller must
// have checked that four bytes are there. 44 AC 00 00 gives 0xAC44 = 44100.
std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// CheckWave divides by a rate that passed here, so kMinAudioRate has to stay above 0.
bool SaneRate(std::uint64_t rate) { return rate >= kMinAudioRate && rate <= kMaxAudioRate; }

// Goes by the leading bytes alone. The strong magics are tried first; the MPEG sync pattern is
// only eleven set bits, so it comes last.
AudioFormat FormatByContent(std::span<const std::uint8_t> b) {
    auto starts = [&](std::size_t at, const char* magic) {
        const std::size_t n = std::strlen(magic);
        // The length test runs before memcmp, so an offset past the end is simply no match.
        return b.size() >= at + n && std::memcmp(b.data() + at, magic, n) == 0;
    };
    if (starts(0, "RIFF") && starts(8, "WAVE")) return AudioFormat::Wave;
    if (starts(0, "fLaC")) return AudioFormat::Flac;
    if (starts(0, "MThd")) return AudioFormat::Midi;
    if (starts(0, "OggS")) {
        // The first packet of the first page names the codec.
        if (b.size() < 27) return AudioFormat::Unknown;
        // Byte 26 counts the entries of the segment table that follows the 27-byte page header.
        // With one entry the packet starts at 28.
        const std::size_t packet = 27 + static_cast<std::size_t>(b[26]);
        if (starts(packet, "\x01vorbis")) return AudioFormat::Vorbis;
        if (starts(packet, "OpusHead")) return AudioFormat::Opus;
        return AudioFormat::Unknown;
    }
    // FF FB passes, as FB & E0 is E0. A file with an ID3 tag is taken for MP3 whatever follows the
    // tag; CheckMp3 then looks behind it.
    if (starts(0, "ID3") || (b.size() >= 2 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0)) return AudioFormat::Mp3;
    return AudioFormat::Unknown;
}

// RIFF "WAVE" chunk*; "fmt " and "data" are the two this needs.
std::string CheckWave(std::span<const std::uint8_t> b, AudioUse use) {
    const std::uint8_t* fmt = nullptr;
    std::uint32_t fmtSize = 0;
    bool data = false;
    std::uint64_t dataSize = 0;
    // Chunks begin after "RIFF", the size and "WAVE". The condition keeps a whole 8-byte chunk
    // header inside the span, so the subtraction in the size test below cannot wrap.
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::uint32_t size = Le32(b.data() + at + 4);
        const bool needed = std::memcmp(b.data() + at, "fmt ", 4) == 0 || std::memcmp(b.data() + at, "data", 4) == 0;
        if (size > b.size() - at - 8) {
            // A cut chunk of something else (a tag list at the end) is not read.
            if (needed) return "a chunk runs past the file's end";
            break;
        }
        // The first chunk of each kind counts; a later one is stepped over, though it too must fit
        // in the file.
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && !fmt) {
            fmt = b.data() + at + 8;
            fmtSize = size;
        } else if (std::memcmp(b.data() + at, "data", 4) == 0 && !data) {
            data = true;
            dataSize = size;
        }
        // Chunks are padded to an even length: a size of 5 advances by 8 + 5 + 1 = 14. A missing
        // pad byte at the file's end leaves at one past it, which ends the loop.
        at += 8 + static_cast<std::size_t>(size) + (size & 1);
    }
    // The fields read below reach up to byte 15 of the chunk.
    if (!fmt || fmtSize < 16) return "no format chunk";
    if (!data) return "no data chunk";
    std::uint16_t tag = Le16(fmt);
    const unsigned channels = Le16(fmt + 2), align = Le16(fmt + 12), bits = Le16(fmt + 14);
    const std::uint32_t rate = Le32(fmt + 4);
    // An extensible header keeps the real sample format in the first two bytes of its sub-format,
    // at offset 24. Replacing tag with it lets the checks below treat both header forms alike.
    if (tag == 0xFFFE) {
        if (fmtSize < 40 || Le16(fmt + 16) < 22) return "an extensible format without its sub-format";
        tag = Le16(fmt + 24);
        if (tag != 1 && tag != 3) return "an extensible format of an unknown sub-format";
    }
    if (channels < 1 || channels > kMaxAudioChannels) return std::to_string(channels) + " channels";
    if (!SaneRate(rate)) return "a rate of " + std::to_string(rate) + " Hz";
    // Each accepted case also pins bits to a nonzero value, which the frame count further down
    // divides by.
    switch (tag) {
    case 1:  // PCM
        if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return std::to_string(bits) + "-bit samples";
        break;
    case 3:  // IEEE float
        if (bits != 32 && bits != 64) return std::to_string(bits) + "-bit float samples";
        break;
    case 6:  // A-law
    case 7:  // mu-law
        if (bits != 8) return std::to_string(bits) + "-bit A-law or mu-law samples";
        break;
    case 2:     // Microsoft ADPCM: a block holds a 7-byte header a channel
    case 0x11:  // IMA ADPCM: 4 bytes a channel
        if (bits != 4 || align < (tag == 2 ? 7u : 4u) * channels) return "an ADPCM block of a wrong size";
        break;
    default:
        return "the unknown sample format " + std::to_string(tag);
    }
    // 16-bit stereo needs 2 * (16 / 8) = 4. The ADPCM formats are left out because their align is
    // the size of a whole compressed block.
    if (tag != 2 && tag != 0x11 && align != channels * (bits / 8)) return "a block align that does not fit its samples";
    if (use == AudioUse::Effect) {
        // 176400 bytes of 16-bit stereo are 1411200 / 32 = 44100 frames, one second at 44100 Hz.
        // For ADPCM the block headers are counted as samples, so the length comes out somewhat
        // high. Whole seconds are compared, so a fraction above the limit still passes.
        const std::uint64_t frames = dataSize * 8 / (static_cast<std::uint64_t>(bits) * channels);
        if (frames / rate > kMaxEffectSeconds) return "longer than " + std::to_string(kMaxEffectSeconds) + " seconds";
    }
    return {};
}

// Decodes the whole file, frame by frame, and compares each frame's header
// with STREAMINFO.
struct FlacCheck {
    std::span<const std::uint8_t> Bytes;
    // The next byte FlacRead hands out; it never passes Bytes.size(), so the count of bytes left
    // cannot wrap.
    std::size_t At = 0;
    // Tells whether the four numbers below came from a STREAMINFO or are still their initial
    // zeros.
    bool HaveInfo = false;
    unsigned Channels = 0, Rate = 0, Bits = 0, MaxBlock = 0;
    // Set by the callbacks and read by CheckFlac after each decoding stage; empty means no
    // objection so far.
    std::string Problem;
};

// Hands over what was asked for or what is left, whichever is less. Zero bytes are reported as the
// end of the stream.
FLAC__StreamDecoderReadStatus FlacRead(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data) {
    auto& c = *static_cast<FlacCheck*>(data);
    const std::size_t n = std::min(*bytes, c.Bytes.size() - c.At);
    if (n) std::memcpy(buffer, c.Bytes.data() + c.At, n);
    c.At += n;
    *bytes = n;
    return n ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
}

// Called once for each decoded frame; the samples themselves are ignored. A mismatch aborts the
// decoding, so the rest of the file is not read.
FLAC__StreamDecoderWriteStatus FlacWrite(const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const[],
                                         void* data) {
    auto& c = *static_cast<FlacCheck*>(data);
    const FLAC__FrameHeader& h = frame->header;
    if (!c.HaveInfo) c.Problem = "frames before STREAMINFO";
    else if (h.channels != c.Channels) c.Problem = "a frame of " + std::to_string(h.channels) + " channels";
    else if (h.sample_rate != c.Rate) c.Problem = "a frame of " + std::to_string(h.sample_rate) + " Hz";
    else if (h.bits_per_sample != c.Bits) c.Problem = "a frame of " + std::to_string(h.bits_per_sample) + "-bit samples";
    else if (h.blocksize > c.MaxBlock) c.Problem = "a frame larger than STREAMINFO allows";
    return c.Problem.empty() ? FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE : FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
}

void FlacMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* m, void* data) {
    auto& c = *static_cast<FlacCheck*>(data);
    // The comment blocks requested by CheckFlac arrive here too and need no further look.
    if (m->type != FLAC__METADATA_TYPE_STREAMINFO) return;
    // The player's decoder takes each one as the stream's, and leaks the last.
    if (c.HaveInfo) {
        c.Problem = "a second STREAMINFO";
        return;
    }
    const FLAC__StreamMetadata_StreamInfo& s = m->data.stream_info;
    c.HaveInfo = true;
    c.Channels = s.channels;
    c.Rate = s.sample_rate;
    c.Bits = s.bits_per_sample;
    c.MaxBlock = s.max_blocksize;
}

// The library does not start a stream decoder without an error callback. Nothing is recorded here,
// so a decoding error it reports does not by itself set Problem.
void FlacError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

// Works in two stages: the STREAMINFO fields are first read by hand, which refuses unsuitable
// files cheaply, then libFLAC decodes the file with the callbacks above.
std::string CheckFlac(std::span<const std::uint8_t> b) {
    // STREAMINFO: the first block, 34 bytes, after "fLaC" and the block header.
    if (b.size() < 8 + 34 || (b[4] & 0x7F) != 0) return "no STREAMINFO";
    const std::uint8_t* s = b.data() + 8;
    const unsigned minBlock = static_cast<unsigned>(s[0] << 8 | s[1]), maxBlock = static_cast<unsigned>(s[2] << 8 | s[3]);
    // The rate is 20 bits wide and ends in the middle of s[12]: 0A C4 42 gives 0xA000 + 0xC40 + 4
    // = 44100. The sample size is stored less one across s[12] and s[13]: 42 F0 gives 15 + 1 = 16
    // bits.
    const unsigned rate = static_cast<unsigned>(s[10] << 12 | s[11] << 4 | s[12] >> 4);
    const unsigned bits = static_cast<unsigned>((s[12] & 1) << 4 | s[13] >> 4) + 1;
    if (minBlock < 16 || maxBlock < minBlock) return "block sizes that do not fit";
    if (!SaneRate(rate)) return "a rate of " + std::to_string(rate) + " Hz";
    // The player's decoder takes 16, 20 and 24 bits; any of FLAC's 1..8 channels.
    if (bits != 16 && bits != 20 && bits != 24) return std::to_string(bits) + "-bit samples";
    // From here on each path must reach the delete at the end, so problems are collected in a
    // string instead of returned at once.
    FLAC__StreamDecoder* d = FLAC__stream_decoder_new();
    if (!d) return "out of memory";
    FlacCheck c;
    c.Bytes = b;
    std::string problem;
    // The comments are parsed as the player's decoder parses them.
    FLAC__stream_decoder_set_metadata_respond(d, FLAC__METADATA_TYPE_VORBIS_COMMENT);
    if (FLAC__stream_decoder_init_stream(d, FlacRead, nullptr, nullptr, nullptr, nullptr, FlacWrite, FlacMetadata,
                                         FlacError, &c) != FLAC__STREAM_DECODER_INIT_STATUS_OK) {
        problem = "the decoder does not start";
    } else if (!FLAC__stream_decoder_process_until_end_of_metadata(d) || !c.Problem.empty()) {
        // The player's decoder refuses such a file too, and leaks what it
        // made of its STREAMINFO when it does.
        problem = c.Problem.empty() ? "metadata that does not parse" : c.Problem;
        FLAC__stream_decoder_finish(d);
    } else {
        // The verdict comes from c, not from this call's result: an abort by FlacWrite shows up as
        // c.Problem.
        FLAC__stream_decoder_process_until_end_of_stream(d);
        if (!c.Problem.empty()) problem = c.Problem;
        else if (!c.HaveInfo) problem = "no STREAMINFO";
        FLAC__stream_decoder_finish(d);
    }
    FLAC__stream_decoder_delete(d);
    return problem;
}

// Needs a span for which FormatByContent found this format. That puts the page header, the segment
// table and the codec's magic inside it.
std::string CheckOgg(std::span<const std::uint8_t> b, AudioFormat format) {
    const std::size_t segments = b[26], packet = 27 + segments;
    // Stream version 0, and the flag that marks the first page of a logical stream.
    if (b[4] != 0 || !(b[5] & 0x02)) return "not the start of an Ogg stream";
    std::size_t length = 0;
    // A packet's length is the sum of its table entries, and the first one below 255 ends it: 30
    // gives 30; 255, 10 gives 265.
    for (std::size_t i = 0; i < segments; ++i) {
        length += b[27 + i];
        if (b[27 + i] < 255) break;
    }
    if (packet + length > b.size()) return "a first packet past the file's end";
    const std::uint8_t* p = b.data() + packet;
    if (format == AudioFormat::Vorbis) {
        // The last byte read below is p[29].
        if (length < 30) return "a short Vorbis header";
        const unsigned channels = p[11];
        const std::uint32_t rate = Le32(p + 12);
        // Both block sizes are powers of two kept as exponents in one byte: B8 gives 8 and 11,
        // blocks of 256 and 2048 samples. The limits below allow 64 to 8192, and the low bit of
        // p[29] is the framing bit that must be set.
        const unsigned small = p[28] & 0x0F, large = p[28] >> 4;
        if (Le32(p + 7) != 0) return "Vorbis version " + std::to_string(Le32(p + 7));
        if (channels < 1 || channels > kMaxAudioChannels) return std::to_string(channels) + " channels";
        if (!SaneRate(rate)) return "a rate of " + std::to_string(rate) + " Hz";
        if (small < 6 || large > 13 || small > large || !(p[29] & 1)) return "Vorbis block sizes that do not fit";
        return {};
    }
    if (length < 19) return "a short Opus header";
    const unsigned channels = p[9], family = p[18];
    if ((p[8] & 0xF0) != 0) return "Opus version " + std::to_string(p[8]);
    if (channels < 1 || channels > kMaxAudioChannels) return std::to_string(channels) + " channels";
    // Family 0 has no mapping table, so it can describe only mono and stereo and the check ends
    // here.
    if (family == 0) return channels <= 2 ? std::string() : std::to_string(channels) + " channels without a mapping";
    if (family != 1) return "the channel mapping family " + std::to_string(family);
    // The table starts at p[21] with one byte a channel, so six channels need 27 bytes.
    if (length < 21 + channels) return "a short Opus channel mapping";
    const unsigned streams = p[19], coupled = p[20];
    if (streams < 1 || coupled > streams || streams + coupled > 255) return "Opus streams that do not fit";
    // A coupled stream yields two channels and the others one, so 4 streams with 2 coupled allow
    // the indexes 0 to 5. 255 marks a silent channel.
    for (unsigned i = 0; i < channels; ++i)
        if (p[21 + i] != 255 && p[21 + i] >= streams + coupled) return "an Opus channel mapped to no stream";
    return {};
}

std::string CheckMp3(std::span<const std::uint8_t> b) {
    std::size_t at = 0;
    if (b.size() >= 10 && std::memcmp(b.data(), "ID3", 3) == 0) {
        // The tag's size has seven bits a byte with the top bit clear: 00 00 02 01 is 2 * 128 + 1
        // = 257.
        for (int i = 6; i < 10; ++i)
            if (b[static_cast<std::size_t>(i)] & 0x80) return "an ID3 tag of a wrong size";
        const std::size_t size = static_cast<std::size_t>(b[6]) << 21 | static_cast<std::size_t>(b[7]) << 14 |
                                 static_cast<std::size_t>(b[8]) << 7 | b[9];
        // The size leaves out the 10-byte header and the optional 10-byte footer, so 257 puts at
        // on 267, or 277 with a footer. It may lie past the file's end; the loop and the test
        // after it both allow for that.
        at = 10 + size + ((b[5] & 0x10) ? 10 : 0);
        // Padding between the tag and the first frame.
        while (at < b.size() && b[at] == 0) ++at;
    }
    if (at + 4 > b.size()) return "no audio frame";
    const std::uint8_t* h = b.data() + at;
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return "no audio frame after the tag";
    // Only the first frame's header is examined. FB in its second byte gives version 3 and layer
    // 1, and both pass.
    if (((h[1] >> 3) & 3) == 1) return "a reserved MPEG version";
    if (((h[1] >> 1) & 3) == 0) return "a reserved MPEG layer";
    if ((h[2] >> 4) == 15) return "a bad bit rate";
    if (((h[2] >> 2) & 3) == 3) return "a reserved sample rate";
    return {};
}

// ProbeAudio asks this before any format check, so a well-formed file of the wrong kind is refused
// without being parsed.
bool UseTakes(AudioUse use, AudioFormat format) {
    switch (use) {
    case AudioUse::Track: return format != AudioFormat::Midi && format != AudioFormat::Unknown;
    case AudioUse::Effect: return format == AudioFormat::Wave;
    case AudioUse::Music: return format == AudioFormat::Midi;
    }
    return false;
}

}  // namespace

const char* AudioFormatName(AudioFormat format) {
    switch (format) {
    case AudioFormat::Wave: return "WAV";
    case AudioFormat::Flac: return "FLAC";
    case AudioFormat::Vorbis: return "Ogg Vorbis";
    case AudioFormat::Opus: return "Ogg Opus";
    case AudioFormat::Mp3: return "MP3";
    case AudioFormat::Midi: return "MIDI";
    case AudioFormat::Unknown: break;
    }
    return "no known sound format";
}

AudioProbe ProbeAudio(std::span<const std::uint8_t> bytes, AudioUse use) {
    AudioProbe r;
    r.Format = FormatByContent(bytes);
    if (!UseTakes(use, r.Format)) {
        // Indexed by the value of use, so the texts must stay in the order of AudioUse's
        // enumerators.
        static const char* const kWanted[] = {"a track (ogg, flac, opus, mp3, wav)", "a sound effect (wav)",
                                              "music (MIDI)"};
        r.Problem = std::string(AudioFormatName(r.Format)) + " is not " + kWanted[static_cast<int>(use)];
        return r;
    }
    switch (r.Format) {
    case AudioFormat::Wave: r.Problem = CheckWave(bytes, use); break;
    case AudioFormat::Flac: r.Problem = CheckFlac(bytes); break;
    case AudioFormat::Vorbis:
    case AudioFormat::Opus: r.Problem = CheckOgg(bytes, r.Format); break;
    case AudioFormat::Mp3: r.Problem = CheckMp3(bytes); break;
    case AudioFormat::Midi: {
        // The parsed piece is dropped; what counts is the text ParseMidi leaves in r.Problem.
        MidiPiece piece;
        ParseMidi(bytes, piece, r.Problem);
        break;
    }
    case AudioFormat::Unknown: break;
    }
    // Allowed is derived from Problem, so a check refuses a file just by returning a text, which
    // gets the format's name in front: "WAV: no data chunk".
    if (!r.Problem.empty()) r.Problem = std::string(AudioFormatName(r.Format)) + ": " + r.Problem;
    r.Allowed = r.Problem.empty();
    return r;
}
