// SPDX-License-Identifier: GPL-3.0-or-later
// The blend kernels against the blend tables, byte for byte: the kernels
// compute the tables' entries as arithmetic.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/BGraphic.h"
#include "screen/ScreenSteps.h"

namespace {

TEST(BlendArithmetic, EqualsTheTablesForEveryPair) {
    BGraphic::BuildTables();
    for (unsigned i = 0; i < 256; ++i)
        for (unsigned j = 0; j < 256; ++j) {
            ASSERT_EQ(BGraphic::Mul(i, j), BGraphic::MulTable[i][j]) << i << " " << j;
            ASSERT_EQ(BGraphic::MaskWeight(static_cast<int>(i), static_cast<int>(j)), BGraphic::MaskTable[i][j])
                << i << " " << j;
        }
}

// Pictures whose rows hold every byte value at every colour position, in
// orders that differ between the pictures; a width that is no multiple of
// the vector length, so the loops' tails run too.
struct Pictures {
    static constexpr int W = 259, H = 4;
    TMyGraphic A, B, Mask, D;
    std::vector<std::uint8_t> Noise = std::vector<std::uint8_t>(4255);
    Pictures() {
        for (TMyGraphic* p : {&A, &B, &Mask, &D}) p->SetSize(W, H);
        for (int y = 0; y < H; ++y)
            for (int i = 0; i < W * 3; ++i) {
                A.ScanLine(y)[i] = static_cast<std::uint8_t>(i + 61 * y);
                B.ScanLine(y)[i] = static_cast<std::uint8_t>(255 - i + 97 * y);
                Mask.ScanLine(y)[i] = static_cast<std::uint8_t>(i / 3 * 7 + 29 * y);
            }
        std::uint32_t state = 1;
        for (auto& n : Noise) n = static_cast<std::uint8_t>(ScreenSteps::NextRand(state));
    }
};

// Every byte of d against expected(row r from the bottom, byte i).
template <class F>
void ExpectBytes(const TBitmap& d, F expected, const char* what, int w) {
    for (int r = 0; r < d.Height(); ++r)
        for (int i = 0; i < d.Width() * 3; ++i)
            ASSERT_EQ(ScreenSteps::Row(d, r)[i], expected(r, i)) << what << " w " << w << " row " << r << " byte " << i;
}

TEST(BlendKernels, GiveTheTableBlendForEveryWeight) {
    BGraphic::BuildTables();
    Pictures p;
    const auto& M = BGraphic::MulTable;
    using ScreenSteps::Row;
    // Weights outside 0..255 are taken into it.
    for (int w = -3; w <= 258; ++w) {
        const int k = w < 0 ? 0 : w > 255 ? 255 : w;
        ScreenSteps::Blend(p.D, p.A, p.B, w);
        ExpectBytes(p.D, [&](int r, int i) { return M[255 - k][Row(p.A, r)[i]] + M[k][Row(p.B, r)[i]]; }, "blend", w);
        for (int c : {0, 255, 0x1A3}) {
            ScreenSteps::BlendToColour(p.D, p.A, c, w);
            ExpectBytes(p.D, [&](int r, int i) { return M[255 - k][Row(p.A, r)[i]] + M[k][c & 0xFF]; }, "to colour",
                        w);
            ScreenSteps::BlendFromColour(p.D, c, p.B, w);
            ExpectBytes(p.D, [&](int r, int i) { return M[255 - k][c & 0xFF] + M[k][Row(p.B, r)[i]]; },
                        "from colour", w);
        }
        ScreenSteps::MaskBlend(p.D, p.A, p.B, p.Mask, w);
        ExpectBytes(p.D,
                    [&](int r, int i) {
                        const int m = BGraphic::MaskTable[k][Row(p.Mask, r)[i - i % 3]];
                        return M[255 - m][Row(p.A, r)[i]] + M[m][Row(p.B, r)[i]];
                    },
                    "mask", w);
    }
}

TEST(BlendKernels, NoiseBlendsFollowTheRunningNoiseIndex) {
    BGraphic::BuildTables();
    Pictures p;
    const auto& M = BGraphic::MulTable;
    using ScreenSteps::Row;
    for (bool towards : {true, false})
        for (int w : {0, 1, 100, 254, 255}) {
            std::uint32_t rand = 12345, expectedRand = rand;
            const int start = 2000;  // the second row jumps back
            ScreenSteps::NoiseSource noise{p.Noise.data(), start, &rand};
            if (towards) ScreenSteps::BlendToNoise(p.D, p.A, noise, w);
            else ScreenSteps::BlendFromNoise(p.D, noise, p.B, w);
            int index = start;
            for (int r = 0; r < Pictures::H; ++r) {
                for (int i = 0; i < Pictures::W * 3; ++i) {
                    const int n = p.Noise[static_cast<std::size_t>(index + i)];
                    const int expected = towards ? M[255 - w][Row(p.A, r)[i]] + M[w][n]
                                                 : M[255 - w][n] + M[w][Row(p.B, r)[i]];
                    ASSERT_EQ(Row(p.D, r)[i], expected) << towards << " w " << w << " row " << r << " byte " << i;
                }
                index += Pictures::W * 3;
                if (index >= 2335) index = ScreenSteps::NextRand(expectedRand) % 640;
            }
            EXPECT_EQ(noise.Index, index);
            EXPECT_EQ(rand, expectedRand);
        }
}

// A planned wipe stepped through its levels, blending only what each level
// can change, leaves the mask blend of that level on the picture or, drawn
// piece by piece onto a copy, on the copy's area alone; every mask byte
// occurs, and the last block of a row and the last pixels of a vector run
// are partial.
TEST(BlendKernels, APlannedMaskWipeLeavesTheMaskBlendOfEachLevel) {
    BGraphic::BuildTables();
    using ScreenSteps::Row;
    for (bool copying : {false, true}) {
        Pictures p;
        TMyGraphic want, copy;
        want.SetSize(Pictures::W, Pictures::H);
        copy.SetSize(Pictures::W + 9, Pictures::H + 5);
        std::memset(copy.Bits(), 0x5A, copy.BitsSize());
        const ScreenSteps::MaskWipePlan plan(p.D, p.A, p.B, p.Mask);
        constexpr int kLeft = 7, kTop = 3;
        int before = -1;
        for (int k = 1; k <= 23; ++k) {
            const int v = (255 * k + 12) / 24;
            std::vector<TForm::LinePiece> pieces;
            if (copying) {
                plan.Pieces(before, v, kLeft, kTop, pieces);
                for (const TForm::LinePiece& piece : pieces) plan.DrawPiece(p.A, p.B, v, copy, kLeft, kTop, piece);
            } else {
                plan.Step(p.D, p.A, p.B, before, v);
            }
            before = v;
            ScreenSteps::MaskBlend(want, p.A, p.B, p.Mask, v);
            if (!copying) {
                ExpectBytes(p.D, [&](int r, int i) { return Row(want, r)[i]; }, "plain", v);
                continue;
            }
            for (int y = 0; y < copy.Height(); ++y)
                for (int i = 0; i < copy.Width() * 3; ++i) {
                    const int r = Pictures::H - 1 - (y - kTop), x = i / 3 - kLeft;
                    const bool inside = r >= 0 && r < Pictures::H && x >= 0 && x < Pictures::W;
                    ASSERT_EQ(copy.ScanLine(y)[i], inside ? Row(want, r)[i - 3 * kLeft] : 0x5A)
                        << "level " << v << " line " << y << " byte " << i;
                }
            for (const TForm::LinePiece& piece : pieces) {
                EXPECT_TRUE(piece.Y >= kTop && piece.Y < kTop + Pictures::H) << piece.Y;
                EXPECT_TRUE(piece.Left >= kLeft && piece.Left < piece.Right && piece.Right <= kLeft + Pictures::W);
            }
        }
    }
}

}  // namespace
