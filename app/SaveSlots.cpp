// TMainForm: saving the game to a slot and loading it back. Both run on the
// GUI thread while the interpreter is suspended in a user wait (the pop-up
// items) or blocked in a hand-over (the load screen).
#include <cstring>
#include <ctime>
#include <vector>

#include "app/MainForm.h"
#include "interp/Scenario.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "save/SlotFile.h"

void TMainForm::SaveSlot(int n) {
    if (n < 1 || n > kSlotCount || !ScenarioThread) return;
    SlotHeader header;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    FormatSlotTimestamp(local, header.Timestamp);
    header.Names = Text.HeroNames;
    for (int i = 0; i < kSlotPictureCount; ++i) Screen->Images[i]->WriteLayers(header.Layers[i]);
    header.MusicState = Audio.MusicState;
    std::memcpy(header.MusicName, Audio.MusicName, sizeof header.MusicName);

    std::vector<std::uint8_t> bytes;
    bytes.reserve(kSlotHeaderSize + 4096);
    EncodeSlotHeader(header, bytes);
    ScenarioThread->SaveState(bytes);
    // The slot is replaced whole or not at all: a failed write keeps the old one.
    if (!WriteFileAtomic(SlotFileName(SaveFolder, n).c_str(), bytes.data(), bytes.size()))
        ShowMessage("書き込めません。");
}

void TMainForm::LoadSlot(int n) {
    if (n < 1 || n > kSlotCount || !ScenarioThread) return;
    // The whole file is read and checked before anything changes: a slot
    // that is not whole, or holds what the tables cannot, is refused.
    std::vector<std::uint8_t> bytes;
    SlotHeader header;
    if (!ReadWholeFile(SlotFileName(SaveFolder, n).c_str(), bytes, kSlotFileLimit) ||
        !DecodeSlotHeader(bytes.data(), bytes.size(), header) ||
        !ScenarioThread->CheckState(bytes.data() + kSlotHeaderSize, bytes.size() - kSlotHeaderSize)) {
        ShowMessage("指定ファイルが読み込めません。");
        return;
    }
    Text.HeroNames = header.Names;
    for (int i = 0; i < kSlotPictureCount; ++i)
        Screen->Images[i]->ReadLayers(header.Layers[i], BGraphic::LayerRecordSize);
    const std::uint8_t savedMusicState = header.MusicState;
    std::memcpy(Audio.MusicName, header.MusicName, sizeof Audio.MusicName);
    ScenarioThread->LoadState(bytes.data() + kSlotHeaderSize, bytes.size() - kSlotHeaderSize);

    // The pages as they stood, the window and the message window over them.
    Text.MessageWindow->Clear(2);
    Screen->ScreenImage().Fill(0);
    for (int i = 0; i < kSlotPictureCount; ++i) Screen->Images[i]->Rebuild();
    Screen->Present(Screen->ScreenImage(), Screen->PageRects[0]);
    Text.MessageWindow->CaptureBackground(&Screen->ScreenImage());
    Text.MessageWindow->Refresh(1);

    // The music as it was: playing, paused or only opened.
    if (Audio.MusicState == 2) Audio.StopMusic(0);
    Audio.OpenMusic();
    if (savedMusicState != 1) {
        Audio.PlayMusic();
        if (savedMusicState != 2) Audio.PauseMusic();
    }

    if (Reader.Suspended()) {
        Text.HoverChoice = -1;
        Reader.Answer(0);
        Text.CancelOffered = false;
    }
}
