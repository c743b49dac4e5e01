// SPDX-License-Identifier: GPL-3.0-or-later
// The transitions and the scroll, frame by frame under the virtual clock.
#include <gtest/gtest.h>

#include <cstddef>
#include <set>

#include "screen/ScreenSteps.h"
#include "tests/screen/ScreenFixture.h"

using namespace screentest;

namespace {

// Gives the five transitions numbers so that tests can loop over them and tables can name them.
// Any other number does nothing.
void RunEffect(::Screen& s, int type, int dst, int src, int mode) {
    switch (type) {
    case 0: s.LineWipe(dst, src, mode); break;
    case 1: s.PatternDissolve(dst, src, mode); break;
    case 2: s.ColourFade(dst, src, mode); break;
    case 3: s.CrossFade(dst, src, mode); break;
    case 4: s.MaskWipe(dst, src, mode); break;
    default: break;
    }
}

// The whole screen as a scroll's area.
const TRect kWholeScreen{-1, -1, -1, -1};

// Byte c of the pixel at column x, row r counted up from the bottom line.
int ByteUp(const TBitmap& b, int x, int r, int c) {
    // The picture's memory starts with its bottom line, so row r lies r strides from the start.
    // For 480 lines this is the byte that Byte finds at y = 479 - r.
    return b.Bits()[static_cast<std::ptrdiff_t>(r) * b.Stride() + x * 3 + c];
}

// Sample points spread over the picture (x, y from the top).
const std::pair<int, int> kPoints[] = {{0, 0}, {639, 479}, {17, 300}, {320, 240}, {601, 3}, {5, 478}};

// The window's bytes at the sample points.
std::vector<int> Sample(const TBitmap& b) {
    // Gives 18 values, blue, green and red for each of the six points. BlendSample uses the same
    // order, so the two vectors can be compared directly.
    std::vector<int> out;
    for (auto [x, y] : kPoints)
        for (int c = 0; c < 3; ++c) out.push_back(Byte(b, x, y, c));
    return out;
}

// The sample points of the blend of two pictures with weight w.
std::vector<int> BlendSample(const TBitmap& a, const TBitmap& b, int w) {
    // Blends byte by byte with BlendByte, which cuts off each product by itself. Weight 255
    // therefore does not reach the second picture: a byte of 255 comes out as 255 * 255 >> 8 =
    // 254. That is why the tests expect an extra, exact picture after the last blend.
    std::vector<int> out;
    for (auto [x, y] : kPoints)
        for (int c = 0; c < 3; ++c) out.push_back(BlendByte(Byte(a, x, y, c), Byte(b, x, y, c), w));
    return out;
}

}  // namespace

// The window shows a patterned picture A; page 4 holds B with other layers.
class Transition : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        FillPattern(Scr().ScreenImage(), 1);
        // The two pages must record different layers. With equal ones a transition returns at once
        // and the tests would see no frames.
        RecordLayers(Scr().ScreenImage(), {"a.gsa"});
        Scr().RepaintWindow();
        A.SetSize(640, 480);
        // A separate copy, because the transitions overwrite both the screen picture and the
        // window while the tests still need the starting picture.
        A.Canvas.CopyRect(TRect{0, 0, 640, 480}, Scr().ScreenImage().Canvas, TRect{0, 0, 640, 480});
        FillPattern(Page(4), 2);
        RecordLayers(Page(4), {"b.gsa"});
    }
    // Transition type 0..4 from page 4 onto the screen.
    void Effect(int type, int mode) { RunEffect(Scr(), type, 0, 4, mode); }
    TMyGraphic A;  // what the window showed at the start
};

TEST_F(Transition, EachTypeKeepsItsScheduleAndEndsOnTheSourcePicture) {
    struct Case {
        int type, mode, top, bottom;
        std::uint32_t total;
    };
    // Totals are steps times milliseconds per step: a line wipe takes 3 ms a row in mode 0 and 14
    // in mode 2, a dissolve 16 * 62 = 992 ms, a colour fade 24 * 62 = 1488. Mode 250 of the cross
    // fade slows its 23 steps from 41 to 83 ms.
    const Case cases[] = {
        {0, 0, 0, 480, 480 * 3},   {0, 2, 0, 100, 100 * 14},  {1, 0, 0, 480, 16 * 62},
        {1, 3, 0, 480, 16 * 62},   {2, 0, 0, 480, 24 * 62},   {2, 1, 0, 480, 24 * 62},
        {2, 9, 0, 480, 24 * 62},   {3, 0, 0, 480, 23 * 41},   {3, 250, 0, 480, 23 * 83},
        {4, 0, 0, 480, 23 * 41},
    };
    for (int pause : {0, 90}) {
        for (const Case& c : cases) {
            // Needed for each case: a finished transition leaves both pages with the same layers,
            // and the next one would then end without taking any time.
            Restart();
            Scr().PageRects[0] = TRect{0, c.top, 640, c.bottom};
            Scr().EffectPause = pause;
            Text->MessageWindow->DisplayState = pause ? 1 : 0;  // bit 0 set: the pause is kept
            const std::uint32_t start = Clock::GetTickCount();
            Effect(c.type, c.mode);
            const std::string what = "type " + std::to_string(c.type) + " mode " + std::to_string(c.mode);
            // The pause is added once per transition, not once per step.
            EXPECT_EQ(Clock::GetTickCount() - start, c.total + static_cast<std::uint32_t>(pause)) << what;
            // The case with 100 rows covers just part of the screen, so the comparison of whole
            // pictures is left to the full-height cases.
            if (c.top == 0 && c.bottom == 480) {
                EXPECT_TRUE(SamePixels(Scr().ScreenImage(), Page(4))) << what;
                EXPECT_TRUE(SamePixels(F().WindowBitmap(), Page(4))) << what;
            }
            EXPECT_TRUE(BGraphic::SameLayers(Scr().ScreenImage(), Page(4))) << what;
            EXPECT_EQ(Text->MessageWindow->Target, &Scr().ScreenImage()) << what;
        }
    }
}

