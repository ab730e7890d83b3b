/*
 * Carries out the command step. Start opens the library and sessions through Open, sends the
 * command through WriteCommand and waits in Delay, and a scope guard calls Close on the way out.
 * ChooseBus turns the stored bus-type text into a library name and a resource string. WriteCommand
 * turns the terminator text into control characters. nVISAResult maps a status to a message text
 * through a fixed code table. The library object is shared by the whole program, while the
 * sessions and the loaded flag belong to each process and are cleared by Close.
 */
#include "processes/bidder/CommandProcess.h"

#include "persist/Constants.h"
#include "platform/ResourceStrings.h"
#include "processes/bidder/VisaLibrary.h"
#include "richtext/RichText.h"
#include "support/ReportLines.h"
#include "toolwell/MessageFunctions.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

IMPLEMENT_DYNCREATE(CCommandProcess, CProcess)

namespace
{
constexpr unsigned int IDS_DELAY_UNIT = 73;
constexpr unsigned int IDS_FIRST_VISA_ERROR = 100;
constexpr unsigned int IDS_UNKNOWN_VISA_STATUS = 151;
constexpr unsigned int IDS_COMMAND = 373;
constexpr unsigned int IDS_BUS_ADDRESS = 406;
constexpr unsigned int IDS_BUS_TYPE = 877;
constexpr unsigned int IDS_BUS_ID = 878;
constexpr unsigned int IDS_DELAY_TIME = 879;
constexpr unsigned int IDS_COMMAND_TERMINATOR = 880;
constexpr unsigned int IDS_BUS_ZRIB = 881;
constexpr unsigned int IDS_BUS_GPIB = 882;
constexpr unsigned int IDS_BUS_SERIAL = 883;
constexpr unsigned int IDS_TERMINATOR_CR = 1490;
constexpr unsigned int IDS_TERMINATOR_LF = 1491;
constexpr unsigned int IDS_TERMINATOR_CRLF = 1492;
constexpr unsigned int IDS_SUCCESS = 4843;
constexpr unsigned int IDS_LOAD_VISA_FAILED = 4896;

// The error codes with texts, in the order of their text numbers from 100:
// a status is 0xBFFF0000 plus the code.
constexpr std::array<std::uint32_t, 51> VISA_ERROR_CODES = {
    0x3C, 0x6B, 0x6C, 0x6A, 0x1F, 0x38, 0x16, 0x28, 0x37, 0x21, 0x13, 0x2A, 0x1B,
    0x26, 0x10, 0x3F, 0x29, 0x1C, 0x83, 0x20, 0x3D, 0x27, 0x0E, 0x51, 0x79, 0x12,
    0x3A, 0x7B, 0x4E, 0x3E, 0x42, 0x9D, 0x60, 0x81, 0x5F, 0x1D, 0x1E, 0x41, 0x54,
    0x67, 0x76, 0x3B, 0x36, 0x35, 0x34, 0x0F, 0x11, 0x00, 0x15, 0x80, 0x57};

// The program's text numbered id; empty when there is none.
CString Text(unsigned int id)
{
    // A missing text gives an empty string, which bIsText below never treats as a match.
    return resource_strings::Load(id).value_or(CString());
}

// Whether a stored display text is the program's text numbered id.
bool bIsText(const CString& stored, unsigned int id)
{
    // An empty text matches nothing, so an empty setting never counts as a bus type or terminator,
    // even when a text fails to load.
    const CString text = Text(id);
    return !text.IsEmpty() && stored == text;
}
} // namespace

