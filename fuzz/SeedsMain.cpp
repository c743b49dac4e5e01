// SPDX-License-Identifier: GPL-3.0-or-later
// <target>_fuzzer_seeds DIR: writes the target's seeds (KADOR_FUZZ_TARGET)
// into DIR as its starting corpus.
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz/Targets.h"
#include "platform/Files.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s_fuzzer_seeds DIR\n", KADOR_FUZZ_TARGET);
        return 2;
    }
    // The target name is fixed at build time and must equal a table entry exactly. Seeds are built
    // only for that entry, and the first match ends the search.
    for (const FuzzTargetEntry& t : kFuzzTargets) {
        if (std::strcmp(t.Name, KADOR_FUZZ_TARGET) != 0) continue;
        for (const auto& [name, bytes] : t.Seeds()) {
            const std::string path = std::string(argv[1]) + "/" + name;
            if (!WriteFileAtomic(path.c_str(), bytes.data(), bytes.size())) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
        }
        return 0;
    }
    // Reached only when no entry matched, so nothing has been written; the status is 2, as for
    // wrong usage.
    std::fprintf(stderr, "no fuzz target %s\n", KADOR_FUZZ_TARGET);
    return 2;
}
