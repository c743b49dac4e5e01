// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer's entry for one target, named at build time (KADOR_FUZZ_TARGET).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/Targets.h"

namespace {

FuzzTarget Target() {
    for (const FuzzTargetEntry& t : kFuzzTargets)
        if (std::strcmp(t.Name, KADOR_FUZZ_TARGET) == 0) return t.Run;
    std::fprintf(stderr, "no fuzz target %s\n", KADOR_FUZZ_TARGET);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const FuzzTarget target = Target();
    return target(data, size);
}
