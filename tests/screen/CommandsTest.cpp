// SPDX-License-Identifier: GPL-3.0-or-later
// The graphic and system commands of scripts: the operations and arguments
// they hand over, and what they do to a real main window's pages, run on the
// test's thread with an unstarted interpreter.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "interp/Scenario.h"
#include "platform/Files.h"
#include "tests/interp/InterpFixture.h"
#include "tests/screen/ScreenFixture.h"
#include "tests/support/TestSupport.h"

using namespace screentest;

namespace {

// Scripts whose pictures and text reach the real screen and text stage;
// their other hand-overs are only recorded.
struct Commands : ScreenFixture {
    RecordingHost Others;
    std::unique_ptr<Scenario> S;

    void SetUp() override {
        ScreenFixture::SetUp();
        NewScenario();
    }

    void TearDown() override {
        S.reset();
        ScreenFixture::TearDown();
    }

    void NewScenario() {
        S.reset();
        S = std::make_unique<Scenario>(ScenarioHost{*Text, *Pictures, Others, Others, Others}, Others.Reader,
                                       (Dir.Path() + "/").c_str(), Scenario::Unstarted{});
    }

    void Play(const std::vector<std::string>& lines) {
        testsupport::WriteFile(Dir / "maincon.scs", testsupport::ScriptText(lines));
        if (S->ScriptFile) std::fclose(S->ScriptFile);
        S->ScriptFile = OpenFile((Dir / "maincon.scs").c_str(), "rb");
        ASSERT_NE(S->ScriptFile, nullptr);
        ASSERT_TRUE(S->PrepareScript());
        S->RunStatementLoop();
    }

