// SPDX-License-Identifier: GPL-3.0-or-later
// Each fuzz target over its seeds, and over every seed cut short and with
// bytes flipped: the readers take any file without a crash or a hang (the
// sanitizer builds run this too). The seeds themselves must be inputs the
// readers accept, or the fuzzers would start from nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/Targets.h"
#include "graphics/PictureFormat.h"
#include "platform/MediaPlayer.h"
#include "save/SlotFile.h"

TEST(FuzzSeeds, EveryTargetTakesItsSeedsAndTheirDamagedCopies) {
    for (const FuzzTargetEntry& t : kFuzzTargets) {
        const FuzzSeeds seeds = t.Seeds();
        ASSERT_FALSE(seeds.empty()) << t.Name;
        for (const auto& [name, bytes] : seeds) {
            EXPECT_EQ(t.Run(bytes.data(), bytes.size()), 0) << t.Name << " " << name;
            for (std::size_t cut : {bytes.size() / 2, bytes.size() > 3 ? bytes.size() - 3 : 0, std::size_t{1}}) {
                std::vector<std::uint8_t> shorter(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(cut, bytes.size())));
                EXPECT_EQ(t.Run(shorter.data(), shorter.size()), 0) << t.Name << " " << name << " cut to " << cut;
            }
            std::vector<std::uint8_t> flipped = bytes;
            for (std::size_t i = 0; i < flipped.size(); i += 7) flipped[i] = static_cast<std::uint8_t>(~flipped[i]);
            EXPECT_EQ(t.Run(flipped.data(), flipped.size()), 0) << t.Name << " " << name << " flipped";
        }
    }
}

TEST(FuzzSeeds, TheSeedsAreFilesTheReadersAccept) {
    for (const auto& [name, bytes] : PictureSeeds()) {
        RgbaImage image;
        EXPECT_TRUE(DecodePicture(bytes, image)) << name;
    }
    // Every sound seed passes the probe for its use and decodes.
    for (const auto& [name, bytes] : AudioSeeds()) {
        const AudioUse use = name.ends_with(".mid") ? AudioUse::Music : AudioUse::Track;
        std::string problem;
        EXPECT_TRUE(DecodeSoundFile(bytes, use, problem)) << name << ": " << problem;
        if (name.ends_with(".wav")) {
            EXPECT_TRUE(ProbeAudio(bytes, AudioUse::Effect).Allowed) << name;
        }
    }
    for (const auto& [name, bytes] : SlotSeeds()) {
        SlotHeader header;
        EXPECT_TRUE(DecodeSlotHeader(bytes.data(), bytes.size(), header)) << name;
        EXPECT_GT(bytes.size(), kSlotHeaderSize + 162) << name;
    }
}
