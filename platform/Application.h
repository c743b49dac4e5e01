// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: the GUI event loop and the program-wide settings
// kept on it (title, help file).
#pragma once
#include <functional>
#include <string>

class TApplication {
public:
    // Creates the toolkit's application. headless: Qt's offscreen platform,
    // message boxes printed to standard error and answered at once. When no
    // display can be opened, prints one line saying so and ends the process
    // with exit status 1 (instead of the toolkit's abort).
    TApplication(int& argc, char** argv, bool headless);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    std::string Title;     // UTF-8
    std::string HelpFile;  // path of the help document

    bool Headless() const { return HeadlessMode; }

    // Handles events until Terminate. Returns at once when already terminated.
    void Run();
    // Ends Run's loop once the events being handled are done. Nested loops
    // (HandleMessage callers) check Terminated() themselves.
    void Terminate();
    bool Terminated() const { return TerminateFlag; }
    // Waits for at least one event and handles what is pending.
    void HandleMessage();
    // Handles pending events and returns at once.
    void ProcessMessages();

    // HelpFile's readable twin: the same name with .html, .htm, .pdf or .txt
    // in place of its extension (any letter case), the first that is a
    // regular file; empty when there is none. HelpLookedFor names the first
    // one looked for.
    std::string HelpDocument() const;
    std::string HelpLookedFor() const;
    // The help command: command 3 (contents) opens HelpDocument with the
    // desktop's opener (xdg-open). Headless runs print "help: PATH" instead.
    // False when there is no document, or the opener cannot be started.
    bool HelpCommand(int command, long data);
    // The standard box for an exception that escaped to the top level.
    void ShowException(const char* what);

    // Ends the process at once with code: buffered output is flushed; no
    // destructors or exit handlers run (other threads may still be running).
    [[noreturn]] void Halt(int code);

    // Called whenever the event loop is about to wait with nothing pending.
    // It must not block; work it starts goes through Post.
    std::function<void()> OnIdle;
    // Runs fn later on the GUI thread, from the event loop.
    void Post(std::function<void()> fn);
    // Called on the GUI thread after SIGTERM, SIGHUP or SIGINT (one not
    // ignored when the program started); unset, the loop is terminated. A
    // repeat within a second is the same request; a later one ends the
    // process at once.
    std::function<void()> OnEndSignal;

private:
    bool HeadlessMode;
    bool TerminateFlag = false;
    struct Impl;
    Impl* P;
};

extern TApplication* Application;

// The desktop's clipboard text, UTF-8.
void SetClipboardText(const std::string& utf8);
std::string ClipboardText();
