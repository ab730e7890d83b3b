/*
 * Puts a Windows-style file dialog interface onto a non-native QFileDialog. The constructor maps
 * open or save, the flags and the default extension, turns the bar-separated filter string into Qt
 * name filters and preselects a file. DoModal runs OnInitDialog, then the modal loop, and maps the
 * result to IDOK or IDCANCEL. GetPathName reads the first selected file, and only after the dialog
 * was accepted.
 */
#include "vistal/ui/FileDialog.h"

#include "toolwell/UserMessages.h"
#include "widgery/ui/QtText.h"

#include <QRegularExpression>

CFileDialog::CFileDialog(bool bOpenFileDialog, const CString& defExt, const CString& fileName,
                         unsigned long flags, const CString& filter, QWidget* pParent)
    : QFileDialog(pParent)
{
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // An existing file is required only when opening with OFN_FILEMUSTEXIST; a save dialog always
    // accepts any name.
    setFileMode(bOpenFileDialog && (flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                               : QFileDialog::AnyFile);
    // The overwrite question is asked only when OFN_OVERWRITEPROMPT is set.
    setOption(QFileDialog::DontConfirmOverwrite, !(flags & OFN_OVERWRITEPROMPT));
    setOption(QFileDialog::ReadOnly, false);
    if (!defExt.IsEmpty())
        setDefaultSuffix(ToQString(defExt));
    const QStringList filters = ConvertFilter(filter);
    if (!filters.isEmpty())
        setNameFilters(filters);
    if (!fileName.IsEmpty())
        selectFile(ToQString(fileName));
}

int CFileDialog::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const
{
    // After a cancel, or before the dialog has run, the path is empty.
    if (result() != QDialog::Accepted)
        return CString();
    return FromQString(selectedFiles().value(0));
}

QStringList CFileDialog::ConvertFilter(const CString& filter)
{
    // Matches a trailing parenthesised pattern list, so that "Text (*.txt)" does not show its
    // patterns twice.
    static const QRegularExpression ownPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    QStringList filters;
    const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    // Parts come in description and pattern pairs, and an odd last part is ignored. For example,
    // "Text|*.txt;*.log|All|*.*||" gives "Text (*.txt *.log)" and "All (*)".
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
        // A description with no patterns matches every file.
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        filters << QStringLiteral("%1 (%2)").arg(description.trimmed(), patterns.join(' '));
    }
    return filters;
}
