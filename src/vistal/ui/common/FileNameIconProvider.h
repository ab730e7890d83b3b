#pragma once
// CFileNameIconProvider: the icons and type names that the file and folder
// dialogs show for each entry they list, found from the entry's name and
// kind alone. Qt's own provider guesses a file's type from its first bytes
// where the name does not tell it, and reads them on the user-interface
// thread: a listed file whose read waits (/proc/kmsg while the dialog shows
// /proc) would hold the window for good. This one never opens an entry.
//
// Data: none of its own. One provider serves every dialog of the program
// (Shared) and lives until the program ends, so that no dialog's listing
// can outlive it. Any thread, as Qt's listing asks it.

#include <QAbstractFileIconProvider>

class CFileNameIconProvider : public QAbstractFileIconProvider
{
public:
    // The program's one provider.
    static CFileNameIconProvider& Shared();

    // The style's pictures for folders, files and drives.
    QIcon icon(IconType type) const override;
    // The picture of the entry's kind (folder, file, link, drive).
    QIcon icon(const QFileInfo& info) const override;
    // A regular file's type as its name's extension tells it; for any other
    // entry (folder, link, pipe, device) the kind.
    QString type(const QFileInfo& info) const override;
};