TEST_F(Transition, LineWipeDrawsItsRowsInEachModesOrder) {
    struct Case {
        int mode, rows;
        std::vector<int> first;
    };
    // Mode 0 alternates between odd rows climbing from the bottom and even rows descending from
    // the top. With 6 rows that gives 5, 0, 3, 2, 1, 4. With 5 rows the odd ones, 3 and 1, run out
    // first, and row 4 follows alone.
    const Case cases[] = {
        {0, 480, {479, 0, 477, 2, 475, 4}}, {1, 480, {0, 1, 2}}, {3, 480, {0, 1, 2}},
        {2, 480, {479, 478, 477}},          {4, 480, {479, 478, 477}}, {0, 6, {5, 0, 3, 2, 1, 4}},
        {0, 5, {3, 0, 1, 2, 4}},
    };
    for (const Case& c : cases) {
        Restart();
        Scr().PageRects[0] = TRect{0, 0, 640, c.rows};
        WindowLog log(F());
        Scr().LineWipe(0, 4, c.mode);
        // One change per row, and as many different rows in the set below, together prove that no
        // row is drawn twice or left out.
        ASSERT_EQ(log.Changes.size(), static_cast<std::size_t>(c.rows)) << c.mode;
        std::set<int> rows;
        for (std::size_t i = 0; i < log.Changes.size(); ++i) {
            EXPECT_EQ(log.Changes[i].Height(), 1);
            EXPECT_EQ(log.Changes[i].Width(), 640);
            // The table lists just the beginning of each order; later rows are checked through the
            // set.
            if (i < c.first.size()) {
                EXPECT_EQ(log.Changes[i].Top, c.first[i]) << "mode " << c.mode << " step " << i;
            }
            rows.insert(log.Changes[i].Top);
        }
        EXPECT_EQ(rows.size(), static_cast<std::size_t>(c.rows)) << "every row once, mode " << c.mode;
        EXPECT_TRUE(SamePixels(F().WindowBitmap(), Page(4), TRect{0, 0, 640, c.rows}));
    }
}

TEST_F(Transition, LineWipeOntoAPageOffTheWindowLeavesTheWindowAlone) {
    RecordLayers(Page(7), {"seven.gsa"});
    WindowLog log(F());
    // Page 7 is not on the window, so the wipe draws its rows without presenting them. Afterwards
    // the screen picture already holds B while the window still shows A, so the two differ until
    // the next repaint.
    Scr().LineWipe(7, 4, 0);
    EXPECT_TRUE(log.Changes.empty());
    EXPECT_TRUE(SamePixels(Page(7), Page(4)));
    EXPECT_TRUE(SamePixels(Scr().ScreenImage(), Page(4))) << "the screen picture still receives B";
    EXPECT_TRUE(SamePixels(F().WindowBitmap(), A));
}

TEST(DitherMatrices, HoldTheirStepOrders) {
    const auto& m = ScreenSteps::DitherMatrices;
    for (int r = 0; r < 16; ++r)
        for (int x = 0; x < 16; ++x) {
            EXPECT_EQ(m[0][r][x], x + 1);
            // The step is the distance from row 7, column 8, counted along rows and columns, plus
            // 1. Row 0, column 0 gives 7 + 8 + 1 = 16; the opposite side would reach 17, and the
            // limit keeps it within the sixteen steps.
            EXPECT_EQ(m[2][r][x], std::min(16, std::abs(r - 7) + std::abs(x - 8) + 1));
        }
    EXPECT_EQ(m[1][0][0], 2);
    EXPECT_EQ(m[1][1][6], 1);
    EXPECT_EQ(m[1][15][15], 11);
    EXPECT_EQ(m[3][0][0], 15);
    EXPECT_EQ(m[3][7][8], 2);
    EXPECT_EQ(m[3][15][0], 11);
}

