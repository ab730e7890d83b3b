/*
 * Keeps the outlook bar's folders and items in one static table and adds them to a bar in table
 * order: each folder is added, then its items are appended after it, with text and tip loaded from
 * the string table at that moment. An item flagged as naming a setup-tree node gets as its data
 * the address of a copy of its text, pushed onto the caller's deque. push_back on a deque never
 * moves elements already in it, so addresses handed out for earlier items stay valid while later
 * ones are added.
 */
#include "mainapp/OutlookBarTable.h"

#include "lexicon/Lexicon.h"
#include "mainapp/GfxOutBarCtrl.h"

#include <vector>

namespace
{
// The tip of the Test Sequence item (a text of this system's own range).
constexpr unsigned int IDS_TEST_SEQUENCE_TIP = 63013;

// nText and nTip are string-table ids that are loaded only when the bar is filled; nImage is
// passed to the bar unchanged as the item's image.
struct OutlookItem
{
    unsigned int nText;
    unsigned int nTip;
    int nImage;
    // The item's data names the setup-tree folder of its text.
    bool bNamesNode;
};

// data goes to AddFolder as it stands.
struct OutlookFolder
{
    const char* szName;
    std::uintptr_t data;
    std::vector<OutlookItem> items;
};

// The table is built on the first call, as a function-local static, and then lives until the
// program ends.
const std::vector<OutlookFolder>& Table()
{
    static const std::vector<OutlookFolder> table = {
        {"Setup",
         0,
         {{383, 3502, 0, true},
          {1502, 3488, 14, false},
          {348, 3490, 2, true},
          {337, 3491, 3, true},
          {367, 3492, 4, true},
          {347, 3503, 1, true},
          {369, IDS_TEST_SEQUENCE_TIP, 5, true}}},
        {"Test", 1, {{1106, 3494, 6, false}, {371, 3501, 10, false}, {851, 3495, 11, false}}},
        {"Output", 0, {{376, 3500, 12, false}, {1505, 3498, 7, false}}},
    };
    return table;
}
} // namespace

void FillOutlookBar(CGfxOutBarCtrl& bar, std::deque<CString>* pNodeNames)
{
    for (const OutlookFolder& folder : Table())
    {
        const int nFolder = bar.AddFolder(folder.szName, folder.data);
        for (const OutlookItem& item : folder.items)
        {
            const CString text = LexLoadString(item.nText);
            std::uintptr_t data = 0;
            // Without a names list, every item's data stays 0, including the items flagged to name
            // a node.
            if (item.bNamesNode && pNodeNames)
            {
                pNodeNames->push_back(text);
                // The data is the address of the deque's element, not of the local text, which is
                // gone when the loop moves on.
                data = reinterpret_cast<std::uintptr_t>(&pNodeNames->back());
            }
            bar.InsertItem(nFolder, -1, text, LexLoadString(item.nTip), item.nImage, data);
        }
    }
}
