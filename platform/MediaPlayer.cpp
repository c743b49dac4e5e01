// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MediaPlayer.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <span>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/Application.h"
#include "platform/AudioProbe.h"
#include "platform/Files.h"
#include "platform/Internal.h"
#include "platform/MidiFile.h"
#include "platform/SoundLibraries.h"

using platform_internal::sound;

namespace {

// Why a file is not played, said on standard error once a run: a piece the
// story or the music room opens again is not reported again.
void SayOnce(const std::string& line) {
    static std::set<std::string> said;
    if (said.size() >= 256 || !said.insert(line).second) return;
    std::fprintf(stderr, "%s\n", line.c_str());
}

constexpr int kChannels = 8;   // sound-effect channels of the output
constexpr int kMaxTrack = 99;  // the highest track number of an audio CD
// The synthesizer renders ahead of the output on a thread of its own, in
// steps of kStepFrames, at most kRingFrames ahead.
constexpr int kStepFrames = 64;
constexpr int kRingFrames = 2048;
// Events sent to the synthesizer in one step at most: a piece that crowds
// more into an instant has the rest sent in the steps after.
constexpr std::size_t kEventsPerStep = 64;
// A piece lasts this long (microseconds) at least: one of no length, played
// again at its end, would keep the GUI thread busy with its ends.
constexpr std::uint64_t kShortestPiece = 50000;

// ---- Settings and the output (GUI thread) -------------------------------------------------
AudioSettings config;
bool outputTried = false, outputOk = false;
int outputRate = 44100;

// ---- Program levels (any thread) --------------------------------------------------------
std::atomic<std::uint32_t> synthLevel{65535}, cdLevel{65535};
// The reader's own volumes in percent, on top of the lines' levels.
std::atomic<int> musicPercent{100}, effectPercent{100};

// SDL_mixer's music volume for the compact-disc line's level.
int CdMixVolume() {
    return static_cast<int>(static_cast<std::int64_t>(cdLevel.load()) * musicPercent.load() / 100 * MIX_MAX_VOLUME / 65535);
}

// ---- The synthesizer: made once, fed by its loader thread, rendered by its own -----------
std::mutex synthMutex;  // the synthesizer's creation and end against its path
fluid_settings_t* synthSettings = nullptr;
fluid_synth_t* synth = nullptr;
fluid_sfont_t* soundfont = nullptr;  // the loader thread's
int soundfontId = 0;
bool synthTried = false;                // GUI thread only
std::atomic<bool> synthFailed{false};  // the loader thread could not make it
std::string soundfontPath;

// A piece as the sequencer plays it: parsed at Open, and ready once the
// samples of the presets it selects are loaded.
struct SynthPiece {
    MidiPiece Midi;
    MidiPresets Presets;
    std::atomic<bool> Ready{false};
};

// The piece the sequencer plays, set by the GUI thread and advanced by the
// render thread; the mutex is held only to copy these few members, never
// while the synthesizer works.
struct Sequence {
    std::shared_ptr<SynthPiece> Piece;  // null: none
    bool Playing = false;
    int Owner = 0;  // id of the player that plays it
    unsigned Generation = 0;
    std::size_t Next = 0;       // the next event to send
    std::uint64_t Frame = 0;    // frames rendered since the start
    bool Reset = false;         // the synthesizer is to start afresh (a new play)
    bool SoundsOff = false;     // ... or silence every voice (a stop)
    bool NotesOff = false;      // ... or release every note (a pause)
};
std::mutex sequenceMutex;
Sequence sequence;

// Rendered samples on their way to the output (interleaved stereo).
std::mutex ringMutex;
std::condition_variable ringSpace;  // room in the ring, a piece ready, the synthesizer made, the end
std::int16_t ring[kRingFrames * 2];
std::size_t ringRead = 0, ringFill = 0;  // in frames
bool renderQuit = false;
enum class SynthState { Making, Made, Failed } synthState = SynthState::Making;
std::thread renderThread;

void ClearRing() {
    std::lock_guard lock(ringMutex);
    ringRead = ringFill = 0;
    ringSpace.notify_one();
}

// Wakes the render thread for what it may wait for besides room in the ring.
void WakeRenderer() {
    { std::lock_guard lock(ringMutex); }
    ringSpace.notify_all();
}

// ---- End-of-play reports: audio thread -> GUI queue ---------------------------------------
std::atomic<int> cdOwner{0};
std::atomic<unsigned> cdGeneration{0};
std::atomic<int> channelOwner[kChannels];
std::atomic<unsigned> channelGeneration[kChannels];
std::atomic<bool> posting{false};
std::atomic<OutputTap> outputTap{nullptr};
std::atomic<bool> outputMuted{false};

void TapOutput(void*, Uint8* stream, int len) {
    if (outputMuted.load(std::memory_order_relaxed)) std::memset(stream, 0, static_cast<std::size_t>(len));
    if (OutputTap tap = outputTap.load()) tap(reinterpret_cast<const std::int16_t*>(stream), len / 4);
}

// The players by id, GUI thread only: a report names its player by id and
// generation, so one that has closed, or played again since, ignores it.
std::map<int, TMediaPlayer::Impl*> players;
int nextPlayerId = 1;

void Deliver(int id, unsigned generation);

void PostEnd(int id, unsigned generation) {
    if (!posting.load() || id == 0) return;
    platform_internal::PostToGui([id, generation] { Deliver(id, generation); });
}

void ChannelFinished(int channel) {
    if (channel < 0 || channel >= kChannels) return;
    PostEnd(channelOwner[channel].load(), channelGeneration[channel].load());
}

void CdFinished() { PostEnd(cdOwner.load(), cdGeneration.load()); }

// SDL_mixer's music hook while a sequencer is open: what the render thread
// has ready, silence while it has not (the output never waits for it). A
// buffer is taken whole or not at all: a piece whose start the output asks
// for while the render thread is still at it starts a buffer later rather
// than with a gap.
void RenderSynth(void*, Uint8* stream, int len) {
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    std::size_t frames = static_cast<std::size_t>(len) / 4;
    {
        std::lock_guard lock(ringMutex);
        if (ringFill >= std::min<std::size_t>(frames, kRingFrames))
            while (frames > 0 && ringFill > 0) {
                const std::size_t n = std::min({frames, ringFill, kRingFrames - ringRead});
                std::memcpy(out, ring + ringRead * 2, n * 4);
                out += n * 2;
                frames -= n;
                ringRead = (ringRead + n) % kRingFrames;
                ringFill -= n;
            }
        ringSpace.notify_one();
    }
    std::memset(out, 0, frames * 4);
}

// ---- The loader thread: the soundfont, then each piece's samples -------------------------
// A preset's samples load when it is first chosen. The loader loads those
// of a piece before it plays, and those of the reset's presets before the
// second play, pinned so that no program change or reset unloads them: the
// render thread then never waits for the disk.
std::mutex loaderMutex;
std::condition_variable loaderWake;
std::shared_ptr<SynthPiece> loaderPiece;  // the piece to make ready next
bool loaderDefaults = false;              // the reset's presets are wanted
bool loaderQuit = false;
std::thread loaderThread;
std::atomic<bool> defaultsPinned{false};

// The render thread's id, to read what it has read (tests, benchmarks).
std::atomic<pid_t> renderThreadId{0};

bool HasPreset(MidiPreset p) { return sound.fluid_sfont_get_preset(soundfont, p.Bank, p.Program) != nullptr; }

// The preset a program change finds for p, with FluidSynth's stand-ins for
// one the soundfont lacks: the drum bank's first kit, or the program in bank
// 0, or bank 0's first program.
MidiPreset Substitute(MidiPreset p) {
    if (HasPreset(p)) return p;
    if (p.Bank == kDrumBank) return {kDrumBank, 0};
    if (HasPreset({0, p.Program})) return {0, p.Program};
    return {0, 0};
}

// The preset a reset gives a channel.
MidiPreset ResetPreset(int channel) { return {channel == kDrumChannel ? kDrumBank : std::uint16_t{0}, 0}; }

void Pin(MidiPreset p) {
    if (HasPreset(p)) sound.fluid_synth_pin_preset(synth, soundfontId, p.Bank, p.Program);
}

// The piece's presets pinned; those of the piece before that it does not
// use unpinned (their samples go once no channel or voice uses them).
void PinPiece(const SynthPiece& piece, std::set<MidiPreset>& pinned) {
    std::set<MidiPreset> now;
    for (MidiPreset p : piece.Presets.Selected) now.insert(Substitute(p));
    for (int c = 0; c < 16; ++c)
        if (piece.Presets.ResetChannels >> c & 1) now.insert(ResetPreset(c));
    for (MidiPreset p : now)
        if (!pinned.contains(p)) Pin(p);
    for (MidiPreset p : pinned) {
        const bool isDefault = p == ResetPreset(0) || p == ResetPreset(kDrumChannel);
        if (!now.contains(p) && !(isDefault && defaultsPinned))
            sound.fluid_synth_unpin_preset(synth, soundfontId, p.Bank, p.Program);
    }
    pinned = std::move(now);
}

// The render thread asks for the reset's presets before its first reset.
void WantDefaults() {
    if (defaultsPinned) return;
    {
        std::lock_guard lock(loaderMutex);
        if (loaderDefaults) return;
        loaderDefaults = true;
    }
    loaderWake.notify_one();
}

// GUI thread: the piece opened is made ready before it plays. A piece still
// waiting when the next comes is let play as it is (its samples then load
// as it chooses them).
void PreparePiece(const std::shared_ptr<SynthPiece>& piece) {
    std::shared_ptr<SynthPiece> passed;
    {
        std::lock_guard lock(loaderMutex);
        passed = std::exchange(loaderPiece, piece);
    }
    loaderWake.notify_one();
    if (passed) {
        passed->Ready = true;
        WakeRenderer();
    }
}

void Quiet(int, const char*, void*) {}

// The synthesizer with the soundfont at path, made off the GUI thread so
// that it never waits for it. Its samples load as presets are chosen, not
// all at once: a General MIDI soundfont is far larger than what a piece
// uses. The soundfont's own presets are not chosen yet: a new synthesizer is
// otherwise as a reset leaves it, and its first piece chooses only what it
// plays.
bool MakeSynth(int rate, const std::string& path) {
    fluid_settings_t* s = sound.new_fluid_settings();
    sound.fluid_settings_setnum(s, "synth.sample-rate", rate);
    sound.fluid_settings_setint(s, "synth.reverb.active", 0);
    sound.fluid_settings_setint(s, "synth.chorus.active", 0);
    sound.fluid_settings_setint(s, "synth.cpu-cores", 1);
    sound.fluid_settings_setnum(s, "synth.gain", 0.5);
    const char* whole = std::getenv("KADOR_SOUNDFONT_WHOLE");
    sound.fluid_settings_setint(s, "synth.dynamic-sample-loading", whole && *whole == '1' ? 0 : 1);
    // The player advances with the samples rendered, not with the wall clock.
    sound.fluid_settings_setstr(s, "player.timing-source", "sample");
    fluid_synth_t* made = sound.new_fluid_synth(s);
    const int id = made ? sound.fluid_synth_sfload(made, path.c_str(), 0) : FLUID_FAILED;
    fluid_sfont_t* font = id != FLUID_FAILED ? sound.fluid_synth_get_sfont_by_id(made, id) : nullptr;
    if (!font) {
        std::fprintf(stderr,
                     "kador: the soundfont %s does not load: MIDI music is off; name another with --soundfont FILE "
                     "or KADOR_SOUNDFONT=FILE\n",
                     path.c_str());
        if (made) sound.delete_fluid_synth(made);
        sound.delete_fluid_settings(s);
        synthFailed = true;
        return false;
    }
    std::lock_guard lock(synthMutex);
    synthSettings = s;
    synth = made;
    soundfont = font;
    soundfontId = id;
    soundfontPath = path;
    return true;
}

void LoaderLoop(int rate, std::string path) {
    const bool made = MakeSynth(rate, path);
    {
        std::lock_guard lock(ringMutex);
        synthState = made ? SynthState::Made : SynthState::Failed;
    }
    ringSpace.notify_all();
    std::set<MidiPreset> pinned;  // for the last piece made ready
    for (;;) {
        std::shared_ptr<SynthPiece> piece;
        bool defaults = false;
        {
            std::unique_lock lock(loaderMutex);
            loaderWake.wait(lock, [] { return loaderQuit || loaderPiece || loaderDefaults; });
            if (loaderQuit) return;
            piece = std::move(loaderPiece);
            defaults = std::exchange(loaderDefaults, false);
        }
        if (made && defaults && !defaultsPinned) {
            Pin(ResetPreset(0));
            Pin(ResetPreset(kDrumChannel));
            defaultsPinned = true;
        }
        if (made && piece) PinPiece(*piece, pinned);
        if (piece) piece->Ready = true;
        WakeRenderer();
    }
}

// ---- The render thread: one step at a time while the ring has room ----------------------
// The piece advances with the frames rendered; it ends at its last track's
// end, which is reported to its player on the GUI thread. A piece waits
// until its samples are loaded, and a reset until the reset's presets are;
// it starts from its start when they are. Nothing is rendered meanwhile:
// silence rendered on would move the synthesizer's dither against the piece.

void SendEvent(const MidiEvent& e) {
    const int channel = e.Status & 0x0F;
    switch (e.Status & 0xF0) {
    case 0x80: sound.fluid_synth_noteoff(synth, channel, e.Data1); break;
    case 0x90: sound.fluid_synth_noteon(synth, channel, e.Data1, e.Data2); break;
    case 0xA0: sound.fluid_synth_key_pressure(synth, channel, e.Data1, e.Data2); break;
    case 0xB0: sound.fluid_synth_cc(synth, channel, e.Data1, e.Data2); break;
    case 0xC0: sound.fluid_synth_program_change(synth, channel, e.Data1); break;
    case 0xD0: sound.fluid_synth_channel_pressure(synth, channel, e.Data1); break;
    case 0xE0: sound.fluid_synth_pitch_bend(synth, channel, e.Data1 | e.Data2 << 7); break;
    default: break;
    }
}

// Render thread, sequenceMutex held: the piece set cannot start yet.
// fresh: nothing has reached the synthesizer's channels since it was made.
bool PieceWaits(const Sequence& q, bool fresh) {
    if (!q.Piece || !(q.Playing || q.Reset)) return false;
    if (!q.Piece->Ready) return true;
    if (!q.Reset || fresh || defaultsPinned) return false;
    WantDefaults();
    return true;
}

void RenderLoop(int rate) {
    renderThreadId = ::gettid();
    {
        std::unique_lock lock(ringMutex);
        ringSpace.wait(lock, [] { return renderQuit || synthState != SynthState::Making; });
        if (renderQuit || synthState == SynthState::Failed) {
            renderThreadId = 0;
            return;
        }
    }
    std::int16_t step[kStepFrames * 2];
    MidiEvent events[kEventsPerStep];
    bool fresh = true;
    for (;;) {
        {
            std::unique_lock lock(ringMutex);
            ringSpace.wait(lock, [fresh] {
                if (renderQuit) return true;
                if (ringFill + kStepFrames > kRingFrames) return false;
                std::lock_guard sequenceLock(sequenceMutex);
                return !PieceWaits(sequence, fresh);
            });
            if (renderQuit) return;
        }
        std::size_t count = 0;
        bool reset = false, soundsOff = false, notesOff = false, ended = false;
        std::uint16_t resetChannels = 0;
        int owner = 0;
        unsigned generation = 0;
        {
            std::lock_guard lock(sequenceMutex);
            Sequence& q = sequence;
            // Set again since the wait: back to it.
            if (PieceWaits(q, fresh)) continue;
            reset = std::exchange(q.Reset, false) && q.Piece;
            soundsOff = std::exchange(q.SoundsOff, false);
            notesOff = std::exchange(q.NotesOff, false);
            if (reset) resetChannels = q.Piece->Presets.ResetChannels;
            if (q.Piece && q.Playing) {
                const std::uint64_t until = q.Frame + kStepFrames;
                const std::vector<MidiEvent>& all = q.Piece->Midi.Events;
                while (count < kEventsPerStep && q.Next < all.size() &&
                       all[q.Next].Microseconds * static_cast<std::uint64_t>(rate) / 1000000u < until)
                    events[count++] = all[q.Next++];
                q.Frame = until;
                const std::uint64_t length = std::max(q.Piece->Midi.LengthMicroseconds, kShortestPiece);
                if (q.Next >= all.size() && q.Frame >= length * static_cast<std::uint64_t>(rate) / 1000000u) {
                    q.Playing = false;
                    ended = true;
                    owner = q.Owner;
                    generation = q.Generation;
                }
            }
        }
        {
            std::lock_guard lock(synthMutex);
            if (!synth) return;
            // Every play starts from the synthesizer's reset state (programs,
            // controllers), as a new file does on a sequencer. A new
            // synthesizer is in that state already, but for the presets: the
            // channels that play before their first program change get theirs.
            if (reset && fresh) {
                for (int c = 0; c < 16; ++c)
                    if (resetChannels >> c & 1) sound.fluid_synth_program_change(synth, c, 0);
            } else if (reset) {
                sound.fluid_synth_system_reset(synth);
            } else if (soundsOff) {
                sound.fluid_synth_all_sounds_off(synth, -1);
            }
            if (notesOff) sound.fluid_synth_all_notes_off(synth, -1);
            if (reset) fresh = false;
            for (std::size_t i = 0; i < count; ++i) SendEvent(events[i]);
            sound.fluid_synth_write_s16(synth, kStepFrames, step, 0, 2, step, 1, 2);
        }
        const std::uint32_t level = static_cast<std::uint32_t>(
            synthLevel.load(std::memory_order_relaxed) * static_cast<std::uint32_t>(musicPercent.load(std::memory_order_relaxed)) / 100);
        if (level < 65535)
            for (std::int16_t& v : step)
                v = static_cast<std::int16_t>((static_cast<std::int32_t>(v) * static_cast<std::int32_t>(level)) / 65535);
        {
            std::lock_guard lock(ringMutex);
            const std::size_t write = (ringRead + ringFill) % kRingFrames;
            const std::size_t first = std::min<std::size_t>(kStepFrames, kRingFrames - write);
            std::memcpy(ring + write * 2, step, first * 4);
            std::memcpy(ring, step + first * 2, (kStepFrames - first) * 4);
            ringFill += kStepFrames;
        }
        // The next play resets: the reset's presets load while this one's
        // last notes fade, or after its stop.
        if ((ended || soundsOff) && !fresh) WantDefaults();
        if (ended) PostEnd(owner, generation);
    }
}

bool EnsureOutput() {
    if (outputTried) return outputOk;
    outputTried = true;
    for (auto& c : channelOwner) c = 0;
    for (auto& g : channelGeneration) g = 0;
    std::string missing;
    if (!platform_internal::OpenSoundLibraries(missing)) {
        std::fprintf(stderr, "kador: no sound output (%s): music and sound effects are off\n", missing.c_str());
        return false;
    }
    // The program handles its own end signals: SDL's handlers would take
    // SIGTERM and SIGINT into an event queue nobody reads.
    sound.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (sound.SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "kador: no sound output (%s): music and sound effects are off\n", sound.SDL_GetError());
        return false;
    }
    sound.Mix_Init(MIX_INIT_OGG | MIX_INIT_FLAC | MIX_INIT_MP3 | MIX_INIT_OPUS);
    if (sound.Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
        std::fprintf(stderr, "kador: no sound output (%s): music and sound effects are off\n", sound.Mix_GetError());
        sound.SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    int freq = 44100, channels = 2;
    Uint16 format = AUDIO_S16SYS;
    if (sound.Mix_QuerySpec(&freq, &format, &channels)) outputRate = freq;
    sound.Mix_AllocateChannels(kChannels);
    sound.Mix_ChannelFinished(ChannelFinished);
    sound.Mix_HookMusicFinished(CdFinished);
    sound.Mix_SetPostMix(TapOutput, nullptr);
    sound.Mix_VolumeMusic(CdMixVolume());
    sound.Mix_Volume(-1, effectPercent.load() * MIX_MAX_VOLUME / 100);
    posting = true;
    outputOk = true;
    return true;
}

// The synthesizer at the first MIDI piece: its soundfont is found here and
// loaded by the loader thread. A soundfont that is missing or does not load
// is said once.
bool EnsureSynth() {
    if (synthTried) return !synthFailed.load();
    synthTried = true;
    SoundfontSearch search;
    search.CommandLine = config.Soundfont;
    if (const char* e = std::getenv("KADOR_SOUNDFONT")) search.Environment = e;
    search.GameFolder = config.GameFolder;
    if (const char* e = std::getenv("SDL_SOUNDFONTS")) search.SdlSoundfonts = e;
    search.SystemFiles = SystemSoundfonts();
    std::string looked, refused;
    const std::string path = FindSoundfont(search, looked, refused);
    if (!refused.empty()) {
        std::fprintf(stderr, "kador: %s: MIDI music is off; name another soundfont\n", refused.c_str());
        synthFailed = true;
        return false;
    }
    if (path.empty()) {
        std::fprintf(stderr,
                     "kador: no soundfont for the MIDI music (looked at %s): name one with --soundfont FILE "
                     "or KADOR_SOUNDFONT=FILE, or install a GM soundfont (fluid-soundfont-gm)\n",
                     looked.c_str());
        synthFailed = true;
        return false;
    }
    sound.fluid_set_log_function(FLUID_WARN, Quiet, nullptr);
    sound.fluid_set_log_function(FLUID_INFO, Quiet, nullptr);
    sound.fluid_set_log_function(FLUID_DBG, Quiet, nullptr);
    {
        std::lock_guard lock(ringMutex);
        renderQuit = false;
        synthState = SynthState::Making;
    }
    loaderQuit = false;
    loaderThread = std::thread(LoaderLoop, outputRate, path);
    renderThread = std::thread(RenderLoop, outputRate);
    return true;
}

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// What a named soundfont that is no regular file is.
std::string NotASoundfont(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return "there is no such file";
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    if (S_ISFIFO(st.st_mode)) return "it is a FIFO";
    return "it is not a regular file";
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::vector<std::string> SortedEntries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return names;
    while (dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// The track number a ripped track's name gives (trackNN, trackN, track_NN
// with a known extension, any case), or 0.
int TrackNumber(const std::string& name) {
    const std::string n = Lower(name);
    const std::size_t dot = n.rfind('.');
    if (dot == std::string::npos) return 0;
    const std::string ext = n.substr(dot + 1);
    if (ext != "ogg" && ext != "flac" && ext != "opus" && ext != "mp3" && ext != "wav") return 0;
    std::string stem = n.substr(0, dot);
    if (stem.rfind("track", 0) != 0) return 0;
    stem = stem.substr(5);
    if (!stem.empty() && stem[0] == '_') stem = stem.substr(1);
    if (stem.empty() || stem.size() > 2) return 0;
    int number = 0;
    for (char c : stem) {
        if (c < '0' || c > '9') return 0;
        number = number * 10 + (c - '0');
    }
    return number >= 1 && number <= kMaxTrack ? number : 0;
}

}  // namespace

// ---- Player ------------------------------------------------------------------------------

struct TMediaPlayer::Impl {
    TMediaPlayer* Owner = nullptr;
    int Id = 0;
    bool IsOpen = false;
    TMPDeviceTypes OpenType = TMPDeviceTypes::dtAutoSelect;
    TMPModes State = TMPModes::mpNotReady;
    unsigned Generation = 0;
    std::shared_ptr<SynthPiece> Piece;  // sequencer: the piece, parsed once at Open
    std::vector<std::uint8_t> Data;   // CD audio: the track being played
    std::string ProbedTrack;          // CD audio: the last track file found sound
    AudioFormat ProbedFormat = AudioFormat::Unknown;
    std::vector<std::string> Tracks;  // CD audio: files by track number
    Mix_Music* Music = nullptr;       // CD audio: the track being played
    Mix_Chunk* Chunk = nullptr;       // wave audio
    int Channel = -1;

    int Track = 0;      // CD audio: the track playing
    int StopTrack = 0;  // CD audio: the play ends where this track begins

    // CD audio: plays track; a track without a file plays as silence.
    void StartTrack(int track, unsigned generation);
    bool HasTrack(int track) const {
        return track >= 1 && track < static_cast<int>(Tracks.size()) && !Tracks[static_cast<std::size_t>(track)].empty();
    }
    [[noreturn]] void Fail(const std::string& what) {
        Owner->Error = 1;
        throw EMCIDeviceError(what);
    }
    // A file whose content the use does not take is said on stderr and fails.
    AudioFormat Probe(const std::string& file, std::span<const std::uint8_t> bytes, AudioUse use) {
        const AudioProbe probe = ProbeAudio(bytes, use);
        if (probe.Allowed) return probe.Format;
        SayOnce("kador: " + file + " is not played: " + probe.Problem);
        Fail("not a sound file of its use: " + file);
    }
    void StopDevice();
};

void TMediaPlayer::Impl::StartTrack(int track, unsigned generation) {
    Track = track;
    if (!HasTrack(track)) return;
    const std::string& file = Tracks[static_cast<std::size_t>(track)];
    if (!ReadWholeFile(file.c_str(), Data)) Fail("cannot open " + file);
    // A track plays again and again: the same file is probed once.
    const std::string key = file + "\n" + std::to_string(std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(Data.data()), Data.size())));
    if (key != ProbedTrack) {
        ProbedTrack.clear();
        ProbedFormat = Probe(file, Data, AudioUse::Track);
        ProbedTrack = key;
    }
    // The decoder of the format probed, not one SDL_mixer guesses.
    const Mix_MusicType type = ProbedFormat == AudioFormat::Flac     ? MUS_FLAC
                               : ProbedFormat == AudioFormat::Vorbis ? MUS_OGG
                               : ProbedFormat == AudioFormat::Opus   ? MUS_OPUS
                               : ProbedFormat == AudioFormat::Mp3    ? MUS_MP3
                                                                     : MUS_WAV;
    SDL_RWops* rw = sound.SDL_RWFromConstMem(Data.data(), static_cast<int>(Data.size()));
    Music = rw ? sound.Mix_LoadMUSType_RW(rw, type, 1) : nullptr;
    if (!Music) Fail("not an audio track: " + file);
    cdOwner = Id;
    cdGeneration = generation;
    sound.Mix_VolumeMusic(CdMixVolume());
    if (sound.Mix_PlayMusic(Music, 0) != 0) {
        sound.Mix_FreeMusic(Music);
        Music = nullptr;
        Fail("the track does not play: " + file);
    }
}