TEST_F(Transition, EveryDissolveMatrixChangesEachPixelExactlyOnceOverSixteenSteps) {
    for (int mode = 0; mode < 4; ++mode) {
        Restart();
        // Black to white leaves each pixel just two possible values, so one byte per pixel is
        // enough to see when it turned.
        Scr().ScreenImage().Fill(0);
        Scr().RepaintWindow();
        Page(4).Fill(0xFFFFFF);
        WindowLog log(F());
        std::vector<std::vector<std::uint8_t>> frames;  // the first blue byte of each pixel, per frame
        log.Probe = [&] {
            std::vector<std::uint8_t> f;
            f.reserve(640 * 480);
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 640; ++x) f.push_back(F().WindowBitmap().ScanLine(y)[x * 3]);
            frames.push_back(std::move(f));
        };
        Scr().PatternDissolve(0, 4, mode);
        // Stops here on a wrong number of frames, because the loops below index all sixteen.
        ASSERT_EQ(frames.size(), 16u) << mode;
        // Each pixel turns at the step its matrix entry names (rows count up from the bottom line).
        int wrong = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                // The picture is read from the top but the matrix from the bottom, hence 479 - y.
                // The top line uses matrix row 479 % 16 = 15, the bottom line row 0.
                const std::size_t step = ScreenSteps::DitherMatrices[mode][(479 - y) % 16][x % 16];
                const auto pixel = static_cast<std::size_t>(y * 640 + x);
                // A pixel must be black in the frames before its step and white from that step on.
                // This catches pixels that turn early, late or back again. Mismatches are counted,
                // so a broken matrix gives one message instead of thousands.
                for (std::size_t s = 1; s <= 16; ++s) wrong += frames[s - 1][pixel] != (s >= step ? 255 : 0);
            }
        EXPECT_EQ(wrong, 0) << "mode " << mode;
    }
}

TEST_F(Transition, DissolveModesOutsideTheMatricesAreStoredBackAsOne) {
    // The valid modes are 0 to 3, so 4 is the first one past them. The others lie farther above
    // and below zero.
    for (int mode : {7, 4, -3}) {
        Restart();
        Scr().PatternDissolve(0, 4, mode);
        EXPECT_EQ(Scr().EffectMode, 1) << mode;
    }
}

TEST_F(Transition, ALateDissolveShowsOnlyEvenStepsAndAlwaysTheLast) {
    WindowLog log(F());
    // The probe runs inside the presenting of a frame, so its sleep moves the virtual clock far
    // past the 62 ms meant for a step.
    log.Probe = [] { Clock::Sleep(200); };  // every frame takes 200 ms to show
    Scr().PatternDissolve(0, 4, 1);
    // Step 1 is on time; from then on only steps 2, 4, ..., 16 are shown.
    EXPECT_EQ(log.Changes.size(), 9u);
    EXPECT_TRUE(SamePixels(F().WindowBitmap(), Page(4)));
}

TEST_F(Transition, CrossFadeFramesAreTheTableBlendAndTheEndIsExact) {
    RecordLayers(Page(7), {"seven.gsa"});
    WindowLog log(F());
    std::vector<std::vector<int>> frames;
    log.Probe = [&] { frames.push_back(Sample(F().WindowBitmap())); };
    Scr().CrossFade(7, 4, 0);  // off the window: D keeps the last blended frame
    ASSERT_EQ(frames.size(), 24u);  // 23 steps and the final picture
    for (int k = 1; k <= 23; ++k)
        EXPECT_EQ(frames[static_cast<std::size_t>(k - 1)], BlendSample(A, Page(4), (255 * k + 12) / 24)) << k;
    EXPECT_EQ(frames[23], Sample(Page(4)));
    // The destination page stays on the blend of step 23, while the window and the screen picture
    // go on to the exact source.
    EXPECT_EQ(Sample(Page(7)), BlendSample(A, Page(4), 244));
    EXPECT_TRUE(SamePixels(Scr().ScreenImage(), Page(4)));
    EXPECT_TRUE(BGraphic::SameLayers(Page(7), Page(4)));
}

