// SPDX-License-Identifier: GPL-3.0-or-later
// The labels of the script and their lookup table. A jump finds its label by
// a hash of the name folded as strcasecmp folds it (the C library's tolower,
// byte by byte), so it costs the same wherever the label stands; of two
// labels that compare equal the first in the file is the one found.
#pragma once
#include <cstdint>

// Capacity of a variable, label or menu name: 39 characters and the NUL.
constexpr int kNameCapacity = 40;

struct ScriptLabel {
    char Name[kNameCapacity];
    std::int32_t Position;  // script position just after the label's line
};

class LabelIndex {
public:
    // Open addressing over more than twice the labels a script may hold.
    static constexpr int kSlots = 1024;

    // Forgets every label.
    void Clear();
    // Indexes labels[0 .. count - 1] afresh (count is clamped to what the
    // table holds).
    void Rebuild(const ScriptLabel* labels, int count);
    // Indexes labels[index], the next label of the file, unless an earlier
    // one compares equal to it.
    void Add(const ScriptLabel* labels, int index);
    // The number of the first label that compares equal to name, or -1.
    int Find(const ScriptLabel* labels, const char* name) const;
    // How many labels of the file have been indexed.
    int Covered() const { return Count; }

private:
    static std::uint32_t Hash(const char* name);
    std::int16_t Slots[kSlots] = {};  // label number + 1; 0 is an empty slot
    int Count = 0;
    int Used = 0;  // slots taken
};