namespace {

// GUI thread: a play ended. Reports of an earlier play, or of a player that
// has stopped or closed since, are dropped.
void Deliver(int id, unsigned generation) {
    auto it = players.find(id);
    if (it == players.end()) return;
    TMediaPlayer::Impl& p = *it->second;
    if (p.Generation != generation || p.State != TMPModes::mpPlaying) return;
    if (p.OpenType == TMPDeviceTypes::dtCDAudio) {
        if (p.Music) {
            sound.Mix_FreeMusic(p.Music);
            p.Music = nullptr;
        }
        // The disc goes on with the next track up to the end position.
        int next = p.Track + 1;
        while (next < p.StopTrack && next <= kMaxTrack && !p.HasTrack(next)) ++next;
        if (next < p.StopTrack && next <= kMaxTrack) {
            try {
                p.StartTrack(next, generation);
                return;
            } catch (const EMCIDeviceError&) {
                p.Owner->Error = 0;
            }
        }
    }
    p.State = TMPModes::mpStopped;
    p.Owner->NotifyValue = TMPNotifyValues::nvSuccessful;
    if (!p.Owner->OnNotify) return;
    // The handler runs from the event loop: what it does not catch gets the
    // standard exception box.
    try {
        p.Owner->OnNotify();
    } catch (const std::exception& e) {
        if (Application) Application->ShowException(e.what());
    }
}

}  // namespace

