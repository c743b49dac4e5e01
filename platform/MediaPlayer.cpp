#include "platform/MediaPlayer.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dirent.h>
#include <fluidsynth.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/Application.h"
#include "platform/Files.h"
#include "platform/Internal.h"

namespace {

constexpr int kChannels = 8;   // sound-effect channels of the output
constexpr int kMaxTrack = 99;  // the highest track number of an audio CD
constexpr std::size_t kMaxMidiBytes = 16u << 20;

// ---- Settings and the output (GUI thread) -------------------------------------------------
AudioSettings config;
bool outputTried = false, outputOk = false;
int outputRate = 44100;

// ---- Program levels (any thread) --------------------------------------------------------
std::atomic<std::uint32_t> synthLevel{65535}, cdLevel{65535};

// ---- The synthesizer (its mutex orders the GUI thread's player changes
// against the audio thread's rendering) --------------------------------------------------
std::mutex synthMutex;
fluid_settings_t* synthSettings = nullptr;
fluid_synth_t* synth = nullptr;
fluid_player_t* sequence = nullptr;  // the piece being played, or null
bool sequencePlaying = false;
int sequenceOwner = 0;               // id of the player that plays it
unsigned sequenceGeneration = 0;
bool synthTried = false;
std::string soundfontPath;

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

// SDL_mixer's music hook while a sequencer is open: the synthesizer renders
// into the stream at the synthesizer line's level.
void RenderSynth(void*, Uint8* stream, int len) {
    std::lock_guard lock(synthMutex);
    const int frames = len / 4;
    if (!synth) {
        std::memset(stream, 0, static_cast<std::size_t>(len));
        return;
    }
    fluid_synth_write_s16(synth, frames, stream, 0, 2, stream, 1, 2);
    const std::uint32_t level = synthLevel.load(std::memory_order_relaxed);
    if (level < 65535) {
        auto* s = reinterpret_cast<Sint16*>(stream);
        for (int i = 0; i < frames * 2; ++i)
            s[i] = static_cast<Sint16>((static_cast<std::int32_t>(s[i]) * static_cast<std::int32_t>(level)) / 65535);
    }
    // The piece ends at its last tick: the player's own end comes only after
    // a grace time for the voices' release, which would be heard as a gap.
    if (sequence && sequencePlaying &&
        (fluid_player_get_status(sequence) == FLUID_PLAYER_DONE ||
         (fluid_player_get_total_ticks(sequence) > 0 &&
          fluid_player_get_current_tick(sequence) >= fluid_player_get_total_ticks(sequence)))) {
        sequencePlaying = false;
        PostEnd(sequenceOwner, sequenceGeneration);
    }
}

bool EnsureOutput() {
    if (outputTried) return outputOk;
    outputTried = true;
    for (auto& c : channelOwner) c = 0;
    for (auto& g : channelGeneration) g = 0;
    // The program handles its own end signals: SDL's handlers would take
    // SIGTERM and SIGINT into an event queue nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "kador: no sound output (%s): music and sound effects are off\n", SDL_GetError());
        return false;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_FLAC | MIX_INIT_MP3 | MIX_INIT_OPUS);
    if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
        std::fprintf(stderr, "kador: no sound output (%s): music and sound effects are off\n", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    int freq = 44100, channels = 2;
    Uint16 format = AUDIO_S16SYS;
    if (Mix_QuerySpec(&freq, &format, &channels)) outputRate = freq;
    Mix_AllocateChannels(kChannels);
    Mix_ChannelFinished(ChannelFinished);
    Mix_HookMusicFinished(CdFinished);
    Mix_SetPostMix(TapOutput, nullptr);
    Mix_VolumeMusic(static_cast<int>(cdLevel.load() * MIX_MAX_VOLUME / 65535));
    posting = true;
    outputOk = true;
    return true;
}

void Quiet(int, const char*, void*) {}

// The synthesizer with its soundfont, made at the first MIDI piece. A
// soundfont that is missing or does not load is said once.
bool EnsureSynth() {
    if (synthTried) return synth != nullptr;
    synthTried = true;
    SoundfontSearch search;
    search.CommandLine = config.Soundfont;
    if (const char* e = std::getenv("KADOR_SOUNDFONT")) search.Environment = e;
    search.GameFolder = config.GameFolder;
    if (const char* e = std::getenv("SDL_SOUNDFONTS")) search.SdlSoundfonts = e;
    search.SystemFiles = SystemSoundfonts();
    std::string looked;
    const std::string path = FindSoundfont(search, looked);
    if (path.empty()) {
        std::fprintf(stderr,
                     "kador: no soundfont for the MIDI music (looked at %s): name one with --soundfont FILE "
                     "or KADOR_SOUNDFONT=FILE, or install a GM soundfont (fluid-soundfont-gm)\n",
                     looked.c_str());
        return false;
    }
    fluid_set_log_function(FLUID_WARN, Quiet, nullptr);
    fluid_set_log_function(FLUID_INFO, Quiet, nullptr);
    fluid_set_log_function(FLUID_DBG, Quiet, nullptr);
    fluid_settings_t* s = new_fluid_settings();
    fluid_settings_setnum(s, "synth.sample-rate", outputRate);
    fluid_settings_setint(s, "synth.reverb.active", 0);
    fluid_settings_setint(s, "synth.chorus.active", 0);
    fluid_settings_setint(s, "synth.cpu-cores", 1);
    fluid_settings_setnum(s, "synth.gain", 0.5);
    // The player advances with the samples rendered, not with the wall clock.
    fluid_settings_setstr(s, "player.timing-source", "sample");
    fluid_synth_t* made = new_fluid_synth(s);
    if (!made || fluid_synth_sfload(made, path.c_str(), 1) == FLUID_FAILED) {
        std::fprintf(stderr,
                     "kador: the soundfont %s does not load: MIDI music is off; name another with --soundfont FILE "
                     "or KADOR_SOUNDFONT=FILE\n",
                     path.c_str());
        if (made) delete_fluid_synth(made);
        delete_fluid_settings(s);
        return false;
    }
    std::lock_guard lock(synthMutex);
    synthSettings = s;
    synth = made;
    soundfontPath = path;
    return true;
}

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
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
    std::vector<std::uint8_t> Data;   // the MIDI file, or the track being played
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
    void StopDevice();
};

