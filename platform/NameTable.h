// SPDX-License-Identifier: GPL-3.0-or-later
// Game-content tables the game's data does not carry (music names, gallery
// names, staff-roll backgrounds) may come from a small text file in the game
// folder: one name a line, in table order, LF or CR LF line ends, Shift_JIS or
// ASCII bytes, no NUL or other control byte. The file must give every row.
#pragma once
#include <string>
#include <vector>

// Reads exactly count names of at most maxBytes bytes each from path. False
// when the file is missing (error empty) or malformed (error says why); the
// caller then keeps its built-in names.
bool ReadNameTable(const char* path, int count, int maxBytes, std::vector<std::string>& names, std::string& error);