TEST_F(Transition, FadesThroughWhiteAndBlackBlendFromTheColourItself) {
    for (int mode : {0, 1}) {
        Restart();
        const int c = mode == 0 ? 255 : 0;
        WindowLog log(F());
        std::vector<std::vector<int>> frames;
        log.Probe = [&] { frames.push_back(Sample(F().WindowBitmap())); };
        Scr().ColourFade(0, 4, mode);
        // Twelve frames lead to the colour, twelve lead away from it, and the last one is the
        // exact source.
        ASSERT_EQ(frames.size(), 25u);
        // At weight 255 white arrives as 255 * 255 >> 8 = 254, while black stays 0.
        const std::vector<int> end(frames[11].size(), mode == 0 ? 254 : 0);
        EXPECT_EQ(frames[11], end) << "phase 1 ends on " << end[0];
        for (int k = 1; k <= 12; ++k) {
            // Each phase runs its own weights from 21 at step 1 over 128 at step 6 to 255 at step
            // 12.
            const int w = (255 * k + 6) / 12;
            std::vector<int> out, in;
            int i = 0;
            for (auto [x, y] : kPoints)
                for (int ch = 0; ch < 3; ++ch, ++i) {
                    out.push_back(BlendByte(Byte(A, x, y, ch), c, w));
                    // Phase 2 starts from the colour, not from the frame that ended phase 1. For
                    // white at weight 21 the first part is 234 * 255 >> 8 = 233; starting from the
                    // 254 on the screen would give 232.
                    in.push_back(BlendByte(c, Byte(Page(4), x, y, ch), w));
                }
            EXPECT_EQ(frames[static_cast<std::size_t>(k - 1)], out) << "mode " << mode << " out " << k;
            EXPECT_EQ(frames[static_cast<std::size_t>(11 + k)], in) << "mode " << mode << " in " << k;
        }
        EXPECT_EQ(frames[24], Sample(Page(4)));
    }
}

TEST_F(Transition, NoiseFadeRunsOneIndexThroughTheNoiseBytesWithItsRandomJumps) {
    RecordLayers(Page(7), {"seven.gsa"});
    WindowLog log(F());
    std::vector<std::vector<std::uint8_t>> frames;  // D's bytes of every frame, bottom line first
    log.Probe = [&] {
        const TBitmap& d = Page(7);
        // Copies the whole page, because the next frame overwrites it. Bits starts at the bottom
        // line, which is also the order in which the noise index runs through the lines.
        frames.emplace_back(d.Bits(), d.Bits() + d.BitsSize());
    };
    Scr().ColourFade(7, 4, 2);
    ASSERT_EQ(frames.size(), 25u);

    // The index over all lines of all 24 frames, with the run-time rand()
    // continuing after the 4255 draws of the noise bytes.
    std::uint32_t rand = 1;
    // Repeats the generator's steps from seed 1, so that the next draw is the one the fade uses
    // for its first jump. The unsigned type makes the multiplication wrap at 32 bits as the
    // calculation needs.
    for (int i = 0; i < 4255; ++i) rand = rand * 22695477u + 1u;
    const std::uint32_t draw4256 = rand * 22695477u + 1u;
    const int firstJump = static_cast<int>(((draw4256 >> 16) & 0x7FFF) % 640);
    // Set once for the whole fade: the index carries over from line to line and from frame to
    // frame, so the frames have to be checked in order.
    int index = 0;
    for (int frame = 0; frame < 24; ++frame) {
        const int k = frame % 12 + 1, w = (255 * k + 6) / 12;
        const std::vector<std::uint8_t>& bytes = frames[static_cast<std::size_t>(frame)];
        for (int r = 0; r < 480; ++r) {
            // The first line moves the index to 1920, still below 2335; the second moves it to
            // 3840, which triggers the jump.
            if (frame == 0 && r == 2) {
                EXPECT_EQ(index, firstJump) << "the first jump, after two lines";
            }
            // Steps of 97 check 20 bytes of each line and, as 97 is not a multiple of 3, pass
            // through blue, green and red in turn.
            for (int i = 0; i < 1920; i += 97) {
                const int n = Scr().NoiseBytes[index + i];
                const int got = bytes[static_cast<std::size_t>(r * 1920 + i)];
                const int a = ByteUp(A, i / 3, r, i % 3), b = ByteUp(Page(4), i / 3, r, i % 3);
                // The first twelve frames go from A to the noise, the other twelve from the noise
                // to B, with the weight starting again at step 1.
                const int want = frame < 12 ? BlendByte(a, n, w) : BlendByte(n, b, w);
                // Stops at the first difference, since a wrong index would make nearly everything
                // after it differ as well.
                ASSERT_EQ(got, want) << "frame " << frame << " line " << r << " byte " << i;
            }
            index += 1920;
            // A line needs 1920 noise bytes, so an index below 2335 reads no farther than byte
            // 4253. After a jump to less than 415 the index stays below the limit for one more
            // line; from 415 on it jumps again after a single line.
            if (index >= 2335) {
                rand = rand * 22695477u + 1u;
                index = static_cast<int>(((rand >> 16) & 0x7FFF) % 640);
            }
        }
    }
}

