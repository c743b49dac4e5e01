// SPDX-License-Identifier: GPL-3.0-or-later
// Program entry: one copy per desktop, the application object, the main
// window and its message loop.
#include <malloc.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/InputScript.h"
#include "app/InstalledDemo.h"
#include "app/MainForm.h"
#include "app/Preferences.h"
#include "app/WindowSettings.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Encoding.h"
#include "platform/Files.h"
#include "platform/MediaPlayer.h"
#include "platform/SingleInstance.h"
#include "platform/Thread.h"
#include "save/SaveFolder.h"

int main(int argc, char** argv) {
    // Pictures (a 640 x 480 page is 900 kB) get pages of their own from the
    // system, which stay untouched until something draws into them: the
    // pages a game leaves unused take no memory, and a freed picture goes
    // back at once. A fixed threshold also stops the allocator from raising
    // it after the first such free and serving pictures from reused heap.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    ProgramOptions options;
    std::string error;
    if (!ParseCommandLine(argc, argv, options, error)) {
        std::fprintf(stderr, "kador: %s\n%s", error.c_str(), TryHelpText().c_str());
        return 2;
    }
    if (options.ShowHelp) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (options.ShowVersion) {
        std::fputs(VersionText().c_str(), stdout);
        return 0;
    }
    std::string folder = options.GameFolder;
    if (folder.empty()) {
        // No game beside the program: the demo installed with it.
        std::string note;
        folder = DefaultGameFolder(ExecutableFolder(), note);
        if (!note.empty()) std::fprintf(stderr, "kador: %s\n", note.c_str());
    }
    if (!PrepareGameFolder(folder, error)) {
        std::fprintf(stderr, "kador: %s\n", error.c_str());
        return 2;
    }
    SaveFolderChoice saves;
    if (!ChooseSaveFolder(folder, options.SaveDir, saves, error, ExecutableFolder())) {
        std::fprintf(stderr, "kador: %s\n", error.c_str());
        return 2;
    }
    if (saves.Fallback)
        std::fprintf(stderr, "kador: the game folder %s %s; games are saved in %s\n", folder.c_str(),
                     saves.Reason.c_str(), saves.Folder.c_str());
    // A write beyond a file-size limit fails like any other write (the old
    // file stays) instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<InputAction> actions;
    if (!options.InputFile.empty()) {
        std::vector<std::uint8_t> bytes;
        if (!ReadWholeFile(options.InputFile.c_str(), bytes, 16u << 20)) {
            std::fprintf(stderr, "kador: cannot read the input file %s\n", options.InputFile.c_str());
            return 2;
        }
        if (!ParseInputScript(std::string(bytes.begin(), bytes.end()), actions, error)) {
            std::fprintf(stderr, "kador: %s: %s\n", options.InputFile.c_str(), error.c_str());
            return 2;
        }
    }

    // A second copy brings the first one's window to the front and ends.
    SingleInstanceLock instance;
    if (!instance.Acquire("KADOR")) {
        if (instance.HeldByAnother())
            std::fputs(SingleInstanceLock::AskToRaise("KADOR")
                           ? "kador: the game is already running; its window is brought to the front\n"
                           : "kador: the game is already running\n",
                       stderr);
        return 1;
    }
    // What a write killed half-way left behind (the files it was replacing
    // are whole).
    RemoveStaleTemporaryFiles(saves.Folder);
    // The statement trace: the interpreter writes it and closes it at its end.
    std::FILE* trace = nullptr;
    if (!options.TraceFile.empty() && !(trace = std::fopen(options.TraceFile.c_str(), "w"))) {
        std::fprintf(stderr, "kador: cannot write the trace file %s\n", options.TraceFile.c_str());
        return 2;
    }
    // Line by line, so one following the trace sees each statement as it runs.
    if (trace) std::setvbuf(trace, nullptr, _IOLBF, 0);
    // The text shown, for the reader's own tools.
    std::FILE* textOut = nullptr;
    if (options.TextOutFile == "-") {
        textOut = stdout;
    } else if (!options.TextOutFile.empty() && !(textOut = std::fopen(options.TextOutFile.c_str(), "w"))) {
        std::fprintf(stderr, "kador: cannot write the text file %s\n", options.TextOutFile.c_str());
        if (trace) std::fclose(trace);
        return 2;
    }

    if (options.Fast) Clock::UseVirtual(true);
    TApplication app(argc, argv, options.Headless);
    app.Title = "カドール";
    app.HelpFile = "";
    AudioSettings audio;
    audio.GameFolder = folder;
    audio.Soundfont = options.Soundfont;
    audio.Headless = options.Headless;
    ConfigureAudio(audio);

    int status = 0;
    try {
        auto form = std::make_unique<TMainForm>(folder.c_str(), trace, saves.Folder.c_str());
        form->SetScale(options.Scale);
        form->SetScaleFilter(options.ScaleFilter == "nearest"   ? TScaleFilter::sfNearest
                             : options.ScaleFilter == "integer" ? TScaleFilter::sfInteger
                                                                : TScaleFilter::sfSmooth);
        form->MuteWhenInactive = options.MuteInBackground;
        // The reader's preferences, as for the remembered window: a headless
        // run reads none and keeps none.
        form->PreferencesFile = options.Headless ? std::string() : PreferencesPath();
        form->ApplyPreferences(ReadPreferences(form->PreferencesFile));
        // Each line as it is shown, so a tool reading along sees it at once.
        if (textOut)
            form->Text.ShownText = [textOut](const std::string& sjis) {
                const std::string line = SjisToUtf8(sjis);
                std::fwrite(line.data(), 1, line.size(), textOut);
                std::fputc('\n', textOut);
                std::fflush(textOut);
            };
        form->CenterOnScreen();
        // The window as the player left it last time; a headless run has no
        // window of the player's to remember.
        WindowSettings remembered;
        const std::string settingsPath = options.Headless ? std::string() : WindowSettingsPath();
        ReadWindowSettings(settingsPath, remembered);
        if (options.FullScreen) remembered.Display = 1;
        // Scripted input drives the program; a headless run without it closes
        // at the first wait for the reader.
        InputPlayer player(*form, std::move(actions));
        if (options.Headless || !options.InputFile.empty()) app.OnIdle = [&player] { player.OnIdle(); };
        // A request to end (SIGTERM, a closed terminal, Ctrl+C) closes the
        // window, so the program ends as it does then.
        app.OnEndSignal = [&form] { form->CloseByProgram(); };
        form->DoCreate();
        form->Show();
        form->Displays->Apply(remembered, options.ScaleGiven);
        instance.Listen([&form] { form->BringToFront(); });
        app.Run();
        instance.StopListening();
        app.OnIdle = nullptr;
        app.OnEndSignal = nullptr;
        form->DoDestroy();
        // The interpreter's last hand-overs are served before the process ends.
        TThread::FinishAll();
        form->SaveReadLines();
        if (!settingsPath.empty() && !WriteWindowSettings(settingsPath, form->Displays->Remembered()))
            std::fprintf(stderr, "kador: cannot write %s: the window's size is not kept\n", settingsPath.c_str());
        if (!options.Screenshot.empty() && !form->SaveScreenshot(options.Screenshot.c_str(), form->PictureRect()))
            std::fprintf(stderr, "kador: cannot write the screenshot %s\n", options.Screenshot.c_str());
        status = form->ExitStatus;
    } catch (const std::exception& e) {
        app.ShowException(e.what());
        status = 1;
    }
    ShutdownAudio();
    if (textOut && textOut != stdout && std::fclose(textOut) != 0)
        std::fprintf(stderr, "kador: cannot write the text file %s\n", options.TextOutFile.c_str());
    instance.Release();
    return status;
}
