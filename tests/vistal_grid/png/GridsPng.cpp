// grids_png <file.png> [width height]: a corrections grid in MHz with four
// points and a limit grid with two segments, side by side on one form,
// written offscreen into a PNG file, to look at.

#include "support/AmpCorrection.h"
#include "support/FreqAmp.h"
#include "support/LimitLine.h"
#include "support/Segment.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/PngCommand.h"
#include "units/Units.h"
#include "vistal/ui/setup/CorrectionsGridCtrl.h"
#include "vistal/ui/setup/LimitGridCtrl.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

// Builds the form at the requested size, fills both grids, and writes the form to the file named
// by argv[1], returning 1 when the write fails.
static int Draw(int argc, char** argv)
{
    // With no width and height given, the form is 900 by 240.
    const QSize size = png_command::SizeArgs(argc, argv, QSize(900, 240));
    CFakeApplication access;

    QWidget form;
    auto* layout = new QHBoxLayout(&form);
    auto* corrections = new CCorrectionsGridCtrl(&form);
    auto* limit = new CLimitGridCtrl(&form);
    // The stretch factors give the limit grid twice the spare width of the corrections grid.
    layout->addWidget(corrections, 2);
    layout->addWidget(limit, 4);
    form.resize(size);

    CAmpCorrection table;
    table.SetFreqUnits(FREQ_MHZ);
    for (const auto& [hz, db] : {std::pair{30.0e6, 12.5f}, std::pair{100.0e6, 9.8f},
                                 std::pair{300.0e6, 14.1f}, std::pair{1000.0e6, 21.7f}})
        table.Insert(CFreqAmp(hz, db));
    corrections->ExchangeCorrections(&table, false);
    // The column styles are set after the table is loaded: column 1 gets 3 and column 2 gets 1.
    corrections->Grid().SetColStyle(1,
                                    CGridStyle::Numeric(CCorrectionsGridCtrl::NUMERIC_CONTROL, 3));
    corrections->Grid().SetColStyle(2,
                                    CGridStyle::Numeric(CCorrectionsGridCtrl::NUMERIC_CONTROL, 1));

    CLimitLine line("Class B", "B", INTERPOLATION_LINEAR, INTERPOLATION_LOG, FREQ_MHZ, AMP_DBUV, 0);
    line.Insert(CSegment(30.0, 40.0f, 230.0, 40.0f));
    line.Insert(CSegment(230.0, 47.0f, 1000.0, 47.0f));
    limit->ExchangeSegments(&line, false);
    // With col % 2, columns 1 and 3 get 3, and columns 2 and 4 get 1.
    for (unsigned long col = 1; col <= 4; ++col)
        limit->Grid().SetColStyle(
            col, CGridStyle::Numeric(CLimitGridCtrl::NUMERIC_CONTROL, col % 2 ? 3 : 1));

    // The form is shown before writing so that its layout has sized both grids.
    form.show();
    if (!png_command::bWrite(form, QString::fromLocal8Bit(argv[1])))
        return 1;
    return 0;
}

int main(int argc, char** argv)
{
    // png_command::Run is given the usage text, two counts and Draw, and its result is the
    // process's exit status.
    return png_command::Run(argc, argv, {"<file.png> [width height]", 1, 0}, Draw);
}