void TMediaPlayer::Impl::StartTrack(int track, unsigned generation) {
    Track = track;
    if (!HasTrack(track)) return;
    const std::string& file = Tracks[static_cast<std::size_t>(track)];
    if (!ReadWholeFile(file.c_str(), Data)) Fail("cannot open " + file);
    SDL_RWops* rw = SDL_RWFromConstMem(Data.data(), static_cast<int>(Data.size()));
    Music = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
    if (!Music) Fail("not an audio track: " + file);
    cdOwner = Id;
    cdGeneration = generation;
    Mix_VolumeMusic(static_cast<int>(cdLevel.load() * MIX_MAX_VOLUME / 65535));
    if (Mix_PlayMusic(Music, 0) != 0) {
        Mix_FreeMusic(Music);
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
            Mix_FreeMusic(p.Music);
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
        if (!ReadWholeFile(FileName.c_str(), data, kMaxMidiBytes)) P->Fail("cannot open " + FileName);
        if (data.size() < 14 || std::memcmp(data.data(), "MThd", 4) != 0) P->Fail("not a MIDI file: " + FileName);
        if (!EnsureSynth()) P->Fail("no soundfont");
        P->Data = std::move(data);
        Mix_HookMusic(RenderSynth, nullptr);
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
        SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
        Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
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
        std::lock_guard lock(synthMutex);
        if (sequenceOwner == Id) {
            if (sequence) delete_fluid_player(sequence);
            sequence = nullptr;
            sequencePlaying = false;
            sequenceOwner = 0;
            if (synth) fluid_synth_all_sounds_off(synth, -1);
        }
        break;
    }
    case TMPDeviceTypes::dtCDAudio:
        if (Music) {
            Mix_HaltMusic();
            Mix_FreeMusic(Music);
            Music = nullptr;
        }
        Data.clear();
        break;
    default:
        if (Channel >= 0) {
            Mix_HaltChannel(Channel);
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
        Mix_HookMusic(nullptr, nullptr);
        P->Data.clear();
    }
    if (P->Chunk) {
        Mix_FreeChunk(P->Chunk);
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
        std::lock_guard lock(synthMutex);
        if (sequence) delete_fluid_player(sequence);
        sequence = new_fluid_player(synth);
        if (!sequence || fluid_player_add_mem(sequence, p.Data.data(), p.Data.size()) != FLUID_OK ||
            fluid_player_play(sequence) != FLUID_OK) {
            if (sequence) delete_fluid_player(sequence);
            sequence = nullptr;
            sequenceOwner = 0;
            p.Fail("the MIDI file does not play: " + FileName);
        }
        sequenceOwner = p.Id;
        sequenceGeneration = generation;
        sequencePlaying = true;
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
                if (!Mix_Playing(c)) return c;
            return -1;
        }();
        if (channel < 0) p.Fail("no free sound channel");
        channelOwner[channel] = p.Id;
        channelGeneration[channel] = generation;
        if (Mix_PlayChannel(channel, p.Chunk, 0) < 0) p.Fail("the sound does not play: " + FileName);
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
        std::lock_guard lock(synthMutex);
        if (sequence && sequenceOwner == p.Id) {
            if (pausing) {
                fluid_player_stop(sequence);
                fluid_synth_all_notes_off(synth, -1);
            } else {
                fluid_player_play(sequence);
            }
            sequencePlaying = !pausing;
        }
        break;
    }
    case TMPDeviceTypes::dtCDAudio:
        if (p.Music) {
            if (pausing) Mix_PauseMusic();
            else Mix_ResumeMusic();
        }
        break;
    default:
        if (p.Channel >= 0) {
            if (pausing) Mix_Pause(p.Channel);
            else Mix_Resume(p.Channel);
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
    Mix_HookMusic(nullptr, nullptr);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    outputOk = false;
    outputTried = false;
    std::lock_guard lock(synthMutex);
    if (synth) delete_fluid_synth(synth);
    if (synthSettings) delete_fluid_settings(synthSettings);
    synth = nullptr;
    synthSettings = nullptr;
    synthTried = false;
    soundfontPath.clear();
}

void SetOutputTap(OutputTap tap) { outputTap = tap; }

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
        if (outputOk) Mix_VolumeMusic(static_cast<int>(level * MIX_MAX_VOLUME / 65535));
    }
}

std::vector<std::string> SystemSoundfonts() {
    return {"/usr/share/sounds/sf3/default-GM.sf3", "/usr/share/sounds/sf2/default-GM.sf2",
            "/usr/share/sounds/sf3/FluidR3_GM.sf3", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
            "/usr/share/sounds/sf2/TimGM6mb.sf2"};
}

std::string FindSoundfont(const SoundfontSearch& search, std::string& looked) {
    looked.clear();
    auto tried = [&](const std::string& what) {
        if (!looked.empty()) looked += ", ";
        looked += what;
    };
    if (!search.CommandLine.empty()) {
        tried("--soundfont " + search.CommandLine);
        if (IsRegularFile(search.CommandLine)) return search.CommandLine;
    }
    if (!search.Environment.empty()) {
        tried("KADOR_SOUNDFONT=" + search.Environment);
        if (IsRegularFile(search.Environment)) return search.Environment;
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
