// Reading order: the comparison of the sorted lists of names, in the user's
// locale with case ignored, through each kind of list that uses it.

#include "widgery/ui/ReadingOrder.h"

#include "widgery/ui/EMCComboBox.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>

#include <string>
#include <vector>

namespace
{
const std::vector<std::string> ADDED = {
    "Scan", "LISN 1 Corrections", "max hold", "Limit Lines", "A-B", "average",
    "Zeta", "limit lines"};
// Case ignored; names equal but for it in code-point order.
const std::vector<std::string> READ = {
    "A-B",      "average", "Limit Lines", "limit lines", "LISN 1 Corrections",
    "max hold", "Scan",    "Zeta"};

std::vector<std::string> Texts(const QComboBox& combo)
{
    std::vector<std::string> texts;
    for (int i = 0; i < combo.count(); ++i)
        texts.push_back(combo.itemText(i).toStdString());
    return texts;
}
} // namespace

TEST(ReadingOrder, EveryKindOfSortedListReadsAsAPersonReads)
{
    const struct
    {
        const char* what;
        std::vector<std::string> (*fill)();
    } cases[] = {
        {"a list with sorting on",
         []
         {
             QListWidget list;
             list.setSortingEnabled(true);
             for (const std::string& name : ADDED)
                 list.addItem(new CReadingOrderItem(QString::fromStdString(name)));
             std::vector<std::string> texts;
             for (int i = 0; i < list.count(); ++i)
                 texts.push_back(list.item(i)->text().toStdString());
             return texts;
         }},
        {"a combo box sorted once filled",
         []
         {
             QComboBox combo;
             for (const std::string& name : ADDED)
                 combo.addItem(QString::fromStdString(name), QString::fromStdString(name + "!"));
             combo.setCurrentIndex(combo.findText("max hold"));
             reading_order::Sort(combo);
             // Every item keeps its data, and the current item stays current.
             for (int i = 0; i < combo.count(); ++i)
                 EXPECT_EQ(combo.itemData(i).toString(), combo.itemText(i) + "!");
             EXPECT_EQ(combo.currentText(), "max hold");
             return Texts(combo);
         }},
        {"a sorted combo box of the format bar's kind",
         []
         {
             CEMCComboBox combo;
             combo.SetSorted(true);
             for (const std::string& name : ADDED)
                 combo.AddString(CString(name));
             return Texts(combo);
         }},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.fill(), READ) << c.what;
}
