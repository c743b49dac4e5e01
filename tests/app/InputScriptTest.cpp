// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "app/InputScript.h"
#include "platform/Types.h"

// Feeds script text to ParseInputScript and argument arrays to ParseCommandLine, then checks the
// actions, options and error texts they hand back. Both parsers return a success flag and fill a
// result object and an error string that the caller owns. Accepted input is asserted with
// ASSERT_TRUE, so a failed parse ends the test and prints the parser's message before any result
// is read. Rejected input is run from tables, where EXPECT checks let the remaining cases go on
// after a failure.
TEST(InputScript, ParsesEveryAction) {
    std::vector<InputAction> a;
    std::string error;
    ASSERT_TRUE(ParseInputScript("click\n# a comment\n\nclick 10 20\r\nrclick 5 6\nmove 7 8\nkey Enter\n"
                                 "key kp8\nmenu Save3\ntype たろう\nkey f11\ngrab w.png\nwait 250\ntyping\n",
                                 a, error))
        << error;
    // The comment and the blank line yield no action, so fourteen lines give twelve entries.
    // Asserting the size first keeps the indexing below within bounds.
    ASSERT_EQ(a.size(), 12u);
    EXPECT_EQ(a[0].What, InputAction::Kind::Click);
    // A click without coordinates gets the default position 320, 240.
    EXPECT_EQ(a[0].X, 320);
    EXPECT_EQ(a[0].Y, 240);
    EXPECT_EQ(a[1].X, 10);
    EXPECT_EQ(a[1].Y, 20);
    // Line is the 1-based source line, not the action index: the comment and blank line still
    // count, so the second action reports 4. That line also ends in a carriage return, which must
    // not spoil the 20.
    EXPECT_EQ(a[1].Line, 4);
    EXPECT_EQ(a[2].What, InputAction::Kind::RightClick);
    EXPECT_EQ(a[3].What, InputAction::Kind::Move);
    EXPECT_EQ(a[4].Key, 13);
    EXPECT_EQ(a[5].Key, 104);
    EXPECT_EQ(a[6].Text, "Save3");
    EXPECT_EQ(a[7].Text, "たろう");
    EXPECT_EQ(a[8].Key, 122);
    EXPECT_EQ(a[9].What, InputAction::Kind::Grab);
    EXPECT_EQ(a[9].Text, "w.png");
    EXPECT_EQ(a[10].What, InputAction::Kind::Wait);
    // A wait has no position, so its duration travels in X.
    EXPECT_EQ(a[10].X, 250);
    EXPECT_EQ(a[11].What, InputAction::Kind::Typing);
}

TEST(InputScript, CoordinatesAtTheEndsOfTheRangeAreClamped) {
    std::vector<InputAction> a;
    std::string error;
    ASSERT_TRUE(ParseInputScript("move -2147483648 -2147483648\nclick 2147483647 40000\nrclick -5 32767\n", a, error))
        << error;
    ASSERT_EQ(a.size(), 3u);
    // The limits are symmetric: the lower one is -32767, not -32768. The smallest int and 40000
    // are pulled to the nearest limit rather than rejected, while -5 and 32767 pass unchanged.
    EXPECT_EQ(a[0].X, -32767);
    EXPECT_EQ(a[0].Y, -32767);
    EXPECT_EQ(a[1].X, 32767);
    EXPECT_EQ(a[1].Y, 32767);
    EXPECT_EQ(a[2].X, -5);
    EXPECT_EQ(a[2].Y, 32767);
}

// Modified keys, held keys and the wheel.
TEST(InputScript, ParsesModifiersHeldKeysAndTheWheel) {
    std::vector<InputAction> a;
    std::string error;
    ASSERT_TRUE(ParseInputScript("key shift+f10\nkey ctrl+alt+x\nkey menu\nhold ctrl\nrelease Ctrl\nwheel up\n"
                                 "wheel down 10 20\n",
                                 a, error))
        << error;
    ASSERT_EQ(a.size(), 7u);
    EXPECT_EQ(a[0].Key, 121);
    EXPECT_EQ(a[0].Shift, unsigned{ssShift});
    EXPECT_EQ(a[1].Key, 88);
    // Modifiers joined by plus signs combine as bits in Shift, and Key holds just the final key.
    EXPECT_EQ(a[1].Shift, unsigned{ssCtrl | ssAlt});
    EXPECT_EQ(a[2].Key, 93);
    // Here menu is a key name, not the menu command, and the modifiers of the line before do not
    // carry over.
    EXPECT_EQ(a[2].Shift, 0u);
    EXPECT_EQ(a[3].What, InputAction::Kind::Hold);
    EXPECT_EQ(a[3].Key, 17);
    EXPECT_EQ(a[4].What, InputAction::Kind::Release);
    EXPECT_EQ(a[5].What, InputAction::Kind::Wheel);
    // Wheel actions reuse Shift for the direction, 1 for up and -1 for down; the cast to int makes
    // the negative value comparable.
    EXPECT_EQ(static_cast<int>(a[5].Shift), 1);
    EXPECT_EQ(a[5].X, 320);
    EXPECT_EQ(static_cast<int>(a[6].Shift), -1);
    EXPECT_EQ(a[6].Y, 20);
}