TMediaPlayer::TMediaPlayer() : P(std::make_unique<Impl>()) {
    P->Owner = this;
    P->Id = nextPlayerId++;
    players[P->Id] = P.get();
}

TMediaPlayer::~TMediaPlayer() {
    Close();
    players.erase(P->Id);
}

std::string TMediaPlayer::SoundfontInUse() {
    std::lock_guard lock(synthMutex);
    return soundfontPath;
}

void TMediaPlayer::SetStartPos(std::int32_t pos) { Start = pos; }

void TMediaPlayer::SetEndPos(std::int32_t pos) {
    End = pos;
    EndSet = true;
}

void TMediaPlayer::Open() {
    Error = 0;
    if (P->IsOpen) Close();
    if (!EnsureOutput()) {
        Error = 1;
        throw ENoSoundOutput("no sound output");
    }
    const TMPDeviceTypes type = DeviceType;
    switch (type) {
    case TMPDeviceTypes::dtSequencer: {
        std::vector<std::uint8_t> data;
        if (!ReadWholeFile(FileName.c_str(), data)) P->Fail("cannot open " + FileName);
        // Parsed once here: every play of the piece sends the same events.
        auto piece = std::make_shared<SynthPiece>();
        std::string problem;
        if (!ParseMidi(data, piece->Midi, problem)) {
            SayOnce("kador: " + FileName + " is not played: MIDI: " + problem);
            P->Fail("not a MIDI file: " + FileName);
        }
        if (!EnsureSynth()) P->Fail("no soundfont");
        piece->Presets = PresetsOf(piece->Midi);
        PreparePiece(piece);
        P->Piece = std::move(piece);
        sound.Mix_HookMusic(RenderSynth, nullptr);
        P->State = TMPModes::mpStopped;
        break;
    }
    case TMPDeviceTypes::dtCDAudio:
        P->Tracks = FindTrackFiles(config.GameFolder);
        P->State = TMPModes::mpStopped;
        break;
    case TMPDeviceTypes::dtWaveAudio:
    case TMPDeviceTypes::dtAutoSelect: {
        std::vector<std::uint8_t> data;
        if (!ReadWholeFile(FileName.c_str(), data)) P->Fail("cannot open " + FileName);
        P->Probe(FileName, data, AudioUse::Effect);
        SDL_RWops* rw = sound.SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
        Mix_Chunk* chunk = rw ? sound.Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (!chunk) P->Fail("not a sound file: " + FileName);
        P->Chunk = chunk;
        P->State = TMPModes::mpStopped;
        break;
    }
    }
    P->OpenType = type;
    P->IsOpen = true;
    Start = 0;
    End = -1;
    EndSet = false;
}

