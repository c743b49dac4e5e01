// kador-tool: makes and inspects the game's data files.
#include <cstdio>
#include <cstring>

#include "tools/Commands.h"

namespace {

const ToolCommand kCommands[] = {
    {nullptr, nullptr, nullptr},
};

int Usage() {
    std::fprintf(stderr, "usage:\n");
    for (const ToolCommand& c : kCommands)
        if (c.Name) std::fprintf(stderr, "  kador-tool %s\n", c.Usage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    for (const ToolCommand& c : kCommands)
        if (c.Name && std::strcmp(c.Name, argv[1]) == 0) return c.Run(argc - 2, argv + 2);
    std::fprintf(stderr, "kador-tool: unknown command \"%s\"\n", argv[1]);
    return Usage();
}
