// The game a slot is loaded into by the slot fuzzer and its seed maker: a
// small script with variables, two menus, a subroutine and if blocks, pre-
// scanned by an interpreter that runs on the calling thread and hands its
// operations to a recording host. Page waits are skipped and every choice
// is answered at once, so a loaded game can be run on for a while.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "interp/Scenario.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "tests/interp/RecordingHost.h"

namespace slotfuzz {

// "あいう": story text is full-width.
inline const char* const kScript =
    "#int score = 3\r\n#int count\r\n#init\r\n"
    "\x82\xa0\x82\xa2\x82\xa4\r\n%\r\n"
    "#menu walk\r\n#item 0\r\n#item \"\x82\xa0\"\r\n#case 1\r\n\x82\xa0\r\n%\r\n#default\r\n#count = count + 1\r\n"
    "#item \"\x82\xa2\"\r\n#gosub sub\r\n#endmenu\r\n"
    "#if score > 2\r\n\x82\xa4\r\n%\r\n#else\r\n#if count = 1\r\n\x82\xa2\r\n#endif\r\n#endif\r\n"
    "#menu talk\r\n#item \"\x82\xa4\"\r\n\x82\xa0\r\n%\r\n#endmenu\r\n#END\r\n"
    "#:sub\r\n#score = score + 1\r\n\x82\xa2\r\n%\r\n#return\r\n";

// Ends the interpreter after a fixed number of pages and choices: a loaded
// state may lead round a loop for ever.
class BudgetHost : public RecordingHost {
public:
    Scenario* S = nullptr;
    int Budget = 64;
    void ShowText(const char* text) override {
        Spend();
        RecordingHost::ShowText(text);
    }
    void Spend() {
        Calls.clear();
        if (--Budget <= 0 && S) S->Terminate();
    }
};

struct Game {
    std::string Folder;
    BudgetHost Host;
    std::unique_ptr<Scenario> S;

    explicit Game(const std::string& folder) : Folder(folder) {
        Clock::UseVirtual(true);
        Host.Skip = 1;
        Host.OnShowChoices = [this](ChoiceMenu&) {
            Host.Spend();
            S->ChoiceTaken = 1;
            Host.ChosenItem = 1;
        };
        Host.OnQuit = [this] { S->Terminate(); };
        S = std::make_unique<Scenario>(Host, (Folder + "/").c_str(), Scenario::Unstarted{});
        Host.S = S.get();
        S->ScriptFile = OpenFile((Folder + "/maincon.scs").c_str(), "rb");
        if (S->ScriptFile) S->PrepareScript();
    }
};

// Writes the script into a fresh folder; returns the folder.
inline std::string MakeFolder() {
    char dir[] = "/tmp/kador-slotfuzz-XXXXXX";
    if (!::mkdtemp(dir)) return {};
    const std::string folder = dir;
    if (std::FILE* f = std::fopen((folder + "/maincon.scs").c_str(), "wb")) {
        std::fputs(kScript, f);
        std::fclose(f);
    }
    return folder;
}

}  // namespace slotfuzz