void TMediaPlayer::Impl::StopDevice() {
    ++Generation;
    switch (OpenType) {
    case TMPDeviceTypes::dtSequencer: {
        bool stopped = false;
        {
            std::lock_guard lock(sequenceMutex);
            if (sequence.Owner == Id) {
                sequence.Piece.reset();
                sequence.Playing = false;
                sequence.Owner = 0;
                sequence.SoundsOff = true;
                stopped = true;
            }
        }
        if (stopped) ClearRing();
        break;
    }
    case TMPDeviceTypes::dtCDAudio:
        if (Music) {
            sound.Mix_HaltMusic();
            sound.Mix_FreeMusic(Music);
            Music = nullptr;
        }
        Data.clear();
        break;
    default:
        if (Channel >= 0) {
            sound.Mix_HaltChannel(Channel);
            Channel = -1;
        }
        break;
    }
    State = TMPModes::mpStopped;
}

void TMediaPlayer::Close() {
    Error = 0;
    if (!P->IsOpen) return;
    P->StopDevice();
    if (P->OpenType == TMPDeviceTypes::dtSequencer) {
        sound.Mix_HookMusic(nullptr, nullptr);
        P->Piece.reset();
    }
    if (P->Chunk) {
        sound.Mix_FreeChunk(P->Chunk);
        P->Chunk = nullptr;
    }
    P->Tracks.clear();
    P->IsOpen = false;
    P->State = TMPModes::mpNotReady;
}

