// The records of the view classes that files store, and a library whose
// nodes name them, saved, read back and saved again without Qt.

#include "vistal/ViewClasses.h"

#include "lexicon/Lexicon.h"
#include "support/Folder.h"
#include "testsupport/TempDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// These are the non-process view classes that files store by name. Each must resolve to a
// CTreeNodeView descendant that is not a process view.
const char* const TREE_VIEWS[] = {
    "CAmbientListView",       "CAutoDeviceView",    "CDeviceView",
    "CLimitCollectionView",   "CLimitLineView",     "CNameCollectionView",
    "CResourceSelectionView", "CSessionHeaderView", "CBlankView",
    "CFrequencyView",
};
// These are the process view classes. Each must derive from both CProcessView and CTreeNodeView.
const char* const PROCESS_VIEWS[] = {
    "CCompositeSweepProcessView", "CCompositeSweepBandView", "CMeasureProcessView",
    "CMeasureBandView",           "CCommandProcessView",     "CPromptProcessView",
    "CCaptureProcessView",        "CReportProcessView",      "CTraceMathView",
    "CTraceToListView",           "CGraphSettingsView",      "CListSettingsView",
};

// This collects the view class name of each direct sub-node in walk order, writing "(none)" where
// a node has no view class, so the result compares directly with the stored column.
std::vector<std::string> viewClassNames(CFolder& folder)
{
    std::vector<std::string> names;
    NODEPOS pos;
    for (CTreeNode* node = folder.pGetFirstSubNode(pos); node; node = folder.pGetNextSubNode(pos))
    {
        const CRuntimeClass* cls = node->pGetViewRTClass();
        names.push_back(cls ? cls->m_lpszClassName : "(none)");
    }
    return names;
}

// This makes a bare tree node with only a name and a view class, which is enough for the view
// column to be written.
CTreeNode* newNode(const char* name, const CRuntimeClass* view)
{
    auto* node = new CTreeNode(false);
    node->SetName(name);
    node->SetViewRTClass(view);
    return node;
}
} // namespace

TEST(ViewClasses, EveryStoredNameIsAViewByItsExactName)
{
    const CRuntimeClass* base = VIEW_CLASS(CTreeNodeView);
    for (const char* name : TREE_VIEWS)
    {
        // A lookup by name must return the record whose own name is exactly that name.
        const CRuntimeClass* cls = CRuntimeClass::FromName(name);
        ASSERT_NE(cls, nullptr) << name;
        EXPECT_STREQ(cls->m_lpszClassName, name);
        EXPECT_TRUE(cls->IsDerivedFrom(base)) << name;
        EXPECT_FALSE(cls->IsDerivedFrom(VIEW_CLASS(CProcessView))) << name;
        EXPECT_EQ(cls->CreateObject(), nullptr) << name << ": records make no objects";
    }
    for (const char* name : PROCESS_VIEWS)
    {
        const CRuntimeClass* cls = CRuntimeClass::FromName(name);
        ASSERT_NE(cls, nullptr) << name;
        EXPECT_TRUE(cls->IsDerivedFrom(VIEW_CLASS(CProcessView))) << name;
        EXPECT_TRUE(cls->IsDerivedFrom(base)) << name;
    }
    // The lookup is case-sensitive: a lower-case spelling of a known view finds nothing.
    EXPECT_EQ(CRuntimeClass::FromName("climitlineview"), nullptr) << "names match exactly";
    // The process-view base itself descends from the tree-node view base, so both loops share one
    // root.
    EXPECT_TRUE(VIEW_CLASS(CProcessView)->IsDerivedFrom(base));
}

TEST(ViewClasses, ALibrarySavesItsViewNamesUnchanged)
{
    ASSERT_TRUE(LexSetLanguage("ENU"));
    TempDatabase first("Resources.rdb");
    CFolder library(false);
    library.SetName("System Resources");
    library.AddSubNode(newNode("Limit", VIEW_CLASS(CLimitLineView)));
    library.AddSubNode(newNode("Sweep", VIEW_CLASS(CCompositeSweepProcessView)));
    first.SaveNew(library, false, true);
    const std::vector<std::string> stored = {"CLimitLineView", "CCompositeSweepProcessView"};
    // Table and column names are quoted because they hold a space. The column holds exactly the
    // two sub-nodes' names, in save order.
    EXPECT_EQ(first.Column("SELECT \"View Class\" FROM \"CTreeNode\" ORDER BY rowid"), stored);

    CFolder reopened(false);
    ASSERT_EQ(first.Load(reopened), "");
    EXPECT_EQ(viewClassNames(reopened), stored);

    // Saved again, into a new file, the names stay as they were.
    TempDatabase second("Copy.rdb");
    // The reread tree is saved into a fresh file, so the names must survive a second round trip
    // and not only the first.
    second.SaveNew(reopened, true, true);
    EXPECT_EQ(second.Column("SELECT \"View Class\" FROM \"CTreeNode\" ORDER BY rowid"), stored);
}

TEST(ViewClasses, AStoredNameThatIsNoViewGivesNoViewClass)
{
    ASSERT_TRUE(LexSetLanguage("ENU"));
    TempDatabase file("Resources.rdb");
    CFolder library(false);
    library.SetName("System Resources");
    library.AddSubNode(newNode("Unknown", VIEW_CLASS(CLimitLineView)));
    library.AddSubNode(newNode("Folder", VIEW_CLASS(CLimitLineView)));
    file.SaveNew(library, false, true);
    // This rewrites the stored names directly: one names no class at all, the other names a class
    // that exists but is no view.
    file.Sql("UPDATE \"CTreeNode\" SET \"View Class\" = 'CNoSuchView' WHERE \"Name\" = 'Unknown';"
             "UPDATE \"CTreeNode\" SET \"View Class\" = 'CFolder' WHERE \"Name\" = 'Folder';");
    CFolder reopened(false);
    ASSERT_EQ(file.Load(reopened), "");
    // Load still succeeds, and each of the two nodes comes back with no view class instead of the
    // wrong one.
    EXPECT_EQ(viewClassNames(reopened), (std::vector<std::string>{"(none)", "(none)"}));
}
