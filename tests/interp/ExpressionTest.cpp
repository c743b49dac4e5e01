// SPDX-License-Identifier: GPL-3.0-or-later
// Variables and the expression evaluator.
#include <gtest/gtest.h>

#include <strings.h>

#include <climits>
#include <string>

#include "tests/interp/InterpFixture.h"

using Expressions = InterpFixture;

TEST_F(Expressions, FollowTheTwoPrecedenceLevels) {
    S->DeclareVariable("x", 5);
    S->DeclareVariable("Long_name_of_thirty_one_chars_x", 8);
    struct Case {
        const char* Text;
        std::int32_t Value;
    };
    const Case cases[] = {
        {"1 + 2 * 3", 7},
        {"2 * 3 + 1", 7},
        {"10 - 4 - 3", 3},
        {"1 + 2 = 3", 1},        // the sum is compared
        {"1 = 1 and 2 = 2", 0},  // ((1 = 1) and 2) = 2
        {"3 or 4", 7},           // bitwise
        {"3 and 4", 1},          // logical
        {"3 AND 0", 0},
        {"7 / 2", 3},
        {"0 - 7 / 2", -3},
        {"(1 + 2) * 3", 9},
        {"((1+2))*(3+4)", 21},
        {"42", 42},
        {"12abc", 12},
        {"x", 5},
        {"X * (x - 1)", 20},
        {"2 <> 3", 1},
        {"2 <= 2", 1},
        {"3 >= 4", 0},
        {"2 < 3", 1},
        {"3 > 2", 1},
        {"3 ! 4", 1},  // the one-character forms may be written directly
        {"5 [ 4", 0},
        {"1 2", 1},    // a lone operand list is its first value
        {"2147483647 + 1", INT_MIN},
        {"Long_name_of_thirty_one_chars_x + 1", 9},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.Text), c.Value) << c.Text;
}

TEST_F(Expressions, AMalformedExpressionIsZero) {
    S->DeclareVariable("x", 5);
    const char* cases[] = {
        "",
        "- 5",     // no unary minus
        "x=5",     // "=5" is an operator short of an operand
        "(1 + 2",  // a parenthesis left open
        "1 + 2)",
        "((",
        "1 / 0",
        "x /(x - 5)",
        "1 +",
        "* 3",
        "1 + 12345678901234567890123456789012",  // a token over 31 characters
    };
    for (const char* c : cases) EXPECT_EQ(Eval(c), 0) << c;
}

TEST_F(Expressions, ReportAnUndeclaredNameOnlyWhenNoOperatorIsPending) {
    EXPECT_EQ(Eval("nothere"), 0);
    EXPECT_EQ(Host.CallsOf("ShowErrorBox"), std::vector<std::string>{"ShowErrorBox nothereは変数宣言されてません。"});

    Host.Calls.clear();
    EXPECT_EQ(Eval("1 + nothere"), 0);
    EXPECT_EQ(Eval("2 * 3 nothere"), 6);  // passed over while "*" is pending
    EXPECT_TRUE(Host.CallsOf("ShowErrorBox").empty());
}

TEST_F(Expressions, ReadMenuCountersAndCgall) {
    ChoiceMenu& m = S->Menus[0];
    std::strcpy(m.MenuName, "Talk");
    m.PickCount[0] = 4;
    m.PickCount[1] = 2;
    S->MenuCount = 1;
    EXPECT_EQ(Eval("talk01"), 2);
    EXPECT_EQ(Eval("TALKx1"), 2);  // only the last character counts
    EXPECT_EQ(Eval("talk10"), 4);  // item 0
    EXPECT_EQ(Eval("talk01 + talk10"), 6);
    EXPECT_EQ(S->GetVariable("Talk01"), 2);
    EXPECT_EQ(Eval("cgall"), 1);
    S->DeclareVariable("CGall", 0);
    EXPECT_EQ(Eval("cgall"), 0);
}

TEST_F(Expressions, VariablesStaySortedAndTheFirstOfEqualNamesIsFound) {
    for (const char* name : {"b", "A", "c", "a", "_u"}) S->DeclareVariable(name, 0);
    ASSERT_EQ(S->VariableCount, 5);
    for (int i = 1; i < S->VariableCount; ++i)
        EXPECT_LE(strcasecmp(S->Variables[i - 1].Name, S->Variables[i].Name), 0);
    // "A" was declared before "a": assignments and lookups reach it ...
    EXPECT_TRUE(S->SetVariable("a", 7));
    EXPECT_EQ(Eval("a"), 7);
    // ... while GetVariable compares exactly.
    EXPECT_EQ(S->GetVariable("A"), 7);
    EXPECT_EQ(S->GetVariable("a"), 0);
    EXPECT_EQ(S->GetVariable("B"), -99999);
    // Negative values are stored as 0; undeclared names are not stored.
    EXPECT_TRUE(S->SetVariable("b", -5));
    EXPECT_EQ(S->GetVariable("b"), 0);
    EXPECT_FALSE(S->SetVariable("zz", 1));
    EXPECT_EQ(S->VariableCount, 5);
}

TEST_F(Expressions, TheVariableTableRefusesWhatDoesNotFit) {
    S->DeclareVariable(std::string(39, 'n').c_str(), 1);
    S->DeclareVariable(std::string(40, 'm').c_str(), 1);
    EXPECT_EQ(S->VariableCount, 1);
    for (int i = 0; i < 600; ++i) S->DeclareVariable(("v" + std::to_string(i)).c_str(), i);
    EXPECT_EQ(S->VariableCount, 500);
    EXPECT_EQ(S->GetVariable("v498"), 498);
    EXPECT_EQ(S->GetVariable("v499"), -99999);
    for (int i = 1; i < 500; ++i) ASSERT_LE(strcasecmp(S->Variables[i - 1].Name, S->Variables[i].Name), 0);
}
