/*
 * Opens an existing regular file through the desktop's handler for its kind. Directories and
 * missing paths return false without any call.
 */
#include "mainapp/DesktopOpener.h"

#include "widgery/ui/QtText.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

bool CDesktopOpener::bOpen(const CString& path)
{
    const QString file = ToQString(path);
    if (!QFileInfo(file).isFile())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}