TEST(InputScript, RejectsBadLinesNamingTheLine) {
    const char* bad[] = {"jump", "move 1", "key nosuchkey", "menu", "click 1 2 3", "click x y", "grab",
                         "wait",   "wait -1", "wait 3600001", "wait 5 6", "wait soon", "key a+b", "key shift+",
                         "key", "hold", "release nosuchkey", "wheel", "wheel left", "wheel up 1", "wheel up 1 2 3", "click 5",
                         "move 1 2x", "typing now"};
    for (const char* line : bad) {
        std::vector<InputAction> a;
        std::string error;
        EXPECT_FALSE(ParseInputScript(std::string("click\n") + line + "\n", a, error)) << line;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    }
}

TEST(CommandLine, OptionsAndTheirErrors) {
    ProgramOptions o;
    std::string error;
    const char* good[] = {"kador", "--headless", "--fast", "--input", "in.txt", "--screenshot", "s.png",
                          "--scale", "2", "game"};
    // The full name --scale is accepted although it also begins --scale-filter; an exact match
    // beats the prefix rule.
    ASSERT_TRUE(ParseCommandLine(10, const_cast<char**>(good), o, error)) << error;
    EXPECT_TRUE(o.Headless);
    EXPECT_TRUE(o.Fast);
    EXPECT_EQ(o.InputFile, "in.txt");
    EXPECT_EQ(o.Screenshot, "s.png");
    EXPECT_EQ(o.Scale, 2);
    EXPECT_EQ(o.GameFolder, "game");
    EXPECT_TRUE(o.ScaleGiven);
    EXPECT_EQ(o.ScaleFilter, "smooth");
    EXPECT_FALSE(o.FullScreen);

    ProgramOptions w;
    const char* window[] = {"kador", "--fullscreen", "--scale-filter", "integer", "--mute-in-background"};
    ASSERT_TRUE(ParseCommandLine(5, const_cast<char**>(window), w, error)) << error;
    EXPECT_TRUE(w.FullScreen);
    EXPECT_EQ(w.ScaleFilter, "integer");
    EXPECT_TRUE(w.MuteInBackground);
    // ScaleGiven records whether --scale was on the command line, apart from the value in Scale.
    EXPECT_FALSE(w.ScaleGiven);

    // GNU syntax: --opt=value, a unique prefix, options after the folder,
    // and "--" before a folder that looks like an option.
    ProgramOptions g;
    const char* gnu[] = {"kador", "--scale=3", "--save-dir=saves", "--head", "--", "-game", "--fast"};
    // The count of 6 stops before the seventh entry, so --fast is never passed and Fast stays
    // false.
    ASSERT_TRUE(ParseCommandLine(6, const_cast<char**>(gnu), g, error)) << error;
    EXPECT_EQ(g.Scale, 3);
    EXPECT_EQ(g.SaveDir, "saves");
    EXPECT_TRUE(g.Headless);
    EXPECT_EQ(g.GameFolder, "-game");
    EXPECT_FALSE(g.Fast);
    ProgramOptions later;
    const char* after[] = {"kador", "game", "--fast", "--version"};
    ASSERT_TRUE(ParseCommandLine(4, const_cast<char**>(after), later, error)) << error;
    EXPECT_EQ(later.GameFolder, "game");
    EXPECT_TRUE(later.Fast);
    EXPECT_TRUE(later.ShowVersion);

    // Each bad line and the words its message must hold.
    const std::vector<std::pair<std::vector<const char*>, std::string>> bad = {
        {{"kador", "--bogus"}, "unknown option '--bogus'"},
        {{"kador", "-x"}, "unknown option '-x'"},
        {{"kador", "--input"}, "'--input' needs a value"},
        {{"kador", "--scale", "0"}, "1 to 8"},
        {{"kador", "--scale", "two"}, "1 to 8"},
        {{"kador", "--scale="}, "1 to 8"},
        {{"kador", "a", "b"}, "more than one"},
        {{"kador", "--scale-filter", "bicubic"}, "nearest, smooth or integer"},
        {{"kador", "--scale-filter"}, "needs a value"},
        {{"kador", "--save-dir", ""}, "--save-dir needs a folder"},
        {{"kador", "--save-dir="}, "--save-dir needs a folder"},
        {{"kador", "--text-out="}, "--text-out needs a file"},
        {{"kador", "--fast=yes"}, "'--fast' takes no value"},
        {{"kador", "--s", "x"}, "ambiguous option '--s'"},
    };
    for (const auto& [args, message] : bad) {
        ProgramOptions p;
        // Clearing the string stops a message from the previous case from satisfying this one.
        error.clear();
        // These arrays lack the closing null pointer of a real argv, so only the count marks their
        // end, notably when --input comes last without its value.
        EXPECT_FALSE(ParseCommandLine(static_cast<int>(args.size()), const_cast<char**>(args.data()), p, error))
            << args[1];
        EXPECT_NE(error.find(message), std::string::npos) << args[1] << ": " << error;
    }
    // The parser starts afresh on every call.
    ProgramOptions again;
    // A count of 2 passes just the program name and --headless. Coming after failed parses, the
    // call would miss that option if a scan position were left over.
    ASSERT_TRUE(ParseCommandLine(2, const_cast<char**>(good), again, error)) << error;
    EXPECT_TRUE(again.Headless);
}
