// kador-tool lint: what a script would get wrong when the player runs it.
//
//   lint [--utf8] [--game DIR] SCRIPT
//
// The script is read with the player's own reader (any of the three storage
// forms; --utf8: a UTF-8 source as "pack --utf8" takes it), split with its
// tokenizer and classified with its command table, and checked against the
// player's tables. The game folder (default: the script's folder) is where
// pictures (Graphics/) and music and sound effects (music/) are looked for,
// in any letter case as the player finds them.
//
// Each finding is one line on standard output, "SCRIPT:LINE: what: the
// statement as written". Exit status: 0 clean, 1 findings, 2 usage or an
// unreadable script.
#include <strings.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "interp/ChoiceMenu.h"
#include "interp/Host.h"
#include "interp/Reader.h"
#include "interp/Scenario.h"
#include "interp/ScriptForms.h"
#include "interp/SystemFlags.h"
#include "platform/Encoding.h"
#include "platform/Files.h"
#include "platform/Sjis.h"
#include "tools/Commands.h"

namespace {

// Expression tokens are copied into 32-byte fields by the evaluator.
constexpr std::size_t kExpressionTokenLength = 31;
constexpr std::size_t kTextLineLength = kRequestTextCapacity - 1;
constexpr std::size_t kPictureNameLength = 127;  // the picture file member
constexpr std::size_t kMusicNameLength = 15;     // the music name member
constexpr int kIfLevels = Scenario::kIfCapacity - 1;

struct Statement {
    int Line = 0;           // line (text forms) or record (form 2), from 1
    std::string Written;    // as written, without its line end
    std::string Text;       // normalised, as the player sees it
    bool Ignored = false;   // inside a "#mode on" block: never run
    int Code = 0;           // command code; 0 for a text line
    std::vector<std::string> Tokens;
    int TokenCount = 0;
    bool Command() const { return !Text.empty() && Text[0] == '#'; }
    const char* Token(int i) const {
        return i >= 0 && i < TokenCount ? Tokens[static_cast<std::size_t>(i)].c_str() : "";
    }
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

class Linter {
public:
    Linter(std::string scriptName, std::string gameFolder)
        : ScriptName(std::move(scriptName)), GameFolder(std::move(gameFolder)) {}

    // Reads the statements of the script held in bytes; false (with a
    // message) when nothing can be read.
    bool Read(std::vector<std::uint8_t>& bytes);
    void Check();
    int Findings() const { return FindingCount; }

private:
    std::string ScriptName, GameFolder;
    std::vector<Statement> Statements;
    int FindingCount = 0;

    // The pre-scan's tables, as the player builds them.
    struct Label {
        std::string Name;
        int Index;  // the statement after the label line
    };
    std::vector<Label> Labels;
    std::vector<std::string> Variables;
    std::vector<std::string> MenuNames;

    // Structure of the statements that run (indexes into Statements).
    std::vector<int> IfEnd;        // per "if" block: its "endif"; per else/elseif: their "endif"
    std::vector<std::vector<int>> IfBranches;  // per "if" block: where each branch begins
    std::vector<int> MenuEnd;      // per statement inside a menu: the menu's "endmenu" line
    std::vector<std::vector<int>> MenuItems;   // per "menu": where each item's branch begins
    std::vector<int> NextCase;     // per case marker: the next case marker or item line

    void Report(int line, const std::string& written, const std::string& what);
    void Report(const Statement& s, const std::string& what) { Report(s.Line, s.Written, what); }
    void PreScan();
    void CheckStatements();
    void CheckText(const Statement& s, const std::string& text, const char* what);
    void CheckExpression(const Statement& s, int first, int last);
    void CheckVariable(const Statement& s, const char* name, const char* role);
    void CheckFile(const Statement& s, const char* folder, const std::string& name, std::size_t capacity);
    void CheckLabel(const Statement& s, const char* verb, const char* name);
    void CheckSubroutines();
    bool ReachesEndWithoutReturn(int start);

