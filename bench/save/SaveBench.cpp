// SPDX-License-Identifier: GPL-3.0-or-later
// One save and one load of a slot whose game has 100 variables, two menus
// and a call in progress, through the slot store as the main window calls
// it: the slot's bytes built and written atomically (flushed to the disk and
// renamed), and the file read, checked and loaded. Rebuilding the five pictures from their
// layer lists (a 640 x 480 background and a figure over it) is timed
// apart. The folder is the build's temporary folder's file system.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "graphics/BGraphic.h"
#include "graphics/PictureFormat.h"
#include "interp/Scenario.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "save/SlotStore.h"
#include "tests/interp/RecordingHost.h"

namespace {

struct Game {
    std::string Folder;
    RecordingHost Host;
    std::unique_ptr<Scenario> S;
    TMyGraphic Pictures[kSlotPictureCount];
    THeroNames Names{};
    std::uint8_t MusicState = 2;
    char MusicName[kSlotMusicNameSize] = "ref.mid";

    Game() {
        Clock::UseVirtual(true);
        char dir[] = "/tmp/kador-savebench-XXXXXX";
        Folder = std::string(::mkdtemp(dir)) + "/";
        std::string script = "#init\r\n";
        for (int i = 0; i < 100 - 22; ++i) script += "#int v" + std::to_string(i) + " = " + std::to_string(i) + "\r\n";
        script += "#menu a\r\n#item \"\x82\xa0\"\r\n#endmenu\r\n#menu b\r\n#item \"\x82\xa0\"\r\n#endmenu\r\n#END\r\n";
        WriteFileAtomic((Folder + "maincon.scs").c_str(), script.data(), script.size());
        S = std::make_unique<Scenario>(Host.Roles(), Host.Reader, Folder.c_str(), Scenario::Unstarted{});
        S->ScriptFile = OpenFile((Folder + "maincon.scs").c_str(), "rb");
        S->PrepareScript();
        S->CallDepth = 1;
        S->PageStartPos = 10;

        // A background and a figure with alpha, as the demo's pages have.
        std::filesystem::create_directories(Folder + "Graphics");
        BGraphic::SetImageFolder((Folder + "Graphics/").c_str());
        BGraphic::SetDataFolder(Folder.c_str());
        for (auto [name, w, h, alpha] : {std::tuple{"bg.gsa", 640, 480, false}, std::tuple{"fig.gsa", 240, 400, true}}) {
            RgbaImage image{w, h, alpha, std::vector<std::uint8_t>(static_cast<std::size_t>(w * h * 4))};
            for (std::size_t i = 0; i < image.Pixels.size(); ++i) image.Pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 2560);
            const std::vector<std::uint8_t> file = EncodePicture(image, alpha ? 4 : 3, 0, 0);
            WriteFileAtomic((Folder + "Graphics/" + name).c_str(), file.data(), file.size());
        }
        for (int i = 0; i < kSlotPictureCount; ++i) {
            Pictures[i].SetSize(640, 480);
            Pictures[i].SetLayer(0, "bg.gsa", 0, 0);
            if (i != 3) Pictures[i].SetLayer(2, "fig.gsa", 200, 0);
        }
        SetDefaultNames(Names);
    }
    ~Game() {
        S.reset();
        std::filesystem::remove_all(Folder);
    }
};

Game* game = nullptr;

SlotGame GameOf(Game& g) {
    SlotGame parts{g.Names, {}, g.MusicState, g.MusicName};
    for (int i = 0; i < kSlotPictureCount; ++i) parts.Pictures[i] = &g.Pictures[i];
    return parts;
}

void BM_SaveSlot(benchmark::State& state) {
    const SlotGame slotGame = GameOf(*game);
    const SlotBlockOf<Scenario> block(*game->S);
    for (auto _ : state)
        if (!SaveSlotFile(game->Folder.c_str(), 1, slotGame, block)) state.SkipWithError("write failed");
}
BENCHMARK(BM_SaveSlot)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_LoadSlot(benchmark::State& state) {
    SlotGame slotGame = GameOf(*game);
    SlotBlockOf<Scenario> block(*game->S);
    for (auto _ : state) {
        std::uint8_t savedMusicState = 0;
        if (!LoadSlotFile(game->Folder.c_str(), 1, slotGame, block, savedMusicState)) {
            state.SkipWithError("slot refused");
            break;
        }
        benchmark::DoNotOptimize(game->S->PendingSeek);
    }
    state.counters["slot_bytes"] = static_cast<double>(
        std::filesystem::file_size(SlotFileName(game->Folder.c_str(), 1)));
}
BENCHMARK(BM_LoadSlot)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The five pictures of a loaded slot rebuilt from their layer lists.
void BM_RebuildPictures(benchmark::State& state) {
    for (auto _ : state) {
        for (TMyGraphic& p : game->Pictures) {
            p.NeedsRebuild = true;
            p.Rebuild();
        }
    }
}
BENCHMARK(BM_RebuildPictures)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    Game g;
    game = &g;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
