// dialogs_png <folder>: the name, message, string-selection and trace
// dialogs, the select and custom file dialogs, the folder browser below a
// root, the drag list box, the setup summary and setup display of the
// default test, the preview disc and a capture (picture, breaks, text),
// each drawn offscreen into <folder>/<name>.png, to look at.

#include "ordovan/Session.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/PngCommand.h"
#include "vistal/DefaultTrees.h"
#include "vistal/ui/common/CustomDragListBox.h"
#include "vistal/ui/common/CustomFileDialog.h"
#include "vistal/ui/common/DirDialog.h"
#include "vistal/ui/common/HiddenDlg.h"
#include "vistal/ui/common/MessageDlg.h"
#include "vistal/ui/common/NameDlg.h"
#include "vistal/ui/common/RichTextBox.h"
#include "vistal/ui/common/SelectDlg.h"
#include "vistal/ui/common/StringSelectDlg.h"
#include "vistal/ui/graph/TracePropsDlg.h"
#include "vistal/ui/setup/SetupPreviewWnd.h"
#include "vistal/ui/setup/SetupSummary.h"
#include "vistal/ui/setup/ShowSetupView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace
{
// Output folder, set by Draw from the first argument before any picture is saved; Save writes each
// picture there as the given name plus ".png".
QString g_folder;
// Counts pictures that failed to write. Drawing carries on after a failure, and any nonzero count
// makes Draw return 1.
int g_failures = 0;

void Save(QWidget& widget, const char* name)
{
    // A failed write is counted rather than ending the run, so the remaining pictures are still
    // drawn.
    if (!png_command::bWrite(widget, QDir(g_folder).filePath(QString::fromLatin1(name) + ".png")))
        ++g_failures;
}

// Runs a modal dialog, draws it once it is open, then closes it.
template <class Dialog> void SaveOpen(Dialog& dialog, const char* name, std::function<int()> run)
{
    // The zero-delay timer is posted before run() and fires only once the event loop started by
    // the modal dialog is running, so the dialog is already open when it is drawn. Capturing the
    // dialog by reference is sound because run() returns only after the reject.
    QTimer::singleShot(0, &dialog,
                       [&dialog, name]
                       {
                           Save(dialog, name);
                           // Rejecting ends the modal loop so run() returns; without it the
                           // program would wait for a user to close the dialog.
                           dialog.reject();
                       });
    run();
}

// Overrides the browser step so the folder dialog is drawn and dismissed instead of waiting for a
// choice.
class DrawnDirDialog : public CDirDialog
{
protected:
    bool bRunBrowser(QFileDialog& browser) override
    {
        browser.resize(640, 420);
        browser.show();
        // The folder list fills in the background.
        QElapsedTimer waited;
        waited.start();
        // Pumps events for about half a second, for at most 50 ms each time, so the folder list
        // has entries before the draw.
        while (waited.elapsed() < 500)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        Save(browser, "dir_dialog");
        // Reports that no folder was chosen.
        return false;
    }
};
} // namespace