TEST_F(Transition, MaskWipeThresholdsFollowTheMaskBrightness) {
    struct Case {
        std::uint32_t mask;
        std::vector<std::pair<std::size_t, int>> stepWeights;  // step k -> weight
    };
    // Light parts of the mask change first. The weights fit 4 * p + 2 * m - 512, held within
    // 0..255, where m is the mask byte and p = (255 * k + 12) / 24. White at step 1 has p = 11 and
    // gives 44 + 510 - 512 = 42. Black stays at 0 through step 12, where p is 128, and starts with
    // 4 * 138 - 512 = 40 at step 13.
    const Case cases[] = {
        {0xFFFFFF, {{1, 42}, {23, 255}}},
        {0x000000, {{1, 0}, {12, 0}, {13, 40}, {23, 255}}},
        {0x808080, {{1, 0}, {6, 0}, {7, 40}, {23, 255}}},
    };
    for (const Case& c : cases) {
        Restart();
        Scr().MaskImage().Fill(c.mask);
        WindowLog log(F());
        std::vector<std::vector<int>> frames;
        log.Probe = [&] { frames.push_back(Sample(F().WindowBitmap())); };
        Scr().MaskWipe(0, 4, 0);
        ASSERT_EQ(frames.size(), 24u);
        for (auto [k, w] : c.stepWeights)
            EXPECT_EQ(frames[k - 1], BlendSample(A, Page(4), w)) << std::hex << c.mask << std::dec << " step " << k;
        EXPECT_EQ(frames[23], Sample(Page(4)));
    }
}

// Over a mask dark at the top and light at the bottom, and over one whose
// levels are scattered over every row, each step leaves the window with the
// whole blend of that step, pixel for pixel; a step after the first repaints
// only the area it changes (for the top-down mask a band of rows), and a
// step that changes nothing is still a frame.
TEST_F(Transition, AMaskWipeStepRepaintsOnlyWhatItChanges) {
    struct Case {
        const char* name;
        std::uint8_t (*level)(int x, int y);
        // A lower bound, not an exact number. The scattered mask has 0 because its changes may
        // well span the whole picture at each step.
        int partialSteps;  // steps 2..23 that repaint less than the whole picture, at least
    };
    const Case cases[] = {
        {"top-down", [](int, int y) { return static_cast<std::uint8_t>(y * 255 / 479); }, 11},
        {"scattered", [](int x, int y) { return static_cast<std::uint8_t>((x * 37 + y * 11) ^ (x / 7)); }, 0},
        {"blocks", [](int x, int y) { return static_cast<std::uint8_t>(x / 64 * 25 + y / 120); }, 11},
    };
    for (const Case& c : cases) {
        // A fresh window and pages with the case's mask.
        const auto restart = [&]() -> TMyGraphic& {
            // This replaces the pages, so a reference to the earlier mask picture must not be used
            // afterwards. The new reference is returned for that reason.
            Restart();
            TMyGraphic& mask = Scr().MaskImage();
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 640; ++x) {
                    const std::uint8_t m = c.level(x, y);
                    // Only the blue byte counts.
                    mask.ScanLine(y)[3 * x] = m;
                    // Green and red get values of their own, so a wipe that read either of them,
                    // or an average, would weigh the pixels differently.
                    mask.ScanLine(y)[3 * x + 1] = static_cast<std::uint8_t>(255 - m);
                    mask.ScanLine(y)[3 * x + 2] = static_cast<std::uint8_t>(m * 3);
                }
            return mask;
        };
        const TMyGraphic& mask = restart();
        {
            WindowLog log(F());
            int step = 0, mismatched = 0;
            log.Probe = [&] {
                // The 24th change is the exact source picture and not a blend, so it is checked
                // after the wipe instead.
                if (++step > 23) return;
                TMyGraphic want;
                want.SetSize(640, 480);
                // Calculates the whole step afresh from the starting picture, which the wipe keeps
                // in the work picture. An area that the partial repaint wrongly left out would
                // therefore still show the step before and count as a mismatch.
                ScreenSteps::MaskBlend(want, Scr().WorkImage(), Page(4), mask, (255 * step + 12) / 24);
                if (!SamePixels(F().WindowBitmap(), want)) ++mismatched;
            };
            Scr().MaskWipe(0, 4, 0);
            ASSERT_EQ(log.Changes.size(), 24u) << c.name;
            EXPECT_EQ(mismatched, 0) << c.name;
            EXPECT_EQ(log.Changes[0].Height(), 480) << c.name;
            int partial = 0;
            // Changes[k] belongs to step k + 1, so this covers steps 2 to 23 and leaves out the
            // full first step and the final picture.
            for (std::size_t k = 1; k < 23; ++k)
                partial += log.Changes[k].Height() * log.Changes[k].Width() < 640 * 480;
            EXPECT_GE(partial, c.partialSteps) << c.name;
            // From step 20 on every weight was 255 already: such a step presents
            // one line again.
            for (std::size_t k = 19; k < 23; ++k) EXPECT_EQ(log.Changes[k].Height(), 1) << c.name << " step " << k + 1;
            EXPECT_TRUE(SamePixels(F().WindowBitmap(), Page(4))) << c.name;
            EXPECT_TRUE(SamePixels(Scr().ScreenImage(), Page(4))) << c.name;
        }
        // A page off the window keeps the last step.
        const TMyGraphic& again = restart();
        TMyGraphic last;
        last.SetSize(640, 480);
        // Step 23 has (255 * 23 + 12) / 24 = 244. The expected picture must be made before the
        // wipe, because it takes A from the window, which the wipe changes.
        ScreenSteps::MaskBlend(last, F().WindowBitmap(), Page(4), again, 244);
        Scr().MaskWipe(7, 4, 0);
        EXPECT_TRUE(SamePixels(Page(7), last)) << c.name;
    }
}

