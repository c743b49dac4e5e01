// SPDX-License-Identifier: GPL-3.0-or-later
// The record of one choice menu, built by the pre-scan and updated by the
// interpreter's choice rules at each pick. Layout and sizes are those of the
// save slots.
#pragma once
#include <cstdint>

struct ChoiceMenu {
    static constexpr int kItemCount = 10;           // items 1..10; 0 is the cancel item
    static constexpr int kItemSlots = kItemCount + 1;
    static constexpr int kTextCapacity = 40;        // a name or item text: 39 bytes and the NUL
    static constexpr int kCondTokenCapacity = 60;   // condition tokens of one menu
    static constexpr int kCondTokenLength = 20;     // 19 characters and the NUL

    std::uint8_t ItemShown[kItemSlots];     // 1 = offered at the last display (items 1..10)
    char MenuName[kTextCapacity];
    char ItemText[kItemSlots][kTextCapacity];  // without quotes; item 0 holds "0" for a cancel item
    std::int32_t ItemPosition[kItemSlots];  // script position after each item's line
    char CondTokens[kCondTokenCapacity][kCondTokenLength];  // of the menu's "itemif" lines
    std::int32_t CondCount[kItemSlots];     // condition tokens of each item (0 = unconditional)
    std::int32_t CondFirst[kItemSlots];     // first condition token of each item
    std::int32_t PickCount[kItemSlots];     // picks of each item, read by "case" and expressions
    std::int32_t SecondPickCount[kItemSlots];
    std::int32_t EndMenuPosition;   // after the "endmenu" line
    std::int32_t MenuPosition;      // after the "menu" line
    std::int32_t LastPicked;
    std::int32_t CondTokenCount;
};