static int Draw(int, char** argv)
{
    g_folder = QString::fromLocal8Bit(argv[1]);
    // The file dialogs keep their state in a folder of this run, not in the
    // user's configuration.
    QTemporaryDir settings;
    // Redirects user-scope native settings into a temporary folder. That folder is removed when
    // Draw returns.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    if (!QDir().mkpath(g_folder))
        return 1;
    CFakeApplication access;
    std::unique_ptr<CSession> test(pCreateDefaultTestSetup());
    test->SetNotes("Radiated emissions, 30 MHz to 1 GHz");
    access.m_pSession = test.get();

    CNameDlg name("Rename Trace", "Trace Name");
    name.m_strName = "Receiver 1";
    // The dialog is drawn with the name already filled in.
    SaveOpen(name, "name_dlg", [&] { return name.DoModal(); });

    CMessageDlg message;
    message.Display("Connecting to the receiver...");
    Save(message, "message_dlg");

    CStringSelectDlg select;
    std::vector<CString> items = {"Sweep Settings", "Limit Lines", "Signal Paths", "Equipment"};
    std::vector<bool> checks = {true, false, true, false};
    SaveOpen(select, "string_select_dlg",
             [&]
             {
                 return select.Display(&items, "Import Traces", &checks, nullptr,
                                       "Choose the settings that follow the library:", true, false);
             });
    CStringSelectDlg selectOk;
    // Draws the same four items again without checks, a second list or a prompt, so the two
    // layouts can be compared.
    SaveOpen(selectOk, "string_select_dlg_ok_only",
             [&]
             { return selectOk.Display(&items, "Import Traces", nullptr, nullptr, "", false); });

    CTracePropsDlg trace;
    trace.m_strName = "Receiver";
    trace.m_nCreateStatus = 0;
    SaveOpen(trace, "trace_props_dlg", [&] { return trace.DoModal(); });

    CSelectDlg selectFile(true, "rdb", "", CFileDialog::OFN_FILEMUSTEXIST,
                          "Resource Files (*.rdb)|*.rdb|All Files (*.*)|*.*||");
    // Sizing happens before DoModal so the picture has a fixed 640 by 420 size.
    selectFile.resize(640, 420);
    SaveOpen(selectFile, "select_dlg", [&] { return selectFile.DoModal(); });
    CCustomFileDialog reportFile(false, "Write", "Leave", "rtf", "report.rtf",
                                 CFileDialog::OFN_OVERWRITEPROMPT,
                                 "Rich Text Files (*.rtf)|*.rtf||");
    reportFile.resize(640, 420);
    SaveOpen(reportFile, "custom_file_dialog", [&] { return reportFile.DoModal(); });

    QTemporaryDir data;
    // The three subfolders give the browser entries to list under the root.
    for (const char* sub : {"Chamber runs", "Bench runs", "Reports"})
        QDir(data.path()).mkpath(sub);
    DrawnDirDialog folder;
    folder.m_strInitialDir = data.path().toStdString();
    folder.m_strTitle = "Choose the data folder";
    folder.bBrowse();

    QWidget page;
    // The list and the layout are owned by page as their parent, so neither is deleted here.
    auto* list = new CCustomDragListBox(&page);
    for (const char* text : {"Test Header", "Equipment Table", "Limit Lines", "Graph", "List"})
        list->addItem(text);
    list->setCurrentRow(2);
    (new QVBoxLayout(&page))->addWidget(list);
    page.resize(220, 160);
    Save(page, "drag_list_box");

    CSetupSummary summary;
    summary.SetModelessFlag(true);
    summary.Create(CSetupSummary::TEMPLATE);
    summary.SetCheckShowAlways(true);
    summary.DisplayWindow();
    Save(summary, "setup_summary");

    CShowSetupView view;
    view.resize(900, 520);
    view.show();
    view.Display(test.get());
    Save(view, "show_setup_view");

    CBaseDialog wizardPage;
    // The preview is owned by wizardPage and sits at 20,20 in an 80 by 80 square, inside a 120 by
    // 120 page.
    auto* preview = new CSetupPreviewWnd(&wizardPage);
    preview->setGeometry(20, 20, 80, 80);
    wizardPage.resize(120, 120);
    Save(wizardPage, "setup_preview_wnd");

    CHiddenDlg capture;
    QImage graph(480, 240, QImage::Format_RGB32);
    graph.fill(Qt::white);
    {
        QPainter painter(&graph);
        painter.setPen(QPen(Qt::blue, 2));
        for (int x = 0; x < 470; x += 10)
            painter.drawLine(x, 200 - (x * 7 % 150), x + 10, 200 - ((x + 10) * 7 % 150));
        painter.setPen(Qt::black);
        // Uses 479 by 239 so the right and bottom edges of the border fall inside the 480 by 240
        // image.
        painter.drawRect(0, 0, 479, 239);
    }
    CRichTextBox& box = capture.GetRichTextBox();
    box.SetTextRTF("{\\rtf1 Signal list\\par 30.000 MHz  41.2 dBuV\\par 47.500 MHz  38.9 dBuV}");
    // The selection is moved to the start so the picture goes ahead of the signal list.
    box.SetSelStart(0);
    // The two sizes keep the image's 2 to 1 ratio.
    box.InsertPicture(graph, 7200, 3600);
    box.PutReturn(2);
    Save(capture, "hidden_dlg");

    // The exit code is nonzero if any picture failed to write.
    return g_failures == 0 ? 0 : 1;
}

int main(int argc, char** argv)
{
    return png_command::Run(argc, argv, {"<folder>", 1, 0}, Draw);
}
