/*
 * Runs the main window's output commands: the report and snapshot dialogs, printing the graph with
 * the signal list, exporting the signal list or the graph, and importing a signal list.
 * AddCommands registers each handler in the frame's command map together with its enabling rule.
 * Every handler reads the current test from the app when it runs, so it always acts on whichever
 * test is open then. Failures reach the user through ReportFailure as one error message. The
 * printer is created on the first print and kept in m_pPrinter for later prints.
 */
#include "mainapp/OutputCommands.h"

#include "lexicon/Lexicon.h"
#include "mainapp/CommandMap.h"
#include "mainapp/GraphListView.h"
#include "mainapp/IFileDialogs.h"
#include "mainapp/MainAppApp.h"
#include "mainapp/MainAppTexts.h"
#include "mainapp/MainFrame.h"
#include "ordovan/Session.h"
#include "ordovan/SignalListFile.h"
#include "platform/RegularFile.h"
#include "processes/quillet/ReportProcess.h"
#include "support/TextFile.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"
#include "vistal/ui/common/FileDialog.h"
#include "vistal/ui/graph/CompositeTraceView.h"
#include "vistal/ui/signallist/SignalListView.h"
#include "widgery/ui/EMCRichEditView.h"
#include "widgery/ui/PrintDestination.h"

#include <QPrinter>

#include <sstream>
#include <stdexcept>

namespace
{
// "Signal List Files", "Import Signal List", "Export Signal List"
constexpr unsigned int IDS_SIGNAL_LIST_FILES = 1225;
constexpr unsigned int IDS_IMPORT_SIGNAL_LIST = 1210;
constexpr unsigned int IDS_EXPORT_SIGNAL_LIST = 1208;
// "Graph Files", "Export Graph"
constexpr unsigned int IDS_GRAPH_FILES = 1226;
constexpr unsigned int IDS_EXPORT_GRAPH = 1209;
// "Error:\n", "An error occurred."
// "Nothing was printed: there is no printer, and the file %1 could not be written."
constexpr unsigned int IDS_PRINT_FILE_FAILED = 11067;
// "The graph and the signal list could not be printed."
constexpr unsigned int IDS_PRINT_FAILED = 11209;
// OFN_EXPLORER of the system's file dialogs (no effect here).
constexpr unsigned long OFN_EXPLORER = 0x00080000;

// Builds the dialog's description: for ext "txt" the filter becomes the filter name followed by "
// (*.txt)|*.txt||". An open dialog requires an existing file, and a save dialog asks before
// overwriting one.
FILE_DIALOG FileDialog(bool bOpen, const char* ext, unsigned int nFilterName, unsigned int nTitle)
{
    FILE_DIALOG dialog;
    dialog.bOpen = bOpen;
    dialog.sDefExt = ext;
    dialog.sFilter = LexLoadString(nFilterName) + CString::Formatted(" (*.%s)|*.%s||", ext, ext);
    dialog.nFlags =
        bOpen ? CFileDialog::OFN_HIDEREADONLY | CFileDialog::OFN_FILEMUSTEXIST | OFN_EXPLORER
              : CFileDialog::OFN_HIDEREADONLY | CFileDialog::OFN_OVERWRITEPROMPT;
    dialog.sTitle = LexLoadString(nTitle);
    return dialog;
}

// That the print's file could not be made or written, and why.
CString sPrintFileFailure(const CPrintDestination& destination)
{
    // The destination's place is put into the message text, and its reason is added on a new line
    // only when the destination gave one.
    CString text =
        sGetMessageText(IDS_PRINT_FILE_FAILED, destination.sGetPlace().toStdString().c_str());
    const QString reason = destination.sGetFailureReason();
    if (!reason.isEmpty())
        text += "\n" + reason.toStdString();
    return text;
}
} // namespace

// Only references are held here, so the frame and the app must outlive this object.
COutputCommands::COutputCommands(CMainFrame& frame, CMainAppApp& app) : m_frame(frame), m_app(app)
{
}

