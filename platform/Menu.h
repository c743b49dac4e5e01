// SPDX-License-Identifier: GPL-3.0-or-later
// TPopupMenu and TMenuItem: a tree of named items with captions, check
// marks, enabled states and click handlers, shown as a toolkit menu.
// Captions are UTF-8; "-" makes a separator; "&" marks the access key.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TMenuItem {
public:
    TMenuItem(std::string name, std::string caption);
    ~TMenuItem();
    TMenuItem(const TMenuItem&) = delete;
    TMenuItem& operator=(const TMenuItem&) = delete;

    std::string Name;
    std::string Caption;
    bool Checked = false;
    bool Enabled = true;
    bool Visible = true;
    // For a parent item: runs when its sub-menu is about to open.
    std::function<void()> OnClick;

    // Adds a child (the item takes ownership) and returns it.
    TMenuItem* Add(std::unique_ptr<TMenuItem> child);
    TMenuItem* Add(std::string name, std::string caption);
    int Count() const { return static_cast<int>(Children.size()); }
    TMenuItem* Items(int i) const { return Children.at(static_cast<std::size_t>(i)).get(); }
    TMenuItem* Parent() const { return ParentItem; }
    // The item of this name in this subtree (the component name), or nullptr.
    TMenuItem* Find(const std::string& name);
    bool IsSeparator() const { return Caption == "-"; }

    // What choosing the item does: runs OnClick.
    void Click();

private:
    std::vector<std::unique_ptr<TMenuItem>> Children;
    TMenuItem* ParentItem = nullptr;
};

class TPopupMenu {
public:
    TPopupMenu();
    ~TPopupMenu();
    TPopupMenu(const TPopupMenu&) = delete;
    TPopupMenu& operator=(const TPopupMenu&) = delete;

    TMenuItem Items{"", ""};
    // When set, the window opens the menu on a right-button release (after
    // its mouse-up handler has run).
    bool AutoPopup = true;
    // Runs as the menu opens (and before a scripted pick): the owner puts
    // its items' check marks and states as things stand.
    std::function<void()> OnPopup;

    // Opens the menu at a global screen position without blocking; the
    // items' handlers run from the event loop when the user picks one.
    void Popup(int screenX, int screenY);
    bool IsOpen() const;
    void CloseMenu();

    // What a user's pick of the named item does: every parent on the way is
    // opened (its OnClick runs), then the item's OnClick. Nothing happens
    // (false) when the item is unknown, a separator or a parent, or it or a
    // parent on the way is disabled or hidden at the moment it is reached.
    bool PickByName(const std::string& name);

    // Number of times the menu was opened (scripted runs and tests look at it).
    int OpenCount() const { return Opened; }

private:
    struct Impl;
    Impl* P;
    int Opened = 0;
};
