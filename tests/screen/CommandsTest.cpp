// The graphic and system commands of scripts: how their arguments reach the
// main window, run on the test's thread with an unstarted interpreter.
#include <gtest/gtest.h>

#include "tests/interp/InterpFixture.h"
#include "tests/screen/ScreenFixture.h"

using namespace screentest;

namespace {

struct Commands : InterpFixture {
    TMyGraphic& Page(int n) { return *Form->Pages[n]; }
    void Play(const std::vector<std::string>& lines) {
        ASSERT_TRUE(Load(lines));
        Run();
    }
};

}  // namespace

TEST_F(Commands, LayersTakeSignedPositionsAndQuotedNames) {
    Play({
        "#graphic layer 4 2 \"over.gsa\" - 10 - 20",
        "#graphic layer 4, 3, \"next.gsa\", 5, - 6",
        "#graphic layer 4 0 bare.gsa 1 2",
        "#graphic layer level 4 2 - 1",
        "#graphic layer level 4 3 128",
    });
    TMyGraphic& p = Page(4);
    EXPECT_STREQ(p.LayerName[3], "over.gsa");
    EXPECT_EQ(p.LayerX[3], -10);
    EXPECT_EQ(p.LayerY[3], -20);
    EXPECT_STREQ(p.LayerName[4], "next.gsa");
    EXPECT_EQ(p.LayerX[4], 5);
    EXPECT_EQ(p.LayerY[4], -6);
    EXPECT_STREQ(p.LayerName[1], "are.gsa") << "without quotes the first character is lost";
    EXPECT_EQ(p.LayerX[1], 1 + 21) << "picture layer 1 sits 21 right";
    EXPECT_EQ(p.LayerOpacity[3], -1);
    EXPECT_EQ(p.LayerOpacity[4], 128);
}

TEST_F(Commands, LayerClearRemovesTheOverlaysOnly) {
    Play({
        "#graphic draw 4 \"base.gsa\"",
        "#graphic layer 4 0 \"a.gsa\" 0 0",
        "#graphic layer 4 6 \"b.gsa\" 0 0",
        "#graphic layer clear 4",
        "#graphic layer clear 7",
    });
    EXPECT_EQ(Page(4).LayerUsed[0], 1);
    EXPECT_STREQ(Page(4).LayerName[0], "base.gsa");
    for (int layer = 1; layer < 9; ++layer) EXPECT_EQ(Page(4).LayerUsed[layer], 0) << layer;
    for (int layer = 0; layer < 9; ++layer) EXPECT_EQ(Page(7).LayerUsed[layer], 0) << layer;
}

TEST_F(Commands, EffectArgumentsAreExpressionsAndAnUnknownTypeOnlyWritesThem) {
    FillPattern(Form->ScreenImage(), 1);
    Play({
        "#int t",
        "#t = 2",
        "#graphic effect 4, 7, 5, t * 3",
    });
    EXPECT_EQ(Form->DstPage, 4);
    EXPECT_EQ(Form->SrcPage, 7);
    EXPECT_EQ(Form->EffectMode, 6);

    const std::uint32_t start = Clock::GetTickCount();
    NewScenario();
    Play({
        "#int t",
        "#t = 3",
        "#graphic draw 4 \"b.gsa\"",
        "#graphic effect 0, 4, t, 2 * 100",  // a cross-fade of 1600 ms: 23 steps of 66 ms
    });
    EXPECT_EQ(Clock::GetTickCount() - start, 23u * 66);
    EXPECT_EQ(Form->EffectMode, 200);
}

