// SPDX-License-Identifier: GPL-3.0-or-later
// kador-tool lint: what a script would get wrong when the player runs it.
//
//   lint [--utf8] [--game DIR] SCRIPT
//
// The script is read with the player's own reader (any of the three storage
// forms; --utf8: a UTF-8 source as "pack --utf8" takes it), split with its
// tokenizer, classified with its command table and pre-scanned by the
// interpreter itself; each statement's arguments are found and checked by
// its row's argument layout. The game folder (default: the script's folder)
// is where pictures (Graphics/) and music and sound effects (music/) are
// looked for, in any letter case as the player finds them.
//
// Each finding is one line on standard output, "SCRIPT:LINE: what: the
// statement as written". Exit status: 0 clean, 1 findings, 2 usage or an
// unreadable script.
#include <strings.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graphics/PictureFormat.h"
#include "interp/ChoiceMenu.h"
#include "interp/Host.h"
#include "interp/Reader.h"
#include "interp/Scenario.h"
#include "interp/ScriptForms.h"
#include "platform/Bitmap.h"
#include "platform/Encoding.h"
#include "platform/Files.h"
#include "platform/Sjis.h"
#include "tools/Commands.h"

namespace {

// Expression tokens are copied into 32-byte fields by the evaluator.
constexpr std::size_t kExpressionTokenLength = 31;
constexpr std::size_t kTextLineLength = kRequestTextCapacity - 1;
constexpr std::size_t kPictureNameLength = 127;  // the picture file member (click maps)
constexpr std::size_t kLayerNameLength = 13;     // a page's layer list keeps 13 characters
constexpr std::size_t kMusicNameLength = 13;     // the current music name holds 13 bytes
constexpr int kShownChoices = 8;                 // the message window's choice cells
constexpr int kIfLevels = Scenario::kIfCapacity - 1;

// A host for an interpreter that only pre-scans: it is never asked anything.
class ScanHost final : public TextRole, public PictureRole, public SoundRole, public SceneRole, public SessionRole {
public:
    ScenarioHost Roles() { return ScenarioHost{*this, *this, *this, *this, *this}; }
    ReaderWait Reader;

