// SPDX-License-Identifier: GPL-3.0-or-later
// Modal message boxes. Texts are UTF-8. Safe from any thread: the box is
// shown on the GUI thread and the caller waits for it. In headless runs the
// text goes to standard error and the box is answered at once.
#pragma once
#include <functional>
#include <string>

// An information box with an OK button.
void ShowMessage(const std::string& text);
// Where the messages shown on the GUI thread come from (a script's
// "maincon.scs:12: "): when it names a place, a message also goes to
// standard error behind it (a headless run's always does); the box shows
// the message alone. Null: no place.
void SetMessageOrigin(std::function<std::string()> origin);

enum TModalResult { IDOK = 1, IDCANCEL = 2, IDRETRY = 4 };
// A box with Retry and Cancel buttons; headless runs answer Cancel.
int MessageBoxRetryCancel(const std::string& text, const std::string& caption);
// A question with Yes and No buttons (No by default); true for Yes. Headless
// runs answer Yes.
bool AskYesNo(const std::string& text);