// A wipe onto the mask picture itself (page 2 shows it) weighs each step by
// what the step before left there, every pixel at every step.
TEST_F(Transition, AMaskWipeOntoItsOwnMaskWeighsEachStepByTheLastOne) {
    TMyGraphic& mask = Scr().MaskImage();
    FillPattern(mask, 7);
    TMyGraphic want;
    want.SetSize(640, 480);
    // Starts as a copy of the mask, because at step 1 the destination still holds the untouched
    // mask.
    want.Canvas.CopyRect(TRect{0, 0, 640, 480}, mask.Canvas, TRect{0, 0, 640, 480});
    WindowLog log(F());
    int step = 0, mismatched = 0;
    log.Probe = [&] {
        if (++step > 23) return;
        // The same picture is mask and destination here, so the result of one step becomes the
        // mask of the next. It has to live outside the probe to keep its content between frames.
        ScreenSteps::MaskBlend(want, Scr().WorkImage(), Page(4), want, (255 * step + 12) / 24);
        if (!SamePixels(F().WindowBitmap(), want)) ++mismatched;
    };
    Scr().MaskWipe(2, 4, 0);
    ASSERT_EQ(log.Changes.size(), 24u);
    EXPECT_EQ(mismatched, 0);
}

TEST_F(Transition, MaskWipeModesLoadTheirMaskPicture) {
    // Mode 3 takes its mask from a file with that number in its name. White on the left and black
    // on the right let one frame show both ends of the range.
    WritePicture("mask3.gsa", Bmp24(640, 480, [](int x, int) { return x < 320 ? 0xFFFFFFu : 0u; }));
    WindowLog log(F());
    std::vector<std::vector<int>> frames;
    log.Probe = [&] { frames.push_back({Byte(F().WindowBitmap(), 10, 10, 0), Byte(F().WindowBitmap(), 600, 10, 0)}); };
    Scr().MaskWipe(0, 4, 3);
    ASSERT_EQ(frames.size(), 24u);
    EXPECT_EQ(frames[0][0], BlendByte(Byte(A, 10, 10, 0), Byte(Page(4), 10, 10, 0), 42));
    // Black has weight 0 at step 1, yet the byte is not simply A's: (255 * a) >> 8 is one less
    // than a for any a above 0. BlendByte is used for the expected value for that reason.
    EXPECT_EQ(frames[0][1], BlendByte(Byte(A, 600, 10, 0), Byte(Page(4), 600, 10, 0), 0));
    EXPECT_EQ(Pixel(Scr().MaskImage(), 0, 0), 0xFFFFFFu);
    EXPECT_EQ(Pixel(Scr().MaskImage(), 639, 0), 0u);
}

TEST_F(Transition, PagesAlreadyHoldingTheSameLayersTakeNoTimeAndTouchNothing) {
    // Gives page 4 the layer name of the screen while the pixels still differ, so a transition
    // that ran anyway would be visible.
    RecordLayers(Page(4), {"a.gsa"});
    Scr().EffectPause = 100;
    Text->MessageWindow->DisplayState = 1;
    Scr().MaskImage().Fill(0x808080);
    for (int type = 0; type < 5; ++type) {
        WindowLog log(F());
        const std::uint32_t start = Clock::GetTickCount();
        // A mask wipe in mode 2 would normally load a mask picture. The grey mask checked below
        // must survive, which shows that the layers are compared before that.
        Effect(type, type == 4 ? 2 : 0);
        EXPECT_EQ(Clock::GetTickCount() - start, 0u) << type;
        EXPECT_TRUE(log.Changes.empty()) << type;
        EXPECT_TRUE(SamePixels(Scr().ScreenImage(), A)) << type;
        EXPECT_EQ(Pixel(Scr().MaskImage(), 0, 0), 0x808080u) << type;
        // The message window is not pointed at the screen picture either, unlike after a
        // transition that ran.
        EXPECT_EQ(Text->MessageWindow->Target, nullptr) << type;
    }
}

TEST_F(Transition, SkipModeMakesEveryTypeAPlainCopy) {
    for (int type = 0; type < 5; ++type) {
        Restart();
        // The smaller source rectangle shows that the plain copy stretches as CopyPage does: (639,
        // 479) comes from (319, 239) and (2, 2) from (1, 1).
        Scr().PageRects[4] = TRect{0, 0, 320, 240};
        Text->Pace.SkipMode = 1;
        Scr().EffectPause = 100;
        // This would normally make the transition wait for the pause; skip mode has to leave that
        // out as well.
        Text->MessageWindow->DisplayState = 1;
        const std::uint32_t start = Clock::GetTickCount();
        Effect(type, 0);
        EXPECT_EQ(Clock::GetTickCount() - start, 0u) << type;
        EXPECT_EQ(Pixel(F().WindowBitmap(), 639, 479), Pixel(Page(4), 319, 239)) << type;
        EXPECT_EQ(Pixel(Scr().ScreenImage(), 2, 2), Pixel(Page(4), 1, 1)) << type;
        EXPECT_EQ(Text->MessageWindow->Target, &Scr().ScreenImage());
    }
}