    bool InSkipMode() const override { return true; }
    void SetSkipMode(std::uint8_t) override {}
    void ShowText(const char*) override {}
    void PreparePageWait(bool) override {}
    void NextTextLine() override {}
    void BeginChoices(bool, bool) override {}
    void ShowChoices(const ChoiceList&) override {}
    void SetTextMode(bool) override {}
    void ApplyWindowState(std::int32_t) override {}
    void ClearMessageWindow(int) override {}
    void SetTextSpeed(bool) override {}
    void SetCharDelay(std::int32_t) override {}
    void LoadPage(std::int32_t, const char*) override {}
    void SetPageLayer(std::int32_t, std::int32_t, const char*, std::int32_t, std::int32_t) override {}
    void SetPageLayerOpacity(std::int32_t, std::int32_t, std::int32_t) override {}
    void SetPageView(const PageView&) override {}
    void LoadClickMap(const char*) override {}
    void ClearPage(std::int32_t, std::uint32_t) override {}
    void CopyPage(std::int32_t, std::int32_t) override {}
    void CopyBlock(const BlockCopy&) override {}
    void TypeCaption(std::int32_t, std::int32_t, std::int32_t, const char*) override {}
    void LineWipe(std::int32_t, std::int32_t, std::int32_t) override {}
    void PatternDissolve(std::int32_t, std::int32_t, std::int32_t) override {}
    void ColourFade(std::int32_t, std::int32_t, std::int32_t) override {}
    void CrossFade(std::int32_t, std::int32_t, std::int32_t) override {}
    void MaskWipe(std::int32_t, std::int32_t, std::int32_t) override {}
    void StoreEffectOperands(std::int32_t, std::int32_t, std::int32_t) override {}
    void ScrollPicture(const ScrollRequest&) override {}
    void SetEffectPause(std::int32_t) override {}
    void SpeedTest() override {}
    void SetSpeedTestTime(std::int32_t) override {}
    void MusicCommand(std::int32_t, const char*, std::int32_t) override {}
    void SoundCommand(std::int32_t, const char*) override {}
    void ApplyStoredMusicSource(std::uint8_t) override {}
    void ShowLogo() override {}
    void PlayCallScene(std::int32_t) override {}
    void PlayStaffRoll() override {}
    std::int32_t ShowTitleMenu(std::int32_t) override { return 0; }
    void EnableSaveLoad(bool) override {}
    void DoPopup(bool) override {}
    void QuitGame() override {}
    void WriteSystemFlags() override {}
    void ShowErrorBox(const char*) override {}
    void HaltProgram(int) override {}
    void ScenarioFinished() override {}
};

struct Statement {
    int Line = 0;           // line (text forms) or record (form 2), from 1
    std::int32_t After = 0; // script position after it, as the pre-scan records it
    std::string Written;    // as written, without its line end
    std::string Text;       // normalised, as the player sees it
    bool Ignored = false;   // inside a "#mode on" block: never run
    int Code = 0;           // command code; 0 for a text line
    const CommandRow* Row = nullptr;  // its form (commands)
    ArgumentSpans Args;     // where its arguments stand, by the form's layout
    std::vector<std::string> Tokens;
    int TokenCount = 0;
    bool Command() const { return !Text.empty() && Text[0] == '#'; }
    const char* Token(int i) const {
        return i >= 0 && i < TokenCount ? Tokens[static_cast<std::size_t>(i)].c_str() : "";
    }
    const char* Arg(int i) const { return Args.Given(i) ? Token(Args.First[i]) : ""; }
};

bool Equal(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

std::string Unquoted(const char* token) {
    const std::size_t n = std::strlen(token);
    return n < 2 ? std::string() : std::string(token + 1, n - 2);
}

// A quoted file name as the graphic and music commands take it: the first
// character dropped and a closing quote.
std::string QuotedName(const char* token) {
    const char* text = token[0] ? token + 1 : token;
    std::size_t n = std::strlen(text);
    if (n > 0 && text[n - 1] == '"') --n;
    return std::string(text, n);
}

// What the player shows of a story line: 127 bytes, cut after the last whole
// character.
std::string Shows(const std::string& text) {
    char shown[kRequestTextCapacity];
    CopyCut(shown, sizeof shown, text.data(), static_cast<int>(text.size()));
    return shown;
}

// A number or a name: a token that is no operator.
bool IsValueToken(const char* t) {
    return t[0] && !std::strchr("!&()*+-/<=>[]|", t[0]) && strcasecmp(t, "and") != 0 && strcasecmp(t, "or") != 0;
}

// The form's words as a reader writes them: "graphic layer", "if".
std::string FormName(const CommandRow& row) {
    std::string name;
    for (int w = 0; w < row.WordCount(); ++w) name += (w ? " " : "") + std::string(row.Words[w]);
    return name;
}

class Linter {
public:
    Linter(std::string scriptName, std::string gameFolder)
        : ScriptName(std::move(scriptName)), GameFolder(std::move(gameFolder)),
          Scan(std::make_unique<Scenario>(Host.Roles(), Host.Reader, GameFolder.c_str(), Scenario::Unstarted{})) {}

    // Reads the statements of the script held in bytes and pre-scans it as
    // the player does; false (with a message) when nothing can be read.
    bool Read(std::vector<std::uint8_t>& bytes);
    void Check();
    // Writes the findings, sorted by line, one a line.
    void Print() const;
    int Findings() const { return static_cast<int>(Found.size()); }

private:
    std::string ScriptName, GameFolder;
    std::vector<Statement> Statements;
    struct Finding {
        int Line;
        std::string Text;  // UTF-8, control characters escaped
    };
    std::vector<Finding> Found;
    // The line ends make the rest of the script unreadable to the player:
    // that one finding says so, and nothing else is checked.
    bool Unreadable = false;
    // The interpreter whose pre-scan built the labels, variables and menus.
    ScanHost Host;
    std::unique_ptr<Scenario> Scan;

    // Structure of the statements that run (indexes into Statements).
    std::vector<int> IfEnd;        // per "if" block: its "endif"; per else/elseif: their "endif"
    std::vector<std::vector<int>> IfBranches;  // per "if" block: where each branch begins
    std::vector<int> MenuEnd;      // per statement inside a menu: the menu's "endmenu" line
    std::vector<std::vector<int>> MenuItems;   // per "menu": where each item's branch begins
    std::vector<int> NextCase;     // per case marker: the next case marker or item line

    void Report(int line, const std::string& written, const std::string& what);
    void Report(const Statement& s, const std::string& what) { Report(s.Line, s.Written, what); }
    void CheckDeclarations();
    void CheckMenus();
    void CheckMenuItems(const Statement& menu, const ChoiceMenu& record);
    void CheckStatements();
    void CheckArguments(const Statement& s);
    void CheckText(const Statement& s, const std::string& text, const char* what);
    void CheckStoryLine(const Statement& s, const std::string& text, int* pageLines);
    void CheckExpression(const Statement& s, int first, int last);
    void CheckVariable(const Statement& s, const char* name, const char* role);
    // What a named file is for: its name's limit and what its content must be.
    enum class FileUse { Sound, Music, Overlay, Background, ClickMap };
    void CheckFile(const Statement& s, FileUse use, const std::string& name);
    void CheckPicture(const Statement& s, FileUse use, const std::string& name, const std::string& path);
    struct PictureFacts {
        bool Picture = false;  // a picture the player draws
        bool ClickMap = false; // a 4-bit BMP the click wait reads
        bool Png = false;
        int Width = 0, Height = 0;
    };
    std::map<std::string, PictureFacts> Pictures;  // by path: each file read once
    std::vector<bool> ScrollSources = std::vector<bool>(8, false);  // pages a scroll moves
    void CheckLabel(const Statement& s, const char* verb, const char* name);
    void CheckSubroutines();
    bool ReachesEndWithoutReturn(int start);
    void Successors(int i, std::vector<int>& next) const;
    void CheckStoryPaths();

    // The statement index after which the pre-scan recorded position, or -1.
    int StatementAfter(std::int32_t position) const {
        const auto it = std::lower_bound(Statements.begin(), Statements.end(), position,
                                         [](const Statement& s, std::int32_t p) { return s.After < p; });
        return it != Statements.end() && it->After == position ? static_cast<int>(it - Statements.begin()) : -1;
    }
    // The first label of that name in the pre-scan's table, as a jump finds it; -1 for none.
    int LabelIndex(const char* name) const {
        for (int i = 0; i < Scan->LabelCount; ++i)
            if (Equal(Scan->Labels[i].Name, name)) return i;
        return -1;
    }
    // The statement a jump to that label goes on with; -1 for none.
    int LabelTarget(const char* name) const {
        const int i = LabelIndex(name);
        if (i < 0) return -1;
        const int k = StatementAfter(Scan->Labels[i].Position);
        return k < 0 ? static_cast<int>(Statements.size()) : k + 1;
    }
    bool Declared(const char* name) const {
        for (int i = 0; i < Scan->VariableCount; ++i)
            if (Equal(Scan->Variables[i].Name, name)) return true;
        return false;
    }
    bool Operand(const char* token) const;
};

// Shift_JIS text as UTF-8 for a terminal: control characters (which no
// Shift_JIS character contains) are written as \xNN.
std::string Shown(const std::string& sjis) {
    std::string escaped;
    for (char ch : sjis) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            escaped += hex;
        } else {
            escaped += ch;
        }
    }
    return SjisToUtf8(escaped);
}

void Linter::Report(int line, const std::string& written, const std::string& what) {
    Found.push_back({line, ScriptName + ":" + std::to_string(line) + ": " + Shown(what) + ": " + Shown(written)});
}

void Linter::Print() const {
    std::vector<Finding> sorted = Found;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Finding& a, const Finding& b) { return a.Line < b.Line; });
    for (const Finding& f : sorted) std::printf("%s\n", f.Text.c_str());
}

