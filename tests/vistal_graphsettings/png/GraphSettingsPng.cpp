// graph_settings_png <folder>
// Draws each page of the graph settings sheet offscreen into
// <folder>/graph_settings_<n>.png (n = 0 to 3): a test with three traces
// (one of them A-B) and two limit lines, the graph view showing two of the
// traces and one limit line, and the sheet opened from the graph.

#include "devices/TestResourceFolder.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Session.h"
#include "processes/plottel/GraphSettingsProcess.h"
#include "support/LimitLine.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/PngCommand.h"
#include "units/Units.h"
#include "vistal/ui/graph/CompositeTraceView.h"
#include "vistal/ui/settings/GraphSettingsDlg.h"

#include <QApplication>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>

namespace
{
CLimitLine* addLimit(CSession& test, const char* name, int margin, unsigned long colour)
{
    auto* line =
        new CLimitLine(name, name, INTERPOLATION_LINEAR, INTERPOLATION_LOG, FREQ_MHZ, AMP_DBUV, 0);
    line->SetMargin(margin);
    line->SetColor(colour);
    line->Insert(CSegment(30.0, 40.0f, 1000.0, 40.0f));
    return test.Insert(line);
}
} // namespace

static int Draw(int, char** argv)
{
    CFakeApplication app;
    app.m_options.m_eFreqUnit = FREQ_MHZ;
    app.m_options.m_eAmpUnit = AMP_DBUV;
    CSession test(false);
    app.m_pSession = &test;
    auto* limits = new CTestResourceFolder;
    limits->SetName("Limit Lines");
    test.SetLimitLines(limits);
    CCompositeTrace* scan =
        test.Insert(new CCompositeTrace("Scan", 0x0000FF, TRACETYPE_MEASURED, 0.0, 0.0));
    test.Insert(new CCompositeTrace("Ambient", 0x008000, TRACETYPE_MAX, 0.0, 0.0));
    CCompositeTrace* diff =
        test.Insert(new CCompositeTrace("Scan - Ambient", 0x800080, TRACETYPE_AB, 0.0, 0.0));
    CLimitLine* classB = addLimit(test, "EN 55032 Class B", -6, 0x0000C0);
    addLimit(test, "EN 55032 Class A", -3, 0x00C000);

    CCompositeTraceView view;
    app.m_pGraphView = &view;
    view.ShowTrace(scan);
    view.ShowTrace(diff);
    view.ShowTrace(classB);
    view.RefreshTraces();

    CGraphSettingsProcess process;
    CGraphSettingsDlg sheet(&test, process, nullptr, "", 0);
    sheet.Create();
    sheet.resize(520, 380);
    sheet.show();
    for (int page = 0; page < sheet.GetPageCount(); ++page)
    {
        sheet.SetActivePage(page);
        const QString path =
            QString::fromLocal8Bit(argv[1]) + QStringLiteral("/graph_settings_%1.png").arg(page);
        if (!png_command::bWrite(sheet, path))
            return 1;
    }
    return 0;
}

int main(int argc, char** argv)
{
    return png_command::Run(argc, argv, {"<folder>", 1, 1}, Draw);
}
