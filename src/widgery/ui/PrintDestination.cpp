#include "widgery/ui/PrintDestination.h"

#include "platform/CheckedFileSink.h"
#include "platform/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include <cerrno>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace
{
std::function<bool()>& PrinterCheck()
{
    static std::function<bool()> check;
    return check;
}

std::function<void(const QString&)>& FileNotice()
{
    static std::function<void(const QString&)> notice;
    return notice;
}

// Numbered names tried before giving up on a folder.
constexpr int MAX_NUMBER = 9999;

// The end of a whole PDF file: its trailer's last line (a line end may
// follow).
bool bEndsAsPdf(std::string_view tail)
{
    while (tail.ends_with('\n') || tail.ends_with('\r'))
        tail.remove_suffix(1);
    return tail.ends_with("%%EOF");
}

// Whether the printer was set to write a file (a print dialog's "print to
// file") rather than to go to a printer.
bool bWritesAFile(const QPrinter& printer)
{
    return !printer.outputFileName().isEmpty();
}

// The document's name as one file name: never a path, never hidden.
QString FileBase(QString name)
{
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QChar(0), QLatin1Char('_'));
    name = name.trimmed();
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QStringLiteral("Document"));
    return name;
}

// Creates path as a new empty file; false when it exists or cannot be made
// (errno tells which). It is never writable by others, whatever the umask.
bool bCreateNew(const QString& path)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0664);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}
} // namespace

CPrintDestination::CPrintDestination(QPrinter& printer, QString documentName)
    : m_printer(printer), m_sName(std::move(documentName))
{
}

CPrintDestination::~CPrintDestination()
{
    // A file taken for a print that never ended holds nothing.
    if (!m_bFinished && m_pSink)
        CloseSink();
    if (m_bReserved && !m_bFinished)
        QFile::remove(m_sFile);
}

bool CPrintDestination::bMachineHasPrinter()
{
    if (PrinterCheck())
        return PrinterCheck()();
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

void CPrintDestination::SetPrinterCheck(std::function<bool()> check)
{
    PrinterCheck() = std::move(check);
}

void CPrintDestination::SetFileNotice(std::function<void(const QString& path)> notice)
{
    FileNotice() = std::move(notice);
}

QString CPrintDestination::sDocumentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString CPrintDestination::sGetPlace() const
{
    return m_sFile.isEmpty() ? sDocumentsFolder() : m_sFile;
}

CPrintDestination::CHOICE
CPrintDestination::Choose(const std::function<bool(QPrinter&)>& printDialog)
{
    if (bMachineHasPrinter())
    {
        if (printDialog)
        {
            m_eChoice = printDialog(m_printer) ? CHOICE::PRINTER : CHOICE::CANCELLED;
            // A dialog that left the printer writing a file: the toolkit
            // would write it unchecked, so it goes through the checked sink.
            if (m_eChoice == CHOICE::PRINTER && bWritesAFile(m_printer))
                UseFile(m_printer.outputFileName());
            return m_eChoice;
        }
        QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            info = QPrinterInfo::printerInfo(QPrinterInfo::availablePrinterNames().value(0));
        m_printer.setOutputFormat(QPrinter::NativeFormat);
        m_printer.setPrinterName(info.printerName());
        m_eChoice = CHOICE::PRINTER;
        return m_eChoice;
    }
    const QString file = sReserveFile();
    if (file.isEmpty())
    {
        m_eChoice = CHOICE::NONE;
        return m_eChoice;
    }
    UseFile(file);
    m_bReserved = true;
    return m_eChoice;
}

void CPrintDestination::UseFile(const QString& path)
{
    m_pSink = std::make_unique<CCheckedFileSink>(QFile::encodeName(path).toStdString());
    m_nFileError = m_pSink->nGetOpenError();
    m_printer.setOutputFormat(QPrinter::PdfFormat);
    m_sFile = path;
    m_eChoice = CHOICE::PDF_FILE;
    // Without its sink the engine writes the file itself, and the print is
    // failed at its end: those writes could not be checked.
    m_printer.setOutputFileName(
        m_nFileError == 0 ? QFile::decodeName(m_pSink->sGetWriterPath().c_str()) : path);
}

int CPrintDestination::CloseSink()
{
    // The printer keeps its file name after the print: it names the file
    // again, never the sink's descriptor, which the system may hand out anew.
    m_printer.setOutputFileName(m_sFile);
    if (!m_pSink)
        return -1;
    const int error = m_pSink->nFinish();
    const bool bWhole = error == 0 && bEndsAsPdf(m_pSink->sGetTail());
    m_pSink.reset();
    return bWhole ? 0 : error != 0 ? error : -1;
}

bool CPrintDestination::bFinish(int nPagesPrinted)
{
    // The print is judged once: its file is checked as its sink closes.
    if (std::exchange(m_bFinished, true))
        return m_bPrinted;
    m_bPrinted = false;
    if (m_eChoice == CHOICE::PRINTER)
        m_bPrinted = nPagesPrinted > 0;
    else if (m_eChoice == CHOICE::PDF_FILE)
    {
        // A file not written whole (-1: cut short without an error of the
        // system) is no print, whatever the engine said.
        const int error = CloseSink();
        if (error > 0)
            m_nFileError = error;
        m_bPrinted = nPagesPrinted > 0 && error == 0 && QFileInfo(m_sFile).size() > 0;
        if (!m_bPrinted && m_bReserved)
            QFile::remove(m_sFile);
        if (m_bPrinted && FileNotice())
            FileNotice()(m_sFile);
    }
    return m_bPrinted;
}

bool CPrintDestination::bFileFailed() const
{
    return m_eChoice == CHOICE::NONE || (m_eChoice == CHOICE::PDF_FILE && !m_bPrinted);
}

QString CPrintDestination::sGetFailureReason() const
{
    if (!bFileFailed() || m_nFileError == 0)
        return QString();
    return QString::fromStdString(file_size_limit::WriteFailure(m_nFileError));
}

QString CPrintDestination::sReserveFile()
{
    const QString folder = sDocumentsFolder();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return QString();
    const QDir dir(folder);
    const QString base = FileBase(m_sName);
    QString path = dir.filePath(base + QStringLiteral(".pdf"));
    for (int n = 2; !bCreateNew(path); ++n)
    {
        if (errno != EEXIST)
            m_nFileError = errno;
        if (errno != EEXIST || n > MAX_NUMBER)
            return QString();
        path = dir.filePath(QStringLiteral("%1 (%2).pdf").arg(base).arg(n));
    }
    return path;
}
