// SPDX-License-Identifier: GPL-3.0-or-later
// kador-tool: makes and inspects the game's data files.
#include <cstdio>
#include <cstring>

#include "tools/Commands.h"

int DecodeCommand(int argc, char** argv);  // PictureTool.cpp
int EncodeCommand(int argc, char** argv);  // PictureTool.cpp
int RunPack(int argc, char** argv);        // ScriptTool.cpp
int RunUnpack(int argc, char** argv);      // ScriptTool.cpp
int RunFont(int argc, char** argv);        // FontTool.cpp
int RunMidi(int argc, char** argv);        // SoundTool.cpp
int RunWave(int argc, char** argv);        // SoundTool.cpp
int RunRender(int argc, char** argv);      // SoundTool.cpp
int RunLint(int argc, char** argv);        // LintTool.cpp

namespace {

const ToolCommand kCommands[] = {
    // own-format picture or BMP -> PNG (RGBA when the picture has alpha)
    {"decode", "decode PICTURE OUT.png", DecodeCommand},
    // PNG -> own-format picture, each block in its cheapest mode
    {"encode", "encode IN.png OUT.gsa [--type 3|4|131|132] [--offset X Y]", EncodeCommand},
    // script source -> maincon.scs in storage form 0, 1 or 2
    {"pack", "pack --form 0|1|2 [--utf8] IN OUT.scs", RunPack},
    // maincon.scs in any form -> its lines
    {"unpack", "unpack [--utf8] IN.scs OUT", RunUnpack},
    // a script checked for what would go wrong when it runs
    {"lint", "lint [--utf8] [--game DIR] SCRIPT", RunLint},
    // TrueType / OpenType font -> glyph file; glyph index of a two-byte code
    {"font", "font build FONT OUT.dat [--size N]  |  font index [HEX]", RunFont},
    // score text -> Standard MIDI File; a synthesized effect; a MIDI file as a ripped track
    {"midi", "midi SCORE.txt OUT.mid", RunMidi},
    {"wave", "wave tone|noise|knock HZ MS OUT.wav", RunWave},
    {"render", "render IN.mid OUT.wav SOUNDFONT", RunRender},
    {nullptr, nullptr, nullptr},
};

void PrintUsage(std::FILE* out) {
    std::fprintf(out, "usage:\n");
    for (const ToolCommand& c : kCommands)
        if (c.Name) std::fprintf(out, "  kador-tool %s\n", c.Usage);
    std::fprintf(out, "options: --help (this list on standard output), --version\n");
}

int Usage() {
    PrintUsage(stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "help") == 0) {
        PrintUsage(stdout);
        return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("kador-tool %s\n", KADOR_VERSION);
        return 0;
    }
    for (const ToolCommand& c : kCommands)
        if (c.Name && std::strcmp(c.Name, argv[1]) == 0) return c.Run(argc - 2, argv + 2);
    std::fprintf(stderr, "kador-tool: unknown command \"%s\"\n", argv[1]);
    return Usage();
}
