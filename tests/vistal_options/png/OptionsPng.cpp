// options_png <folder>
// Draws each page of the options sheet offscreen into
// <folder>/options_<n>.png (n = 0 to 2): a test tuning with a 5 MHz fixed
// span and demodulation on, the options in MHz and dBuV with the default
// resource database and a test files folder.

#include "ordovan/Session.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/PngCommand.h"
#include "units/Units.h"
#include "vistal/ui/options/OptionsDlg.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>

static int Draw(int, char** argv)
{
    CFakeApplication app;
    app.m_options.m_eFreqUnit = FREQ_MHZ;
    app.m_options.m_eAmpUnit = AMP_DBUV;
    app.m_options.m_sResourceFile = "/home/emi/Resources.rdb";
    app.m_options.m_sTestFilesDirectory = "/home/emi/Tests";
    app.m_options.m_eSeparator = 1;
    app.m_options.m_sLanguage = "ENU";
    CSession test(false);
    CTuneSettings tune;
    tune.m_lTune = 1;
    tune.m_lAutoSpan = 0;
    tune.m_dSpan = 5000000.0;
    tune.m_nDemod = DEMOD_ON;
    tune.m_fDemodDwellTime = 2.5f;
    test.SetTuneSettings(tune);
    app.m_pSession = &test;

    COptionsDlg sheet("", nullptr, 0);
    sheet.LoadObject(&app.m_options);
    sheet.Create();
    sheet.resize(520, 380);
    sheet.show();
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    int failures = 0;
    for (int page = 0; page < sheet.GetPageCount(); ++page)
    {
        sheet.SetActivePage(page);
        if (!png_command::bWrite(sheet,
                                 folder.filePath(QStringLiteral("options_%1.png").arg(page))))
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}

int main(int argc, char** argv)
{
    return png_command::Run(argc, argv, {"<folder>", 1, 1}, Draw);
}