COutputCommands::~COutputCommands() = default;

void COutputCommands::AddCommands(CCommandMap& commands)
{
    // Import changes the test, so it takes the idle rule; the other outputs take the not-running
    // rule.
    const auto idle = [this](CCmdUI& cmd) { m_frame.EnableIfIdle(cmd); };
    const auto notRunning = [this](CCmdUI& cmd) { m_frame.EnableIfNotRunning(cmd); };
    commands.Add(
        ID_OUTPUT_REPORT, [this] { OnOutputReport(); }, notRunning);
    commands.Add(
        ID_PRINT_GRAPH_AND_LIST, [this] { OnPrintGraphAndList(); }, notRunning);
    commands.Add(
        ID_EXPORT_SIGNAL_LIST, [this] { OnExportSignalList(); }, notRunning);
    commands.Add(
        ID_EXPORT_GRAPH, [this] { OnExportGraph(); }, notRunning);
    commands.Add(
        ID_IMPORT_SIGNAL_LIST, [this] { OnImportSignalList(); }, idle);
    // Snapshot from the menu is always enabled. The bar's entry runs the same handler and is added
    // without a rule of its own.
    commands.Add(
        ID_SNAPSHOT, [this] { OnSnapshot(); }, [](CCmdUI& cmd) { cmd.bEnabled = true; });
    commands.Add(ID_SNAPSHOT_BAR, [this] { OnSnapshot(); });
}

// The text is wrapped in a std::runtime_error so that it shows through the same exception message
// as other errors.
void COutputCommands::ReportFailure(const CString& reason)
{
    const std::runtime_error error(reason.str());
    ExceptionMessage(mainapp_texts::IDS_ERROR, &error, &m_frame);
}

void COutputCommands::OnOutputReport()
{
    // The Output folder is selected first, so it is shown even when there is no test or no report
    // process.
    m_frame.SelectOutlookFolder(OUTLOOK_OUTPUT_FOLDER);
    CSession* test = m_app.m_pSession;
    auto* process = test ? dynamic_cast<CReportProcess*>(test->pGetInteractiveReport()) : nullptr;
    if (!process)
        return;
    // The resource database is opened on demand before the dialog uses the test.
    if (!m_app.m_pResourceDB || !m_app.m_pResources)
        m_app.OpenResourceDatabase();
    try
    {
        m_frame.GetMainDialogs().bReportDlg(m_frame, *test, *process);
    }
    catch (const std::exception& e)
    {
        ExceptionMessage(mainapp_texts::IDS_AN_ERROR, &e, &m_frame);
    }
}

void COutputCommands::OnPrintGraphAndList()
{
    // Created once at high resolution and reused, so later prints go to the same QPrinter object.
    if (!m_pPrinter)
        m_pPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // On a machine without a printer no dialog is shown: the print goes into
    // a new PDF file in the documents folder.
    CPrintDestination destination(*m_pPrinter, QStringLiteral("Graph and Signal List"));
    // The lambda asks the user through the file dialogs. A cancel ends silently, and NONE (no
    // destination could be set up) is reported; any other choice goes on to print.
    const CPrintDestination::CHOICE choice =
        destination.Choose([](QPrinter& printer) { return GetFileDialogs().bAskPrinter(printer); });
    if (choice == CPrintDestination::CHOICE::CANCELLED)
        return;
    if (choice == CPrintDestination::CHOICE::NONE)
    {
        ReportFailure(sPrintFileFailure(destination));
        return;
    }
    CCompositeTraceView* graph = m_frame.pGetGraphListView()->pGetGraphView();
    // The graph is captured as RTF text. The list is captured only when the list target is a
    // signal list view, and it is appended only if that capture gave any text.
    const CString graphText = graph->CaptureView();
    CString listText;
    if (auto* list = dynamic_cast<CSignalListView*>(m_frame.pGetGraphListView()->pGetListTarget()))
        list->Capture(listText);

    CEMCRichEditView view(&m_frame, QRect());
    // The app's paper size and margins are copied into the view before it prints.
    const CPageSize paper = m_app.GetPaperSize();
    const CPageRect margins = m_app.GetPageMargins();
    view.m_sizePaper = QSize(paper.cx, paper.cy);
    view.m_rectMargin = QMargins(margins.left, margins.top, margins.right, margins.bottom);
    view.SetTextRTF(graphText);
    if (!listText.IsEmpty())
        view.AppendTextRTF(listText);
    // bFinish takes the printed result. When it fails, a file failure is worded as one, and
    // anything else gets the general print message.
    if (destination.bFinish(view.nPrintOnPaper(*m_pPrinter)))
        return;
    ReportFailure(destination.bFileFailed() ? sPrintFileFailure(destination)
                                            : sGetMessageText(IDS_PRINT_FAILED));
}