void TMediaPlayer::Play() {
    Error = 0;
    if (!P->IsOpen) P->Fail("the device is not open");
    Impl& p = *P;
    if (p.State == TMPModes::mpPaused) {
        Pause();
        return;
    }
    if (p.State == TMPModes::mpPlaying) p.StopDevice();
    const unsigned generation = ++p.Generation;
    switch (p.OpenType) {
    case TMPDeviceTypes::dtSequencer: {
        {
            std::lock_guard lock(sequenceMutex);
            sequence.Piece = p.Piece;
            sequence.Playing = true;
            sequence.Owner = p.Id;
            sequence.Generation = generation;
            sequence.Next = 0;
            sequence.Frame = 0;
            sequence.Reset = true;
        }
        ClearRing();
        break;
    }
    case TMPDeviceTypes::dtCDAudio:
        if (Mode() == TMPModes::mpNotReady) p.Fail("no disc");
        // Up to the start of the end track; without an end, to the disc's end.
        p.StopTrack = EndSet ? End : kMaxTrack + 1;
        p.StartTrack(Start, generation);
        break;
    default: {
        const int channel = [&] {
            for (int c = 0; c < kChannels; ++c)
                if (!sound.Mix_Playing(c)) return c;
            return -1;
        }();
        if (channel < 0) p.Fail("no free sound channel");
        channelOwner[channel] = p.Id;
        channelGeneration[channel] = generation;
        if (sound.Mix_PlayChannel(channel, p.Chunk, 0) < 0) p.Fail("the sound does not play: " + FileName);
        p.Channel = channel;
        break;
    }
    }
    p.State = TMPModes::mpPlaying;
}