    const Label* FindLabel(const char* name) const {
        for (const Label& l : Labels)
            if (Equal(l.Name.c_str(), name)) return &l;
        return nullptr;
    }
    bool Declared(const char* name) const {
        for (const std::string& v : Variables)
            if (Equal(v.c_str(), name)) return true;
        return false;
    }
    bool Operand(const char* token) const;
};

void Linter::Report(int line, const std::string& written, const std::string& what) {
    ++FindingCount;
    std::printf("%s:%d: %s: %s\n", ScriptName.c_str(), line, SjisToUtf8(what).c_str(), SjisToUtf8(written).c_str());
}

bool Linter::Read(std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) return true;  // nothing to run, nothing wrong
    std::FILE* stream = fmemopen(bytes.data(), bytes.size(), "rb");
    if (!stream) return false;
    const int form = ScriptForms::DetectForm(stream);
    std::fseek(stream, form == ScriptForms::kRecords ? 2 : 0, SEEK_SET);
    // Line numbers of the text forms: the newlines before a statement.
    std::vector<long> lineStarts{0};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n') lineStarts.push_back(static_cast<long>(i + 1));
    bool ignoring = false;
    int record = 0;
    int bareLineFeeds = 0, firstBare = 0;
    char buffer[kStatementCapacity];
    for (;;) {
        const long position = std::ftell(stream);
        const ReadResult r = ReadStatement(buffer, kStatementCapacity, form, stream);
        if (r == ReadResult::EndOfFile) break;
        Statement s;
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
                s.Tokens.emplace_back(tokens[i]);
                s.TokenCount = i + 1;
            }
            s.Code = Scenario::FindCommand(tokens, s.TokenCount).Code;
        }
        Statements.push_back(s);
    }
    std::fclose(stream);
    if (bareLineFeeds > 0) {
        Report(firstBare, "(" + std::to_string(bareLineFeeds) + " lines)",
               "lines end in LF alone: the player needs CR LF and keeps the LF as part of the statement");
    }
    return true;
}

