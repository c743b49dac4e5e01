// SPDX-License-Identifier: GPL-3.0-or-later
// The reader's side of the interpreter: the pre-scan over the whole script
// and the statement loop that runs it.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "interp/ReadText.h"
#include "interp/Scenario.h"
#include "interp/ScriptForms.h"
#include "interp/SystemFlags.h"
#include "platform/Clock.h"

namespace {

// Takes the script through two passes that share one file and one line buffer. PrepareScript finds
// the storage form and lets PreScan note labels, variables and menus, then goes back to the first
// statement. RunStatementLoop reads from there, drops what lies in ignored blocks or untaken
// branches, shows text lines and sends "#" lines through Classify to RunCommand. A jump moves the
// file position, and the next read goes on from it. Changes to the display go through Handover.
constexpr int kItemCount = ChoiceMenu::kItemCount;
constexpr int kCondTokenCapacity = ChoiceMenu::kCondTokenCapacity;
constexpr int kCondTokenLength = ChoiceMenu::kCondTokenLength;
constexpr int kItemTextLength = ChoiceMenu::kTextCapacity;

// A quoted token without its first and last character.
void CopyUnquoted(char* out, int capacity, const char* token) {
    // The outer characters go whatever they are, so callers pass quoted tokens: "Yes" with its
    // quotes has length 5 and yields the 3 characters from offset 1. A lone quote or an empty
    // token yields empty text.
    const int n = static_cast<int>(std::strlen(token));
    if (n < 2) out[0] = 0;
    else CopyCut(out, capacity, token + 1, n - 2);
}

}  // namespace

Scenario::Scenario(const ScenarioHost& host, ReaderWait& reader, const char* folder, Unstarted)
    : TThread(false), Host(host), Reader(reader) {
    Reader.Attach(*this);
    // File names are appended to the folder as it stands, so a folder that is not empty has to end
    // with its separator.
    std::snprintf(BaseFolder, sizeof BaseFolder, "%s", folder);
    std::snprintf(SaveFolder, sizeof SaveFolder, "%s", folder);
}

void Scenario::Trace() {
    std::size_t n = std::strlen(LineBuffer);
    while (n > 0 && (LineBuffer[n - 1] == '\n' || LineBuffer[n - 1] == '\r')) --n;
    // StatementPos is where the statement starts; ScriptFile already stands after it. TraceLines
    // counts on its own stream, so tracing does not move the script.
    std::fprintf(TraceFile, "maincon.scs:%d: %d: %.*s\n", TraceLines.LineAt(StatementPos), StatementPos,
                 static_cast<int>(n), LineBuffer);
}

std::string Scenario::WhereNow() {
    // Works from the published atomics instead of FileMode and StatementPos, so a thread other
    // than the script's can ask. The acquire pairs with the release store in PrepareScript.
    // MessageLines is kept apart from TraceLines because one such object serves one thread.
    const int form = PublishedForm.load(std::memory_order_acquire);
    const std::int32_t position = PublishedPos.load(std::memory_order_relaxed);
    if (form < 0 || position < 0) return {};
    if (MessageLinesForm != form) {
        MessageLines.Open(std::string(BaseFolder) + "maincon.scs", form);
        MessageLinesForm = form;
    }
    const std::int32_t line = MessageLines.LineAt(position);
    return line > 0 ? "maincon.scs:" + std::to_string(line) + ": " : std::string();
}

bool Scenario::PrepareScript() {
    // The form has to be known first: opening the line counters, finding the first statement and
    // reading in the pre-scan depend on it.
    FileMode = ScriptForms::DetectForm(ScriptFile);
    TraceLines.Open(std::string(BaseFolder) + "maincon.scs", FileMode);
    PublishedForm.store(FileMode, std::memory_order_release);
    if (!PreScan()) {
        // An end marker: the end procedure would take the file back to its
        // first record and the pre-scan would never finish, so the game ends.
        EndGame(1);
        return false;
    }
    std::fseek(ScriptFile, FirstStatementPos(), SEEK_SET);
    return true;
}

