// device_views_png <folder>: the device view showing a cable with four
// correction points and the limit line view showing a limit line of three
// segments, written offscreen into <folder>/device_view.png and
// <folder>/limit_line_view.png, to look at.

#include "devices/Device.h"
#include "support/AmpCorrection.h"
#include "support/FreqAmp.h"
#include "support/LimitLine.h"
#include "support/Segment.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/PngCommand.h"
#include "toolwell/FreqBuckets.h"
#include "vistal/ui/setup/DeviceView.h"
#include "vistal/ui/setup/LimitLineView.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLocale>

#include <cstdio>
#include <cstdlib>

namespace
{
// Gives each view the same fixed size and shows it before writing, so both images have the same
// dimensions and the widget is laid out when captured; the result is whatever bWrite reports.
bool Save(QWidget& view, const QString& file)
{
    view.resize(640, 520);
    view.show();
    return png_command::bWrite(view, file);
}
} // namespace

// Setting the default locale to en-US makes the numbers in the images come out the same whatever
// the machine's own locale.
static int Draw(int, char** argv)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    CFakeApplication access;
    // argv[1] is the output folder; each image is placed in it by name through filePath.
    const QDir folder(QString::fromLocal8Bit(argv[1]));

    CDevice cable;
    cable.SetName("Cable1");
    cable.SetModel("RG-214 / 10 m");
    cable.SetSerialNumber("C-0042");
    cable.SetNotes("Between the antenna mast and the receiver input.");
    cable.SetCalDateTime(COleDateTime(2026, 3, 4, 0, 0, 0));
    cable.SetCalDueDateTime(COleDateTime(2027, 3, 4, 0, 0, 0));
    CAmpCorrection* table = cable.pGetAmpCorrection();
    table->SetFreqUnits(FREQ_MHZ);
    table->SetFreqScale(INTERPOLATION_LINEAR);
    // The correction points are given in hertz (30 MHz as 30.0e6), while the table's units are set
    // to MHz.
    for (const auto& [hz, db] : {std::pair{30.0e6, 1.5f}, std::pair{100.0e6, 2.7f},
                                 std::pair{300.0e6, 4.4f}, std::pair{1000.0e6, 6.2f}})
        table->Insert(CFreqAmp(hz, db));
    CDeviceView deviceView;
    deviceView.DisplayObject(&cable);

    CLimitLine line("Class B radiated", "", INTERPOLATION_LOG, INTERPOLATION_LOG, FREQ_MHZ,
                    AMP_DBUV, 0);
    line.SetMargin(-6);
    line.SetNotes("Quasi-peak limit at 10 m.");
    line.Insert(CSegment(30.0, 30.0f, 230.0, 30.0f));
    line.Insert(CSegment(230.0, 37.0f, 1000.0, 37.0f));
    line.Insert(CSegment(1000.0, 43.5f, 6000.0, 43.5f));
    CLimitLineView limitView;
    limitView.DisplayObject(&line);

    // The && stops at the first failure, so the limit line image is not written when the device
    // image fails, and the exit code is then 1.
    const bool ok = Save(deviceView, folder.filePath(QStringLiteral("device_view.png"))) &&
                    Save(limitView, folder.filePath(QStringLiteral("limit_line_view.png")));
    return ok ? 0 : 1;
}

int main(int argc, char** argv)
{
    return png_command::Run(argc, argv, {"<folder>", 1, 0}, Draw);
}
