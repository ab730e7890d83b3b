/*
 * Sets up a throwaway HOME and a fixed printer answer for CPrintDestination in the constructor and
 * undoes both in the destructor. It also scans PDF bytes with regexes for the page count and the
 * first page size.
 */
#include "testsupport/PrintMachine.h"

#include "widgery/ui/PrintDestination.h"

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <stdexcept>

PrintMachine::PrintMachine(bool bHasPrinter)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "print-home-XXXXXX").string();
    // mkdtemp replaces the XXXXXX inside pattern's own buffer, so pattern then holds the real
    // folder name.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("no temporary home folder");
    m_home = pattern;
    if (const char* former = std::getenv("HOME"))
        m_formerHome = former;
    ::setenv("HOME", m_home.c_str(), 1);
    CPrintDestination::SetPrinterCheck([bHasPrinter] { return bHasPrinter; });
}

PrintMachine::~PrintMachine()
{
    CPrintDestination::SetPrinterCheck({});
    if (m_formerHome)
        ::setenv("HOME", m_formerHome->c_str(), 1);
    else
        ::unsetenv("HOME");
    std::error_code error;
    // The error_code overload keeps remove_all from throwing out of the destructor.
    std::filesystem::remove_all(m_home, error);
}

std::vector<std::string> PrintMachine::DocumentNames() const
{
    std::vector<std::string> names;
    std::error_code error;
    // With the error_code form, a Documents folder not yet made gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(Documents(), error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

int nPdfPageCount(const std::string& pdf)
{
    // The [^s] keeps "/Type /Pages" (the page tree) out of the count, so only single page objects
    // match.
    static const std::regex page(R"(/Type\s*/Page[^s])");
    return static_cast<int>(
        std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

std::pair<double, double> PdfPageSize(const std::string& pdf)
{
    static const std::regex box(R"(/MediaBox\s*\[\s*0\s+0\s+([0-9.]+)\s+([0-9.]+)\s*\])");
    std::smatch match;
    if (!std::regex_search(pdf, match, box))
        return {0.0, 0.0};
    return {std::stod(match[1].str()), std::stod(match[2].str())};
}