    std::int32_t Var(const char* name) { return S->GetVariable(name); }
};

// Scripts whose hand-overs are only recorded, to read their arguments.
struct HandedOver : InterpFixture {
    void Play(const std::vector<std::string>& lines) {
        ASSERT_TRUE(Load(lines));
        Run();
    }
};

using Calls = std::vector<std::string>;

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

TEST_F(HandedOver, EffectArgumentsAreExpressionsAndAnUnknownTypeOnlyStoresThem) {
    Play({
        "#int t",
        "#t = 2",
        "#graphic effect 4, 7, 5, t * 3",
        "#graphic effect 4, 7, t + 1, t * 3",
        "#graphic effect 0, 4, t - 2, t",
    });
    EXPECT_EQ(Host.Calls, (Calls{"StoreEffectOperands 4 7 6", "CrossFade 4 7 6", "LineWipe 0 4 2"}));
}

TEST_F(Commands, AnUnknownEffectTypeStoresItsPagesForTheNextTextLine) {
    Play({"#graphic effect 4, 7, 5, 9"});
    EXPECT_EQ(Scr().DstPage, 4);
    EXPECT_EQ(Scr().SrcPage, 7);
    EXPECT_EQ(Scr().EffectMode, 9);
    // The text display marks the last destination page for a rebuild.
    Page(4).NeedsRebuild = false;
    Text->ShowText("\x82\xa0");
    EXPECT_TRUE(Page(4).NeedsRebuild);
}

TEST_F(Commands, ACrossFadeTakesItsLengthFromTheModeExpression) {
    const std::uint32_t start = Clock::GetTickCount();
    Play({
        "#int t",
        "#t = 3",
        "#graphic draw 4 \"b.gsa\"",
        "#graphic effect 0, 4, t, 2 * 100",  // a cross-fade of 1600 ms: 23 steps of 66 ms
    });
    EXPECT_EQ(Clock::GetTickCount() - start, 23u * 66);
    EXPECT_EQ(Scr().EffectMode, 200);
}

TEST_F(HandedOver, ScrollReadsItsAxisStepAndOptionalArea) {
    struct Case {
        const char* line;
        const char* call;
    };
    const Case cases[] = {
        {"#graphic scroll 0 4 slide - 3", "ScrollPicture 0 4 1 -3 -1 -1 -1 -1"},
        {"#graphic scroll 0 4 tilt 2", "ScrollPicture 0 4 0 2 -1 -1 -1 -1"},
        {"#graphic scroll 0 4 TILT 2 7", "ScrollPicture 0 4 0 2 -1 -1 -1 -1"},
        {"#graphic scroll 0 4 tilt 2 10 20 300 400", "ScrollPicture 0 4 0 2 10 20 300 400"},
        {"#graphic scroll 0 4 slide - 1 0 100 640 200", "ScrollPicture 0 4 1 -1 0 100 640 200"},
        {"#graphic scroll 0 4 sideways 4", "ScrollPicture 0 4 0 4 -1 -1 -1 -1"},
    };
    for (const Case& c : cases) {
        NewScenario();
        Play({c.line});
        EXPECT_EQ(Host.Calls, Calls{c.call}) << c.line;
    }
}

TEST_F(Commands, CaptionsStartAtEightPixelColumnsOrCentred) {
    Text->Pace.SkipMode = 1;  // one present per caption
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
    ::Screen& s = Scr();
    s.PageRects[4] = TRect{0, 0, 100, 100};
    Play({
        "#graphic page 6, 4, 10, 20, 30, 40",
        "#graphic page 7, 4, 0, 0, 100, 500",  // beyond the picture: cut to page 4's area
        "#graphic page 5, 4, 0, 0, 70, 300",   // inside the picture: kept
        "#graphic page 3, 0, 0, 0, 80, 480",
    });
    EXPECT_EQ(s.PageRects[6], (TRect{80, 20, 320, 60}));
    EXPECT_EQ(s.Pages[6], s.Images[1].get());
    EXPECT_EQ(s.PageOnWindow[6], 0);
    EXPECT_EQ(s.PageRects[7], (TRect{0, 0, 100, 100}));
    EXPECT_EQ(s.PageRects[5], (TRect{0, 0, 560, 300}));
    EXPECT_EQ(s.Pages[3], s.Images[0].get());
    EXPECT_EQ(s.PageOnWindow[3], 1);
}

TEST_F(Commands, BlockCopiesAndClearsReachThePages) {
    FillPattern(Page(4), 2);
    Play({
        "#graphic copy2 0, 10, 0, 4, 1, 2, 5, 5",
        "#graphic cls 7 255",
        "#graphic copy 5 7",
    });
    EXPECT_TRUE(SamePixelsAt(Pictures->ScreenImage(), TRect{10, 475, 15, 480}, Page(4), TRect{1, 2, 6, 7}));
    EXPECT_EQ(Pixel(Pictures->ScreenImage(), 9, 479), 0u);
    EXPECT_EQ(Page(7).Bits()[0], 0xFF);
    EXPECT_EQ(Page(7).Bits()[1], 0);
    EXPECT_EQ(Pixel(Page(5), 100, 100), 0x0000FFu);
    EXPECT_EQ(S->ScreenReady, 1);
}

TEST_F(Commands, ClsClearsTheMessageWindowAndMarksTheScreenReady) {
    FillPattern(Scr().MaskImage(), 3);
    TMyGraphic before;
    before.SetSize(640, 480);
    before.Canvas.CopyRect(TRect{0, 0, 640, 480}, Scr().MaskImage().Canvas, TRect{0, 0, 640, 480});
    Play({"#cls"});
    EXPECT_EQ(S->ScreenReady, 1);
    EXPECT_TRUE(SamePixels(Scr().MaskImage(), before));
}

TEST_F(Commands, PictureNamesAreCutToTheLayerName) {
    Play({"#graphic draw 4 \"" + std::string(120, 'p') + ".gsa\""});
    EXPECT_EQ(std::string(Page(4).LayerName[0]), std::string(13, 'p'));
}

TEST_F(HandedOver, MusicNamesAreCutToFifteenBytes) {
    Play({"#music load \"abcdefghijklmnopqrstu\""});
    EXPECT_EQ(Host.Calls, Calls{"MusicCommand 0 [abcdefghijklmno] 0"});
}

TEST_F(HandedOver, MusicAndSceneCommandsHandTheirArgumentsOver) {
    Play({"#music off 3", "#call 4"});
    EXPECT_EQ(Host.Calls, (Calls{"MusicCommand 2 [] 3", "PlayCallScene 4"}));
    NewScenario();
    Play({"#music effect 12"});
    EXPECT_TRUE(Host.Calls.empty()) << "no such effect: nothing handed over";
    Play({"#music effect 1"});
    EXPECT_EQ(Host.Calls, (Calls{"SoundCommand 0 [Canvas.wav]", "SoundCommand 1 []"}));
}

TEST_F(Commands, OutOfRangePagesAndLayersAreIgnored) {
    const ::Screen& s = Scr();
    const TRect rects[8] = {s.PageRects[0], s.PageRects[1], s.PageRects[2], s.PageRects[3],
                            s.PageRects[4], s.PageRects[5], s.PageRects[6], s.PageRects[7]};
    Play({
        "#graphic draw 8 \"x.gsa\"",
        "#graphic layer 4 8 \"x.gsa\" 0 0",
        "#graphic layer level 4 9 7",
        "#graphic page 9, 0, 0, 0, 10, 10",
        "#graphic page 0, 4000000000, 0, 0, 10, 10",
        "#graphic copy 0 9",
        "#graphic scroll 0 9 tilt 1",
    });
    for (auto& image : s.Images)
        for (int layer = 0; layer < 9; ++layer) EXPECT_EQ(image->LayerUsed[layer], 0);
    for (int p = 0; p < 8; ++p) EXPECT_EQ(s.PageRects[p], rects[p]) << p;
    EXPECT_EQ(Page(4).LayerOpacity[8], -1);
}

TEST_F(Commands, KeySenseInSkipModeSetsTheVariableAtOnce) {
    Text->Pace.SkipMode = 1;
    Play({"#int k", "#key sense k"});
    EXPECT_EQ(Var("k"), 1);
}

TEST_F(HandedOver, StartMenuFollowsTheTitleChoice) {
    const std::vector<std::string> script = {
        "#int a", "#int b", "#startmenu", "#a = 1", "#:STAFFROOM", "#b = 1",
    };
    S->EndArgument = 7;
    Host.OnTitleMenu = [] { return 1; };
    Play(script);
    EXPECT_EQ(Host.CallsOf("ShowTitleMenu"), Calls{"ShowTitleMenu 7"});
    EXPECT_EQ(S->EndArgument, 0);
    EXPECT_EQ(Var("a"), 0);
    EXPECT_EQ(Var("b"), 1);

    NewScenario();
    Host.OnTitleMenu = nullptr;
    Play(script);
    EXPECT_EQ(Var("a"), 1) << "a new game goes on with the next statement";
}
