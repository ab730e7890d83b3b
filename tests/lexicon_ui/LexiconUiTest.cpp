/*
 * Tests the Qt side of the lexicon. LexFillComboBox fills a combo box from a predefined list, and
 * LexLoadIcon makes icons at given sizes. LexLoadMenu builds a QMenu tree with one action per
 * command, and LexLoadAccelerators turns key tables into key sequences paired with commands. The
 * fixture selects English before each test so captions compare against English texts. ICONS is
 * walked by both the icon load test and the picture sheet, and coverage checks that each loaded
 * icon really draws pixels.
 */
#include "lexicon/ui/LexiconUi.h"

#include "lexicon/Lexicon.h"
#include "testsupport/QtTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>

#include <memory>

namespace
{
class LexiconUi : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(LexSetLanguage("ENU")); }
};

// Every icon the Parts number, with the sizes they load it in.
struct IconUse
{
    unsigned int number;
    std::vector<int> sizes;
};
const IconUse ICONS[] = {
    {129, {16, 32}}, {144, {16}}, {145, {16}}, {149, {16}}, {155, {16}}, {158, {16}},
    {160, {16}},     {161, {16}}, {162, {16}}, {163, {16}}, {167, {16}}, {169, {16}},
    {174, {16}},     {175, {16}}, {176, {16}}, {177, {16}}, {178, {28}}, {179, {28}},
    {180, {28}},     {181, {28}}, {200, {16}}, {202, {16}}, {204, {16}},
};

// The share of a picture's pixels that are not transparent.
double coverage(const QImage& image)
{
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                ++drawn;
    // Any pixel with non-zero alpha counts as drawn, divided by the area. For example, 13 drawn
    // pixels in a 16 by 16 icon give 13/256, about 0.0508, just above the 0.05 the icon test
    // requires.
    return double(drawn) / (image.width() * image.height());
}
} // namespace

TEST_F(LexiconUi, AUnitComboFindsEachUnitByItsName)
{
    for (int list : {1, 2})
    {
        QComboBox box;
        // The return value counts the entries added, which equals the box's count here because the
        // box starts empty.
        const int added = LexFillComboBox(&box, list);
        ASSERT_GT(added, 0) << list;
        EXPECT_EQ(added, box.count());
        for (int i = 0; i < box.count(); ++i)
        {
            const unsigned int code = box.itemData(i).toUInt();
            const CString name = LexLoadString(code);
            ASSERT_FALSE(name.IsEmpty()) << code;
            // findText returns the first exact match, so each unit's name must lead back to its
            // own index and not to an earlier entry with the same text.
            EXPECT_EQ(box.findText(QString::fromUtf8(name.c_str())), i)
                << "list " << list << " unit " << code << " " << name;
        }
    }
    QComboBox frequency;
    LexFillComboBox(&frequency, 2);
    EXPECT_GE(frequency.findData(66u), 0) << "MHz";
}

TEST_F(LexiconUi, ListZeroHoldsTheFrequencyScales)
{
    QComboBox box;
    // Filling appends: the existing entry stays at index 0, and the returned count covers only the
    // two added.
    box.addItem("kept");
    EXPECT_EQ(LexFillComboBox(&box, 0), 2);
    ASSERT_EQ(box.count(), 3);
    EXPECT_EQ(box.itemText(1), "Linear");
    EXPECT_EQ(box.itemData(1).toUInt(), 1532u);
    EXPECT_EQ(box.itemText(2), "Log");
    EXPECT_EQ(box.itemData(2).toUInt(), 1533u);
    // An unknown list or a null box adds nothing and returns 0.
    EXPECT_EQ(LexFillComboBox(&box, 99), 0);
    EXPECT_EQ(LexFillComboBox(nullptr, 0), 0);
}

TEST_F(LexiconUi, EveryIconLoadsInItsSizes)
{
    for (const IconUse& use : ICONS)
    {
        for (int size : use.sizes)
        {
            const QIcon icon = LexLoadIcon(use.number, size, size);
            ASSERT_FALSE(icon.isNull()) << use.number << " at " << size;
            const QImage image = icon.pixmap(size, size).toImage();
            EXPECT_EQ(image.size(), QSize(size, size)) << use.number;
            EXPECT_GT(coverage(image), 0.05) << use.number << " draws something";
        }
    }
    // An unknown number, a zero width and a height of 5000 all give a null icon.
    EXPECT_TRUE(LexLoadIcon(999, 16, 16).isNull()) << "no such icon";
    EXPECT_TRUE(LexLoadIcon(144, 0, 16).isNull());
    EXPECT_TRUE(LexLoadIcon(144, 16, 5000).isNull());
}

