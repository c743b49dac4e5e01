// SPDX-License-Identifier: GPL-3.0-or-later
// The demo's sounds from text: "midi" writes a Standard MIDI File from a
// small score, "wave" a short synthesized WAV effect, "render" a MIDI file
// played through FluidSynth into a WAV file (a ripped CD track).
//
// Score: lines of "tempo BPM", "voice CHANNEL program P velocity V" and the
// voice's notes: c4:2 (name, octave, a length in eighths; c4 is middle C),
// f#3, bb2, r:4 for a rest; ";" starts a comment.
#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kDivision = 480;  // ticks per quarter note
// Score lengths count in this unit of 240 ticks, so c4:2 lasts 480 ticks, one quarter note.
constexpr int kEighth = kDivision / 2;

struct Event {
    // Absolute time from the start of the piece; it becomes a delta only when the track is
    // written.
    std::uint32_t Tick;
    int Order;  // note-offs before note-ons at one tick
    std::vector<std::uint8_t> Bytes;
};

void PutVarLen(std::vector<std::uint8_t>& out, std::uint32_t v) {
    std::uint8_t buf[5];
    int n = 0;
    // Seven bits go into each byte, lowest group first, and the buffer is then emptied backwards
    // so that the highest comes out first. Every byte but the last has its top bit set: 480
    // becomes 83 60. Five bytes are enough for 32 bits.
    buf[n++] = static_cast<std::uint8_t>(v & 0x7F);
    while ((v >>= 7) != 0) buf[n++] = static_cast<std::uint8_t>(0x80 | (v & 0x7F));
    while (n > 0) out.push_back(buf[--n]);
}

// MIDI key of a note name such as "c4", "f#3", "bb2"; -1 if it is none.
int Key(const std::string& name) {
    // Semitones above c, indexed by letter from a.
    static const int base[] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    if (name.empty() || name[0] < 'a' || name[0] > 'g') return -1;
    int key = base[name[0] - 'a'];
    // A "b" after the letter is a flat, so "bb2" is b flat: 11 - 1 = 10, and (2 + 1) * 12 + 10 =
    // 46.
    std::size_t at = 1;
    if (at < name.size() && name[at] == '#') ++key, ++at;
    else if (at < name.size() && name[at] == 'b') --key, ++at;
    if (at >= name.size()) return -1;
    char* end = nullptr;
    const long octave = std::strtol(name.c_str() + at, &end, 10);
    if (*end || octave < -1 || octave > 9) return -1;
    // c4 gives (4 + 1) * 12 + 0 = 60. The range test is still needed after the octave check: g#9
    // comes to 128 and c flat in octave -1 to -1.
    const long k = (octave + 1) * 12 + key;
    return k >= 0 && k <= 127 ? static_cast<int>(k) : -1;
}

