// Modal message boxes. Texts are UTF-8. Safe from any thread: the box is
// shown on the GUI thread and the caller waits for it. In headless runs the
// text goes to standard error and the box is answered at once.
#pragma once
#include <string>

// An information box with an OK button.
void ShowMessage(const std::string& text);

enum TModalResult { IDOK = 1, IDCANCEL = 2, IDRETRY = 4 };
// A box with Retry and Cancel buttons; headless runs answer Cancel.
int MessageBoxRetryCancel(const std::string& text, const std::string& caption);
