#pragma once
// CPrintDestination: where one print goes, chosen before it starts and
// announced once it has ended. On a machine with a printer the print goes to
// the printer that the command's print dialog chooses (Cancel ends the
// print), or to the default printer when the command shows no dialog; the
// program's print dialogs offer no file, and a file that a dialog still
// leaves the printer with is written as checked as the files below. On a
// machine without any printer no dialog is shown: the print becomes a new
// PDF file in the user's documents folder (made when missing), named after
// the document and numbered when that name is taken, so that no file is
// ever replaced (the name is taken by creating the file exclusively). The
// toolkit's PDF engine reports success for a file it could not write whole
// (a full disk, a file-size limit, an I/O error), so it writes the file
// through a checked sink (CCheckedFileSink) that sees every write's error.
// When pages were written to it whole, ending with the PDF's trailer, the
// program's file notice is told its path (the program shows it in the main
// window's status bar); a print that wrote no page, or not the whole file,
// leaves no file of its own behind, and the reason of the failed write is
// kept for the caller's message (sGetFailureReason).
//
// Data: the printer (the caller's, outliving this object), the document's
// name, the choice, the file, its sink while the print runs and the errno
// of what failed. Whether the machine has a printer and who
// is told of a written file are one setting each for the whole program
// (SetPrinterCheck, SetFileNotice); tests replace the first.
//
// User-interface thread only.

#include <QString>

#include <functional>
#include <memory>

class CCheckedFileSink;
class QPrinter;

class CPrintDestination
{
public:
    enum class CHOICE
    {
        PRINTER,   // a printer of the machine
        PDF_FILE,  // no printer: the file sGetFile
        CANCELLED, // the print dialog was cancelled
        NONE       // no printer, and no file could be made in the documents folder
    };

    CPrintDestination(QPrinter& printer, QString documentName);
    ~CPrintDestination();
    CPrintDestination(const CPrintDestination&) = delete;
    CPrintDestination& operator=(const CPrintDestination&) = delete;

    // Sets the printer up for the print. printDialog (empty: none, the
    // default printer) is shown only on a machine with a printer; it returns
    // false on Cancel. A dialog that leaves the printer writing a file makes
    // the print a file print of that file (PDF_FILE), written through the
    // checked sink like every other.
    CHOICE Choose(const std::function<bool(QPrinter&)>& printDialog = {});
    // Makes the printer write the given file (a test's or a caller's own
    // choice); the print is then announced as a file print.
    void UseFile(const QString& path);
    // After the print with the number of pages printed: true when pages
    // were printed (into a PDF file: written whole). A PDF file is then
    // announced; a file this object made that holds no page or was not
    // written whole is removed.
    bool bFinish(int nPagesPrinted);

    // True when the print found no printer and its file could not be made
    // or written (after bFinish, or when Choose found no place at all).
    bool bFileFailed() const;
    // Why the file could not be made or written, in the disk's or the
    // file-size limit's terms ("No space left on device"); empty when the
    // system gave no reason.
    QString sGetFailureReason() const;

    QPrinter& GetPrinter() const { return m_printer; }
    CHOICE GetChoice() const { return m_eChoice; }
    // The PDF file of the print; empty when it goes to a printer.
    QString sGetFile() const { return m_sFile; }
    // Where a file of this print would be or was put: the file, or the
    // documents folder while there is none.
    QString sGetPlace() const;

    // Whether the machine has a printer (the check set, else Qt's list of
    // the machine's printers).
    static bool bMachineHasPrinter();
    // Replaces the check; an empty function restores the machine's answer.
    static void SetPrinterCheck(std::function<bool()> check);
    // Who is told the path of a written PDF file; empty: nobody.
    static void SetFileNotice(std::function<void(const QString& path)> notice);
    // The user's documents folder.
    static QString sDocumentsFolder();

private:
    // Ends the sink with its print: 0 when the file was written whole, the
    // errno of the failed write, or -1 for a file cut short without one.
    int CloseSink();
    // Creates a new empty file for the document in the documents folder
    // (making the folder) and returns its path; empty on failure, the
    // reason's errno in m_nFileError when the system gave one.
    QString sReserveFile();

    QPrinter& m_printer;
    QString m_sName;
    CHOICE m_eChoice = CHOICE::NONE;
    QString m_sFile;
    bool m_bReserved = false;
    bool m_bFinished = false;
    bool m_bPrinted = false;
    std::unique_ptr<CCheckedFileSink> m_pSink;
    int m_nFileError = 0;
};
