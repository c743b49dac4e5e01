// SPDX-License-Identifier: GPL-3.0-or-later
// The reader's preferences between runs, in $XDG_CONFIG_HOME/kador/kador.conf
// (~/.config when unset) beside the remembered window. A missing file, a
// missing value or one out of range gives the game's own behaviour.
#pragma once
#include <string>

#include "platform/PreferencesDialog.h"

// The file's path, or empty when neither XDG_CONFIG_HOME nor HOME is an
// absolute path.
std::string PreferencesPath();
// The preferences the file holds; the defaults for what it does not.
ReaderPreferences ReadPreferences(const std::string& path);
// Makes the file's folder (never through a link) and writes the file; a
// file that is a link is not written through. False when it cannot be.
bool WritePreferences(const std::string& path, const ReaderPreferences& prefs);