bool Linter::Read(std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) return true;  // nothing to run, nothing wrong
    std::FILE* stream = fmemopen(bytes.data(), bytes.size(), "rb");
    if (!stream) return false;
    const int form = ScriptForms::DetectForm(stream);
    std::fseek(stream, form == ScriptForms::kRecords ? 2 : 0, SEEK_SET);
    // Line numbers of the text forms: the newlines before a statement.
    std::vector<long> lineStarts{0};
    int loneReturns = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') lineStarts.push_back(static_cast<long>(i + 1));
        if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) ++loneReturns;
    }
    if (form != ScriptForms::kRecords && lineStarts.size() == 1 && loneReturns > 0) {
        // Lines ending in CR alone: the player reads runs of 1023 bytes.
        Report(1, "(" + std::to_string(loneReturns) + " lines)",
               "lines end in CR alone: the player needs CR LF and reads the script as a few long statements");
        Unreadable = true;
        std::fclose(stream);
        return true;
    }
    bool ignoring = false;
    int record = 0;
    int bareLineFeeds = 0, firstBare = 0;
    char buffer[kStatementCapacity];
    for (;;) {
        const long position = std::ftell(stream);
        const ReadResult r = ReadStatement(buffer, kStatementCapacity, form, stream);
        if (r == ReadResult::EndOfFile) break;
        Statement s;
        s.After = static_cast<std::int32_t>(std::ftell(stream));
        if (form == ScriptForms::kRecords) {
            s.Line = ++record;
        } else {
            s.Line = static_cast<int>(std::upper_bound(lineStarts.begin(), lineStarts.end(), position) -
                                      lineStarts.begin());
        }
        if (r == ReadResult::EndMarker) {
            if (std::fgetc(stream) != EOF)
                Report(s.Line, "(end marker)", "an end marker ends the game here; the rest of the script is never read");
            break;
        }
        s.Written = buffer;
        if (form == ScriptForms::kSubstituted)
            for (char& c : s.Written) c = static_cast<char>(ScriptForms::Decode[static_cast<unsigned char>(c)]);
        const bool bareLineFeed = !s.Written.empty() && s.Written.back() == '\n';
        if (bareLineFeed) {
            s.Written.pop_back();
            if (bareLineFeeds++ == 0) firstBare = s.Line;
        } else if (form != ScriptForms::kRecords && std::ftell(stream) < static_cast<long>(bytes.size()) &&
                   std::strlen(buffer) + 1 >= static_cast<std::size_t>(kStatementCapacity)) {
            Report(s, "a line over 1023 bytes: the player reads it as two statements");
        }
        NormaliseLine(buffer, form);
        s.Text = buffer;
        if (strncasecmp(buffer, "#mode", 5) == 0) {
            const std::size_t n = std::strlen(buffer);
            if (n >= 8 && strncasecmp(buffer + 6, "on", 2) == 0) ignoring = true;
            else if (n >= 9 && strncasecmp(buffer + 6, "off", 3) == 0) ignoring = false;
        }
        s.Ignored = ignoring;
        if (s.Command()) {
            StatementTokenizer tokenizer;
            char tokens[kMaxTokens][kTokenCapacity] = {};
            std::int32_t commas[kMaxTokens] = {};
            for (int i = 0; i <= kMaxTokens; ++i) {
                const char* token;
                int comma;
                const int n = tokenizer.NextToken(i == 0 ? buffer + 1 : nullptr, &token, &comma);
                if (n < 0) break;
                if (i == kMaxTokens) {
                    Report(s, "more than 40 tokens: the player drops the rest");
                    break;
                }
                if (n >= kTokenCapacity) Report(s, "a token over 127 bytes: the player cuts it");
                CopyCut(tokens[i], kTokenCapacity, token, n);
                commas[i] = comma;
                s.Tokens.emplace_back(tokens[i]);
                s.TokenCount = i + 1;
            }
            s.Row = &Scenario::FindCommand(tokens, s.TokenCount);
            s.Code = s.Row->Code;
            s.Args = s.Row->Locate(tokens, commas, s.TokenCount);
        }
        Statements.push_back(std::move(s));
    }
    if (bareLineFeeds > 0) {
        Report(firstBare, "(" + std::to_string(bareLineFeeds) + " lines)",
               "lines end in LF alone: the player needs CR LF and keeps the LF as part of the statement");
        // Every line so: that is the one finding.
        if (bareLineFeeds + 1 >= static_cast<int>(Statements.size())) {
            Found.erase(Found.begin(), Found.end() - 1);
            Unreadable = true;
        }
    }
    // The interpreter's own pre-scan over the same bytes.
    Scan->ScriptFile = stream;
    Scan->FileMode = form;
    Scan->PreScan();
    Scan->ScriptFile = nullptr;
    std::fclose(stream);
    return true;
}

// What the pre-scan did with the labels and declarations: each is looked up
// in the tables it built, and one it did not keep says why.
void Linter::CheckDeclarations() {
    for (const Statement& s : Statements) {
        if (!s.Command()) continue;
        const char* first = s.Token(0);
        if (first[0] == ':') {
            const char* name = first + 1;
            int entry = -1, earlier = -1;
            for (int i = 0; i < Scan->LabelCount && entry < 0; ++i) {
                if (Scan->Labels[i].Position == s.After) entry = i;
                else if (earlier < 0 && Equal(Scan->Labels[i].Name, name)) earlier = i;
            }
            if (entry < 0) {
                if (std::strlen(name) >= static_cast<std::size_t>(kNameCapacity))
                    Report(s, "a label name over 39 characters: the player does not keep it");
                else if (Scan->LabelCount >= Scenario::kLabelCapacity)
                    Report(s, "more than 500 labels: the player does not keep this one");
                else
                    Report(s, "the player's pre-scan does not see this label: write \"#:\" and the name");
            } else if (earlier >= 0) {
                const int k = StatementAfter(Scan->Labels[earlier].Position);
                Report(s, "the label \"" + std::string(name) + "\" is defined twice (first at line " +
                              std::to_string(k >= 0 ? Statements[static_cast<std::size_t>(k)].Line : 0) +
                              "); jumps go to the first");
            }
        } else if (Equal(first, "int")) {
            const char* name = s.Token(1);
            if (!name[0]) Report(s, "a declaration without a name");
            else if (Declared(name)) continue;
            else if (std::strlen(name) >= static_cast<std::size_t>(kNameCapacity))
                Report(s, "a variable name over 39 characters: the player does not declare it");
            else if (s.Text[1] != 'i')
                Report(s, "the player's pre-scan reads \"#int\" only in lower case: \"" + std::string(name) +
                              "\" is not declared");
            else Report(s, "more than 500 variables: the player does not declare this one");
        }
    }
}

