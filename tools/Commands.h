// SPDX-License-Identifier: GPL-3.0-or-later
// The commands of kador-tool. Each takes the arguments after its own name
// and returns the process exit code (0 done, 1 failed, 2 usage).
#pragma once

struct ToolCommand {
    const char* Name;
    const char* Usage;  // one line, shown by "kador-tool" without arguments
    int (*Run)(int argc, char** argv);
};