// Labels, declarations and menus, wherever they stand (in ignored blocks
// too), with the player's rule for what the pre-scan looks at: "#" and then
// ":", "i", "m" or "e" exactly.
void Linter::PreScan() {
    bool menuOpen = false;
    int menuLine = 0, items = 0, condTokens = 0;
    const Statement* menuStatement = nullptr;
    for (std::size_t i = 0; i < Statements.size(); ++i) {
        const Statement& s = Statements[i];
        if (!s.Command()) continue;
        const char second = s.Text.size() > 1 ? s.Text[1] : 0;
        if (second != ':' && second != 'i' && second != 'm' && second != 'e') continue;
        const char* first = s.Token(0);
        if (first[0] == ':') {
            const char* name = first + 1;
            if (Labels.size() >= static_cast<std::size_t>(Scenario::kLabelCapacity)) {
                Report(s, "more than 500 labels: the player does not keep this one");
                continue;
            }
            if (std::strlen(name) >= static_cast<std::size_t>(kNameCapacity)) {
                Report(s, "a label name over 39 characters: the player does not keep it");
                continue;
            }
            if (const Label* earlier = FindLabel(name))
                Report(s, "the label \"" + std::string(name) + "\" is defined twice (first at line " +
                              std::to_string(Statements[static_cast<std::size_t>(earlier->Index) - 1].Line) +
                              "); jumps go to the first");
            Labels.push_back({name, static_cast<int>(i + 1)});
        } else if (Equal(first, "int")) {
            const char* name = s.Token(1);
            if (!name[0]) Report(s, "a declaration without a name");
            else if (Variables.size() >= static_cast<std::size_t>(Scenario::kVariableCapacity))
                Report(s, "more than 500 variables: the player does not declare this one");
            else if (std::strlen(name) >= static_cast<std::size_t>(kNameCapacity))
                Report(s, "a variable name over 39 characters: the player does not declare it");
            else Variables.push_back(name);
        } else if (Equal(first, "init")) {
            for (const char* name : SystemFlagNames) Variables.push_back(name);
            Variables.push_back("systemmode");
        } else if (Equal(first, "menu")) {
            if (menuOpen)
                Report(s, "a menu inside the menu of line " + std::to_string(menuLine) +
                              ", which has no endmenu before it");
            menuOpen = true;
            menuLine = s.Line;
            menuStatement = &s;
            items = 0;
            condTokens = 0;
            if (MenuNames.size() >= static_cast<std::size_t>(Scenario::kMenuCapacity)) {
                Report(s, "more than 100 menus: the player does not keep this one");
            } else {
                if (std::strlen(s.Token(1)) >= static_cast<std::size_t>(kNameCapacity))
                    Report(s, "a menu name over 39 characters: the player cuts it");
                std::string name = s.Token(1);
                MenuNames.push_back(name.substr(0, kNameCapacity - 1));
            }
        } else if (Equal(first, "item") || Equal(first, "itemif")) {
            const bool conditional = Equal(first, "itemif");
            if (!menuOpen) {
                Report(s, std::string(first) + " outside a menu");
                continue;
            }
            if (!conditional && std::strcmp(s.Token(1), "0") == 0) {
                if (items > 0) Report(s, "the cancel item (item 0) after other items: it renames the item before it");
                continue;
            }
            if (++items > ChoiceMenu::kItemCount) {
                Report(s, "more than 10 items in a menu: the player does not keep this one");
                continue;
            }
            int condEnd = s.TokenCount;
            std::string text;
            if (!conditional) {
                text = Unquoted(s.Token(1));
                if (s.Token(1)[0] != '"') Report(s, "an item without a quoted text");
            } else if (s.TokenCount > 1 && s.Token(s.TokenCount - 1)[0] == '"') {
                condEnd = s.TokenCount - 1;
                text = Unquoted(s.Token(s.TokenCount - 1));
            }
            if (text.size() >= static_cast<std::size_t>(ChoiceMenu::kTextCapacity))
                Report(s, "an item text over 39 bytes: the player cuts it");
            CheckText(s, text, "item text");
            if (conditional) {
                const int n = condEnd > 1 ? condEnd - 1 : 0;
                if (n == 0) Report(s, "itemif without a condition");
                bool fits = condTokens + n <= ChoiceMenu::kCondTokenCapacity;
                for (int k = 1; k < condEnd; ++k)
                    if (std::strlen(s.Token(k)) >= static_cast<std::size_t>(ChoiceMenu::kCondTokenLength))
                        fits = false;
                if (!fits)
                    Report(s, "the condition does not fit the menu's table (60 tokens of 19 characters): "
                              "the item is never offered");
                else condTokens += n;
            }
        } else if (Equal(first, "endmenu")) {
            if (!menuOpen) Report(s, "endmenu without a menu");
            menuOpen = false;
        }
    }
    if (menuOpen && menuStatement) Report(*menuStatement, "a menu without an endmenu");
}

void Linter::CheckText(const Statement& s, const std::string& text, const char* what) {
    std::size_t i = text.compare(0, 2, "$$") == 0 ? 2 : 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsLeadByte(c) && i + 1 < text.size()) {
            i += 2;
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
    if (Declared(t)) return true;
    const std::size_t n = std::strlen(t);
    if (n > 2) {
        const std::string menu(t, n - 2);
        for (const std::string& m : MenuNames)
            if (Equal(m.c_str(), menu.c_str())) return true;
    }
    return Equal(t, "cgall");
}

