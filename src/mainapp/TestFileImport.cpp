// Import Traces: composite traces copied out of another test file.

#include "mainapp/TestFileCommands.h"

#include "lexicon/Lexicon.h"
#include "mainapp/GraphListView.h"
#include "mainapp/MainAppApp.h"
#include "mainapp/MainAppTexts.h"
#include "mainapp/MainFrame.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Session.h"
#include "ordovan/UndoManager.h"
#include "persist/DB.h"
#include "persist/Exception.h"
#include "toolwell/MessageFunctions.h"
#include "vistal/ui/common/FileDialog.h"
#include "vistal/ui/graph/CompositeTraceView.h"

#include <memory>
#include <vector>

namespace
{
// "Select Test File to Import Traces [Overlay]"
constexpr unsigned int IDS_IMPORT_TRACES = 1230;
// "Error:\n"

// The other file's database and test, read without locks and freed on every
// way out: the test first (detached from the database, which it would
// otherwise delete), then the database. The file's journal stays as its
// owner keeps it (the file may be this test's own, or another program's),
// and nothing is made beside it.
struct OtherTest
{
    std::unique_ptr<CDB> db = std::make_unique<CDB>(CDB::JOURNAL::AS_IS);
    std::unique_ptr<CSession> test;
    ~OtherTest()
    {
        if (test)
            test->SetDB(nullptr);
        test.reset();
        db->Close();
    }
};

// Inserts trace into the test; while the name is taken there, the trace
// tries "<name> [1]", "<name> [2]", ... (keeping its own name between
// tries). False when the test refuses the trace (a run is active); the
// caller keeps it then.
bool bInsertUnderFreeName(CSession& test, CCompositeTrace& trace)
{
    const CString name = trace.sGetName();
    for (int n = 1;; ++n)
    {
        const CCompositeTrace* held = test.Insert(&trace);
        if (!held || held == &trace)
            return held != nullptr;
        trace.SetName(name + CString::Formatted(" [%d]", n));
        held = test.Insert(&trace);
        if (!held || held == &trace)
            return held != nullptr;
        trace.SetName(name);
    }
}
} // namespace

void CTestFileCommands::OnImportTraces()
{
    CSession* test = m_app.m_pSession;
    if (!test || test->bRefuseEdit(CSession::EDIT_TEST, &m_frame))
        return;
    FILE_DIALOG dialog = TestFileDialog(true, CFileDialog::OFN_HIDEREADONLY |
                                                  CFileDialog::OFN_FILEMUSTEXIST | OFN_EXPLORER);
    dialog.sTitle = LexLoadString(IDS_IMPORT_TRACES);
    CString path;
    if (!GetFileDialogs().bAskFile(dialog, path) || path.IsEmpty())
        return;

    OtherTest other;
    try
    {
        other.db->Open(path);
        other.test = std::make_unique<CSession>(false);
        if (CUndoManager* undo = other.test->pGetUndoMgr())
            undo->SetStackCapacity(m_app.m_options.m_nUndoStackSize);
        other.test->SetDB(other.db.get());
        other.test->SetInMemory(false);
        other.test->SetOID(other.db->GetRootOID());
        // Unlocked: a file that another user holds is read all the same.
        other.test->Restore(other.db.get(), false, false);
    }
    catch (const CException& e)
    {
        ExceptionMessage(mainapp_texts::IDS_ERROR, &e, nullptr);
        return;
    }

    try
    {
        std::vector<CString> names;
        other.test->GetCompositeTraceNames(names);
        if (!GetFileDialogs().bSelectStrings(nullptr, LexLoadString(IDS_IMPORT_TRACES), CString(),
                                             names, nullptr))
            return;
        CCompositeTraceView* graph = m_frame.pGetGraphListView()->pGetGraphView();
        for (const CString& name : names)
        {
            if (name.IsEmpty())
                continue;
            CCompositeTrace* trace = other.test->pGetCompositeTrace(name);
            if (!trace)
                continue;
            // Read whole before its file goes, and new in this test: its
            // identifiers are the other file's and must not overwrite rows
            // of this test's file.
            trace->RestoreNotInMemory(other.db.get());
            other.test->bRemove(trace);
            trace->ClearOIDs();
            if (!bInsertUnderFreeName(*test, *trace))
            {
                delete trace;
                break;
            }
            graph->ShowTrace(trace);
        }
        graph->RefreshTraces();
    }
    catch (const CException& e)
    {
        ExceptionMessage(mainapp_texts::IDS_ERROR, &e, nullptr);
    }
}