// What the reader can pick from a complete menu: the message window shows 8
// items at most (items with conditions may never be offered together), and
// a menu without an item (and no cancel item) waits for ever.
void Linter::CheckMenuItems(const Statement& menu, const ChoiceMenu& record) {
    int always = 0, texts = 0, automatic = 0;
    for (int d = 1; d <= ChoiceMenu::kItemCount; ++d) {
        if (record.ItemPosition[d] == 0) continue;
        if (record.ItemText[d][0]) {
            ++texts;
            if (record.CondCount[d] == 0) ++always;
        } else if (record.CondCount[d] > 0) {
            ++automatic;
        }
    }
    if (always > kShownChoices)
        Report(menu, "a menu of " + std::to_string(always) +
                         " items: the message window shows 8 at most, so the items after the 8th are never "
                         "offered (split the menu, or give some items conditions)");
    if (texts == 0 && automatic == 0 && !record.ItemText[0][0])
        Report(menu, "a menu without items: the player waits for a pick the reader cannot make (add an item)");
}

// The menus as written, against the records the pre-scan made of them:
// every "menu", "item", "itemif" and "endmenu" line, wherever it stands.
void Linter::CheckMenus() {
    bool menuOpen = false;
    int menuLine = 0, items = 0;
    const Statement* menuStatement = nullptr;
    const ChoiceMenu* record = nullptr;  // the record of the open menu, if the player kept it
    for (const Statement& s : Statements) {
        if (s.Code != kMenu && s.Code != kItem && s.Code != kItemIf && s.Code != kEndmenu) continue;
        const char* first = s.Token(0);
        if (s.Text[1] < 'a' || s.Text[1] > 'z') {
            Report(s, "the player's pre-scan reads \"#" + std::string(FormName(*s.Row)) +
                          "\" only in lower case: this line is not part of a menu");
            continue;
        }
        if (s.Code == kMenu) {
            if (menuOpen)
                Report(s, "a menu inside the menu of line " + std::to_string(menuLine) +
                              ", which has no endmenu before it");
            menuOpen = true;
            menuLine = s.Line;
            menuStatement = &s;
            items = 0;
            record = nullptr;
            const int last = std::min(Scan->MenuCount, Scenario::kMenuCapacity - 1);
            for (int m = 0; m <= last && !record; ++m)
                if (Scan->Menus[m].MenuPosition == s.After) record = &Scan->Menus[m];
            // A record overwritten by a later menu line: that line's finding says why.
            if (!record) {
                if (Scan->MenuCount >= Scenario::kMenuCapacity)
                    Report(s, "more than 100 menus: the player does not keep this one");
            } else if (std::strlen(s.Arg(0)) > std::strlen(record->MenuName)) {
                Report(s, "a menu name over 39 characters: the player cuts it");
            }
            continue;
        }
        if (s.Code == kEndmenu) {
            if (!menuOpen) Report(s, "endmenu without a menu");
            else if (record && menuStatement) CheckMenuItems(*menuStatement, *record);
            menuOpen = false;
            continue;
        }
        const bool conditional = s.Code == kItemIf;
        if (!menuOpen) {
            Report(s, std::string(first) + " outside a menu");
            continue;
        }
        if (!conditional && std::strcmp(s.Token(1), "0") == 0) {
            if (items > 0) Report(s, "the cancel item (item 0) after other items: it renames the item before it");
            continue;
        }
        ++items;
        int d = 0;
        if (record)
            for (int k = 1; k <= ChoiceMenu::kItemCount && !d; ++k)
                if (record->ItemPosition[k] == s.After) d = k;
        if (!d) {
            if (record) Report(s, "more than 10 items in a menu: the player does not keep this one");
            continue;
        }
        const std::string text = Unquoted(s.Arg(conditional ? 1 : 0));
        if (!conditional && s.Token(1)[0] != '"') Report(s, "an item without a quoted text");
        if (conditional && s.Args.Given(0) && record->CondCount[d] == 0) {
            Report(s, "the condition does not fit the menu's table (60 tokens of 19 characters): "
                      "the item is never offered");
        } else if (text.size() >= static_cast<std::size_t>(ChoiceMenu::kTextCapacity)) {
            Report(s, "an item text over 39 bytes: the player cuts it");
        }
        CheckText(s, text, "item text");
    }
    if (menuOpen && menuStatement) Report(*menuStatement, "a menu without an endmenu");
}

void Linter::CheckText(const Statement& s, const std::string& text, const char* what) {
    std::size_t i = text.compare(0, 2, "$$") == 0 ? 2 : 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsLeadByte(c)) {
            i += 2;  // a lead byte at the very end shows nothing
            continue;
        }
        char shown[8];
        if (c >= 0x20 && c < 0x7F) std::snprintf(shown, sizeof shown, "\"%c\"", c);
        else std::snprintf(shown, sizeof shown, "0x%02X", c);
        Report(s, std::string("a half-width character ") + shown + " in the " + what +
                      ": the player shows only full-width characters and stops");
        return;
    }
}


bool Linter::Operand(const char* t) const {
    if (!t[0] || (t[0] >= '0' && t[0] <= '9')) return true;
    if (std::strchr("!&()*+-/<=>[]|", t[0])) return true;
    if (Equal(t, "and") || Equal(t, "or")) return true;
    std::int32_t value;
    return Scan->LookupOperand(t, value);
}

void Linter::CheckExpression(const Statement& s, int first, int last) {
    for (int i = first; i <= last && i < s.TokenCount; ++i) {
        const char* t = s.Token(i);
        if (std::strlen(t) > kExpressionTokenLength && !(t[0] >= '0' && t[0] <= '9')) {
            Report(s, "\"" + std::string(t) + "\" is over 31 characters: expressions cut it");
            continue;
        }
        // An operator joined to its neighbour: "=1", "<2", "a>" (the evaluator
        // reads the operator alone and loses the rest, or the name).
        const std::size_t n = std::strlen(t);
        const bool word = std::strcmp(t, "<>") == 0 || std::strcmp(t, "<=") == 0 || std::strcmp(t, ">=") == 0;
        if (n > 1 && !word && (std::strchr("=<>", t[0]) || t[n - 1] == '>')) {
            Report(s, "\"" + std::string(t) + "\" joins an operator to what stands next to it: write blanks around "
                      "the operator");
            continue;
        }
        if (!Operand(t)) Report(s, "\"" + std::string(t) + "\" is not a declared variable");
    }
}

