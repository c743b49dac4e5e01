// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Menu.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

TMenuItem::TMenuItem(std::string name, std::string caption) : Name(std::move(name)), Caption(std::move(caption)) {}
TMenuItem::~TMenuItem() = default;

// The child sits behind its own heap pointer, so the returned address stays valid when later
// additions make the vector grow.
TMenuItem* TMenuItem::Add(std::unique_ptr<TMenuItem> child) {
    child->ParentItem = this;
    Children.push_back(std::move(child));
    return Children.back().get();
}

TMenuItem* TMenuItem::Add(std::string name, std::string caption) {
    return Add(std::make_unique<TMenuItem>(std::move(name), std::move(caption)));
}

TMenuItem* TMenuItem::Find(const std::string& name) {
    // The empty-name test keeps a search for "" from matching the unnamed root of a popup menu.
    if (Name == name && !name.empty()) return this;
    for (auto& c : Children)
        if (TMenuItem* f = c->Find(name)) return f;
    return nullptr;
}

void TMenuItem::Click() {
    if (OnClick) OnClick();
}

struct TPopupMenu::Impl {
    // Becomes null by itself when the toolkit deletes the closed menu.
    QPointer<QMenu> Open;
};

namespace {

// Fills menu with the children of item; a sub-menu's parent item runs its
// OnClick when the sub-menu is about to open, and the sub-menu is filled
// afterwards so it shows what the handler set.
void Fill(QMenu* menu, TMenuItem* item) {
    menu->clear();
    for (int i = 0; i < item->Count(); ++i) {
        TMenuItem* c = item->Items(i);
        if (!c->Visible) continue;
        if (c->IsSeparator()) {
            menu->addSeparator();
            continue;
        }
        QString caption = QString::fromStdString(c->Caption);
        if (c->Count() > 0) {
            QMenu* sub = menu->addMenu(caption);
            sub->setEnabled(c->Enabled);
            // The handlers hold c as a bare pointer, so the item must outlive the open menu.
            QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, c] {
                c->Click();
                Fill(sub, c);
            });
            continue;
        }
        QAction* a = menu->addAction(caption);
        // Only a checked item is made checkable. Picking it leaves c->Checked alone unless its
        // OnClick changes it.
        a->setCheckable(c->Checked);
        a->setChecked(c->Checked);
        a->setEnabled(c->Enabled);
        QObject::connect(a, &QAction::triggered, a, [c] { c->Click(); });
    }
}

}  // namespace

TPopupMenu::TPopupMenu() : P(new Impl) {}

TPopupMenu::~TPopupMenu() {
    // Must come before P is deleted, since closing reads P->Open.
    CloseMenu();
    delete P;
}

void TPopupMenu::Popup(int screenX, int screenY) {
    CloseMenu();
    // Runs before Fill, which copies captions and states into the new menu once.
    if (OnPopup) OnPopup();
    QMenu* menu = new QMenu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    Fill(menu, &Items);
    P->Open = menu;
    ++Opened;
    menu->popup(QPoint(screenX, screenY));
}

// A closed menu can await deletion with the pointer still set, hence the visibility test.
bool TPopupMenu::IsOpen() const { return P->Open && P->Open->isVisible(); }

void TPopupMenu::CloseMenu() {
    if (P->Open) {
        P->Open->close();
        P->Open = nullptr;
    }
}

bool TPopupMenu::PickByName(const std::string& name) {
    TMenuItem* item = Items.Find(name);
    if (!item || item == &Items || item->IsSeparator() || item->Count() > 0) return false;
    std::vector<TMenuItem*> path;
    // Inserting at the front puts the outermost parent first: for A > B > item the handlers run as
    // A, B, item.
    for (TMenuItem* p = item->Parent(); p && p != &Items; p = p->Parent()) path.insert(path.begin(), p);
    CloseMenu();
    if (OnPopup) OnPopup();
    for (TMenuItem* p : path) {
        // Tested inside the loop because an earlier handler may have changed it; handlers already
        // run are not undone.
        if (!p->Enabled || !p->Visible) return false;
        p->Click();
    }
    if (!item->Enabled || !item->Visible) return false;
    item->Click();
    return true;
}
