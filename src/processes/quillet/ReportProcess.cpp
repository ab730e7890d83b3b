// The report process: its settings and items, running it, and the output of
// the composed document to the printer or a file. The composition itself is
// in ReportComposition.cpp.

#include "processes/quillet/ReportProcess.h"

#include "ordovan/GatedSetting.h"
#include "platform/AtomicFile.h"
#include "processes/quillet/ReportPrinter.h"
#include "toolwell/AppAccess.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>

IMPLEMENT_DYNCREATE(CReportProcess, CProcess)

namespace
{
// "RichText box failed to save the file %1 to disk."
constexpr unsigned int IDS_FILE_NOT_SAVED = 11021;
// "%1 already exists.\nDo you want to replace it?"
constexpr unsigned int IDS_REPLACE_FILE = 4823;
constexpr unsigned int IDS_NOT_COMPOSED = 11060; // "The report could not be composed."
constexpr unsigned int IDS_NOT_PRINTED = 11061;  // "The report could not be printed."
constexpr unsigned int IDS_NO_PRINTER = 11062;   // "No printer is available."
constexpr unsigned int IDS_NO_FILE_NAME = 11063; // "No file name is given for the report."

// The report files the user chose in this run of the program, by their
// absolute, normalised path.
std::mutex g_chosenMutex;
// Function-local static, built on first use; each access goes through g_chosenMutex.
std::set<std::string>& ChosenFiles()
{
    static std::set<std::string> files;
    return files;
}

// Makes the key for ChosenFiles: the absolute path (or the path as given when that fails),
// lexically normalised, so "a/./b.rtf" and "a/b.rtf" give one key. The file need not exist, and
// links are not resolved.
std::string sNormalPath(const CString& fileName)
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(fileName.str(), error);
    return (error ? std::filesystem::path(fileName.str()) : path).lexically_normal().string();
}

// True when the user already agreed in this run to replace this path, so bMayReplace asks only
// once per path.
bool bIsChosen(const CString& fileName)
{
    std::lock_guard<std::mutex> lock(g_chosenMutex);
    return ChosenFiles().count(sNormalPath(fileName)) != 0;
}
} // namespace

// With basePart false, starts persistence and registers the columns; with it true, neither is done
// here.
void CReportProcess::Init(bool basePart)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CReportProcess::CReportProcess(bool basePart) : CProcess(true)
{
    Init(basePart);
}

// Settings and titles are copied, and each item record is cloned so the copy owns its own records;
// a null record stays null.
CReportProcess::CReportProcess(const CReportProcess& other, bool basePart)
    : CProcess(other, true), m_strHeader(other.m_strHeader), m_strFooter(other.m_strFooter),
      m_bPageBreak(other.m_bPageBreak), m_nReportTo(other.m_nReportTo),
      m_strFileName(other.m_strFileName), m_strReportTitle(other.m_strReportTitle)
{
    Init(basePart);
    try
    {
        m_ReportedItems.assign(other.m_ReportedItems.begin(), other.m_ReportedItems.end());
        m_ReportedItemTypes.reserve(other.m_ReportedItemTypes.size());
        for (const CReportInfo* info : other.m_ReportedItemTypes)
            m_ReportedItemTypes.push_back(info ? info->pClone() : nullptr);
        m_FirstDescription.assign(other.m_FirstDescription.begin(), other.m_FirstDescription.end());
        m_SecondDescription.assign(other.m_SecondDescription.begin(),
                                   other.m_SecondDescription.end());
    }
    catch (const std::exception&) // out of memory: the clones made so far go, then the failure
    {
        // The destructor does not run for a constructor that throws, so the clones pushed so far
        // are deleted here before rethrowing.
        CleanReportInfo();
        throw;
    }
}

CReportProcess::~CReportProcess()
{
    CleanReportInfo();
}

// Returns null instead of throwing when the copy cannot be built; the caller owns the result.
CTreeNode* CReportProcess::pClone() const
{
    try
    {
        return new CReportProcess(*this, false);
    }
    catch (const std::exception&) // construction failed: out of memory
    {
        return nullptr;
    }
}

