// SPDX-License-Identifier: GPL-3.0-or-later
#include "interp/LabelIndex.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>

// Finds a label's number from its name through a hash table with linear probing. The slots hold
// only label numbers, so Add and Find compare names in the caller's array, which must be the one
// indexed, its names unchanged.
static_assert((LabelIndex::kSlots & (LabelIndex::kSlots - 1)) == 0, "the slot count is a power of two");

std::uint32_t LabelIndex::Hash(const char* name) {
    // FNV-1a over the folded bytes: equal under strcasecmp means equal here.
    std::uint32_t h = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
        h = (h ^ static_cast<unsigned char>(std::tolower(*p))) * 16777619u;
    return h;
}

void LabelIndex::Clear() {
    std::memset(Slots, 0, sizeof Slots);
    Count = 0;
    Used = 0;
}

void LabelIndex::Rebuild(const ScriptLabel* labels, int count) {
    Clear();
    count = std::clamp(count, 0, kSlots / 2);
    for (int i = 0; i < count; ++i) Add(labels, i);
}

void LabelIndex::Add(const ScriptLabel* labels, int index) {
    // Counted before the early returns, so Covered takes in duplicates and labels that found the
    // table half full.
    Count = index + 1;
    // Half the slots at most are taken, so every probe meets an empty slot.
    if (index < 0 || Used >= kSlots / 2) return;
    const char* name = labels[index].Name;
    for (std::uint32_t s = Hash(name);; ++s) {
        // The mask wraps the probe: after slot 1023 comes slot 0.
        std::int16_t& slot = Slots[s & (kSlots - 1)];
        if (slot == 0) {
            slot = static_cast<std::int16_t>(index + 1);
            ++Used;
            return;
        }
        if (strcasecmp(labels[slot - 1].Name, name) == 0) return;  // the earlier label stays
    }
}

int LabelIndex::Find(const ScriptLabel* labels, const char* name) const {
    for (std::uint32_t s = Hash(name);; ++s) {
        const std::int16_t slot = Slots[s & (kSlots - 1)];
        // Labels are never removed singly, so an empty slot proves that the name was not indexed.
        if (slot == 0) return -1;
        if (strcasecmp(labels[slot - 1].Name, name) == 0) return slot - 1;
    }
}