bool Scenario::PreScan() {
    ScanItem = 0;
    // Brings the index level with the labels already present, so that the pre-scan can extend it
    // one label at a time.
    LabelTable.Rebuild(Labels, LabelCount);
    std::fseek(ScriptFile, FirstStatementPos(), SEEK_SET);
    for (;;) {
        // A window closed during a long pre-scan ends it; the loop then ends too.
        if (Terminated()) return true;
        const ReadResult r = ::ReadStatement(LineBuffer, kStatementCapacity, FileMode, ScriptFile);
        if (r == ReadResult::EndOfFile) return true;
        if (r == ReadResult::EndMarker) return false;
        NormaliseLine(LineBuffer, FileMode);
        PreScanStatement();
    }
}

// One statement of the pre-scan (in LineBuffer): labels, declarations,
// menus and "init", wherever they stand.
void Scenario::PreScanStatement() {
    if (LineBuffer[0] != '#') return;
    const char second = LineBuffer[1];
    // Spares other statements the cost of splitting: "i" lets int, init, item and itemif through,
    // "m" menu and "e" endmenu. A new pre-scan keyword with another first letter has to be let
    // through here too.
    if (second != ':' && second != 'i' && second != 'm' && second != 'e') return;
    SplitStatement();
    // The statement has been read, so this is the start of the next one; a jump to a label at 40
    // whose line takes 8 bytes resumes at 48.
    const std::int32_t position = static_cast<std::int32_t>(std::ftell(ScriptFile));
    const char* first = Tokens[0];
    if (first[0] == ':') {
        if (LabelCount >= kLabelCapacity || std::strlen(first + 1) >= static_cast<std::size_t>(kNameCapacity)) return;
        ScriptLabel& label = Labels[LabelCount++];
        std::memset(label.Name, 0, sizeof label.Name);
        std::strcpy(label.Name, first + 1);
        label.Position = position;
        // Adding is right only if the index holds every earlier label; otherwise it is left behind
        // and FindLabel rebuilds it.
        if (LabelTable.Covered() == LabelCount - 1) LabelTable.Add(Labels, LabelCount - 1);
    } else if (strcasecmp(first, "int") == 0) {
        DeclareVariable(Tokens[1], 0);
    } else if (strcasecmp(first, "menu") == 0) {
        PreScanMenuLine(kMenu, position);
    } else if (strcasecmp(first, "item") == 0) {
        PreScanMenuLine(kItem, position);
    } else if (strcasecmp(first, "itemif") == 0) {
        PreScanMenuLine(kItemIf, position);
    } else if (strcasecmp(first, "endmenu") == 0) {
        PreScanMenuLine(kEndmenu, position);
    } else if (strcasecmp(first, "init") == 0) {
        DeclareSystemFlags();
    }
}

// The menu being built is record MenuCount; ScanItem is its running item
// number. Beyond 100 menus, 10 items or 60 condition tokens a line is
// refused; an item whose condition does not fit is never offered.
void Scenario::PreScanMenuLine(int code, std::int32_t position) {
    if (MenuCount >= kMenuCapacity) return;
    ChoiceMenu& m = Menus[MenuCount];
    switch (code) {
    case kMenu:
        CopyCut(m.MenuName, kNameCapacity, Tokens[1], static_cast<int>(std::strlen(Tokens[1])));
        m.MenuPosition = position;
        ScanItem = 0;
        return;
    case kItem:
        // Item "0" has the fixed slot 0 and does not advance ScanItem; the other items are
        // numbered from 1.
        if (std::strcmp(Tokens[1], "0") == 0) {
            m.ItemPosition[0] = position;
            std::strcpy(m.ItemText[ScanItem], "0");
            return;
        }
        if (ScanItem >= kItemCount) return;
        ++ScanItem;
        m.ItemPosition[ScanItem] = position;
        CopyUnquoted(m.ItemText[ScanItem], kItemTextLength, Tokens[1]);
        return;
    case kItemIf: {
        if (ScanItem >= kItemCount) return;
        const int d = ++ScanItem;
        m.ItemPosition[d] = position;
        // If the line splits into itemif, a, =, 1 and a quoted text, TokenCount is 5, condEnd 4
        // and n 3. Without a quoted last token the whole rest is condition and the text stays
        // empty.
        int condEnd = TokenCount;  // condition: tokens 1 .. condEnd - 1
        if (TokenCount > 1 && Tokens[TokenCount - 1][0] == '"') {
            condEnd = TokenCount - 1;
            CopyUnquoted(m.ItemText[d], kItemTextLength, Tokens[TokenCount - 1]);
        } else {
            m.ItemText[d][0] = 0;
        }
        const int n = condEnd > 1 ? condEnd - 1 : 0;
        // The menu's items share one token pool, so the whole condition is checked before a token
        // is copied: with 58 of 60 used, 3 more are refused and the pool is unchanged.
        bool fits = m.CondTokenCount >= 0 && m.CondTokenCount + n <= kCondTokenCapacity;
        for (int k = 1; fits && k < condEnd; ++k)
            if (std::strlen(Tokens[k]) >= static_cast<std::size_t>(kCondTokenLength)) fits = false;
        // The refused item keeps its number, so the items after it are not renumbered.
        if (!fits) {
            m.ItemText[d][0] = 0;
            m.CondCount[d] = 0;
            m.CondFirst[d] = 0;
            return;
        }
        m.CondFirst[d] = m.CondTokenCount;
        m.CondCount[d] = n;
        for (int k = 1; k < condEnd; ++k) std::strcpy(m.CondTokens[m.CondTokenCount++], Tokens[k]);
        return;
    }
    case kEndmenu:
        m.EndMenuPosition = position;
        ++MenuCount;
        return;
    default:
        return;
    }
}

