// SPDX-License-Identifier: GPL-3.0-or-later
// The sound files' target: the bytes probed as a ripped track, a sound
// effect and a MIDI piece, and whatever the probe lets through decoded whole
// by the libraries the player hands it to (SDL_mixer on SDL's dummy output,
// or the MIDI parser), in this process. The seeds: a file of every format
// the player takes, Ogg ones encoded here with libvorbis and libopus.
#include <ogg/ogg.h>
#include <opus/opus.h>
#include <stdlib.h>
#include <vorbis/vorbisenc.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/Targets.h"
#include "platform/MediaPlayer.h"
#include "tests/support/SoundBytes.h"

// Runs one input through the player's three audio uses and ignores the outcome: problem is reused
// and never read, and the result is 0 even for bytes that are refused. AudioSeeds builds the
// starting inputs in memory. Its Ogg ones come from VorbisFile and OpusFile, which encode a tone
// into packets and pass them through PageOut to become the bytes of a file.
int FuzzAudio(const std::uint8_t* data, std::size_t size) {
    // The static initializer runs on the first input only, so the dummy driver is in the
    // environment and the settings are made before anything is decoded.
    static const bool configured = [] {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        AudioSettings settings;
        settings.Headless = true;
        ConfigureAudio(settings);
        return true;
    }();
    (void)configured;
    const std::span<const std::uint8_t> bytes(data, size);
    std::string problem;
    DecodeSoundFile(bytes, AudioUse::Music, problem);
    DecodeSoundFile(bytes, AudioUse::Track, problem);
    ProbeAudio(bytes, AudioUse::Effect);
    return 0;
}

namespace {

using soundbytes::Bytes;

// Appends the stream's finished pages to out. With flush, a part-filled page is forced out too;
// without it, packets stay queued until libogg has enough for a page. The header and body point
// into the stream's own memory, so they are copied before the next call.
void PageOut(ogg_stream_state& stream, Bytes& out, bool flush) {
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    }
}

// A quarter second of a mono tone at 22050 Hz, quality 0.
Bytes VorbisFile() {
    Bytes out;
    vorbis_info info;
    vorbis_info_init(&info);
    // A refused setup gives an empty seed, not an error.
    if (vorbis_encode_init_vbr(&info, 1, 22050, 0.0f) != 0) return out;
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    ogg_packet id, com, code;
    vorbis_analysis_headerout(&dsp, &comment, &id, &com, &code);
    ogg_stream_packetin(&stream, &id);
    ogg_stream_packetin(&stream, &com);
    ogg_stream_packetin(&stream, &code);
    // Vorbis audio must start on a fresh page, so the three headers are flushed before any sound
    // goes in.
    PageOut(stream, out, true);
    constexpr int kFrames = 5512;
    float** buffer = vorbis_analysis_buffer(&dsp, kFrames);
    for (int i = 0; i < kFrames; ++i) buffer[0][i] = soundbytes::Tone(i, 22050) / 32768.0f;
    vorbis_analysis_wrote(&dsp, kFrames);
    // A count of zero marks the end of the input; without it the last samples would stay in the
    // encoder and the last packet would lack its end mark.
    vorbis_analysis_wrote(&dsp, 0);
    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
            ogg_stream_packetin(&stream, &packet);
            PageOut(stream, out, false);
        }
    }
    PageOut(stream, out, true);
    ogg_stream_clear(&stream);
    // The block refers to the dsp state and that to info, so they are cleared in this order.
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// Five 20 ms frames of a stereo tone at 48 kHz.
Bytes OpusFile() {
    Bytes out;
    int error = 0;
    OpusEncoder* encoder = opus_encoder_create(48000, 2, OPUS_APPLICATION_AUDIO, &error);
    if (!encoder) return out;
    ogg_stream_state stream;
    ogg_stream_init(&stream, 2);
    Bytes head;
    soundbytes::Text(head, "OpusHead");
    head.insert(head.end(), {1, 2});
    soundbytes::Le(head, 312, 2);    // pre-skip
    soundbytes::Le(head, 48000, 4);  // input rate
    soundbytes::Le(head, 0, 2);      // gain
    head.push_back(0);               // mapping family 0
    Bytes tags;
    soundbytes::Text(tags, "OpusTags");
    // The vendor text's length, 5 for "kador"; the 0 after the text says that no comments follow.
    soundbytes::Le(tags, 5, 4);
    soundbytes::Text(tags, "kador");
    soundbytes::Le(tags, 0, 4);
    std::int64_t number = 0;
    // libogg copies the packet's bytes, so the caller's buffer may go once put returns. The packet
    // number runs on across headers and audio.
    auto put = [&](Bytes& bytes, bool bos, bool eos, std::int64_t granule) {
        ogg_packet p{};
        p.packet = bytes.data();
        p.bytes = static_cast<long>(bytes.size());
        p.b_o_s = bos;
        p.e_o_s = eos;
        p.granulepos = granule;
        p.packetno = number++;
        ogg_stream_packetin(&stream, &p);
    };
    // OpusHead needs the first page to itself and the tags must end theirs before audio, hence a
    // flush after each.
    put(head, true, false, 0);
    PageOut(stream, out, true);
    put(tags, false, false, 0);
    PageOut(stream, out, true);
    std::int16_t pcm[960 * 2];
    for (int frame = 0; frame < 5; ++frame) {
        // The sample index runs on across frames, so the tone has no jump at their joins.
        for (int i = 0; i < 960; ++i) pcm[2 * i] = pcm[2 * i + 1] = soundbytes::Tone(frame * 960 + i, 48000);
        Bytes packet(1500);
        const int n = opus_encode(encoder, pcm, 960, packet.data(), static_cast<opus_int32>(packet.size()));
        if (n <= 0) break;
        packet.resize(static_cast<std::size_t>(n));
        // The granule position is the count of 48 kHz samples up to the packet's end: 960 after
        // the first frame, 4800 after the fifth, which also carries the end mark.
        put(packet, false, frame == 4, (frame + 1) * 960);
    }
    PageOut(stream, out, true);
    ogg_stream_clear(&stream);
    opus_encoder_destroy(encoder);
    return out;
}

}  // namespace

FuzzSeeds AudioSeeds() {
    using namespace soundbytes;
    Wave mono;
    Wave stereo8;
    stereo8.Channels = 2;
    stereo8.Bits = 8;
    stereo8.Rate = 11025;
    stereo8.Frames = 1000;
    Flac flac;
    flac.Frames = 3;
    Flac monoFlac;
    // Both counts change together, so the stream's header and its frames agree on one channel.
    monoFlac.InfoChannels = monoFlac.FrameChannels = 1;
    monoFlac.Rate = 22050;
    monoFlac.Frames = 2;
    // Goes ahead of the notes in tracks.mid, which so has two tracks where notes.mid has one.
    Bytes tempo;
    tempo.insert(tempo.end(), {0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x00, 0xFF, 0x2F, 0x00});
    return {{"mono.wav", MakeWave(mono)},
            {"stereo8.wav", MakeWave(stereo8)},
            {"stereo.flac", MakeFlac(flac)},
            {"mono.flac", MakeFlac(monoFlac)},
            {"tone.mp3", MakeMp3()},
            {"tone.ogg", VorbisFile()},
            {"tone.opus", OpusFile()},
            {"notes.mid", MakeMidi({Notes(8, 24)})},
            {"tracks.mid", MakeMidi({tempo, Notes(6, 48, true)})}};
}
