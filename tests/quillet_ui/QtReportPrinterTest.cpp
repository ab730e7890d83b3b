// Printing composed reports with Qt: on the user-interface thread, also when
// a test run's worker asks, on the paper and margins given.

#include "processes/quillet/ui/QtReportPrinter.h"

#include "lexicon/Lexicon.h"
#include "richtext/RichText.h"
#include "testsupport/PrintMachine.h"
#include "testsupport/SmallDisk.h"
#include "toolwell/ui/QtMessagePump.h"
#include "widgery_ui/PdfFile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>

#include <fstream>
#include <thread>

namespace
{
// Prints to a PDF file instead of showing the print dialog, and notes the
// thread the dialog ran on.
class CPdfReportPrinter : public CQtReportPrinter
{
public:
    QString m_sPdf;
    bool m_bAccept = true;
    std::thread::id m_dialogThread;
    bool m_bOffersFile = true;

protected:
    bool bRunPrintDialog(QPrintDialog& dialog) override
    {
        m_dialogThread = std::this_thread::get_id();
        m_bOffersFile = dialog.testOption(QAbstractPrintDialog::PrintToFile);
        dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog.printer()->setOutputFileName(m_sPdf);
        return m_bAccept;
    }
};

CString Report(const char* text)
{
    CRichText document;
    document.AppendText(text);
    return document.GetTextRTF();
}
} // namespace

class QtReportPrinterTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }
    QtReportPrinterTest() { m_printer.m_sPdf = m_dir.filePath("report.pdf"); }

    // The print dialog shows on a machine with a printer only.
    PrintMachine m_machine{true};
    QTemporaryDir m_dir;
    CPdfReportPrinter m_printer;
};

TEST_F(QtReportPrinterTest, WorkerPrintsThroughTheUserInterfaceThread)
{
    qt_message_pump::Install();
    bool printed = false;
    CString reason;
    std::thread worker(
        [&]
        {
            printed = m_printer.bPrint(Report("Emission Report"), CPageSize{11906, 16838},
                                       CPageRect{1800, 1440, 1800, 1440}, reason);
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        });
    QApplication::exec();
    worker.join();
    qt_message_pump::Uninstall();

    EXPECT_TRUE(printed) << reason;
    EXPECT_EQ(m_printer.m_dialogThread, std::this_thread::get_id());
    const std::string pdf = readFile(m_printer.m_sPdf.toStdString());
    EXPECT_EQ(pdfPageContents(pdf).size(), 1u);
    // A4 in points: 11906 x 16838 twips.
    EXPECT_NE(pdf.find("/MediaBox [0 0 595"), std::string::npos);
}

TEST_F(QtReportPrinterTest, NothingPrintedGivesTheReason)
{
    struct Case
    {
        const char* what;
        CString rtf;
        bool accept;
        const char* reason;
    };
    const Case cases[] = {
        {"cancelled", Report("Emission Report"), false,
         "Printing was cancelled, or no page was printed."},
        {"not rich text", "plain words", true, "The report cannot be read."},
    };
    for (const Case& c : cases)
    {
        m_printer.m_bAccept = c.accept;
        CString reason;
        EXPECT_FALSE(m_printer.bPrint(c.rtf, CPageSize{12240, 15840},
                                      CPageRect{1800, 1440, 1800, 1440}, reason))
            << c.what;
        EXPECT_EQ(reason, c.reason) << c.what;
    }
}

// The print dialog offers no print to a file of its own; a file that a
// dialog still leaves the printer with is written through the checked file:
// whole, the report is printed; on a full disk it is not, and the reason
// says so.
TEST_F(QtReportPrinterTest, AFileLeftByThePrintDialogIsCheckedLikeAnyOther)
{
    const std::string folder =
        (std::filesystem::path(m_dir.path().toStdString()) / "disk").string();
    const SmallDisk disk(folder, 1 << 20);
    if (!disk.bMounted())
        GTEST_SKIP() << "no file system of its own can be mounted here";
    const std::string filler = folder + "/filler";
    struct Case
    {
        const char* what;
        bool bFull;
    };
    for (const Case c : {Case{"room", false}, Case{"full disk", true}})
    {
        m_printer.m_sPdf = QString::fromStdString(folder + "/report.pdf");
        if (c.bFull)
            disk.Fill(filler, 4096);
        CString reason;
        const bool printed = m_printer.bPrint(Report("Emission Report"), CPageSize{11906, 16838},
                                              CPageRect{1800, 1440, 1800, 1440}, reason);
        EXPECT_FALSE(m_printer.m_bOffersFile) << c.what;
        EXPECT_EQ(printed, !c.bFull) << c.what << ": " << reason;
        if (c.bFull)
            EXPECT_NE(reason.str().find("No space left on device"), std::string::npos) << reason;
        else
            EXPECT_EQ(nPdfPageCount(readFile(m_printer.m_sPdf.toStdString())), 1);
        std::filesystem::remove(m_printer.m_sPdf.toStdString());
    }
}

TEST(QtReportPrinterWithoutPrinter, TheReportBecomesAPdfInTheDocumentsFolder)
{
    ASSERT_TRUE(LexSetLanguage("ENU"));
    PrintMachine machine(false);
    CQtReportPrinter printer; // its print dialog would wait for a user
    CString reason;
    ASSERT_TRUE(printer.bPrint(Report("Emission Report"), CPageSize{11906, 16838},
                               CPageRect{1800, 1440, 1800, 1440}, reason))
        << reason;
    const std::string pdf = readFile(machine.Documents() / "Report.pdf");
    EXPECT_EQ(nPdfPageCount(pdf), 1);
    EXPECT_NEAR(PdfPageSize(pdf).first, 595.3, 0.5); // A4: 11906 twips

    // No folder can be made where a file is: the reason names the place.
    std::filesystem::remove_all(machine.Documents());
    std::ofstream(machine.Documents()) << "x";
    EXPECT_FALSE(printer.bPrint(Report("Emission Report"), CPageSize{11906, 16838},
                                CPageRect{1800, 1440, 1800, 1440}, reason));
    EXPECT_EQ(reason.str(), "Nothing was printed: there is no printer, and the file " +
                                machine.Documents().string() + " could not be written.");
}