void TMediaPlayer::Stop() {
    Error = 0;
    if (!P->IsOpen) P->Fail("the device is not open");
    P->StopDevice();
}

void TMediaPlayer::Pause() {
    Error = 0;
    if (!P->IsOpen) P->Fail("the device is not open");
    Impl& p = *P;
    const bool pausing = p.State == TMPModes::mpPlaying;
    if (!pausing && p.State != TMPModes::mpPaused) return;
    switch (p.OpenType) {
    case TMPDeviceTypes::dtSequencer: {
        std::lock_guard lock(sequenceMutex);
        if (sequence.Piece && sequence.Owner == p.Id) {
            if (pausing) sequence.NotesOff = true;
            sequence.Playing = !pausing;
        }
        break;
    }
    case TMPDeviceTypes::dtCDAudio:
        if (p.Music) {
            if (pausing) sound.Mix_PauseMusic();
            else sound.Mix_ResumeMusic();
        }
        break;
    default:
        if (p.Channel >= 0) {
            if (pausing) sound.Mix_Pause(p.Channel);
            else sound.Mix_Resume(p.Channel);
        }
        break;
    }
    p.State = pausing ? TMPModes::mpPaused : TMPModes::mpPlaying;
}

TMPModes TMediaPlayer::Mode() {
    Impl& p = *P;
    if (!p.IsOpen) return TMPModes::mpNotReady;
    // A drive without tracks looks again: the player may have copied them in.
    if (p.OpenType == TMPDeviceTypes::dtCDAudio && p.State == TMPModes::mpStopped) {
        bool any = std::any_of(p.Tracks.begin(), p.Tracks.end(), [](const std::string& t) { return !t.empty(); });
        if (!any) {
            p.Tracks = FindTrackFiles(config.GameFolder);
            any = std::any_of(p.Tracks.begin(), p.Tracks.end(), [](const std::string& t) { return !t.empty(); });
        }
        if (!any) return TMPModes::mpNotReady;
    }
    return p.State;
}