TEST_F(Transition, OtherTypesAndAnEmptyWipeDoNothingHarmful) {
    // Top equals bottom, so there is no row to wipe and no step to wait for.
    Scr().PageRects[0] = TRect{0, 100, 640, 100};
    const std::uint32_t start = Clock::GetTickCount();
    Scr().LineWipe(0, 4, 0);
    EXPECT_EQ(Clock::GetTickCount() - start, 0u);
    EXPECT_TRUE(SamePixels(Scr().ScreenImage(), Page(4))) << "the common end still shows B";
}

// ---- Scroll -----------------------------------------------------------------------------------

class Scroll : public ScreenFixture {
protected:
    // Page 4 becomes a w x h picture whose pixel tells its own position.
    void MakePicture(int w, int h) {
        TMyGraphic& p = Page(4);
        p.SetSize(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint8_t* q = p.ScanLine(y) + x * 3;
                // The row number needs two bytes, as pictures here are up to 960 rows high: blue
                // takes the low byte and green the high one. Red takes the column divided by 8,
                // which stays below 160 for a width of 1280.
                q[0] = static_cast<std::uint8_t>(y & 0xFF);
                q[1] = static_cast<std::uint8_t>(y >> 8);
                q[2] = static_cast<std::uint8_t>(x >> 3);
            }
    }
    // Puts the row number together again: row 480 is stored as blue 224 and green 1, and 224 + 256
    // gives 480.
    static int RowOf(const TBitmap& b, int x, int y) { return Byte(b, x, y, 0) | (Byte(b, x, y, 1) << 8); }
};

TEST_F(Scroll, ADownwardScrollOfStepOneEndsOnTheLastRows) {
    MakePicture(640, 960);
    const std::uint32_t start = Clock::GetTickCount();
    Scr().ScrollPicture(0, 4, 0, 1, kWholeScreen);
    // The picture is 960 - 480 = 480 rows taller than the area. Step 1 needs one frame of 14 ms
    // for each of them.
    EXPECT_EQ(Clock::GetTickCount() - start, 480u * 14);
    for (int y : {0, 1, 240, 479}) {
        EXPECT_EQ(RowOf(F().WindowBitmap(), 10, y), 480 + y) << y;
        EXPECT_EQ(RowOf(Scr().ScreenImage(), 10, y), 480 + y) << y;
        // The final copy also goes into the source page, whose upper 480 rows are replaced by the
        // lower ones. The picture must be made again before another scroll.
        EXPECT_EQ(RowOf(Page(4), 10, y), 480 + y) << "the source's own area, row " << y;
    }
}

TEST_F(Scroll, ALargerStepShowsThePictureCompressedButEndsUncompressed) {
    MakePicture(640, 960);
    const std::uint32_t start = Clock::GetTickCount();
    Scr().ScrollPicture(0, 4, 0, 2, kWholeScreen);
    EXPECT_EQ(Clock::GetTickCount() - start, 240u * 14);
    // In 240 frames the window moved up by one row each, while each new row came from two rows
    // farther down. Its upper half thus holds rows 240 to 479 and its lower half each second row,
    // 480 to 958. The screen picture receives the unthinned rows 480 to 959.
    EXPECT_EQ(RowOf(F().WindowBitmap(), 0, 0), 240);
    EXPECT_EQ(RowOf(F().WindowBitmap(), 0, 239), 479);
    EXPECT_EQ(RowOf(F().WindowBitmap(), 0, 240), 480);
    EXPECT_EQ(RowOf(F().WindowBitmap(), 0, 479), 958);
    EXPECT_EQ(RowOf(Scr().ScreenImage(), 0, 0), 480);
    EXPECT_EQ(RowOf(Scr().ScreenImage(), 0, 479), 959);
}

