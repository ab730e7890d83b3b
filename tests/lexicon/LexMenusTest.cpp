/*
 * Checks that CLexMenus::FromText turns a line-based text of MENU, POPUP, ITEM, SEPARATOR, ACCEL,
 * KEY and END lines into menu trees and key lists, and that pGetMenu and GetAccelerators find them
 * by number. The helper outline flattens a parsed tree into one string, so a whole menu can be
 * compared at once. Later tests feed malformed, unclosed, duplicate and oversized input, and check
 * that only fitting lines are kept and that nesting stops at MAX_DEPTH and width at MAX_ENTRIES.
 * The last test reads the shipped data through LexSetDataFolder and LexSetLanguage.
 */
#include "lexicon/LexMenus.h"
#include "lexicon/Lexicon.h"

#include <gtest/gtest.h>

namespace
{
// The entries of a pop-up as text: commands by number, "-" for separators,
// "[text ...]" for sub-menus.
std::string outline(const LEXMENUITEM& popup)
{
    std::string text;
    for (const LEXMENUITEM& item : popup.items)
    {
        // Blanks go only between entries, so an empty pop-up yields an empty string and "[101 3]"
        // has no trailing blank.
        if (!text.empty())
            text += ' ';
        // Any kind other than separator or command is treated as a sub-menu: its text id, then its
        // own outline, recursively, in brackets.
        if (item.eKind == LEXMENUITEM::SEPARATOR)
            text += '-';
        else if (item.eKind == LEXMENUITEM::COMMAND)
            text += std::to_string(item.nCommand) +
                    (item.nText != item.nCommand ? "/" + std::to_string(item.nText) : "");
        else
            text += "[" + std::to_string(item.nText) + " " + outline(item) + "]";
    }
    return text;
}
} // namespace

TEST(LexMenusTest, MenusSubMenusAndKeys)
{
    const CLexMenus menus = CLexMenus::FromText("# comment\n"
                                                "MENU 7\n"
                                                "POPUP 100\n"
                                                "ITEM 1\n"
                                                "SEPARATOR\n"
                                                "ITEM 2 200\n"
                                                "POPUP 101\n"
                                                "ITEM 3\n"
                                                "END\n"
                                                "END\n"
                                                "ITEM 4\n"
                                                "END\n"
                                                "ACCEL 7\n"
                                                "KEY Ctrl+O 1\n"
                                                "KEY F5 2\n"
                                                "END\n");
    const LEXMENUITEM* menu = menus.pGetMenu(7);
    ASSERT_NE(menu, nullptr);
    // The first END closes pop-up 101, the second closes pop-up 100, so item 4 sits at the top
    // level, and the last END closes menu 7.
    EXPECT_EQ(outline(*menu), "[100 1 - 2/200 [101 3]] 4");
    // Keys keep the order of their KEY lines: Ctrl+O for command 1 first, F5 for command 2 second.
    const std::vector<LEXACCEL> keys = menus.GetAccelerators(7);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].sKeys, "Ctrl+O");
    EXPECT_EQ(keys[1].nCommand, 2u);
    // An unknown number gives a null menu and an empty key list rather than an error.
    EXPECT_EQ(menus.pGetMenu(8), nullptr);
    EXPECT_TRUE(menus.GetAccelerators(8).empty());
}

TEST(LexMenusTest, LinesThatDoNotFitAreSkipped)
{
    struct Case
    {
        const char* text;
        const char* outline;
    };
    // Each case must still produce menu 1. In the first, ITEM 70000, a non-number, an item with
    // three numbers and an unknown keyword are all dropped, leaving item 9. In the third, a
    // surplus END ends the menu, so ITEM 2 belongs to no menu. In the last, the nested MENU 2 line
    // is skipped, so ITEM 3 lands in menu 1.
    const Case cases[] = {
        {"MENU 1\nITEM 70000\nITEM x\nITEM 5 6 7\nBOGUS\nITEM 9\nEND\n", "9"},
        {"MENU 1\nPOPUP 2\nITEM 3\n", "[2 3]"}, // closed at the end
        {"MENU 1\nITEM 1\nEND\nEND\nITEM 2\n", "1"},
        {"MENU 1\nITEM 1\nEND\nMENU 1\nITEM 2\nEND\n", "1"}, // the first definition stays
        {"MENU 1\nMENU 2\nITEM 3\nEND\n", "3"},
    };
    for (const Case& c : cases)
    {
        const CLexMenus menus = CLexMenus::FromText(c.text);
        ASSERT_NE(menus.pGetMenu(1), nullptr) << c.text;
        EXPECT_EQ(outline(*menus.pGetMenu(1)), c.outline) << c.text;
    }
    // A KEY line needs accepted keys and a command number. The one without a command, the one with
    // angle brackets and the one with 70000 are dropped, so only Del for 3 remains, even without
    // an END.
    const CLexMenus keys =
        CLexMenus::FromText("ACCEL 1\nKEY Ctrl+O\nKEY <script> 5\nKEY Ctrl+S 70000\nKEY Del 3\n");
    ASSERT_EQ(keys.GetAccelerators(1).size(), 1u);
    EXPECT_EQ(keys.GetAccelerators(1)[0].sKeys, "Del");
}

TEST(LexMenusTest, NestingAndSizeAreBounded)
{
    // Twenty nested pop-ups with item 99 at the bottom. The walk below follows the last entry at
    // each level and counts every non-empty level, the top menu included, so it measures how many
    // levels were kept.
    std::string deep = "MENU 1\n";
    for (int k = 0; k < 20; ++k)
        deep += "POPUP " + std::to_string(k) + "\n";
    deep += "ITEM 99\n";
    const CLexMenus menus = CLexMenus::FromText(deep);
    int depth = 0;
    for (const LEXMENUITEM* m = menus.pGetMenu(1); m && !m->items.empty(); m = &m->items.back())
        ++depth;
    EXPECT_EQ(depth, static_cast<int>(CLexMenus::MAX_DEPTH));

    // 600 items against the cap; exactly MAX_ENTRIES of them survive.
    std::string wide = "MENU 1\n";
    for (int k = 0; k < 600; ++k)
        wide += "ITEM 1\n";
    EXPECT_EQ(CLexMenus::FromText(wide).pGetMenu(1)->items.size(), CLexMenus::MAX_ENTRIES);
}

TEST(LexMenusTest, TheDataFileHoldsTheMenusAndTablesOfTheProgram)
{
    ASSERT_TRUE(LexSetDataFolder(LEXICON_DATA_DIR));
    ASSERT_TRUE(LexSetLanguage("ENU"));
    for (unsigned int menu : {129u, 133u, 172u})
    {
        const auto found = LexGetMenu(menu);
        ASSERT_TRUE(found) << menu;
        ASSERT_FALSE(found->items.empty()) << menu;
    }
    for (unsigned int table : {129u, 205u})
        EXPECT_FALSE(LexGetAccelerators(table).empty()) << table;

    // The main menu: the edit menu second, with the undo entry; the view menu
    // third, starting with 32793 and six entries long.
    const LEXMENUITEM main = *LexGetMenu(129);
    // The size check guards the [2] index below, since indexing past the end would be undefined
    // behaviour rather than a test failure.
    ASSERT_GE(main.items.size(), 3u);
    EXPECT_EQ(main.items[1].items[0].nCommand, 32919u);
    EXPECT_EQ(main.items[2].items[0].nCommand, 32793u);
    EXPECT_EQ(main.items[2].items.size(), 6u);
}
