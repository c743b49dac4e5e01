// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "platform/Menu.h"

// Picks menu items by name: opening handlers run from the parent down before the item's own click,
// and a refused pick returns false and runs no click handler.
TEST(Menu, PickingAnItemOpensItsParentsFirst) {
    TPopupMenu menu;
    std::string log;
    TMenuItem* load = menu.Items.Add("Sload", "ロード(&L)");
    TMenuItem* slot = load->Add("Load3", "ロード３");
    load->OnClick = [&] {
        log += "open;";
        // The pick succeeds only if Enabled is read after this handler has run, since the item
        // starts out disabled.
        slot->Enabled = true;
    };
    slot->OnClick = [&] { log += "load3;"; };
    slot->Enabled = false;  // enabled by the opening handler
    EXPECT_TRUE(menu.PickByName("Load3"));
    EXPECT_EQ(log, "open;load3;");
}

TEST(Menu, DisabledItemsParentsAndSeparatorsCannotBePicked) {
    TPopupMenu menu;
    int clicks = 0;
    TMenuItem* parent = menu.Items.Add("SSave", "セーブ(&S)");
    TMenuItem* child = parent->Add("Save1", "セーブ１");
    child->OnClick = [&] { ++clicks; };
    menu.Items.Add("N2", "-");
    parent->Enabled = false;
    EXPECT_FALSE(menu.PickByName("Save1"));
    // Enabled again, so that only the child's own flag can refuse the next pick.
    parent->Enabled = true;
    child->Enabled = false;
    EXPECT_FALSE(menu.PickByName("Save1"));
    EXPECT_FALSE(menu.PickByName("SSave"));
    EXPECT_FALSE(menu.PickByName("N2"));
    EXPECT_FALSE(menu.PickByName("Nothing"));
    EXPECT_EQ(clicks, 0);
}