bool Scenario::ReadStatement() {
    ReadResult r = ::ReadStatement(LineBuffer, kStatementCapacity, FileMode, ScriptFile);
    if (r == ReadResult::EndMarker) {
        // The end of the story: the game ends and reading goes on where the
        // end procedure left the file.
        EndGame(1);
        StatementPos = static_cast<std::int32_t>(std::ftell(ScriptFile));
        // Read again once only; a second end marker returns false, and the loop comes round to its
        // end checks.
        r = ::ReadStatement(LineBuffer, kStatementCapacity, FileMode, ScriptFile);
    }
    if (r != ReadResult::Statement) return false;
    NormaliseLine(LineBuffer, FileMode);
    return true;
}

void Scenario::SplitStatement() {
    // Emptying the slots lets a handler read Tokens[1] or Tokens[2] of a short statement and find
    // an empty string, not a leftover.
    for (int i = 0; i < kMaxTokens; ++i) {
        Tokens[i][0] = 0;
        CommaAfter[i] = 0;
    }
    TokenCount = 0;
    for (int i = 0; i < kMaxTokens; ++i) {
        const char* token;
        int comma;
        // The first call starts past the "#", so Tokens[0] is the bare command word; null asks for
        // the next token of the same line.
        const int n = Tokenizer.NextToken(i == 0 ? LineBuffer + 1 : nullptr, &token, &comma);
        if (n < 0) break;
        CopyCut(Tokens[i], kTokenCapacity, token, n);
        CommaAfter[i] = comma;
        ++TokenCount;
    }
}

const CommandRow& Scenario::Classify() {
    SplitStatement();
    return FindCommand(Tokens, TokenCount);
}

int Scenario::FindLabel(const char* name) {
    const int count = std::clamp(LabelCount, 0, kLabelCapacity);
    if (LabelTable.Covered() != count) LabelTable.Rebuild(Labels, count);
    return LabelTable.Find(Labels, name);
}

void Scenario::GotoLabel(const char* name) {
    const int i = FindLabel(name);
    // An unknown label changes nothing, and the script runs on with the next statement.
    if (i < 0) return;
    // The jump may pass over the endifs of the open ifs. Left open, an untaken one would go on
    // hiding text at the target.
    if (OpenIfCount > 0) {
        OpenIfCount = 0;
        IfDepth = 0;
        IfStack[0] = 1;
    }
    std::fseek(ScriptFile, Labels[i].Position, SEEK_SET);
}