TEST_F(Scroll, AnUpwardScrollInAnAreaEndsOnTheFirstRows) {
    MakePicture(640, 600);
    Scr().ScreenImage().Fill(0x0000FF);
    // The picture has 600 - 300 = 300 rows outside the area, which step -3 covers in 100 frames.
    // The view starts on rows 300 to 599 and new rows enter at the top: 299 first, then 296, and
    // finally 2.
    Scr().ScrollPicture(0, 4, 0, -3, TRect{100, 100, 300, 400});  // 200 x 300
    // 100 rows came in, every third one; the first view moved down by 100.
    EXPECT_EQ(RowOf(F().WindowBitmap(), 150, 100), 2);
    EXPECT_EQ(RowOf(F().WindowBitmap(), 150, 101), 5);
    EXPECT_EQ(RowOf(F().WindowBitmap(), 150, 199), 299);
    EXPECT_EQ(RowOf(F().WindowBitmap(), 150, 200), 300);
    EXPECT_EQ(RowOf(F().WindowBitmap(), 150, 399), 499);
    EXPECT_EQ(Byte(F().WindowBitmap(), 100, 100, 2), 0) << "columns from the picture's left edge";
    // Column 299 of the window is the 199th from the area's left edge, counted from 0, and shows
    // picture column 199.
    EXPECT_EQ(Byte(F().WindowBitmap(), 299, 100, 2), 199 >> 3);
    EXPECT_EQ(RowOf(Scr().ScreenImage(), 100, 100), 0);
    EXPECT_EQ(RowOf(Scr().ScreenImage(), 299, 399), 299);
    EXPECT_EQ(Pixel(Scr().ScreenImage(), 99, 100), 0x0000FFu) << "outside the area";
    EXPECT_EQ(RowOf(Page(4), 120, 100), 0) << "the source's own area, copied without overlap damage";
    EXPECT_EQ(RowOf(Page(4), 120, 399), 299);
}

TEST_F(Scroll, HorizontalScrollsMoveColumns) {
    for (int step : {1, -1}) {
        Restart();
        MakePicture(1280, 480);
        const std::uint32_t start = Clock::GetTickCount();
        // The third argument selects the direction, 0 for rows and 1 for columns. Here 1280 - 640
        // = 640 columns lie outside, which gives 640 frames in either direction.
        Scr().ScrollPicture(0, 4, 1, step, TRect{0, 0, 640, 480});
        EXPECT_EQ(Clock::GetTickCount() - start, 640u * 14);
        // A positive step ends on the right half of the picture, a negative one on the left half.
        const int first = step > 0 ? 640 : 0;
        for (int x : {0, 8, 632}) {
            EXPECT_EQ(Byte(F().WindowBitmap(), x, 5, 2), (first + x) >> 3) << step << " " << x;
            EXPECT_EQ(Byte(Scr().ScreenImage(), x, 5, 2), (first + x) >> 3) << step << " " << x;
        }
    }
}

TEST_F(Scroll, APictureAsTallAsTheAreaOnlyMakesTheFinalCopies) {
    MakePicture(640, 480);
    // With nothing outside the area there are no frames to show, so even a step of 0 must be
    // accepted.
    for (int step : {1, 0}) {
        const std::uint32_t start = Clock::GetTickCount();
        Scr().ScrollPicture(7, 4, 0, step, kWholeScreen);
        EXPECT_EQ(Clock::GetTickCount() - start, 0u);
        EXPECT_TRUE(SamePixels(Page(7), Page(4)));
        EXPECT_TRUE(SamePixels(F().WindowBitmap(), Page(4)));
    }
}

TEST_F(Transition, TheWorkPictureAsSourceOrDestinationStillFadesFromTheWindow) {
    // Page 5 shows the work picture, in which a transition keeps its starting picture. The first
    // pair reads the source from there, the second one uses it as the destination.
    for (auto [dst, src] : {std::pair{0, 5}, {5, 4}}) {
        for (int type : {2, 3, 4}) {
            Restart();
            FillPattern(Page(src), 3);
            RecordLayers(Page(src), {"src.gsa"});
            RecordLayers(Page(dst), {"dst.gsa"});
            TMyGraphic b;
            b.SetSize(640, 480);
            // Taken before the effect runs, because a source in the work picture may be
            // overwritten by it.
            b.Canvas.CopyRect(TRect{0, 0, 640, 480}, Page(src).Canvas, TRect{0, 0, 640, 480});
            // An even white mask gives each pixel the same weight, so the frames of a mask wipe
            // can be checked with one number per step.
            Scr().MaskImage().Fill(0xFFFFFF);
            WindowLog log(F());
            std::vector<std::vector<int>> frames;
            log.Probe = [&] { frames.push_back(Sample(F().WindowBitmap())); };
            // The colour fade runs in its noise mode, whose frames this test does not predict; for
            // that type it checks just the final picture.
            RunEffect(Scr(), type, dst, src, type == 2 ? 2 : 0);
            ASSERT_GE(frames.size(), 2u);
            // The first frames blend from the window, not from B or D's own last frame.
            if (type != 2) {
                // Step 1 has weight 11 in a cross fade and 42 in a mask wipe over white, and step
                // 2 has 21 and 82. Two frames are compared because a work picture changed by the
                // first step would show in the second.
                EXPECT_EQ(frames[0], BlendSample(A, b, type == 3 ? 11 : 42)) << dst << " " << src;
                EXPECT_EQ(frames[1], BlendSample(A, b, type == 3 ? 21 : 82)) << dst << " " << src;
            }
            EXPECT_TRUE(SamePixels(F().WindowBitmap(), b)) << "type " << type << " " << dst << " " << src;
        }
    }
}