// ---- Output, levels, searches --------------------------------------------------------------

void ConfigureAudio(const AudioSettings& settings) {
    config = settings;
    // A headless run is silent unless a driver is named (disk records it).
    if (settings.Headless && !std::getenv("SDL_AUDIODRIVER")) ::setenv("SDL_AUDIODRIVER", "dummy", 1);
}

void ShutdownAudio() {
    for (auto& [id, p] : players) p->Owner->Close();
    if (!outputOk) return;
    posting = false;
    sound.Mix_HookMusic(nullptr, nullptr);
    sound.Mix_CloseAudio();
    sound.Mix_Quit();
    sound.SDL_QuitSubSystem(SDL_INIT_AUDIO);
    outputOk = false;
    outputTried = false;
    {
        std::lock_guard lock(ringMutex);
        renderQuit = true;
        ringSpace.notify_all();
    }
    {
        std::lock_guard lock(loaderMutex);
        loaderQuit = true;
        loaderWake.notify_all();
    }
    if (loaderThread.joinable()) loaderThread.join();
    if (renderThread.joinable()) renderThread.join();
    renderThreadId = 0;
    {
        std::lock_guard lock(sequenceMutex);
        sequence = {};
    }
    {
        std::lock_guard lock(loaderMutex);
        loaderPiece.reset();
        loaderDefaults = false;
    }
    defaultsPinned = false;
    std::lock_guard lock(synthMutex);
    if (synth) sound.delete_fluid_synth(synth);
    if (synthSettings) sound.delete_fluid_settings(synthSettings);
    synth = nullptr;
    synthSettings = nullptr;
    soundfont = nullptr;
    soundfontId = 0;
    synthTried = false;
    synthFailed = false;
    soundfontPath.clear();
}

void SetOutputTap(OutputTap tap) { outputTap = tap; }