void Scenario::RunStatementLoop() {
    bool ignoring = false;  // inside a "#mode on" block
    for (;;) {
        if (std::feof(ScriptFile) || std::ferror(ScriptFile) || Terminated()) return;
        // Done before the position is taken, since EndGame may move the file.
        if (EndRequested) {
            EndGame(1);
            EndRequested = 0;
        }
        StatementPos = static_cast<std::int32_t>(std::ftell(ScriptFile));
        PublishedPos.store(StatementPos, std::memory_order_relaxed);
        if (!ReadStatement()) continue;
        // Tested ahead of the ignore and branch checks, since "#mode off" must be seen inside the
        // block it ends. In "#mode on" the word starts at offset 6, hence the minimum lengths 8
        // and 9.
        if (strncasecmp(LineBuffer, "#mode", 5) == 0) {
            const std::size_t n = std::strlen(LineBuffer);
            if (n >= 8 && strncasecmp(LineBuffer + 6, "on", 2) == 0) {
                ignoring = true;
                if (TraceFile) Trace();
                continue;
            }
            if (n >= 9 && strncasecmp(LineBuffer + 6, "off", 3) == 0) {
                ignoring = false;
                if (TraceFile) Trace();
                continue;
            }
        }
        if (ignoring) continue;
        if (LineBuffer[0] != '#') {
            // Hides text only; "#" lines reach RunCommand even in an untaken branch.
            if (CaseSkip[CaseLevel] != 0 || (OpenIfCount != 0 && !BranchActive())) continue;
            if (TraceFile) Trace();
            if (LineBuffer[0] == '%') EndPageStatement();
            else ShowTextStatement(LineBuffer);
            continue;
        }
        RunCommand(Classify());
    }
}

// ---- Text and wait commands ------------------------------------------------------

void Scenario::ShowTextStatement(const char* text) {
    if (PageState != 1) {
        PageStartPos = StatementPos;
        PageState = 1;
    }
    char line[kRequestTextCapacity];
    CopyCut(line, sizeof line, text, static_cast<int>(std::strlen(text)));
    if (ReadLines && !ReadLines->Contains(StatementPos)) {
        Reader.PageUnread = 1;
        // A skip of read text stops before it.
        if (Host.Text.InSkipMode()) Handover([this] { Host.Text.UnreadLine(); });
    }
    // Lines beyond the capacity are still shown, but their positions are not noted.
    if (ShownLineCount < kShownLineCapacity) ShownLines[ShownLineCount++] = StatementPos;
    Handover([&] { Host.Text.ShowText(line); });
}

void Scenario::EndPageStatement() {
    bool clear = false;
    if (PageState != 1) {
        // Nothing shown since the last page end: this page is empty.
        PageStartPos = StatementPos;
        clear = true;
    }
    Handover([&] { Host.Text.PreparePageWait(clear); });
    // The noted lines and the unread mark are cleared after the wait, so they still describe this
    // page while it lasts.
    WaitForUser(Wait::PageEnd);
    // A page passed in skip mode was not read (or was read before).
    ShownLineCount = 0;
    Reader.PageUnread = 0;
    for (int i = 0; i < 4; ++i) Handover([this] { Host.Text.NextTextLine(); });
    PageState = 0;
}

void Scenario::PrintStatement() {
    char text[kTokenCapacity];
    CopyUnquoted(text, sizeof text, Tokens[1]);
    ShowTextStatement(text);
}

void Scenario::PrintcrStatement() { EndPageStatement(); }

void Scenario::PauseStatement() {
    if (!Host.Text.InSkipMode()) Clock::Sleep(static_cast<std::uint32_t>(LeadingNumber(Tokens[1])) * kScriptTimeUnit);
}

void Scenario::TextWaitStatement() {
    // Multiplied as unsigned because a large number then wraps, where signed overflow would be
    // undefined.
    const auto ms = static_cast<std::int32_t>(static_cast<std::uint32_t>(LeadingNumber(Tokens[2])) * kScriptTimeUnit);
    Handover([&] { Host.Text.SetCharDelay(ms); });
}

void Scenario::TextLwaitStatement() {
    const auto ms = static_cast<std::int32_t>(static_cast<std::uint32_t>(LeadingNumber(Tokens[2])) * kScriptTimeUnit);
    Handover([&] { Host.Pictures.SetEffectPause(ms); });
}

void Scenario::TextFrameOnStatement() { Handover([this] { Host.Text.SetTextMode(true); }); }
void Scenario::TextFrameOffStatement() { Handover([this] { Host.Text.SetTextMode(false); }); }