int Midi(int argc, char** argv) {
    if (argc != 2) return 2;
    std::ifstream in(argv[0]);
    if (!in) {
        std::fprintf(stderr, "kador-tool midi: cannot read %s\n", argv[0]);
        return 1;
    }
    std::vector<Event> events;
    // Channel -1 means that no voice line has come yet; notes before one are refused.
    int tempo = 120, channel = -1, velocity = 80, lineNo = 0;
    // tick is the position within the current voice, last the furthest end reached by any voice.
    std::uint32_t tick = 0, last = 0;
    std::string line;
    while (std::getline(in, line)) {
        ++lineNo;
        // Without a ";" find returns npos, and substr then keeps the whole line.
        line = line.substr(0, line.find(';'));
        std::istringstream words(line);
        std::string w;
        while (words >> w) {
            auto fail = [&] {
                std::fprintf(stderr, "kador-tool midi: %s:%d: cannot read \"%s\"\n", argv[0], lineNo, w.c_str());
                return 1;
            };
            // The track gets a single tempo event at its start, so the last tempo in the score
            // holds for the whole piece.
            if (w == "tempo") {
                if (!(words >> tempo) || tempo < 20 || tempo > 400) return fail();
            } else if (w == "voice") {
                std::string p, v;
                int program = 0;
                if (!(words >> channel >> p >> program >> v >> velocity) || p != "program" || v != "velocity" ||
                    channel < 0 || channel > 15 || program < 0 || program > 127 || velocity < 1 || velocity > 127)
                    return fail();
                // Every voice starts again from the beginning, which is what makes the voices
                // sound together.
                tick = 0;
                // Order 0 puts the instrument change ahead of the notes that start at tick 0.
                events.push_back({0, 0, {static_cast<std::uint8_t>(0xC0 | channel), static_cast<std::uint8_t>(program)}});
            } else {
                if (channel < 0) return fail();
                const std::size_t colon = w.find(':');
                const std::string name = w.substr(0, colon);
                int length = 1;
                // atoi gives 0 for text that is no number, which the range check below turns into
                // an error.
                if (colon != std::string::npos) length = std::atoi(w.c_str() + colon + 1);
                if (length < 1 || length > 64) return fail();
                const std::uint32_t end = tick + static_cast<std::uint32_t>(length * kEighth);
                if (name != "r") {
                    const int key = Key(name);
                    if (key < 0) return fail();
                    const auto ch = static_cast<std::uint8_t>(channel);
                    events.push_back({tick, 1, {static_cast<std::uint8_t>(0x90 | ch), static_cast<std::uint8_t>(key),
                                                static_cast<std::uint8_t>(velocity)}});
                    // The note ends 10 ticks early, leaving a gap before the next one. The
                    // shortest note has 240 ticks, so its end still comes well after its start.
                    events.push_back({end - 10, 0, {static_cast<std::uint8_t>(0x80 | ch), static_cast<std::uint8_t>(key), 0}});
                }
                // Rests come here too: they add no event but move the time on, and one at the end
                // still lengthens the piece through last.
                tick = end;
                last = std::max(last, end);
            }
        }
    }
    // Voices were added one after another, each from tick 0, so they must be merged by time before
    // deltas can be taken; otherwise a delta would go below zero. Being stable, the sort keeps
    // score order among equal events.
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.Tick != b.Tick ? a.Tick < b.Tick : a.Order < b.Order; });
    std::vector<std::uint8_t> track;
    // Microseconds per quarter note, stored in three bytes: a tempo of 120 gives 500000, or 07 A1
    // 20. Even the slowest tempo allowed, 20, gives 3000000, which still fits.
    const std::uint32_t usPerQuarter = static_cast<std::uint32_t>(60000000 / tempo);
    track.insert(track.end(), {0x00, 0xFF, 0x51, 0x03, static_cast<std::uint8_t>(usPerQuarter >> 16),
                               static_cast<std::uint8_t>(usPerQuarter >> 8), static_cast<std::uint8_t>(usPerQuarter)});
    std::uint32_t at = 0;
    for (const Event& e : events) {
        PutVarLen(track, e.Tick - at);
        at = e.Tick;
        track.insert(track.end(), e.Bytes.begin(), e.Bytes.end());
    }
    // The end of track waits for the last voice to run out, so the 10 ticks cut from the final
    // note and any closing rest are kept.
    PutVarLen(track, last > at ? last - at : 0);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});
    // A header of 6 bytes: format 0, one track, then the division. MIDI numbers are big-endian,
    // unlike those in the WAV writer below.
    std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1,
                                      static_cast<std::uint8_t>(kDivision >> 8), static_cast<std::uint8_t>(kDivision & 0xFF),
                                      'M', 'T', 'r', 'k'};
    const auto size = static_cast<std::uint32_t>(track.size());
    for (int shift = 24; shift >= 0; shift -= 8) file.push_back(static_cast<std::uint8_t>(size >> shift));
    file.insert(file.end(), track.begin(), track.end());
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "kador-tool midi: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

