// The record of one choice menu, built by the pre-scan and updated by the
// pick handlers. Layout and sizes are those of the save slots.
#pragma once
#include <cstdint>

struct ChoiceMenu {
    std::uint8_t ItemShown[11];     // 1 = offered at the last display (items 1..10)
    char MenuName[40];
    char ItemText[11][40];          // without quotes; item 0 holds "0" for a cancel item
    std::int32_t ItemPosition[11];  // script position after each item's line
    char CondTokens[60][20];        // condition tokens of the menu's "itemif" lines
    std::int32_t CondCount[11];     // condition tokens of each item (0 = unconditional)
    std::int32_t CondFirst[11];     // first condition token of each item
    std::int32_t PickCount[11];     // picks of each item, read by "case" and expressions
    std::int32_t SecondPickCount[11];
    std::int32_t EndMenuPosition;   // after the "endmenu" line
    std::int32_t MenuPosition;      // after the "menu" line
    std::int32_t LastPicked;
    std::int32_t CondTokenCount;
};
