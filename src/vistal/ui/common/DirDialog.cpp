#include "vistal/ui/common/DirDialog.h"

#include "vistal/ui/common/FileNameIconProvider.h"
#include "widgery/ui/QtText.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

namespace
{
// Gives the browser back its places and history on every path.
class PlacesGuard
{
public:
    explicit PlacesGuard(QFileDialog& browser)
        : m_browser(browser), m_places(browser.sidebarUrls()), m_history(browser.history())
    {
    }
    ~PlacesGuard()
    {
        m_browser.setSidebarUrls(m_places);
        m_browser.setHistory(m_history);
    }
    PlacesGuard(const PlacesGuard&) = delete;
    PlacesGuard& operator=(const PlacesGuard&) = delete;

private:
    QFileDialog& m_browser;
    QList<QUrl> m_places;
    QStringList m_history;
};

// The absolute path with symbolic links resolved; empty for a path that
// does not exist.
QString canonical(const QString& path)
{
    return QFileInfo(path).canonicalFilePath();
}
} // namespace

bool CDirDialog::bIsInsideRoot(const QString& path) const
{
    if (m_root.isEmpty())
        return true;
    const QString folder = canonical(path);
    if (folder.isEmpty())
        return false;
    return folder == m_root || folder.startsWith(m_root.endsWith('/') ? m_root : m_root + '/');
}

bool CDirDialog::bBrowse()
{
    m_root.clear();
    if (!m_strInitialDir.IsEmpty())
    {
        const QFileInfo root(ToQString(m_strInitialDir));
        if (!root.isDir())
            return false;
        m_root = root.canonicalFilePath();
    }

    QFileDialog browser;
    browser.setOption(QFileDialog::DontUseNativeDialog, true);
    // The listing never reads the files it comes across.
    browser.setIconProvider(&CFileNameIconProvider::Shared());
    browser.setOption(QFileDialog::ShowDirsOnly, true);
    browser.setFileMode(QFileDialog::Directory);
    browser.setWindowTitle(m_strTitle.IsEmpty() ? QStringLiteral("Open") : ToQString(m_strTitle));
    // The browser keeps its places and history for the next file dialog
    // when it goes; the root's limits must not stay with them.
    const PlacesGuard places(browser);
    if (!m_root.isEmpty())
    {
        browser.setSidebarUrls({QUrl::fromLocalFile(m_root)});
        browser.setHistory({m_root});
        browser.setDirectory(m_root);
    }
    const QString selection = ToQString(m_strSelDir);
    if (!selection.isEmpty() && bIsInsideRoot(selection))
    {
        const QFileInfo selected(selection);
        browser.setDirectory(selected.absolutePath());
        browser.selectFile(selected.absoluteFilePath());
    }
    if (!m_root.isEmpty())
        QObject::connect(&browser, &QFileDialog::directoryEntered, &browser,
                         [this, &browser](const QString& folder)
                         {
                             if (!bIsInsideRoot(folder))
                                 browser.setDirectory(m_root);
                         });

    if (!bRunBrowser(browser))
        return false;
    const QString chosen = browser.selectedFiles().value(0);
    if (chosen.isEmpty() || !QFileInfo(chosen).isDir() || !bIsInsideRoot(chosen))
        return false;
    m_strPath = FromQString(QDir::cleanPath(QFileInfo(chosen).absoluteFilePath()));
    m_iImageIndex = 0;
    return true;
}

bool CDirDialog::bRunBrowser(QFileDialog& browser)
{
    return browser.exec() == QDialog::Accepted;
}