bool WriteWav(const char* path, const std::vector<std::int16_t>& samples, int rate) {
    auto u32 = [](std::vector<std::uint8_t>& o, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) o.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u16 = [](std::vector<std::uint8_t>& o, std::uint32_t v) {
        o.push_back(static_cast<std::uint8_t>(v));
        o.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> f = {'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for
    // the data chunk's header make 36, plus the samples.
    u32(f, 36 + bytes);
    f.insert(f.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(f, 16);
    u16(f, 1);  // PCM
    u16(f, 1);  // mono
    u32(f, static_cast<std::uint32_t>(rate));
    // Bytes per second, at two bytes a sample: 44100 for a rate of 22050. The frame size of 2 and
    // the 16 bits a sample follow.
    u32(f, static_cast<std::uint32_t>(rate * 2));
    u16(f, 2);
    u16(f, 16);
    f.insert(f.end(), {'d', 'a', 't', 'a'});
    u32(f, bytes);
    for (std::int16_t s : samples) u16(f, static_cast<std::uint16_t>(s));
    std::FILE* out = std::fopen(path, "wb");
    return out && std::fwrite(f.data(), 1, f.size(), out) == f.size() && std::fclose(out) == 0;
}

// wave tone|noise|knock HZ MS OUT.wav: a sine tone, a burst of noise, or
// two low knocks, each with a short fade in and out.
int Wave(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string shape = argv[0];
    const double hz = std::atof(argv[1]);
    const int ms = std::atoi(argv[2]);
    // Text that is no number reads as 0 and is refused here. The upper limit on ms also keeps the
    // product for n within int: 22050 * 10000 is 220500000.
    if ((shape != "tone" && shape != "noise" && shape != "knock") || hz <= 0 || hz > 10000 || ms < 1 || ms > 10000)
        return 2;
    constexpr int kRate = 22050;
    const int n = kRate * ms / 1000;
    std::vector<std::int16_t> samples(static_cast<std::size_t>(n));
    // A fixed seed makes the noise the same on every run.
    std::uint32_t noise = 12345;
    constexpr double kPi = 3.14159265358979323846;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The volume rises over the first 5 ms (about 110 samples) and falls over the last 10 ms
        // (about 220), which avoids clicks. In a very short sound the two ramps meet below full
        // volume.
        const double edge = std::min({1.0, i / (0.005 * kRate), (n - i) / (0.01 * kRate)});
        double v;
        if (shape == "tone") {
            v = std::sin(2 * kPi * hz * t);
        } else if (shape == "noise") {
            // Unsigned arithmetic wraps as this generator needs. The 15 bits taken from it are
            // scaled to run from -1 to just under 1.
            noise = noise * 1103515245u + 12345u;
            v = (static_cast<double>((noise >> 16) & 0x7FFF) / 16384.0 - 1.0) * std::exp(-t * 20);
        } else {
            // ms / 2000.0 is half the sound's length in seconds, so the knock starts over midway.
            // With 400 ms, the time 0.25 s becomes 0.05 s into the second knock.
            const double local = std::fmod(t, ms / 2000.0);
            v = std::sin(2 * kPi * hz * local) * std::exp(-local * 40);
        }
        // v and edge stay within 1 in size, so the peak of 20000 fits a 16-bit sample.
        samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(v * edge * 20000);
    }
    if (!WriteWav(argv[3], samples, kRate)) {
        std::fprintf(stderr, "kador-tool wave: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}

// render IN.mid OUT.wav SOUNDFONT: the piece once, as a ripped track.
int Render(int argc, char** argv) {
    if (argc != 3) return 2;
    fluid_settings_t* s = new_fluid_settings();
    fluid_settings_setstr(s, "audio.file.name", argv[1]);
    fluid_settings_setstr(s, "audio.file.type", "wav");
    // Time advances with the samples produced rather than the system clock, so the piece can be
    // rendered faster than it plays.
    fluid_settings_setstr(s, "player.timing-source", "sample");
    fluid_settings_setint(s, "synth.lock-memory", 0);
    fluid_settings_setint(s, "synth.reverb.active", 0);
    fluid_settings_setint(s, "synth.chorus.active", 0);
    fluid_settings_setnum(s, "synth.gain", 0.5);
    fluid_synth_t* synth = new_fluid_synth(s);
    // Stays 1 unless the rendering loop is reached, so each earlier failure gives a failing exit
    // code.
    int rc = 1;
    if (fluid_synth_sfload(synth, argv[2], 1) == FLUID_FAILED) {
        std::fprintf(stderr, "kador-tool render: cannot load the soundfont %s\n", argv[2]);
    } else {
        fluid_player_t* player = new_fluid_player(synth);
        if (fluid_player_add(player, argv[0]) != FLUID_OK) {
            std::fprintf(stderr, "kador-tool render: cannot read %s\n", argv[0]);
        } else if (fluid_file_renderer_t* r = new_fluid_file_renderer(synth)) {
            fluid_player_play(player);
            // Each call renders one block and thereby moves the player on; the loop ends when the
            // piece does or a block fails.
            while (fluid_player_get_status(player) == FLUID_PLAYER_PLAYING)
                if (fluid_file_renderer_process_block(r) != FLUID_OK) break;
            delete_fluid_file_renderer(r);
            rc = 0;
        }
        // Taken down in reverse order of creation, since the player uses the synth and the synth
        // uses the settings.
        delete_fluid_player(player);
    }
    delete_fluid_synth(synth);
    delete_fluid_settings(s);
    return rc;
}

}  // namespace

// The functions above are local to this file; these wrappers give them names that the command
// table can link to.
int RunMidi(int argc, char** argv) { return Midi(argc, argv); }
int RunWave(int argc, char** argv) { return Wave(argc, argv); }
int RunRender(int argc, char** argv) { return Render(argc, argv); }