void CReportProcess::CreateProps(bool force)
{
    if (!force && iGetNumProps() != 0)
        return;
    // Columns follow the base columns in this fixed order.
    CProcess::CreateProps(true);
    AddProp("Header", &m_strHeader);
    AddProp("Footer", &m_strFooter);
    AddProp("Page Break", &m_bPageBreak);
    AddProp("Report To", &m_nReportTo);
    AddProp("File Name", &m_strFileName);
    AddProp("Reported Items", &m_ReportedItems);
    AddProp("Reported Item Types", &m_ReportedItemTypes);
    AddProp("First Description", &m_FirstDescription);
    AddProp("Second Description", &m_SecondDescription);
    AddProp("Report Title", &m_strReportTitle);
}

// Deletes every owned item record and leaves all four lists empty.
void CReportProcess::CleanReportInfo()
{
    for (CReportInfo* info : m_ReportedItemTypes)
        delete info;
    m_ReportedItemTypes.clear();
    m_ReportedItems.clear();
    m_FirstDescription.clear();
    m_SecondDescription.clear();
}

void CReportProcess::SetHeader(const CString& header)
{
    bGatedStore(*this, m_strHeader, header);
}

void CReportProcess::SetFooter(const CString& footer)
{
    bGatedStore(*this, m_strFooter, footer);
}

void CReportProcess::SetReportTitle(const CString& title)
{
    bGatedStore(*this, m_strReportTitle, title);
}

void CReportProcess::SetFileName(const CString& fileName)
{
    bGatedStore(*this, m_strFileName, fileName);
}

void CReportProcess::SetPageBreak(bool pageBreak)
{
    bGatedStore(*this, m_bPageBreak, pageBreak);
}

void CReportProcess::SetReportTarget(REPORT_TARGET target)
{
    bGatedStore(*this, m_nReportTo, static_cast<int>(target));
}

void CReportProcess::SetReportedItems(const std::vector<CString>& titles,
                                      const std::vector<CReportInfo*>& infos)
{
    // Equal content or a refused change: the given records are not kept, so they are deleted and
    // nothing changes.
    if (bHoldsItems(titles, infos) || bChangeRefused())
    {
        for (CReportInfo* info : infos)
            delete info;
        return;
    }
    CleanReportInfo();
    // Pairs up to the shorter length, e.g. titles [A,B,C] with infos [r1,r2] keeps A with r1 and B
    // with r2; C is dropped.
    const size_t count = std::min(titles.size(), infos.size());
    // Records beyond the paired count are not kept, so they are deleted.
    for (size_t k = count; k < infos.size(); ++k)
        delete infos[k];
    m_ReportedItems.assign(titles.begin(), titles.begin() + static_cast<std::ptrdiff_t>(count));
    m_ReportedItemTypes.assign(infos.begin(), infos.begin() + static_cast<std::ptrdiff_t>(count));
}

// Compares only the paired prefix and, per item, the title and element type; element info is not
// compared, and a null record on either side counts as different. Example: held [A:3], given
// titles [A,B] and infos [r of type 3] gives count 1 and true.
bool CReportProcess::bHoldsItems(const std::vector<CString>& titles,
                                 const std::vector<CReportInfo*>& infos) const
{
    const size_t count = std::min(titles.size(), infos.size());
    if (count != m_ReportedItems.size() || count != m_ReportedItemTypes.size())
        return false;
    for (size_t k = 0; k < count; ++k)
        if (!(titles[k] == m_ReportedItems[k]) || !infos[k] || !m_ReportedItemTypes[k] ||
            infos[k]->GetElementType() != m_ReportedItemTypes[k]->GetElementType())
            return false;
    return true;
}

// The pointers handed out remain owned by this process and are deleted when the items are next set
// or the process ends.
void CReportProcess::GetReportedItems(std::vector<CString>& titles,
                                      std::vector<CReportInfo*>& infos) const
{
    titles.assign(m_ReportedItems.begin(), m_ReportedItems.end());
    infos.assign(m_ReportedItemTypes.begin(), m_ReportedItemTypes.end());
}

void CReportProcess::SetItemDescriptions(const std::vector<CString>& names,
                                         const std::vector<CString>& descriptions)
{
    // Compares both lists whole, lengths included; only a real change consults bChangeRefused, so
    // setting the same lists is never refused.
    const bool same = std::equal(names.begin(), names.end(), m_FirstDescription.begin(),
                                 m_FirstDescription.end()) &&
                      std::equal(descriptions.begin(), descriptions.end(),
                                 m_SecondDescription.begin(), m_SecondDescription.end());
    if (!same && bChangeRefused())
        return;
    m_FirstDescription.assign(names.begin(), names.end());
    m_SecondDescription.assign(descriptions.begin(), descriptions.end());
}