std::int64_t RenderThreadBytesRead() {
    const pid_t id = renderThreadId;
    if (id == 0) return 0;
    std::FILE* f = std::fopen(("/proc/self/task/" + std::to_string(id) + "/io").c_str(), "r");
    if (!f) return -1;
    long long bytes = -1;
    char line[128];
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "rchar: %lld", &bytes) == 1) break;
    std::fclose(f);
    return bytes;
}

void SetOutputMuted(bool muted) { outputMuted = muted; }
bool OutputMuted() { return outputMuted; }

std::uint32_t GetLineLevel(std::int32_t componentType) {
    if (componentType == kLineSynthesizer) return synthLevel.load();
    if (componentType == kLineCompactDisc) return cdLevel.load();
    return 0;
}

void SetLineLevel(std::int32_t componentType, std::uint32_t level) {
    level = std::min<std::uint32_t>(level, 65535);
    if (componentType == kLineSynthesizer) {
        synthLevel = level;
    } else if (componentType == kLineCompactDisc) {
        cdLevel = level;
        if (outputOk) sound.Mix_VolumeMusic(CdMixVolume());
    }
}

void SetReaderVolumes(int musicVolume, int effectVolume) {
    musicPercent = std::clamp(musicVolume, 0, 100);
    effectPercent = std::clamp(effectVolume, 0, 100);
    if (outputOk) {
        sound.Mix_VolumeMusic(CdMixVolume());
        sound.Mix_Volume(-1, effectPercent.load() * MIX_MAX_VOLUME / 100);
    }
}

std::vector<std::string> SystemSoundfonts() {
    return {"/usr/share/sounds/sf3/default-GM.sf3", "/usr/share/sounds/sf2/default-GM.sf2",
            "/usr/share/sounds/sf3/FluidR3_GM.sf3", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
            "/usr/share/sounds/sf2/TimGM6mb.sf2"};
}

std::string FindSoundfont(const SoundfontSearch& search, std::string& looked, std::string& refused) {
    looked.clear();
    refused.clear();
    auto tried = [&](const std::string& what) {
        if (!looked.empty()) looked += ", ";
        looked += what;
    };
    if (!search.CommandLine.empty()) {
        tried("--soundfont " + search.CommandLine);
        if (IsRegularFile(search.CommandLine)) return search.CommandLine;
        refused = "the soundfont named by --soundfont " + search.CommandLine + " cannot be used: " +
                  NotASoundfont(search.CommandLine);
        return "";
    }
    if (!search.Environment.empty()) {
        tried("KADOR_SOUNDFONT=" + search.Environment);
        if (IsRegularFile(search.Environment)) return search.Environment;
        refused = "the soundfont named by KADOR_SOUNDFONT=" + search.Environment + " cannot be used: " +
                  NotASoundfont(search.Environment);
        return "";
    }
    if (!search.GameFolder.empty()) {
        tried(search.GameFolder + "*.sf2|*.sf3");
        for (const std::string& name : SortedEntries(search.GameFolder)) {
            const std::string n = Lower(name);
            if (n.size() > 4 && (n.ends_with(".sf2") || n.ends_with(".sf3")) && IsRegularFile(search.GameFolder + name))
                return search.GameFolder + name;
        }
    }
    if (!search.SdlSoundfonts.empty()) {
        tried("SDL_SOUNDFONTS=" + search.SdlSoundfonts);
        std::size_t at = 0;
        while (at <= search.SdlSoundfonts.size()) {
            std::size_t end = search.SdlSoundfonts.find(';', at);
            if (end == std::string::npos) end = search.SdlSoundfonts.size();
            const std::string file = search.SdlSoundfonts.substr(at, end - at);
            if (!file.empty() && IsRegularFile(file)) return file;
            at = end + 1;
        }
    }
    for (const std::string& file : search.SystemFiles) {
        tried(file);
        if (IsRegularFile(file)) return file;
    }
    return "";
}

bool DecodeSoundFile(std::span<const std::uint8_t> bytes, AudioUse use, std::string& problem) {
    const AudioProbe probe = ProbeAudio(bytes, use);
    problem = probe.Problem;
    if (!probe.Allowed) return false;
    if (use == AudioUse::Music) {
        MidiPiece piece;
        return ParseMidi(bytes, piece, problem);
    }
    if (!EnsureOutput()) {
        problem = "no sound output";
        return false;
    }
    // Mix_LoadWAV_RW decodes a track's formats through the same decoders
    // that stream them when they play. The stream is closed here: some of
    // its failure paths leave a stream they were given to close open.
    SDL_RWops* rw = sound.SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    Mix_Chunk* chunk = rw ? sound.Mix_LoadWAV_RW(rw, 0) : nullptr;
    if (rw) sound.SDL_RWclose(rw);
    if (!chunk) {
        problem = sound.Mix_GetError();
        return false;
    }
    sound.Mix_FreeChunk(chunk);
    return true;
}

std::vector<std::string> FindTrackFiles(const std::string& gameFolder) {
    std::vector<std::string> tracks(kMaxTrack + 1);
    for (const std::string& folder : {gameFolder, ResolvePath((gameFolder + "cd").c_str()) + "/"}) {
        bool any = false;
        for (const std::string& name : SortedEntries(folder)) {
            const int n = TrackNumber(name);
            if (n == 0 || !tracks[static_cast<std::size_t>(n)].empty() || !IsRegularFile(folder + name)) continue;
            tracks[static_cast<std::size_t>(n)] = folder + name;
            any = true;
        }
        if (any) break;
    }
    return tracks;
}
