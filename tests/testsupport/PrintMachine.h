#pragma once
// The machine as the print commands see it, for the object's lifetime: with
// or without a printer (CPrintDestination's check), and HOME pointed at a
// fresh temporary folder whose "Documents" folder (not made yet) takes the
// PDF files of prints on a machine without a printer. The former check and
// HOME come back afterwards, and the folder goes with all it holds.
//
// A print dialog that a test scripts is shown only on a machine with a
// printer, so such tests make one with bHasPrinter true.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class PrintMachine
{
public:
    explicit PrintMachine(bool bHasPrinter);
    ~PrintMachine();
    PrintMachine(const PrintMachine&) = delete;
    PrintMachine& operator=(const PrintMachine&) = delete;

    // The user's documents folder while this object lives.
    std::filesystem::path Documents() const { return m_home / "Documents"; }
    // The names of the files in the documents folder, sorted.
    std::vector<std::string> DocumentNames() const;

private:
    std::filesystem::path m_home;
    std::optional<std::string> m_formerHome;
};

// The number of pages of a PDF file's bytes (its page objects).
int nPdfPageCount(const std::string& pdf);
// The page size of a PDF file's first page in points (its media box);
// {0, 0} when there is none.
std::pair<double, double> PdfPageSize(const std::string& pdf);