void CReportProcess::GetItemDescriptions(std::vector<CString>& names,
                                         std::vector<CString>& descriptions) const
{
    names.assign(m_FirstDescription.begin(), m_FirstDescription.end());
    descriptions.assign(m_SecondDescription.begin(), m_SecondDescription.end());
}

void CReportProcess::Start()
{
    // The result is discarded; callers that need the outcome use bStartReport.
    bStartReport();
}

// Composes the report into m_strAllReport, then prints it only for REPORT_TO_PRINTER; any other
// target writes the file named in the settings. A composition failure is shown to the user and
// returns false.
bool CReportProcess::bStartReport()
{
    try
    {
        CollectAllReport();
    }
    catch (const std::exception& e) // the test could not be read, out of memory
    {
        ExceptionMessage(IDS_NOT_COMPOSED, &e);
        return false;
    }
    if (m_nReportTo != REPORT_TO_PRINTER)
        return ReportToFile(m_strFileName);
    return ReportToPrinter();
}

void CReportProcess::PreviewStart()
{
    // Composes without output and without catching, so exceptions reach the caller.
    CollectAllReport();
}

// Without an installed printer the reason is set here; otherwise bPrint fills it. On any failure a
// message is shown, carrying the reason only when it is not empty. Without an application, fixed
// paper and margin sizes are used.
bool CReportProcess::ReportToPrinter()
{
    IReportPrinter* printer = report_printer::pGet();
    CString reason;
    if (!printer)
        reason = sGetMessageText(IDS_NO_PRINTER);
    else
    {
        IApplication* app = pGetApp();
        const CPageSize paper = app ? app->GetPaperSize() : CPageSize{12240, 15840};
        const CPageRect margins = app ? app->GetPageMargins() : CPageRect{1800, 1440, 1800, 1440};
        if (printer->bPrint(m_strAllReport, paper, margins, reason))
            return true;
    }
    const std::runtime_error why(reason.str());
    ExceptionMessage(IDS_NOT_PRINTED, reason.IsEmpty() ? nullptr : &why);
    return false;
}

bool CReportProcess::ReportToFile(const CString& fileName)
{
    // A declined replacement returns false without any message.
    if (!bMayReplace(fileName))
        return false;
    int errorNumber = 0;
    if (!fileName.IsEmpty() &&
        atomic_file::bReplace(fileName.str(), m_strAllReport.str(),
                              atomic_file::nReplacementMode(fileName.str(), 0666), errorNumber))
        return true;
    // An empty name skips the question and then fails here with the no-file-name text; a write
    // failure shows the system text for errorNumber.
    const std::runtime_error why(fileName.IsEmpty() ? sGetMessageText(IDS_NO_FILE_NAME).str()
                                                    : std::string(std::strerror(errorNumber)));
    ExceptionMessage(IDS_FILE_NOT_SAVED, &why, nullptr, fileName.str().c_str());
    return false;
}

void CReportProcess::ChooseReportFile(const CString& fileName)
{
    // Normalises before taking the lock, so the filesystem call runs outside it.
    std::string path = sNormalPath(fileName);
    std::lock_guard<std::mutex> lock(g_chosenMutex);
    ChosenFiles().insert(std::move(path));
}

// True without asking when the name is empty, the file does not exist or cannot be checked, or it
// was chosen earlier in this run. Otherwise asks Yes/No with No as the default; Yes is remembered.
bool CReportProcess::bMayReplace(const CString& fileName)
{
    std::error_code error;
    if (fileName.IsEmpty() || !std::filesystem::exists(fileName.str(), error) ||
        bIsChosen(fileName))
        return true;
    CMessageBoxRequest request;
    request.sText = sGetMessageText(IDS_REPLACE_FILE, fileName.str().c_str());
    request.nId = IDS_REPLACE_FILE;
    IApplication* app = pGetApp();
    request.sCaption = app ? app->sGetAppName() : CString();
    request.nType = MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2;
    if (user_messages::Get().nMessageBox(request) != IDYES)
        return false;
    ChooseReportFile(fileName);
    return true;
}
