// SPDX-License-Identifier: GPL-3.0-or-later
// The script reader's target: the input is "maincon.scs". It is opened in
// whichever of the three storage forms its first bytes name, pre-scanned for
// labels, declarations and menus, and run statement by statement (every
// command, the expression evaluator, control flow, choices answered at
// once) until its end or the budget. The seeds: scripts using every kind of
// statement, in each of the three forms.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/Harness.h"
#include "fuzz/Targets.h"
#include "graphics/BGraphic.h"
#include "interp/ScriptForms.h"

int FuzzScript(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = fuzzing::MakeFolder("script");
    if (!fuzzing::WriteBytes(folder + "maincon.scs", data, size)) return 0;
    fuzzing::Game game(folder, 800);
    game.Host.Budget = 32;
    if (game.Prepared) game.S->RunStatementLoop();
    return 0;
}

namespace {

using Bytes = std::vector<std::uint8_t>;

// "あいう", "かき": story text is full-width.
const char* const kStatements[] = {
    "#int score = 3",
    "#int other",
    "#init",
    "#text wait 2",
    "#graphic cls 0 0",
    "#graphic draw 4 \"bg1.gsa\"",
    "#graphic layer 4 1 \"girl.gsa\" 200 0",
    "#graphic layer level 4 1 128",
    "#graphic effect 0, 4, 3, 0",
    "#graphic copy 0 4",
    "#graphic copy2 0, 0, 0, 4, 0, 0, 320, 100",
    "#graphic page 1 0 0 0 40 240",
    "#graphic printc 0 16 \"\x82\xa0\x82\xa2\"",
    "#graphic print 0 10 20 \"\x82\xa9\"",
    "#graphic scroll 0 4 tilt 2",
    "#graphic map \"map.bmp\" other",
    "#text frame on",
    "\x82\xa0\x82\xa2\x82\xa4",
    "%",
    "#music load \"search.mid\"",
    "#music on",
    "#music effect 3",
    "#music off 2",
    "#pause 100",
    "#key sense other",
    "#other = (score + 4) * 2 - score / 3",
    "#if other > 10 and score <> 2",
    "\x82\xa9\x82\xab",
    "#elseif other = 3",
    "#else",
    "#endif",
    "#if score = 3 gosub sub",
    "#menu walk",
    "#item 0",
    "#item \"\x82\xa0\"",
    "#case 1",
    "\x82\xa0",
    "%",
    "#case 2",
    "#caseif walk01 > 1",
    "#default",
    "#break menu",
    "#itemif walk01 \"\x82\xa2\"",
    "#goto after",
    "#endmenu",
    "#:after",
    "#logo",
    "#call 1",
    "#staffroll",
    "#startmenu",
    "#game clear",
    "#END",
    "#:sub",
    "#other = other + 1",
    "#return",
};

Bytes Plain() {
    std::string s;
    for (const char* line : kStatements) s += std::string(line) + "\r\n";
    return {s.begin(), s.end()};
}

Bytes Substituted() {
    Bytes b = Plain();
    for (std::uint8_t& c : b) c = ScriptForms::Encode[c];
    return b;
}

Bytes Records() {
    Bytes b = {'P', 'E'};
    for (const char* line : kStatements) {
        const std::size_t n = std::strlen(line);
        const auto at = static_cast<std::uint32_t>(b.size());
        b.push_back(static_cast<std::uint8_t>(n));
        b.push_back(static_cast<std::uint8_t>(n >> 8));
        Bytes record(line, line + n);
        ScriptForms::ApplyKeyStream(record.data(), record.size(), at);
        b.insert(b.end(), record.begin(), record.end());
    }
    b.push_back(0xFF);  // the end marker
    b.push_back(0xFF);
    return b;
}

}  // namespace

FuzzSeeds ScriptSeeds() {
    const std::string loop = "#:top\r\n#goto top\r\n";
    return {{"plain.scs", Plain()},
            {"substituted.scs", Substituted()},
            {"records.scs", Records()},
            {"loop.scs", Bytes(loop.begin(), loop.end())}};
}
