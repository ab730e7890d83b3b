/*
 * Builds Qt's non-native file dialog from arguments in the system's style and keeps one folder
 * memory for the whole program. SetStartFolder and ForgetLastFolder change that memory, DoModal
 * records the folder of each accepted file, and StartIn reads it to choose where a dialog opens.
 */
#include "vistal/ui/common/FileDialog.h"

#include "toolwell/UserMessages.h"
#include "vistal/ui/common/FileNameIconProvider.h"
#include "widgery/ui/QtText.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace
{
// The program's memory of folders (user-interface thread only).
struct Folders
{
    CString sStart;
    CString sLast;
};

// A function-local static, made on the first call and shared by every dialog.
Folders& Remembered()
{
    static Folders folders;
    return folders;
}
} // namespace

CFileDialog::CFileDialog(bool bOpenFileDialog, const CString& defExt, const CString& fileName,
                         unsigned long flags, const CString& filter, QWidget* pParent)
    : QFileDialog(pParent)
{
    setOption(QFileDialog::DontUseNativeDialog, true);
    // The listing never reads the files it shows.
    setIconProvider(&CFileNameIconProvider::Shared());
    setAcceptMode(bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Only an open dialog with OFN_FILEMUSTEXIST insists on an existing file; a save dialog
    // accepts any name.
    setFileMode(bOpenFileDialog && (flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                               : QFileDialog::AnyFile);
    // Qt asks before overwriting unless told not to, so the confirmation is turned off whenever
    // OFN_OVERWRITEPROMPT is absent.
    setOption(QFileDialog::DontConfirmOverwrite, !(flags & OFN_OVERWRITEPROMPT));
    setOption(QFileDialog::ReadOnly, false);
    if (!defExt.IsEmpty())
        setDefaultSuffix(ToQString(defExt));
    const QStringList filters = ConvertFilter(filter);
    if (!filters.isEmpty())
        setNameFilters(filters);
    // Set before StartIn, which selects this name after choosing the folder.
    m_sFileName = fileName;
    StartIn(CString());
}

void CFileDialog::StartIn(const CString& folder)
{
    const Folders& folders = Remembered();
    // The last folder wins over the caller's folder, which wins over the start folder: with no
    // last folder, folder "/data" and start "/tests", the dialog opens in "/data".
    const CString& start = !folders.sLast.IsEmpty() ? folders.sLast
                           : !folder.IsEmpty()      ? folder
                                                    : folders.sStart;
    if (!start.IsEmpty())
        setDirectory(ToQString(start));
    // A file name with a folder of its own starts there.
    if (!m_sFileName.IsEmpty())
        selectFile(ToQString(m_sFileName));
}

void CFileDialog::SetStartFolder(const CString& folder)
{
    Folders& folders = Remembered();
    // Setting the same start folder again keeps the last folder.
    if (folders.sStart != folder)
        folders.sLast.Empty();
    folders.sStart = folder;
}

CString CFileDialog::sGetLastFolder()
{
    return Remembered().sLast;
}

void CFileDialog::ForgetLastFolder()
{
    Remembered().sLast.Empty();
}

int CFileDialog::DoModal()
{
    OnInitDialog();
    if (exec() != QDialog::Accepted)
        return IDCANCEL;
    const QString chosen = selectedFiles().value(0);
    // Only an accepted dialog with a chosen file updates the remembered folder.
    if (!chosen.isEmpty())
        Remembered().sLast = FromQString(QFileInfo(chosen).absolutePath());
    return IDOK;
}

CString CFileDialog::GetPathName() const
{
    if (result() != QDialog::Accepted)
        return CString();
    return FromQString(selectedFiles().value(0));
}

QStringList CFileDialog::ConvertFilter(const CString& filter)
{
    static const QRegularExpression ownPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    QStringList filters;
    // "Text Files (*.txt)|*.txt;*.log|All Files (*.*)|*.*||" pairs into "Text Files (*.txt *.log)"
    // and "All Files (*)". The two empty parts from "||" end the loop, and a last description with
    // no pattern part is dropped.
    const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
    {
        QString description = parts[i];
        QStringList patterns;
        for (QString pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
        {
            pattern = pattern.trimmed();
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
            if (!pattern.isEmpty())
                patterns << pattern;
        }
        if (description.isEmpty() && patterns.isEmpty())
            break; // the closing "||"
        description.remove(ownPatterns);
        // A description whose pattern part is empty matches every file.
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        filters << QStringLiteral("%1 (%2)").arg(description.trimmed(), patterns.join(' '));
    }
    return filters;
}