void Linter::CheckVariable(const Statement& s, const char* name, const char* role) {
    if (!name[0]) Report(s, std::string("no variable for the ") + role);
    else if (!Declared(name))
        Report(s, "\"" + std::string(name) + "\" is not a declared variable: the " + role + " is lost");
}

// Bytes ≥ 0x80 that do not make Shift_JIS characters.
bool ValidSjis(const std::string& name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x80 || (c >= 0xA1 && c <= 0xDF)) continue;  // ASCII, half-width katakana
        if (!IsLeadByte(c) || i + 1 >= name.size()) return false;
        const unsigned char t = static_cast<unsigned char>(name[++i]);
        if (t < 0x40 || t == 0x7F || t > 0xFC) return false;
    }
    return true;
}

void Linter::CheckFile(const Statement& s, FileUse use, const std::string& name) {
    const bool picture = use == FileUse::Overlay || use == FileUse::Background || use == FileUse::ClickMap;
    const char* folder = picture ? "Graphics" : "music";
    if (name.empty()) {
        Report(s, "no file name");
        return;
    }
    if (use == FileUse::Overlay || use == FileUse::Background) {
        if (name.size() > kLayerNameLength) {
            Report(s, "the name is over 13 bytes: a page keeps only \"" + name.substr(0, kLayerNameLength) +
                          "\" of it and finds no picture when it is built again (shorten the file's name)");
            return;
        }
    } else if (name.size() > (use == FileUse::ClickMap ? kPictureNameLength : kMusicNameLength)) {
        Report(s, "the name is over " + std::to_string(use == FileUse::ClickMap ? kPictureNameLength : kMusicNameLength) +
                      " bytes: the player cuts it");
        return;
    }
    if (!StaysInFolder(name.c_str())) {
        Report(s, "\"" + name + "\" leaves the " + folder + " folder: the player finds no file");
        return;
    }
    if (!ValidSjis(name)) {
        Report(s, "the name holds bytes that are not Shift_JIS: the player matches names byte for byte and finds "
                  "no file (write the script in Shift_JIS, or pack a UTF-8 source with --utf8)");
        return;
    }
    const std::string path = GameFolder + folder + "/" + name;
    if (!FileExists(path.c_str())) {
        std::string what = "no file \"" + name + "\" in " + GameFolder + folder + "/";
        const std::string utf8 = GameFolder + folder + "/" + SjisToUtf8(name);
        if (utf8 != path && FileExists(utf8.c_str()))
            what += " (the file is named in UTF-8; the player looks for the Shift_JIS bytes, so rename it)";
        Report(s, what);
        return;
    }
    if (picture) CheckPicture(s, use, name, path);
}

// The picture's content: one the player reads, and for a background the
// size of the screen.
void Linter::CheckPicture(const Statement& s, FileUse use, const std::string& name, const std::string& path) {
    auto found = Pictures.find(path);
    if (found == Pictures.end()) {
        PictureFacts facts;
        std::vector<std::uint8_t> bytes;
        std::FILE* f = OpenFile(path.c_str(), "rb");
        if (f) {
            std::fclose(f);
            ReadWholeFile(ResolvePath(path.c_str()).c_str(), bytes, PictureMaxFileSize);
        }
        facts.Png = bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG", 4) == 0;
        RgbaImage image;
        if (!bytes.empty() && DecodePicture(bytes, image)) {
            facts.Picture = true;
            facts.Width = image.Width;
            facts.Height = image.Height;
        }
        TBitmap map;
        facts.ClickMap = !bytes.empty() && map.LoadBmp(bytes.data(), bytes.size()) && map.PixelFormat() == TPixelFormat::pf4bit;
        found = Pictures.emplace(path, facts).first;
    }
    const PictureFacts& facts = found->second;
    if (use == FileUse::ClickMap) {
        if (!facts.ClickMap)
            Report(s, "\"" + name + "\" is not a 4-bit (16-colour) Windows BMP, the only click map the player reads: "
                      "save it as one (each colour index 1 to 15 a region, 0 none)");
        return;
    }
    if (!facts.Picture) {
        Report(s, "\"" + name + "\" is not a picture the player reads (its own format or a Windows BMP)" +
                      std::string(facts.Png ? ": convert it with \"kador-tool encode IN.png Graphics/NAME.gsa\""
                                            : ": encode it from a PNG with \"kador-tool encode\""));
        return;
    }
    if (use != FileUse::Background || (facts.Width == 640 && facts.Height == 480)) return;
    const bool smaller = facts.Width <= 640 && facts.Height <= 480;
    const std::int32_t page = s.Args.Given(0) ? LeadingNumber(s.Arg(0)) : 0;
    // A picture larger than the screen is what a scroll moves through.
    if (!smaller && page >= 0 && page < 8 && ScrollSources[static_cast<std::size_t>(page)]) return;
    Report(s, "a background of " + std::to_string(facts.Width) + " x " + std::to_string(facts.Height) +
                  ": the screen is 640 x 480, so " +
                  (smaller ? "part of the page keeps what it showed before" : "the page shows only its top-left part"));
}

void Linter::CheckLabel(const Statement& s, const char* verb, const char* name) {
    if (!name[0]) Report(s, std::string(verb) + " without a label");
    else if (LabelTarget(name) < 0)
        Report(s, std::string(verb) + " to the missing label \"" + name + "\": the player goes on with the next line");
}

