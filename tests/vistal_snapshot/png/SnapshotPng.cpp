// snapshot_png <folder>: the snapshot dialog of a default test holding two
// snapshots, and the preview of the one that captured the signal list, written
// offscreen as snapshot_dlg.png and snapshot_preview.png into the folder, to
// look at.

#include "lexicon/Lexicon.h"
#include "richtext/TextMeasure.h"
#include "testsupport/PngCommand.h"
#include "testsupport/SnapshotScene.h"
#include "vistal/ui/signallist/SnapshotDlg.h"
#include "vistal/ui/signallist/SnapshotPreviewDlg.h"
#include "widgery/ui/QtTextMeasure.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace
{
// Renders the dialog once it runs, then closes it; false when not written.
template <class D> bool bDraw(D& dialog, const QString& file)
{
    bool bWritten = false;
    QTimer::singleShot(0, &dialog,
                       [&]
                       {
                           bWritten = png_command::bWrite(dialog, file);
                           dialog.done(0);
                       });
    dialog.DoModal();
    return bWritten;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    if (!LexSetLanguage("ENU"))
        return 1;
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // The program measures the captured columns with the screen's fonts.
    text_measure::Install(std::make_shared<CQtTextMeasure>());

    SnapshotScene scene;
    scene.Add(30.5e6, -52.0f, "cable");
    scene.Add(88.2e6, -47.5f, "clock harmonic");
    scene.Add(433.9e6, -61.0f, "");
    scene.Show();
    CString list;
    scene.View().Capture(list);
    scene.Test().InsertSnapshot("Radiated scan", CSnapshotDlg::sGetCombinedSnapshot("", list));
    scene.Test().InsertSnapshot("Conducted scan", CSnapshotDlg::sGetCombinedSnapshot("", list));

    CSnapshotDlg dialog(&scene.Test());
    CSnapshotPreviewDlg preview(&scene.Test(), "Radiated scan");
    preview.resize(760, 420);
    const bool bDialog = bDraw(dialog, folder.filePath(QStringLiteral("snapshot_dlg.png")));
    const bool bPreview = bDraw(preview, folder.filePath(QStringLiteral("snapshot_preview.png")));
    return bDialog && bPreview ? 0 : 1;
}