void Linter::CheckExpression(const Statement& s, int first, int last) {
    for (int i = first; i <= last && i < s.TokenCount; ++i) {
        const char* t = s.Token(i);
        if (std::strlen(t) > kExpressionTokenLength && !(t[0] >= '0' && t[0] <= '9')) {
            Report(s, "\"" + std::string(t) + "\" is over 31 characters: expressions cut it");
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

void Linter::CheckFile(const Statement& s, const char* folder, const std::string& name, std::size_t capacity) {
    if (name.empty()) {
        Report(s, "no file name");
        return;
    }
    if (name.size() > capacity) {
        Report(s, "the name is over " + std::to_string(capacity) + " bytes: the player cuts it");
        return;
    }
    if (!StaysInFolder(name.c_str())) {
        Report(s, "\"" + name + "\" leaves the " + folder + " folder: the player finds no file");
        return;
    }
    const std::string path = GameFolder + folder + "/" + name;
    if (!FileExists(path.c_str())) Report(s, "no file \"" + name + "\" in " + GameFolder + folder + "/");
}

void Linter::CheckLabel(const Statement& s, const char* verb, const char* name) {
    if (!name[0]) Report(s, std::string(verb) + " without a label");
    else if (!FindLabel(name))
        Report(s, std::string(verb) + " to the missing label \"" + name + "\": the player goes on with the next line");
}

void Linter::CheckStatements() {
    const std::size_t n = Statements.size();
    IfEnd.assign(n, -1);
    IfBranches.assign(n, {});
    MenuEnd.assign(n, -1);
    MenuItems.assign(n, {});
    NextCase.assign(n, -1);
    std::vector<int> ifs;        // open "if" blocks
    int openMenu = -1;           // the "menu" line of the open menu
    std::vector<int> menuBody;   // statements of the open menu
    int openCase = -1;           // the last case marker of the open menu
    for (std::size_t k = 0; k < n; ++k) {
        const Statement& s = Statements[k];
        const int i = static_cast<int>(k);
        if (s.Ignored) continue;
        if (!s.Command()) {
            if (s.Text[0] == '%') continue;  // a page end
            if (s.Text == "$") continue;     // clears the message window
            if (s.Text.size() > kTextLineLength)
                Report(s, "a text line of " + std::to_string(s.Text.size()) + " bytes: the player shows the first " +
                              std::to_string(kTextLineLength));
            CheckText(s, s.Text.substr(0, kTextLineLength), "story text");
            continue;
        }
        if (openMenu >= 0) menuBody.push_back(i);
        switch (s.Code) {
        case kAssignment: {
            const char* first = s.Token(0);
            if (s.TokenCount == 0 || first[0] == ':' || Equal(first, "int") || strncasecmp(first, "mode", 4) == 0)
                break;
            if (s.TokenCount >= 2 && std::strcmp(s.Token(1), "=") == 0) {
                CheckVariable(s, first, "assigned value");
                if (s.TokenCount == 2) Report(s, "an assignment without a value");
                CheckExpression(s, 2, s.TokenCount - 1);
            } else {
                Report(s, "not a statement the player knows: it does nothing");
            }
            break;
        }
        case kGoto:
            CheckLabel(s, "goto", s.Token(1));
            break;
        case kGosub:
            CheckLabel(s, "gosub", s.Token(1));
            break;
        case kIf: {
            int jump = 0;
            for (int t = 1; t < s.TokenCount && !jump; ++t)
                if (Equal(s.Token(t), "goto") || Equal(s.Token(t), "gosub") || Equal(s.Token(t), "return")) jump = t;
            if (jump) {
                if (jump == 1) Report(s, "if without a condition");
                CheckExpression(s, 1, jump - 1);
                if (!Equal(s.Token(jump), "return")) CheckLabel(s, s.Token(jump), s.Token(jump + 1));
                break;
            }
            if (s.TokenCount < 2) Report(s, "if without a condition");
            CheckExpression(s, 1, s.TokenCount - 1);
            if (static_cast<int>(ifs.size()) >= kIfLevels)
                Report(s, "more than 19 nested if blocks: the player does not open this one");
            ifs.push_back(i);
            IfBranches[k].push_back(i + 1);
            break;
        }
        case kElseif:
        case kElse:
            if (ifs.empty()) {
                Report(s, std::string(s.Code == kElse ? "else" : "elseif") + " without an if");
                break;
            }
            if (s.Code == kElseif) CheckExpression(s, 1, s.TokenCount - 1);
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
        case kCaseIf:
            CheckExpression(s, 1, s.TokenCount - 1);
            [[fallthrough]];
        case kCase:
        case kDefault:
            if (openCase >= 0) NextCase[static_cast<std::size_t>(openCase)] = i;
            openCase = i;
            break;
        case kItemIf:
            if (s.TokenCount > 1) {
                const int last = s.Token(s.TokenCount - 1)[0] == '"' ? s.TokenCount - 2 : s.TokenCount - 1;
                CheckExpression(s, 1, last);
            }
            [[fallthrough]];
        case kItem:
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
        case kKeySense:
            CheckVariable(s, s.Token(2), "click");
            break;
        case kGraphicMap:
            CheckFile(s, "Graphics", QuotedName(s.Token(2)), kPictureNameLength);
            CheckVariable(s, s.Token(3), "region clicked");
            break;
        case kGraphicDraw:
            CheckFile(s, "Graphics", QuotedName(s.Token(3)), kPictureNameLength);
            break;
        case kGraphicLayer:
            CheckFile(s, "Graphics", QuotedName(s.Token(4)), kPictureNameLength);
            break;
        case kGraphicEffect:
        case kGraphicPage:
        case kGraphicCopy2:
            CheckExpression(s, 2, s.TokenCount - 1);
            break;
        case kMusicLoad:
            CheckFile(s, "music", QuotedName(s.Token(2)), kMusicNameLength);
            break;
        case kMusicEffect: {
            const std::int32_t effect = LeadingNumber(s.Token(2));
            if (effect < 0 || effect >= kEffectCount) Report(s, "no sound effect of that number (0 to 11)");
            else CheckFile(s, "music", kEffectFiles[effect], kMusicNameLength);
            break;
        }
        case kPrint: {
            const std::string text = Unquoted(s.Token(1));
            if (text.size() > kTextLineLength)
                Report(s, "a text of " + std::to_string(text.size()) + " bytes: the player shows the first " +
                              std::to_string(kTextLineLength));
            CheckText(s, text.substr(0, kTextLineLength), "story text");
            break;
        }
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

// Whether some path from statement start (the first statement of a
// subroutine) reaches the end of the script without a return. The walk
// follows what the player does: a goto jumps, an if block runs one of its
// branches, a one-line if may jump or not, a menu runs one of its items and
// the next item line shows it again, a case branch is taken or skipped, END
// and restart end the game, and a return ends the path.
bool Linter::ReachesEndWithoutReturn(int start) {
    const int n = static_cast<int>(Statements.size());
    std::vector<bool> seen(Statements.size(), false);
    std::vector<int> work{start};
    auto follow = [&](int to) {
        if (to < 0) to = n;
        work.push_back(to);
    };
    while (!work.empty()) {
        const int i = work.back();
        work.pop_back();
        if (i >= n) return true;
        const std::size_t k = static_cast<std::size_t>(i);
        if (seen[k]) continue;
        seen[k] = true;
        const Statement& s = Statements[k];
        if (s.Ignored || !s.Command()) {
            follow(i + 1);
            continue;
        }
        switch (s.Code) {
        case kReturn:
        case kEnd:
        case kRestart:
            break;
        case kGoto:
            if (const Label* l = FindLabel(s.Token(1))) follow(l->Index);
            else follow(i + 1);
            break;
        case kIf: {
            int jump = 0;
            for (int t = 1; t < s.TokenCount && !jump; ++t)
                if (Equal(s.Token(t), "goto") || Equal(s.Token(t), "gosub") || Equal(s.Token(t), "return")) jump = t;
            if (jump) {
                if (Equal(s.Token(jump), "goto"))
                    if (const Label* l = FindLabel(s.Token(jump + 1))) follow(l->Index);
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
    return false;
}

void Linter::CheckSubroutines() {
    std::vector<std::string> checked;
    for (const Statement& s : Statements) {
        if (s.Ignored || s.Code == 0) continue;
        const char* target = nullptr;
        if (s.Code == kGosub) target = s.Token(1);
        if (s.Code == kIf)
            for (int t = 1; t + 1 < s.TokenCount; ++t)
                if (Equal(s.Token(t), "gosub")) {
                    target = s.Token(t + 1);
                    break;
                }
        const Label* label = target ? FindLabel(target) : nullptr;
        if (!label) continue;
        bool done = false;
        for (const std::string& c : checked) done = done || Equal(c.c_str(), label->Name.c_str());
        if (done) continue;
        checked.push_back(label->Name);
        if (ReachesEndWithoutReturn(label->Index))
            Report(s, "the subroutine \"" + label->Name +
                          "\" can run to the end of the script without a return");
    }
}

void Linter::Check() {
    PreScan();
    CheckStatements();
    CheckSubroutines();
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
    if (linter.Findings() > 0) {
        std::fprintf(stderr, "%s: %d finding%s\n", script.c_str(), linter.Findings(), linter.Findings() == 1 ? "" : "s");
        return 1;
    }
    return 0;
}
