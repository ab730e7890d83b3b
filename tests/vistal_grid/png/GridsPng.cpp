// grids_png <file.png> [width height]: a corrections grid in MHz with four
// points and a limit grid with two segments, side by side on one form,
// written offscreen into a PNG file, to look at.

#include "lexicon/Lexicon.h"
#include "support/AmpCorrection.h"
#include "support/FreqAmp.h"
#include "support/LimitLine.h"
#include "support/Segment.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/PngCommand.h"
#include "units/Units.h"
#include "vistal/ui/CorrectionsGridCtrl.h"
#include "vistal/ui/LimitGridCtrl.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s <file.png> [width height]\n", argv[0]);
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const int width = argc > 3 ? std::atoi(argv[2]) : 900;
    const int height = argc > 3 ? std::atoi(argv[3]) : 240;
    if (!LexSetLanguage("ENU"))
        return 1;
    CFakeApplication access;

    QWidget form;
    auto* layout = new QHBoxLayout(&form);
    auto* corrections = new CCorrectionsGridCtrl(&form);
    auto* limit = new CLimitGridCtrl(&form);
    layout->addWidget(corrections, 2);
    layout->addWidget(limit, 4);
    form.resize(width, height);

    CAmpCorrection table;
    table.SetFreqUnits(FREQ_MHZ);
    for (const auto& [hz, db] : {std::pair{30.0e6, 12.5f}, std::pair{100.0e6, 9.8f},
                                 std::pair{300.0e6, 14.1f}, std::pair{1000.0e6, 21.7f}})
        table.Insert(CFreqAmp(hz, db));
    corrections->ExchangeCorrections(&table, false);
    corrections->Grid().SetColStyle(1,
                                    CGridStyle::Numeric(CCorrectionsGridCtrl::NUMERIC_CONTROL, 3));
    corrections->Grid().SetColStyle(2,
                                    CGridStyle::Numeric(CCorrectionsGridCtrl::NUMERIC_CONTROL, 1));

    CLimitLine line("Class B", "B", INTERPOLATION_LINEAR, INTERPOLATION_LOG, FREQ_MHZ, AMP_DBUV, 0);
    line.Insert(CSegment(30.0, 40.0f, 230.0, 40.0f));
    line.Insert(CSegment(230.0, 47.0f, 1000.0, 47.0f));
    limit->ExchangeSegments(&line, false);
    for (unsigned long col = 1; col <= 4; ++col)
        limit->Grid().SetColStyle(
            col, CGridStyle::Numeric(CLimitGridCtrl::NUMERIC_CONTROL, col % 2 ? 3 : 1));

    form.show();
    if (!png_command::bWrite(form, QString::fromLocal8Bit(argv[1])))
        return 1;
    return 0;
}
