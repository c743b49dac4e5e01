// The statement loop: reads the script line by line and runs each statement.
// This first form knows text lines, page ends and "#END".
#include <strings.h>

#include <cstring>

#include "interp/Scenario.h"
#include "text/MessageWindow.h"

void Scenario::RunStatementLoop() {
    std::fseek(ScriptFile, 0, SEEK_SET);
    for (;;) {
        if (std::feof(ScriptFile) || Terminated()) return;
        if (EndRequested) {
            EndGame(1);
            EndRequested = 0;
        }
        StatementPos = static_cast<std::int32_t>(std::ftell(ScriptFile));
        if (!std::fgets(LineBuffer, 1024, ScriptFile)) continue;
        std::size_t n = std::strlen(LineBuffer);
        if (n >= 2 && LineBuffer[n - 2] == '\r') LineBuffer[n - 2] = 0;
        if (LineBuffer[0] == '#') {
            if (strncasecmp(LineBuffer, "#END", 4) == 0) EndGame(std::atoi(LineBuffer + 4));
            continue;
        }
        if (LineBuffer[0] == '%') {
            Form.RequestFlag = PageState != 1;
            if (PageState != 1) PageStartPos = StatementPos;
            Handover(&TMainForm::PreparePageWait);
            Form.WaitMode = 1;
            WaitForUser();
            for (int i = 0; i < 4; ++i) Handover(&TMainForm::NextTextLine);
            PageState = 0;
            continue;
        }
        if (PageState != 1) {
            PageStartPos = StatementPos;
            PageState = 1;
        }
        std::snprintf(Form.RequestText, sizeof Form.RequestText, "%s", LineBuffer);
        Handover(&TMainForm::ShowText);
    }
}

void Scenario::EndGame(std::int32_t v) {
    Handover(&TMainForm::QuitGame);
    Handover(&TMainForm::WriteSystemFlags);
    Form.MessageWindow->Clear(2);
    Form.RequestName[0] = 0;
    Form.RequestKind = 2;
    Form.RequestTime = 1;
    Handover(&TMainForm::MusicCommand);
    IfDepth = OpenIfCount = CallDepth = CaseLevel = 0;
    CurrentMenuIndex = -1;
    const std::int32_t first = FileMode == 2 ? 2 : 0;
    std::fseek(ScriptFile, first, SEEK_SET);
    PageStartPos = first;
    PageState = 0;
    Form.SetSkipMode(0);
    Form.SetTextSpeed(0);
    Form.RequestFlag = 0;
    Handover(&TMainForm::SetTextMode);
    Form.RequestKind = 0;
    Handover(&TMainForm::ApplyWindowState);
    for (int page = 0; page <= 4; ++page) {
        Form.DstPage = page;
        Form.SrcPage = -1;
        Handover(&TMainForm::SetPageLayer);
    }
    EndArgument = v;
}
