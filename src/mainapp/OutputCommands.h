#pragma once
// COutputCommands: the main window's commands that take results out of the
// test: the report dialog, the print of the graph and the signal list as one
// rich-text document, the import and export of the signal-list text file,
// the export of the graph as a rich-text file and the snapshot dialog. The
// window holds one and registers its commands (AddCommands).
//
// The files, the printer and the dialogs are asked for through
// GetFileDialogs and the window's dialog interface (IMainDialogs). A failed
// import or export is reported and changes nothing: the signal list is read
// whole before anything is inserted, and a written file replaces its target
// only once it is complete. A print that printed nothing is reported.
//
// Data: the window and the application (the caller's, outliving this) and
// the printer of the prints (made at the first print, so the printer chosen
// last is offered again).
//
// User-interface thread only.

#include "platform/Messages.h"
#include "platform/String.h"

#include <memory>

class CCommandMap;
class CMainAppApp;
class CMainFrame;
class QPrinter;

class COutputCommands
{
public:
    static constexpr UINT ID_OUTPUT_REPORT = 32777;
    static constexpr UINT ID_PRINT_GRAPH_AND_LIST = 32778;
    static constexpr UINT ID_IMPORT_SIGNAL_LIST = 32926;
    static constexpr UINT ID_EXPORT_SIGNAL_LIST = 32848;
    static constexpr UINT ID_EXPORT_GRAPH = 32849;
    static constexpr UINT ID_SNAPSHOT = 32894;
    static constexpr UINT ID_SNAPSHOT_BAR = 32933;
    // The outlook bar's Output folder.
    static constexpr int OUTLOOK_OUTPUT_FOLDER = 2;

    COutputCommands(CMainFrame& frame, CMainAppApp& app);
    ~COutputCommands();
    COutputCommands(const COutputCommands&) = delete;
    COutputCommands& operator=(const COutputCommands&) = delete;

    // Adds the commands with their update rules (import only while idle,
    // the snapshot always, the others while no run works).
    void AddCommands(CCommandMap& commands);

    void OnOutputReport();
    void OnPrintGraphAndList();
    void OnImportSignalList();
    void OnExportSignalList();
    void OnExportGraph();
    void OnSnapshot();

private:
    // Reports a failed import or export: 4825 with the reason.
    void ReportFailure(const CString& reason);

    CMainFrame& m_frame;
    CMainAppApp& m_app;
    std::unique_ptr<QPrinter> m_pPrinter;
};
