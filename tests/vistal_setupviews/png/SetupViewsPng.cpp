// setup_views_png <folder>: the automated device view showing a receiver,
// the name collection view over a folder of three prototypes, the limit
// collection view over two limit-line folders and the ambient list view
// showing three ambient signals, written offscreen into PNG files of
// <folder>, to look at.

#include "devices/EMIReceiver.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "support/Folder.h"
#include "support/ProtoNode.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/PngCommand.h"
#include "vistal/ui/setup/AmbientListView.h"
#include "vistal/ui/setup/AutoDeviceView.h"
#include "vistal/ui/setup/LimitCollectionView.h"
#include "vistal/ui/setup/NameCollectionView.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLocale>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
// Showing the widget and processing pending events lets layout and painting finish before grab().
// A file that cannot be written is reported on stderr and gives false.
bool Save(QWidget& view, const QString& file)
{
    view.resize(640, 480);
    view.show();
    QApplication::processEvents();
    if (view.grab().toImage().save(file))
        return true;
    std::fprintf(stderr, "cannot write %s\n", file.toLocal8Bit().constData());
    return false;
}

CProtoNode* Proto(const char* name, bool readOnly)
{
    auto* proto = new CProtoNode;
    proto->SetName(name);
    proto->SetObjectRTClass(RUNTIME_CLASS(CFolder));
    proto->SetReadOnly(readOnly);
    return proto;
}

// Takes the frequency in Hz and the uncertainty in Hz; each signal is marked ambient, so the
// ambient view shows all three.
CSignal* Ambient(double hz, float dbm, float uncertHz)
{
    auto* signal = new CSignal(hz, dbm);
    signal->SetFreqUncertainty(uncertHz);
    signal->SetAmbient(true);
    return signal;
}
} // namespace

static int Draw(int, char** argv)
{
    // A fixed English (US) locale keeps number formatting, such as the decimal separator, the same
    // in every picture whatever the machine's settings.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    CFakeApplication access;
    // argv[1] is the output folder; the files are written into it by name.
    const QDir folder(QString::fromLocal8Bit(argv[1]));

    CEMIReceiver receiver;
    receiver.SetName("ZR Receiver");
    receiver.SetModel("ZR-9");
    receiver.SetSerialNumber("ZRS-000001");
    receiver.SetNotes("Main receiver of chamber 2.");
    // Sets the library in lower case, so the picture shows which name the device view displays for
    // this file.
    receiver.SetLibrary("nivisa32.dll");
    CAutoDeviceView deviceView;
    deviceView.DisplayObject(&receiver);

    CFolder devices;
    devices.SetName("Receivers");
    devices.AddProtoSubNode(Proto("ZR-9", true));
    devices.AddProtoSubNode(Proto("Custom receiver", false));
    devices.AddProtoSubNode(Proto("Bench receiver", false));
    CNameCollectionView nameView;
    nameView.DisplayObject(&devices);

    CFolder limits;
    auto* radiated = new CFolder;
    radiated->SetName("Radiated");
    radiated->AddProtoSubNode(Proto("Class B radiated", false));
    radiated->AddProtoSubNode(Proto("Class A radiated", false));
    auto* conducted = new CFolder;
    conducted->SetName("Conducted");
    conducted->AddProtoSubNode(Proto("Class B conducted", false));
    limits.AddSubNode(radiated);
    limits.AddSubNode(conducted);
    CLimitCollectionView limitView;
    // The limit view displays "Radiated", so its Types combo lists both sibling folders under
    // "limits" and its list shows the two radiated prototypes.
    limitView.DisplayObject(radiated);

    CSignalList ambients;
    ambients.SetName("Chamber ambients");
    ambients.Insert(std::vector<CSignal*>{Ambient(88.5e6, -55.0f, 50e3),
                                          Ambient(101.1e6, -48.2f, 50e3),
                                          Ambient(433.92e6, -70.4f, 10e3)},
                    nullptr);
    CAmbientListView ambientView;
    ambientView.DisplayObject(&ambients);

    // The && chain stops at the first file that cannot be written, and any failure gives exit code
    // 1.
    const bool ok = Save(deviceView, folder.filePath(QStringLiteral("auto_device_view.png"))) &&
                    Save(nameView, folder.filePath(QStringLiteral("name_collection_view.png"))) &&
                    Save(limitView, folder.filePath(QStringLiteral("limit_collection_view.png"))) &&
                    Save(ambientView, folder.filePath(QStringLiteral("ambient_list_view.png")));
    return ok ? 0 : 1;
}

int main(int argc, char** argv)
{
    // The command's arguments are handled by png_command::Run, which calls Draw with them.
    return png_command::Run(argc, argv, {"<folder>", 1, 0}, Draw);
}
