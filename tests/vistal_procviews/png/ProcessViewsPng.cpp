// procviews_png <folder>: the capture, prompt, graph settings, list settings
// and command step views, each showing a filled step of a small test, drawn
// offscreen into <folder>/capture_view.png, prompt_view.png,
// graph_settings_view.png, list_settings_view.png and command_view.png, to
// look at.

#include "ordovan/Session.h"
#include "processes/askel/PromptProcess.h"
#include "processes/bidder/CommandProcess.h"
#include "processes/plottel/GraphSettingsProcess.h"
#include "processes/rostel/ListSettingsProcess.h"
#include "processes/snapwell/CaptureProcess.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/PngCommand.h"
#include "vistal/ui/settings/GraphSettingsView.h"
#include "vistal/ui/settings/ListSettingsView.h"
#include "vistal/ui/setup/CaptureProcessView.h"
#include "vistal/ui/setup/CommandProcessView.h"
#include "vistal/ui/setup/PromptProcessView.h"

#include <QApplication>
#include <QDir>
#include <QLocale>

#include <cstdio>
#include <cstdlib>

namespace
{
// Sizes the view, shows the step in it with the session, then writes the view to
// "<folder>/<name>.png" and returns bWrite's result; for example, "capture_view" becomes
// capture_view.png.
bool Save(CProcessView& view, CProcess& step, CSession& session, const QDir& folder,
          const char* name)
{
    // Every picture is drawn at the same 640 by 480 size.
    view.resize(640, 480);
    view.DisplayObject(&step, &session);
    return png_command::bWrite(view, folder.filePath(QString::fromLatin1(name) + ".png"));
}
} // namespace

static int Draw(int, char** argv)
{
    // A fixed US English locale keeps numbers and texts in the pictures the same whatever the
    // machine's locale is.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    CFakeApplication access;
    CSession session(false);
    // The fake application points at this session while drawing. The pointer is cleared before
    // returning because session is destroyed before access.
    access.m_pSession = &session;
    // The output folder comes from the first argument, read in the local 8-bit encoding.
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    bool bWritten = true;

    CCaptureProcess capture;
    capture.SetName("Capture for Report");
    capture.SetReportGraph(true);
    capture.SetReportList(false);
    capture.SetSnapshotName("Radiated scan");
    CCaptureProcessView captureView;
    // Save is called before the && so every view is still drawn after a failed write. bWritten
    // stays false once any write has failed.
    bWritten = Save(captureView, capture, session, folder, "capture_view") && bWritten;

    CPromptProcess prompt;
    prompt.SetName("Turn the table");
    prompt.SetStyle(PROMPTSTYLE_CONTINUE_CANCEL);
    prompt.SetMessage("Turn the table to 90 degrees,\nthen press Continue.");
    CPromptProcessView promptView;
    bWritten = Save(promptView, prompt, session, folder, "prompt_view") && bWritten;

    CGraphSettingsProcess graph;
    graph.SetName("Graph Settings");
    CGraphSettingsView graphView;
    bWritten = Save(graphView, graph, session, folder, "graph_settings_view") && bWritten;

    CListSettingsProcess list;
    list.SetName("List Settings");
    CListSettingsView listView;
    bWritten = Save(listView, list, session, folder, "list_settings_view") && bWritten;

    CCommandProcess command;
    command.SetName("Command");
    command.SetCmd("*RST;*CLS");
    command.SetBusType("GPIB");
    command.SetBusId("0");
    command.SetBusAddress(12);
    command.SetDelayTime(2);
    command.SetTerminator("LF");
    CCommandProcessView commandView;
    bWritten = Save(commandView, command, session, folder, "command_view") && bWritten;

    access.m_pSession = nullptr;
    // Returns 0 only when all five pictures were written, and 1 otherwise.
    return bWritten ? 0 : 1;
}

int main(int argc, char** argv)
{
    // Draw is handed to png_command::Run together with the "<folder>" usage text.
    return png_command::Run(argc, argv, {"<folder>", 1, 0}, Draw);
}