TEST_F(LexiconUi, TheFirstSubmenuOfMenu133HoldsTheGraphCommands)
{
    // The unique_ptr takes ownership of the returned menu. Each action holds its command number as
    // data and the same number as its object name.
    std::unique_ptr<QMenu> menu(LexLoadMenu(133));
    ASSERT_NE(menu, nullptr);
    ASSERT_FALSE(menu->actions().isEmpty());
    QMenu* graph = menu->actions().first()->menu();
    ASSERT_NE(graph, nullptr);
    std::vector<unsigned int> commands;
    for (QAction* action : graph->actions())
    {
        if (action->isSeparator())
            continue;
        commands.push_back(action->data().toUInt());
        EXPECT_FALSE(action->text().isEmpty()) << action->data().toUInt();
        EXPECT_EQ(action->objectName(), QString::number(action->data().toUInt()));
    }
    // These commands are searched anywhere in the sub-menu, so their order is free; only the first
    // caption is fixed.
    for (unsigned int command : {32830u, 32855u, 32895u, 32896u, 32897u, 32937u, 32938u})
        EXPECT_NE(std::find(commands.begin(), commands.end(), command), commands.end()) << command;
    EXPECT_EQ(graph->actions().first()->text(), "&Zoom Out");
    EXPECT_EQ(LexLoadMenu(4711), nullptr);
}

TEST_F(LexiconUi, EveryMenuEntryHasACaption)
{
    for (unsigned int number : {129u, 133u, 172u})
    {
        std::unique_ptr<QMenu> menu(LexLoadMenu(number));
        ASSERT_NE(menu, nullptr);
        // A stack of menus still to visit, so sub-menus at any depth are checked without
        // recursion.
        std::vector<QMenu*> open{menu.get()};
        while (!open.empty())
        {
            QMenu* m = open.back();
            open.pop_back();
            for (QAction* action : m->actions())
            {
                if (action->isSeparator())
                    continue;
                EXPECT_FALSE(action->text().isEmpty())
                    << number << " " << action->objectName().toStdString();
                if (action->menu())
                    open.push_back(action->menu());
            }
        }
    }
    std::unique_ptr<QMenu> main(LexLoadMenu(129));
    EXPECT_EQ(main->actions().first()->text(), "&File");
}

TEST_F(LexiconUi, AcceleratorTables)
{
    const auto keys = LexLoadAccelerators(129);
    ASSERT_FALSE(keys.empty());
    // Entries follow the table's order, so the first one is Ctrl+N for 32771.
    EXPECT_EQ(keys.front().first, QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(keys.front().second, 32771u);
    bool undo = false;
    for (const auto& [sequence, command] : keys)
        undo |= sequence == QKeySequence(Qt::CTRL | Qt::Key_Z) && command == 32919;
    EXPECT_TRUE(undo);
    EXPECT_FALSE(LexLoadAccelerators(205).empty());
    // A number with no table gives an empty list.
    EXPECT_TRUE(LexLoadAccelerators(1).empty());
}

// With --png=<folder>: icons.png, every icon by number at its sizes.
TEST_F(LexiconUi, PictureOfEveryIconByNumber)
{
    QWidget sheet;
    // Icons go on a white sheet in a grid six cells wide. Each cell shows the icon at each size,
    // at zoom 1 and 3, with its number underneath.
    sheet.setStyleSheet("background: white");
    auto* grid = new QGridLayout(&sheet);
    int column = 0;
    int row = 0;
    for (const IconUse& use : ICONS)
    {
        auto* cell = new QWidget;
        auto* layout = new QGridLayout(cell);
        int k = 0;
        for (int size : use.sizes)
        {
            for (int zoom : {1, 3})
            {
                auto* picture = new QLabel;
                picture->setPixmap(
                    LexLoadIcon(use.number, size * zoom, size * zoom).pixmap(size * zoom));
                layout->addWidget(picture, 0, k++, Qt::AlignBottom);
            }
        }
        // k now counts the pictures in the cell, so the number label spans all of them; for two
        // sizes that is 4 columns.
        layout->addWidget(new QLabel(QString::number(use.number)), 1, 0, 1, k, Qt::AlignCenter);
        grid->addWidget(cell, row, column);
        // After the sixth cell the grid starts a new row.
        if (++column == 6)
        {
            column = 0;
            ++row;
        }
    }
    EXPECT_TRUE(ui_test::SavePng(sheet, "icons"));
}