TEST_F(Commands, ScrollReadsItsAxisStepAndOptionalArea) {
    struct Case {
        const char* line;
        int axis, step;
        TRect area;
    };
    const Case cases[] = {
        {"#graphic scroll 0 4 slide - 3", 1, -3, TRect{-1, -1, -1, -1}},
        {"#graphic scroll 0 4 tilt 2", 0, 2, TRect{-1, -1, -1, -1}},
        {"#graphic scroll 0 4 TILT 2 7", 0, 2, TRect{-1, -1, -1, -1}},
        {"#graphic scroll 0 4 tilt 2 10 20 300 400", 0, 2, TRect{10, 20, 300, 400}},
        {"#graphic scroll 0 4 slide - 1 0 100 640 200", 1, -1, TRect{0, 100, 640, 200}},
        {"#graphic scroll 0 4 sideways 4", 0, 4, TRect{-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        NewScenario();
        Form->ScrollArea = TRect{5, 5, 5, 5};
        Play({c.line});
        EXPECT_EQ(Form->ScrollAxis, c.axis) << c.line;
        EXPECT_EQ(Form->ScrollStep, c.step) << c.line;
        EXPECT_EQ(Form->ScrollArea, c.area) << c.line;
        EXPECT_EQ(Form->DstPage, 0);
        EXPECT_EQ(Form->SrcPage, 4);
    }
}

TEST_F(Commands, CaptionsStartAtEightPixelColumnsOrCentred) {
    Form->SkipMode = 1;  // one present per caption
    struct Case {
        const char* line;
        TRect presented;
    };
    const Case cases[] = {
        {"#graphic print 0 50 3 \"AB\"", TRect{24, 50, 24 + 17, 67}},
        {"#graphic printc 0 100 \"abcdefghij\"", TRect{280, 100, 280 + 85, 117}},
        {"#graphic printc 0 10 \"\x82\xa0\x82\xa0\"", TRect{304, 10, 304 + 34, 27}},
    };
    for (const Case& c : cases) {
        NewScenario();
        WindowLog log(*Form);
        Play({c.line});
        ASSERT_EQ(log.Changes.size(), 1u) << c.line;
        EXPECT_EQ(log.Changes[0], c.presented) << c.line;
    }
}

TEST_F(Commands, PageMakesAPageAViewOfAnotherPagesPicture) {
    Form->PageRects[4] = TRect{0, 0, 100, 100};
    Play({
        "#graphic page 6, 4, 10, 20, 30, 40",
        "#graphic page 7, 4, 0, 0, 100, 500",  // beyond the picture: cut to page 4's area
        "#graphic page 5, 4, 0, 0, 70, 300",   // inside the picture: kept
        "#graphic page 3, 0, 0, 0, 80, 480",
    });
    EXPECT_EQ(Form->PageRects[6], (TRect{80, 20, 320, 60}));
    EXPECT_EQ(Form->Pages[6], Form->Images[1].get());
    EXPECT_EQ(Form->PageOnWindow[6], 0);
    EXPECT_EQ(Form->PageRects[7], (TRect{0, 0, 100, 100}));
    EXPECT_EQ(Form->PageRects[5], (TRect{0, 0, 560, 300}));
    EXPECT_EQ(Form->Pages[3], Form->Images[0].get());
    EXPECT_EQ(Form->PageOnWindow[3], 1);
}

TEST_F(Commands, BlockCopiesAndClearsReachThePages) {
    FillPattern(Page(4), 2);
    Play({
        "#graphic copy2 0, 10, 0, 4, 1, 2, 5, 5",
        "#graphic cls 7 255",
        "#graphic copy 5 7",
    });
    EXPECT_TRUE(SamePixelsAt(Form->ScreenImage(), TRect{10, 475, 15, 480}, Page(4), TRect{1, 2, 6, 7}));
    EXPECT_EQ(Pixel(Form->ScreenImage(), 9, 479), 0u);
    EXPECT_EQ(Page(7).Bits()[0], 0xFF);
    EXPECT_EQ(Page(7).Bits()[1], 0);
    EXPECT_EQ(Pixel(Page(5), 100, 100), 0x0000FFu);
    EXPECT_EQ(S->ScreenReady, 1);
}

TEST_F(Commands, ClsClearsTheMessageWindowAndMarksTheScreenReady) {
    FillPattern(Form->MaskImage(), 3);
    TMyGraphic before;
    before.SetSize(640, 480);
    before.Canvas.CopyRect(TRect{0, 0, 640, 480}, Form->MaskImage().Canvas, TRect{0, 0, 640, 480});
    Play({"#cls"});
    EXPECT_EQ(S->ScreenReady, 1);
    EXPECT_TRUE(SamePixels(Form->MaskImage(), before));
}

TEST_F(Commands, NamesAreCutToTheirMembers) {
    Play({
        "#graphic draw 4 \"" + std::string(120, 'p') + ".gsa\"",
        "#music load \"abcdefghijklmnopqrstu\"",
    });
    EXPECT_EQ(std::string(Page(4).LayerName[0]), std::string(13, 'p'));
    EXPECT_STREQ(Form->RequestName, "abcdefghijklmno");
    EXPECT_EQ(Form->RequestKind, 0);
}

TEST_F(Commands, MusicAndSceneCommandsHandTheirArgumentsOver) {
    Play({"#music off 3", "#call 4"});
    EXPECT_EQ(Form->RequestKind, 2);
    EXPECT_EQ(Form->RequestTime, 3);
    EXPECT_STREQ(Form->RequestName, "");
    EXPECT_EQ(Form->CaptionX, 4);
    NewScenario();
    Form->RequestKind = 9;
    Play({"#music effect 12"});
    EXPECT_EQ(Form->RequestKind, 9) << "no such effect: nothing handed over";
    Play({"#music effect 1"});
    EXPECT_EQ(Form->RequestKind, 1);
}

TEST_F(Commands, OutOfRangePagesAndLayersAreIgnored) {
    const TRect rects[8] = {Form->PageRects[0], Form->PageRects[1], Form->PageRects[2], Form->PageRects[3],
                            Form->PageRects[4], Form->PageRects[5], Form->PageRects[6], Form->PageRects[7]};
    Play({
        "#graphic draw 8 \"x.gsa\"",
        "#graphic layer 4 8 \"x.gsa\" 0 0",
        "#graphic layer level 4 9 7",
        "#graphic page 9, 0, 0, 0, 10, 10",
        "#graphic page 0, 4000000000, 0, 0, 10, 10",
        "#graphic copy 0 9",
        "#graphic scroll 0 9 tilt 1",
    });
    for (auto& image : Form->Images)
        for (int layer = 0; layer < 9; ++layer) EXPECT_EQ(image->LayerUsed[layer], 0);
    for (int p = 0; p < 8; ++p) EXPECT_EQ(Form->PageRects[p], rects[p]) << p;
    EXPECT_EQ(Page(4).LayerOpacity[8], -1);
}

TEST_F(Commands, KeySenseInSkipModeSetsTheVariableAtOnce) {
    Form->SkipMode = 1;
    Play({"#int k", "#key sense k"});
    EXPECT_EQ(Var("k"), 1);
}

TEST_F(Commands, StartMenuFollowsTheTitleChoice) {
    const std::vector<std::string> script = {
        "#int a", "#int b", "#startmenu", "#a = 1", "#:STAFFROOM", "#b = 1",
    };
    S->EndArgument = 7;
    S->TitleChoice = 1;
    Play(script);
    EXPECT_EQ(Form->RequestKind, 7);
    EXPECT_EQ(S->EndArgument, 0);
    EXPECT_EQ(Var("a"), 0);
    EXPECT_EQ(Var("b"), 1);

    NewScenario();
    Play(script);
    EXPECT_EQ(Var("a"), 1) << "a new game goes on with the next statement";
}