void COutputCommands::OnImportSignalList()
{
    CSession* test = m_app.m_pSession;
    CString path;
    // Each check stops the command with the test unchanged: no test, an edit the test refuses, a
    // cancelled dialog, or an empty path.
    if (!test || test->bRefuseEdit(CSession::EDIT_TEST, &m_frame) ||
        !GetFileDialogs().bAskFile(
            FileDialog(true, "txt", IDS_SIGNAL_LIST_FILES, IDS_IMPORT_SIGNAL_LIST), path) ||
        path.IsEmpty())
        return;
    // Only a regular file is read, and without waiting on it: a folder, a
    // pipe or a device named here is refused with the test unchanged.
    std::string bytes;
    CString error, warning;
    // The read is capped at textfile::MAX_FILE_BYTES; on failure, error holds the text that is
    // shown.
    if (!regular_file::bRead(path, textfile::MAX_FILE_BYTES, bytes, error))
    {
        ReportFailure(error);
        return;
    }
    // The test parses the bytes from memory, not from the file itself.
    std::istringstream file(bytes);
    if (!test->ImportSignalList(file, static_cast<SEPARATOR>(m_app.m_options.m_eSeparator), &error,
                                &warning))
        ReportFailure(error);
    else if (!warning.IsEmpty())
    {
        // The signals are in; the user learns which dates were not read.
        CMessageBoxRequest box;
        box.sText = warning;
        box.sCaption = m_app.sGetAppName();
        box.nType = MB_OK | MB_ICONEXCLAMATION;
        box.pParent = &m_frame;
        user_messages::Get().nMessageBox(box);
    }
}

void COutputCommands::OnExportSignalList()
{
    CSession* test = m_app.m_pSession;
    CString path;
    // There is nothing to export without a signal list, so the dialog is not even shown.
    if (!test || !test->pGetSignalList() ||
        !GetFileDialogs().bAskFile(
            FileDialog(false, "txt", IDS_SIGNAL_LIST_FILES, IDS_EXPORT_SIGNAL_LIST), path) ||
        path.IsEmpty())
        return;
    CString error;
    if (!ExportSignalListFile(*test->pGetSignalList(), path,
                              static_cast<SEPARATOR>(m_app.m_options.m_eSeparator), &error))
        ReportFailure(error);
}

void COutputCommands::OnExportGraph()
{
    CString path;
    if (!GetFileDialogs().bAskFile(FileDialog(false, "rtf", IDS_GRAPH_FILES, IDS_EXPORT_GRAPH),
                                   path) ||
        path.IsEmpty())
        return;
    // The graph view reports a file it could not write itself.
    m_frame.pGetGraphListView()->pGetGraphView()->CopyToFile(path);
}

void COutputCommands::OnSnapshot()
{
    // Like the report, the Output folder is selected before the test is checked.
    m_frame.SelectOutlookFolder(OUTLOOK_OUTPUT_FOLDER);
    if (CSession* test = m_app.m_pSession)
        m_frame.GetMainDialogs().bSnapshotDlg(m_frame, *test);
}