CCommandProcess::CCommandProcess(bool basePart) : CProcess(true)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CCommandProcess::CCommandProcess(const CCommandProcess& other, bool basePart)
    : CProcess(other, true)
{
    // Only the six settings are copied. The run state keeps its closed defaults, so a copy never
    // shares a session or the loaded flag with the original.
    CopySettings(other);
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CCommandProcess& CCommandProcess::operator=(const CCommandProcess& other)
{
    if (this == &other)
        return *this;
    CProcess::operator=(other);
    CopySettings(other);
    return *this;
}

CCommandProcess::~CCommandProcess()
{
    // Closing here releases the sessions, and the library when this process loaded it, even when a
    // process is destroyed with its run state still open.
    Close();
}

void CCommandProcess::CopySettings(const CCommandProcess& other)
{
    m_strBusType = other.m_strBusType;
    m_strBusId = other.m_strBusId;
    m_nBusAddress = other.m_nBusAddress;
    m_strCommand = other.m_strCommand;
    m_strTerminator = other.m_strTerminator;
    m_lDelayTime = other.m_lDelayTime;
}

CTreeNode* CCommandProcess::pClone() const
{
    return new CCommandProcess(*this);
}

void CCommandProcess::CreateProps(bool force)
{
    if (!force && iGetNumProps() != 0)
        return;
    CProcess::CreateProps(true);
    AddProp("Bus Type", &m_strBusType);
    AddProp("Bus ID", &m_strBusId);
    AddProp("Bus Address", &m_nBusAddress);
    AddProp("Command", &m_strCommand);
    AddProp("Terminator", &m_strTerminator);
    AddProp("Delay Time", &m_lDelayTime);
}

void CCommandProcess::Start()
{
    // Closes on every way out, a stop during the delay included.
    struct CCloser
    {
        CCommandProcess& process;
        ~CCloser() { process.Close(); }
    } closer{*this};
    // WriteCommand runs only when Open reports success. On failure Open has already shown its
    // message, and the guard still closes whatever was opened.
    if (Open(12000) != -1)
        WriteCommand();
}

void CCommandProcess::PutBusIDAddress(CString& resource) const
{
    resource += m_strBusId;
    resource += "::";
    // Example: Bus ID "0" and address 18 give "GPIB0::18::INSTR", once ChooseBus has put "GPIB"
    // first.
    resource += CString::Formatted("%d", m_nBusAddress);
    resource += "::INSTR";
}

void CCommandProcess::ChooseBus(CString& library, CString& resource) const
{
    library.Empty();
    resource.Empty();
    // ZRIB and GPIB resources both start with "GPIB" and differ only in the library chosen. Serial
    // picks a library but leaves the resource empty, and any other text leaves both empty.
    if (bIsText(m_strBusType, IDS_BUS_ZRIB) || bIsText(m_strBusType, IDS_BUS_GPIB))
    {
        library = bIsText(m_strBusType, IDS_BUS_ZRIB) ? VISA_LIBRARY_ZR : VISA_LIBRARY_NI;
        resource = "GPIB";
        PutBusIDAddress(resource);
    }
    else if (bIsText(m_strBusType, IDS_BUS_SERIAL))
    {
        library = VISA_LIBRARY_NI;
    }
}

int CCommandProcess::Open(unsigned long)
{
    // The flag is reset first, so a failed load leaves Close no library to free.
    m_bLoadedLibrary = false;
    CString resource;
    ChooseBus(m_strLibrary, resource);
    CVisaLibrary& library = CVisaLibrary::Get();
    if (!library.bLoad(m_strLibrary))
    {
        ErrorMessage(IDS_LOAD_VISA_FAILED);
        return -1;
    }
    m_bLoadedLibrary = true;

    // Each failing call stores its negative status in m_lLastStatus, which the message and
    // lGetLastStatus both read.
    m_lLastStatus = library.pOpenDefaultRM()(&m_resourceManager);
    if (m_lLastStatus < 0)
    {
        m_resourceManager = 0;
        DisplayVIErrorMessage();
        return -1;
    }
    m_lLastStatus = library.pOpen()(m_resourceManager, resource.c_str(), 0, 0, &m_session);
    if (m_lLastStatus < 0)
    {
        // The resource manager opened just before is closed here, so a failed session open leaves
        // no handle for Close. The library stays loaded until Close frees it.
        if (m_resourceManager != 0)
            library.pClose()(m_resourceManager);
        m_resourceManager = 0;
        m_session = 0;
        DisplayVIErrorMessage();
        return -1;
    }
    return 0;
}

void CCommandProcess::WriteCommand()
{
    CString text = m_strCommand;
    // The terminator is matched against the display texts, and any other value, empty included,
    // sends the command unchanged. Example: command "*RST" with the CR text becomes the five bytes
    // "*RST\r".
    if (bIsText(m_strTerminator, IDS_TERMINATOR_CR))
        text += "\r";
    else if (bIsText(m_strTerminator, IDS_TERMINATOR_LF))
        text += "\n";
    else if (bIsText(m_strTerminator, IDS_TERMINATOR_CRLF))
        text += "\r\n";

    std::uint32_t written = 0;
    // The byte count is taken from the underlying string after the terminator was appended, so it
    // includes the terminator bytes.
    m_lLastStatus = CVisaLibrary::Get().pWrite()(
        m_session, reinterpret_cast<const unsigned char*>(text.c_str()),
        static_cast<std::uint32_t>(text.str().size()), &written);
    if (m_lLastStatus < 0)
    {
        DisplayVIErrorMessage();
        return;
    }
    Delay();
}

void CCommandProcess::Delay()
{
    // One second after another, so that no delay, however long, overflows a
    // clock value; a negative delay is none (not a huge unsigned one).
    using clock = std::chrono::steady_clock;
    // Example: Delay Time 3 gives three one-second windows, each slept in slices of at most
    // DELAY_SLICE_MS with CheckEvents between the slices. A stop is therefore noticed within about
    // one slice. A Delay Time of 0, or any negative value, skips the loop.
    for (long second = 0; second < m_lDelayTime; ++second)
    {
        const auto end = clock::now() + std::chrono::seconds(1);
        // The time left is measured again after every slice, so the last slice is cut short and
        // each window ends on time rather than after a full extra slice.
        for (auto left = end - clock::now(); left > clock::duration::zero();
             left = end - clock::now())
        {
            CheckEvents(false, false);
            std::this_thread::sleep_for(
                std::min<clock::duration>(left, std::chrono::milliseconds(DELAY_SLICE_MS)));
        }
    }
}

void CCommandProcess::Close()
{
    CVisaLibrary& library = CVisaLibrary::Get();
    // The instrument session is closed before its resource manager. Each handle is zeroed whether
    // or not it could be closed, so a second Close does nothing.
    for (VisaSession* session : {&m_session, &m_resourceManager})
    {
        if (*session != 0 && library.bIsLoaded())
            library.pClose()(*session);
        *session = 0;
    }
    // The shared library is freed only by a process whose Open reached a successful load.
    if (m_bLoadedLibrary)
    {
        m_bLoadedLibrary = false;
        library.Free();
    }
}

void CCommandProcess::DisplayVIErrorMessage()
{
    ErrorMessage(nVISAResult(m_lLastStatus));
}

unsigned int CCommandProcess::nVISAResult(VisaStatus status)
{
    if (status == VISA_SUCCESS)
        return IDS_SUCCESS;
    // The table is searched in order, and the index found gives the text number. Example:
    // VisaError(0x6B), the second entry, yields 100 + 1 = 101. A status that is not in the table
    // yields 151.
    for (size_t i = 0; i < VISA_ERROR_CODES.size(); ++i)
        if (status == VisaError(VISA_ERROR_CODES[i]))
            return IDS_FIRST_VISA_ERROR + static_cast<unsigned int>(i);
    return IDS_UNKNOWN_VISA_STATUS;
}

CString CCommandProcess::sGetReport(int indent) const
{
    CRichText report;
    report.PutIndentation(report_lines::fIndent(indent));
    // The labels of the other lines end with their colon.
    const auto line = [&report](unsigned int labelId, const CString& value)
    {
        report.AppendText(Text(labelId) + " " + value);
        report.PutReturn();
    };
    report_lines::PutLine(report, IDS_COMMAND, m_strCommand);
    line(IDS_BUS_ID, m_strBusId);
    line(IDS_BUS_TYPE, m_strBusType);
    report_lines::PutLine(report, IDS_BUS_ADDRESS, CString::Formatted("%d", m_nBusAddress));
    line(IDS_COMMAND_TERMINATOR, m_strTerminator);
    // Example: a delay of 5 reads as the delay label, "5" and the unit text.
    line(IDS_DELAY_TIME, CString::Formatted("%ld", m_lDelayTime) + " " + Text(IDS_DELAY_UNIT));
    return report.GetTextRTF();
}