// The arguments of one statement, each by its kind in the form's layout.
void Linter::CheckArguments(const Statement& s) {
    const CommandRow& row = *s.Row;
    const ArgLayout& layout = row.Args;
    for (int i = 0; i < layout.Count; ++i) {
        const ArgKind kind = layout.Kinds[i];
        if (!s.Args.Given(i)) {
            if (i >= layout.Required) continue;
            if (kind == ArgKind::Condition) Report(s, FormName(row) + " without a condition");
            else if (kind == ArgKind::Label) CheckLabel(s, row.Words[0], "");
            else if (kind == ArgKind::Variable) CheckVariable(s, "", s.Code == kKeySense ? "click" : "region clicked");
            continue;
        }
        const int first = s.Args.First[i], last = s.Args.Last[i];
        if (layout.Commas) {
            CheckExpression(s, first, last);
            // Two operands in a row: the comma between them is missing.
            for (int t = first; t < last; ++t) {
                if (!IsValueToken(s.Token(t)) || !IsValueToken(s.Token(t + 1))) continue;
                std::string joined;
                for (int u = first; u <= last; ++u) joined += (u > first ? " " : "") + std::string(s.Token(u));
                Report(s, "a comma missing after \"" + std::string(s.Token(t)) + "\": the player reads \"" + joined +
                              "\" as one expression and the arguments after it as 0 (" + FormName(row) + " takes " +
                              layout.Synopsis + ")");
                break;
            }
            continue;
        }
        const char* token = s.Token(first);
        switch (kind) {
        case ArgKind::Page:
        case ArgKind::Layer:
            if (!ArgumentFits(kind, LeadingNumber(token)))
                Report(s, std::string(kind == ArgKind::Page ? "page " : "layer ") + token +
                              " is not one of 0 to 7: the player ignores the statement");
            break;
        case ArgKind::Effect: {
            const std::int32_t effect = LeadingNumber(token);
            if (!ArgumentFits(kind, effect)) Report(s, "no sound effect of that number (0 to 11)");
            else CheckFile(s, FileUse::Sound, kEffectFiles[effect]);
            break;
        }
        case ArgKind::Picture:
            CheckFile(s,
                      s.Code == kGraphicMap    ? FileUse::ClickMap
                      : s.Code == kGraphicDraw ? FileUse::Background
                                               : FileUse::Overlay,
                      QuotedName(token));
            break;
        case ArgKind::Music:
            CheckFile(s, FileUse::Music, QuotedName(token));
            break;
        case ArgKind::Text: {
            const std::string text = Unquoted(token);
            if (text.size() > kTextLineLength)
                Report(s, "a text of " + std::to_string(text.size()) + " bytes: the player shows the first " +
                              std::to_string(kTextLineLength));
            break;
        }
        case ArgKind::Variable:
            CheckVariable(s, token, s.Code == kKeySense ? "click" : "region clicked");
            break;
        case ArgKind::Label:
            CheckLabel(s, row.Words[0], token);
            break;
        case ArgKind::Jump:
            if (!Equal(token, "return")) CheckLabel(s, token, last > first ? s.Token(last) : "");
            break;
        case ArgKind::Condition:
            CheckExpression(s, first, last);
            break;
        default:
            break;
        }
    }
}

// Statements that leave the message window's page as it is, so the lines
// before and after them are one run: anything else (a page end, a clear, a
// jump, a label, a branch, a menu) ends the run, which keeps the count of
// lines a page holds free of guesses about the way the story took.
bool KeepsPage(int code) {
    switch (code) {
    case kGraphicDraw: case kGraphicLayer: case kGraphicLayerClear: case kGraphicLayerLevel:
    case kGraphicEffect: case kGraphicCls: case kGraphicScroll: case kGraphicCopy: case kGraphicPage:
    case kGraphicCopy2: case kMusicLoad: case kMusicOn: case kMusicOff: case kMusicEffect: case kPause:
    case kTextWait: case kTextLwait: case kTextMemo: case kExec: case kMacro: case kEndm:
        return true;
    default:
        return false;
    }
}

void Linter::CheckStatements() {
    const std::size_t n = Statements.size();
    for (const Statement& s : Statements) {
        if (s.Code != kGraphicScroll || !s.Args.Given(1)) continue;
        const std::int32_t src = LeadingNumber(s.Arg(1));
        if (src >= 0 && src < 8) ScrollSources[static_cast<std::size_t>(src)] = true;
    }
    IfEnd.assign(n, -1);
    IfBranches.assign(n, {});
    MenuEnd.assign(n, -1);
    MenuItems.assign(n, {});
    NextCase.assign(n, -1);
    std::vector<int> ifs;        // open "if" blocks
    int openMenu = -1;           // the "menu" line of the open menu
    std::vector<int> menuBody;   // statements of the open menu
    int openCase = -1;           // the last case marker of the open menu
    int pageLines = 0;           // story lines since the last page end, in a straight run
    bool unreached = false;      // after an END, goto or return, up to the next place a jump may land
    for (std::size_t k = 0; k < n; ++k) {
        const Statement& s = Statements[k];
        const int i = static_cast<int>(k);
        if (s.Ignored) continue;
        if (!s.Command()) {
            if (s.Text[0] == '%' || s.Text == "$") {  // a page end; the window cleared
                pageLines = 0;
                continue;
            }
            if (s.Text.size() > kTextLineLength)
                Report(s, "a text line of " + std::to_string(s.Text.size()) + " bytes: the player shows the first " +
                              std::to_string(kTextLineLength));
            CheckStoryLine(s, Shows(s.Text), unreached ? nullptr : &pageLines);
            continue;
        }
        if (s.Code == kPrint) {
            CheckStoryLine(s, Shows(Unquoted(s.Arg(0))), unreached ? nullptr : &pageLines);
        } else if (!KeepsPage(s.Code) && !(s.Code == kAssignment && s.Token(0)[0] != ':')) {
            pageLines = 0;
            unreached = s.Code == kEnd || s.Code == kRestart || s.Code == kGoto || s.Code == kReturn ||
                        s.Code == kBreakMenu;
        }
        if (openMenu >= 0) menuBody.push_back(i);
        if (s.Code == kAssignment) {
            const char* first = s.Token(0);
            if (s.TokenCount == 0 || first[0] == ':' || Equal(first, "int") || strncasecmp(first, "mode", 4) == 0)
                continue;
            if (s.TokenCount >= 2 && std::strcmp(s.Token(1), "=") == 0) {
                CheckVariable(s, first, "assigned value");
                if (s.TokenCount == 2) Report(s, "an assignment without a value");
                CheckExpression(s, 2, s.TokenCount - 1);
            } else {
                Report(s, "not a statement the player knows: it does nothing");
            }
            continue;
        }
        CheckArguments(s);
        // The block structure: if levels, menus and their case branches.
        switch (s.Code) {
        case kIf:
            if (s.Args.Given(1)) break;  // a one-line if opens no level
            if (static_cast<int>(ifs.size()) >= kIfLevels)
                Report(s, "more than 19 nested if blocks: the player does not open this one");
            ifs.push_back(i);
            IfBranches[k].push_back(i + 1);
            break;
        case kElseif:
        case kElse:
            if (ifs.empty()) {
                Report(s, std::string(s.Code == kElse ? "else" : "elseif") + " without an if");
                break;
            }
            IfBranches[static_cast<std::size_t>(ifs.back())].push_back(i + 1);
            IfEnd[k] = ifs.back();  // resolved to the endif below
            break;
        case kEndif:
            if (ifs.empty()) {
                Report(s, "endif without an if");
                break;
            }
            IfEnd[static_cast<std::size_t>(ifs.back())] = i;
            ifs.pop_back();
            break;
        case kCase:
        case kCaseIf:
        case kDefault:
            if (openCase >= 0) NextCase[static_cast<std::size_t>(openCase)] = i;
            openCase = i;
            break;
        case kItem:
        case kItemIf:
            if (openCase >= 0) NextCase[static_cast<std::size_t>(openCase)] = i;
            openCase = -1;
            if (openMenu >= 0) MenuItems[static_cast<std::size_t>(openMenu)].push_back(i + 1);
            break;
        case kMenu:
            openMenu = i;
            menuBody.clear();
            openCase = -1;
            break;
        case kEndmenu:
            if (openCase >= 0) NextCase[static_cast<std::size_t>(openCase)] = i;
            openCase = -1;
            if (openMenu >= 0) {
                for (int b : menuBody) MenuEnd[static_cast<std::size_t>(b)] = i;
                MenuEnd[static_cast<std::size_t>(openMenu)] = i;
            }
            openMenu = -1;
            menuBody.clear();
            break;
        default:
            break;
        }
    }
    for (int open : ifs) Report(Statements[static_cast<std::size_t>(open)], "if without an endif");
    // else and elseif lead to their block's endif; a block without one runs to the end.
    for (std::size_t k = 0; k < n; ++k) {
        if (Statements[k].Code != kElse && Statements[k].Code != kElseif) continue;
        if (IfEnd[k] >= 0) IfEnd[k] = IfEnd[static_cast<std::size_t>(IfEnd[k])];
    }
}

