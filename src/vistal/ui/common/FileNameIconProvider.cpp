/*
 * Supplies the file dialogs' icons and type names from fixed style pictures and from MIME matching
 * on the name alone. One shared instance serves every dialog.
 */
#include "vistal/ui/common/FileNameIconProvider.h"

#include <QApplication>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStyle>

CFileNameIconProvider& CFileNameIconProvider::Shared()
{
    static CFileNameIconProvider provider;
    return provider;
}

QIcon CFileNameIconProvider::icon(IconType type) const
{
    // File, and any type not listed below, keeps the plain file picture.
    QStyle::StandardPixmap picture = QStyle::SP_FileIcon;
    switch (type)
    {
    case Computer:
        picture = QStyle::SP_ComputerIcon;
        break;
    case Desktop:
        picture = QStyle::SP_DesktopIcon;
        break;
    case Trashcan:
        picture = QStyle::SP_TrashIcon;
        break;
    case Network:
        picture = QStyle::SP_DriveNetIcon;
        break;
    case Drive:
        picture = QStyle::SP_DriveHDIcon;
        break;
    case Folder:
        picture = QStyle::SP_DirIcon;
        break;
    case File:
        break;
    }
    return QApplication::style()->standardIcon(picture);
}

QIcon CFileNameIconProvider::icon(const QFileInfo& info) const
{
    // A root such as "/" shows as a drive; a link shows as a folder link or a file link, according
    // to what it points to.
    if (info.isRoot())
        return icon(Drive);
    if (info.isSymLink())
        return QApplication::style()->standardIcon(info.isDir() ? QStyle::SP_DirLinkIcon
                                                                : QStyle::SP_FileLinkIcon);
    return icon(info.isDir() ? Folder : File);
}

QString CFileNameIconProvider::type(const QFileInfo& info) const
{
    // The base class reads nothing for entries that are not regular files.
    if (!info.isFile())
        return QAbstractFileIconProvider::type(info);
    // MatchExtension decides by the name alone, never by the content. The text shown is the MIME
    // comment, or the MIME name when the comment is empty.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
}