// A line of story text (shown as the player shows it): its characters, its
// width in the window and its place on the page (pageLines: the lines of
// the page before it; null where no path is known to reach it).
void Linter::CheckStoryLine(const Statement& s, const std::string& text, int* pageLines) {
    CheckText(s, text, "story text");
    if (pageLines && ++*pageLines == 5)
        Report(s, "a fifth line before a page end: the window clears and types it on its first line without a "
                  "wait, so the four before it are gone before they are read (a page holds four lines; "
                  "put a \"%\" line before this one)");
    // Cells of 20 pixels from x = 8 in a window 620 wide; "$$" centres the line.
    const bool centred = text.compare(0, 2, "$$") == 0;
    int characters = 0;
    for (std::size_t i = centred ? 2 : 0; i < text.size(); ++characters)
        i += IsLeadByte(static_cast<unsigned char>(text[i])) ? 2u : 1u;
    const int first = centred ? (37 - static_cast<int>(text.size()) / 2) / 2 : 0;
    const int left = 8 + 20 * first, right = 8 + 20 * (first + characters);
    if (left < 0 || right > 620)
        Report(s, std::string(centred ? "a centred line of " : "a line of ") + std::to_string(characters) +
                      " characters is wider than the message window, which cuts it off (" +
                      (centred ? "25" : "30") + " fit)");
}

// Where the player can go on after statement i (n: past the end of the
// script). The walk follows what the player does: a goto jumps, an if block
// runs one of its branches, a one-line if may jump or not, a gosub comes
// back after its line, a menu runs one of its items and the next item line
// shows it again, a case branch is taken or skipped, the title menu goes on
// or jumps to its two labels, END and restart end the game, and a return
// ends the path.
void Linter::Successors(int i, std::vector<int>& next) const {
    const int n = static_cast<int>(Statements.size());
    auto follow = [&](int to) { next.push_back(to < 0 ? n : to); };
    const std::size_t k = static_cast<std::size_t>(i);
    const Statement& s = Statements[k];
    if (s.Ignored || !s.Command()) {
        follow(i + 1);
        return;
    }
    switch (s.Code) {
    case kReturn:
    case kEnd:
    case kRestart:
        break;
    case kGoto: {
        const int to = LabelTarget(s.Arg(0));
        follow(to >= 0 ? to : i + 1);
        break;
    }
    case kStartmenu:
        for (const char* label : {"STAFFROOM", "SCENES"})
            if (const int to = LabelTarget(label); to >= 0) follow(to);
        follow(i + 1);
        break;
    case kIf: {
        if (s.Args.Given(1)) {
            if (Equal(s.Arg(1), "goto")) {
                const int to = LabelTarget(s.Token(s.Args.Last[1]));
                if (to >= 0 && s.Args.Last[1] > s.Args.First[1]) follow(to);
            }
            follow(i + 1);
            break;
        }
        for (int b : IfBranches[k]) follow(b);
        // Without an else the block may run no branch at all.
        bool hasElse = false;
        for (int b : IfBranches[k])
            if (b - 1 > i && Statements[static_cast<std::size_t>(b - 1)].Code == kElse) hasElse = true;
        if (!hasElse) follow(IfEnd[k] < 0 ? n : IfEnd[k] + 1);
        break;
    }
    case kElse:
    case kElseif:
        // The end of a branch that ran: on after the block.
        follow(IfEnd[k] < 0 ? n : IfEnd[k] + 1);
        break;
    case kMenu:
        for (int item : MenuItems[k]) follow(item);
        if (MenuItems[k].empty()) follow(i + 1);
        break;
    case kItem:
    case kItemIf:
        // The menu is shown again: its items are walked from the menu line.
        if (MenuEnd[k] < 0) follow(i + 1);
        break;
    case kBreakMenu:
        follow(MenuEnd[k] < 0 ? i + 1 : MenuEnd[k] + 1);
        break;
    case kCase:
    case kCaseIf:
    case kDefault:
        follow(i + 1);
        if (s.Code != kDefault && NextCase[k] >= 0) follow(NextCase[k]);
        break;
    default:
        follow(i + 1);
        break;
    }
}

// Whether some path from statement start (the first statement of a
// subroutine) reaches the end of the script without a return.
bool Linter::ReachesEndWithoutReturn(int start) {
    const int n = static_cast<int>(Statements.size());
    std::vector<bool> seen(Statements.size(), false);
    std::vector<int> work{start};
    while (!work.empty()) {
        const int i = work.back();
        work.pop_back();
        if (i >= n) return true;
        if (seen[static_cast<std::size_t>(i)]) continue;
        seen[static_cast<std::size_t>(i)] = true;
        Successors(i, work);
    }
    return false;
}

// The story as it runs from its first statement, calls left out (each comes
// back after its gosub): a return on its way is one without a gosub, where
// the story has run on (or jumped) into a subroutine; and story text that
// every path reaching it shows with the message window off is never seen.
void Linter::CheckStoryPaths() {
    const std::size_t n = Statements.size();
    if (n == 0) return;
    // The message window at each statement, as the states it is reached in:
    // hidden, hidden but to be shown by the next line of text (after "text
    // frame on"), or shown. "text frame off" hides only a shown window.
    constexpr std::uint8_t kHidden = 1, kPending = 2, kShown = 4, kAny = 7;
    std::vector<std::uint8_t> window(n, 0);
    std::vector<std::pair<int, std::uint8_t>> work{{0, kHidden}};
    std::vector<int> next;
    while (!work.empty()) {
        const auto [i, state] = work.back();
        work.pop_back();
        if (i >= static_cast<int>(n)) continue;
        const std::size_t k = static_cast<std::size_t>(i);
        if (window[k] & state) continue;
        window[k] |= state;
        const Statement& s = Statements[k];
        std::uint8_t after = state;
        if (s.Ignored) {
        } else if (s.Code == kTextFrameOn) {
            after = state == kShown ? kShown : kPending;
        } else if (s.Code == kTextFrameOff) {
            after = state == kShown ? kHidden : state;
        } else if ((!s.Command() && s.Text[0] != '%' && s.Text != "$") || s.Code == kPrint) {
            after = state == kPending ? kShown : state;
        } else if (s.Code == kGosub || s.Code == kStartmenu || (s.Code == kIf && Equal(s.Arg(1), "gosub"))) {
            // What a subroutine or the title menu leaves is not followed: any.
            after = kAny;
        }
        next.clear();
        Successors(i, next);
        for (int to : next)
            for (int bit = 1; bit <= 4; bit <<= 1)
                if (after & bit) work.push_back({to, static_cast<std::uint8_t>(bit)});
    }
    for (std::size_t k = 0; k < n; ++k) {
        const Statement& s = Statements[k];
        if (s.Ignored || window[k] == 0) continue;
        if (s.Code == kReturn) {
            std::string into;
            for (std::size_t b = k; b-- > 0 && into.empty();)
                if (const std::string first = Statements[b].Token(0); first.size() > 1 && first[0] == ':')
                    into = first.substr(1);
            Report(s, "the story reaches this return without a gosub" +
                          (into.empty() ? std::string() : " (it runs on into \"" + into + "\")") +
                          ": the player ignores it and reads on (end the story before the subroutine's label, "
                          "with END or a goto)");
        }
        const bool text = !s.Command() ? s.Text[0] != '%' && s.Text != "$" && !s.Text.empty() : s.Code == kPrint;
        if (text && window[k] == kHidden)
            Report(s, "story text while the message window is off: the reader never sees it (\"#text frame on\" "
                      "before it)");
    }
}

void Linter::CheckSubroutines() {
    std::vector<std::string> checked;
    for (const Statement& s : Statements) {
        if (s.Ignored || s.Code == 0) continue;
        const char* target = nullptr;
        if (s.Code == kGosub) target = s.Arg(0);
        if (s.Code == kIf && Equal(s.Arg(1), "gosub") && s.Args.Last[1] > s.Args.First[1])
            target = s.Token(s.Args.Last[1]);
        const int label = target ? LabelIndex(target) : -1;
        if (label < 0) continue;
        const std::string name = Scan->Labels[label].Name;
        bool done = false;
        for (const std::string& c : checked) done = done || Equal(c.c_str(), name.c_str());
        if (done) continue;
        checked.push_back(name);
        if (ReachesEndWithoutReturn(LabelTarget(target)))
            Report(s, "the subroutine \"" + name + "\" can run to the end of the script without a return");
    }
}

void Linter::Check() {
    if (Unreadable) return;
    CheckDeclarations();
    CheckMenus();
    CheckStatements();
    CheckSubroutines();
    CheckStoryPaths();
}

}  // namespace

int RunLint(int argc, char** argv) {
    bool utf8 = false;
    std::string game;
    bool bad = false;
    std::vector<const char*> files;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--utf8") == 0) utf8 = true;
        else if (std::strcmp(argv[i], "--game") == 0 && i + 1 < argc) game = argv[++i];
        else if (argv[i][0] == '-' && argv[i][1]) bad = true;
        else files.push_back(argv[i]);
    }
    if (bad || files.size() != 1) {
        std::fprintf(stderr, "usage: kador-tool lint [--utf8] [--game DIR] SCRIPT\n");
        return 2;
    }
    const std::string script = files[0];
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(script.c_str(), bytes, static_cast<std::size_t>(Scenario::kScriptSizeLimit))) {
        std::fprintf(stderr, "kador-tool: cannot read %s\n", script.c_str());
        return 2;
    }
    if (utf8) {
        std::string text(bytes.begin(), bytes.end());
        if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
        text = Utf8ToSjis(text);
        // A source's lines may end in LF alone, as pack takes them; the
        // script pack writes ends them in CR LF.
        std::string lines;
        for (std::size_t start = 0; start < text.size();) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::size_t stop = end;
            if (stop > start && text[stop - 1] == '\r') --stop;
            lines.append(text, start, stop - start).append("\r\n");
            start = end + 1;
        }
        bytes.assign(lines.begin(), lines.end());
    }
    if (game.empty()) {
        const std::size_t slash = script.rfind('/');
        game = slash == std::string::npos ? std::string(".") : script.substr(0, slash);
    }
    if (game.empty() || game.back() != '/') game += '/';
    Linter linter(script, game);
    if (!linter.Read(bytes)) {
        std::fprintf(stderr, "kador-tool: cannot read %s\n", script.c_str());
        return 2;
    }
    linter.Check();
    linter.Print();
    if (linter.Findings() > 0) {
        std::fprintf(stderr, "%s: %d finding%s\n", script.c_str(), linter.Findings(), linter.Findings() == 1 ? "" : "s");
        return 1;
    }
    return 0;
}
