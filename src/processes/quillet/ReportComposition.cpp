// The composition of the report process's document and of the other
// documents built from the same pieces (setup summary, overall test
// information, sequence listings). Every piece is a small document of its
// own, written the way a rich-edit control is typed into, and returned as
// rich text (RTF); the report joins the pieces at the end of one document.

#include "processes/quillet/ReportProcess.h"

#include "devices/Device.h"
#include "devices/ProxyNode.h"
#include "devices/SignalPath.h"
#include "lexicon/Lexicon.h"
#include "ordovan/MeasurementProcess.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "platform/DateForm.h"
#include "platform/MessageTarget.h"
#include "platform/Messages.h"
#include "richtext/RichText.h"
#include "richtext/TableStops.h"
#include "support/AmpCorrection.h"
#include "support/ReportLines.h"
#include "toolwell/AppAccess.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <utility>

namespace
{
constexpr unsigned int IDS_DEVICE = 358;
constexpr unsigned int IDS_MODEL = 403;
constexpr unsigned int IDS_SERIAL_NUMBER = 404;
constexpr unsigned int IDS_LAST_CAL_DATE = 401;
constexpr unsigned int IDS_CAL_DUE_DATE = 402;
constexpr unsigned int IDS_DESCRIPTION = 900;
constexpr unsigned int IDS_SETUP_NAME = 321;
constexpr unsigned int IDS_CUSTOMER_NAME = 901;
constexpr unsigned int IDS_PROJECT_NUMBER = 897;
constexpr unsigned int IDS_OPERATOR_NAME = 898;
constexpr unsigned int IDS_EUT_NAME = 899;
constexpr unsigned int IDS_DATE_CREATED = 902;
constexpr unsigned int IDS_DATE_MODIFIED = 903;
constexpr unsigned int IDS_TEST_HEADER = 904;
constexpr unsigned int IDS_LIMIT_LINES = 348;
constexpr unsigned int IDS_SIGNAL_PATHS = 367;
constexpr unsigned int IDS_EQUIPMENT_TABLE = 496;
constexpr unsigned int IDS_SWEEP_SETTINGS = 929;
constexpr unsigned int IDS_MEASURE_SETTINGS = 930;

// Point sizes of the report's main title, of each item's title and of each step's name in a
// sequence listing.
constexpr int MAIN_TITLE_POINTS = 14;
constexpr int ITEM_TITLE_POINTS = 12;
constexpr int SEQUENCE_TITLE_POINTS = 11;

// The device kinds whose correction tables a report shows: "Other Devices",
// "PreAmp", "Cable", "LISN", an unnamed kind and "Transducer".
constexpr std::array<unsigned int, 6> CORRECTED_DEVICE_TYPES = {346, 351, 353, 354, 355, 379};

// Clears a process's interactive flag for as long as it lives, so that the
// pieces read the owning (or current) test, and gives the flag back on
// every way out.
class CInteractiveCleared
{
public:
    // Remembers the flag as it was before clearing it, so nested guards each give back what they
    // found and the outermost restores the caller's value.
    explicit CInteractiveCleared(CProcess& process)
        : m_process(process), m_bWas(process.bGetInteractive())
    {
        m_process.SetInteractive(false);
    }
    ~CInteractiveCleared() { m_process.SetInteractive(m_bWas); }
    // Not copyable: a copy would restore the flag a second time.
    CInteractiveCleared(const CInteractiveCleared&) = delete;
    CInteractiveCleared& operator=(const CInteractiveCleared&) = delete;

private:
    CProcess& m_process;
    bool m_bWas;
};

// A date and time in the program's date form; the time is left out at
// midnight. Empty for a date that is not valid.
CString sFormatDate(const COleDateTime& date)
{
    // The fractional part of the date's value is the time of day, so zero means midnight: a value
    // of 2.0 prints the date alone, 2.25 the date and time.
    double whole = 0.0;
    const bool midnight = std::modf(date.Value(), &whole) == 0.0;
    return midnight ? date_form::sDate(date) : date_form::sDateTime(date);
}

// Cells joined by single tabs, with none before the first or after the last: {"A", "B", "C"} gives
// "A\tB\tC"; no cells give an empty string.
CString sJoinTabs(const std::vector<CString>& cells)
{
    CString line;
    for (size_t k = 0; k < cells.size(); ++k)
        line += (k ? "\t" : "") + cells[k];
    return line;
}

// The devices of a signal path, all of them or those of enabled links; none
// for a null path.
std::vector<CDevice*> PathDevices(CSignalPath* path, CMeasurementResources* resources,
                                  bool enabledOnly)
{
    std::vector<CDevice*> devices;
    if (path && enabledOnly)
        path->GetEnabledDevices(devices, resources);
    else if (path)
        path->GetDevices(devices, resources);
    return devices;
}

// True for any measurement process and for the trace-to-list process; node is dereferenced when
// that class is registered, so callers pass a non-null node.
bool bIsMeasuringProcess(CTreeNode* node)
{
    if (dynamic_cast<CMeasurementProcess*>(node))
        return true;
    // The trace-to-list process lives in a library that this one does not
    // link; it is known by its registered class.
    const CRuntimeClass* rosteless = CRuntimeClass::FromName("CTraceToRosteless");
    // Without that class registered, only measurement processes count.
    return rosteless && node->IsKindOf(rosteless);
}
} // namespace

// An interactive run with a test given reads that test; otherwise, and whenever the interactive
// flag is cleared, the owning test is read. Every piece below takes its test from here, except the
// sequence listings.
CSession* CReportProcess::pGetReportSession()
{
    if (bGetInteractive() && m_pSession)
        return m_pSession;
    return pGetSession();
}

// The owning test's sequence, whatever the interactive flag; null without a test.
CSequence* CReportProcess::pGetOwnSequence()
{
    CSession* session = pGetSession();
    return session ? session->pGetSequence() : nullptr;
}

// Builds the whole document into m_strAllReport: the main title and two blank lines, then for each
// reported item its title, its description, one blank line, its content and two blank lines.
void CReportProcess::CollectAllReport()
{
    CRichText document;
    document.AppendTextRTF(sCreateRichEditMainTitle(m_strReportTitle));
    document.AppendTextRTF(sCreateRichEditBlankLines(2));
    for (size_t k = 0; k < m_ReportedItems.size(); ++k)
    {
        const CString& title = m_ReportedItems[k];
        // The item types run parallel to the item titles; an item beyond the end of the types, or
        // with a null type, still gets its title and description but no content.
        const CReportInfo* info = k < m_ReportedItemTypes.size() ? m_ReportedItemTypes[k] : nullptr;
        document.AppendTextRTF(sCreateRichEditItemTitle(title));
        document.AppendTextRTF(sGetRichEditItemDesc(title));
        document.AppendTextRTF(sCreateRichEditBlankLines(1));
        if (info)
            document.AppendTextRTF(sGetItemContent(title, *info));
        document.AppendTextRTF(sCreateRichEditBlankLines(2));
    }
    m_strAllReport = document.GetTextRTF();
}

CString CReportProcess::sGetItemContent(const CString& title, const CReportInfo& info)
{
    // Picks the piece by element type; an unknown type gives an empty string rather than an empty
    // rich-text document.
    switch (info.GetElementType())
    {
    case REPORT_SNAPSHOT:
        return sGetSnapshotReport(title);
    case REPORT_EQUIPMENT_TABLE:
        return sGetEquipmentTableReport();
    case REPORT_CORRECTION_TABLE:
        return sGetCorrectionReport(title, info);
    case REPORT_LIMIT_LINES:
        return sGetLimitLinesReport();
    case REPORT_SWEEP_SETTINGS:
    case REPORT_MEASURE_SETTINGS:
    {
        // Both settings kinds report the test's interactive process of that kind; without a test,
        // nothing.
        CSession* session = pGetReportSession();
        if (!session)
            return CString();
        return sGetProcessReport(info.GetElementType() == REPORT_SWEEP_SETTINGS
                                     ? session->pGetInteractiveCompositeSweep()
                                     : session->pGetInteractiveMeasure());
    }
    case REPORT_TEST_HEADER:
        return sGetTestHeader();
    case REPORT_SIGNAL_LIST:
        return sGetCurrentList();
    case REPORT_GRAPH:
        return sGetCurrentGraph();
    case REPORT_PATHS_AND_DEVICES:
        return sGetSignalPathsAndDevices();
    default:
        return CString();
    }
}

CString CReportProcess::sCreateRichEditMainTitle(const CString& title)
{
    // Formatting is set before the text is appended, so the title comes out centred, bold and at
    // the main-title size; the return ends its paragraph.
    CRichText piece;
    piece.AlignCenter();
    piece.SetSelBold(true);
    piece.SetSelFontSize(MAIN_TITLE_POINTS);
    piece.AppendText(title);
    piece.PutReturn(1);
    return piece.GetTextRTF();
}

CString CReportProcess::sCreateRichEditItemTitle(const CString& title)
{
    CRichText piece;
    piece.SetSelBold(true);
    piece.SetSelFontSize(ITEM_TITLE_POINTS);
    piece.AppendText(title);
    piece.PutReturn(1);
    return piece.GetTextRTF();
}

CString CReportProcess::sCreateRichEditBlankLines(int count)
{
    CRichText piece;
    piece.PutReturn(count);
    return piece.GetTextRTF();
}

// An empty rich-text document, returned where a piece has nothing to show.
CString CReportProcess::sGetRichEditNull()
{
    return CRichText().GetTextRTF();
}

CString CReportProcess::sGetRichEditItemDesc(const CString& title)
{
    CRichText piece;
    piece.SetSelBold(false);
    // The two description lists are read as pairs up to the shorter length; the first title that
    // matches gives its description, later duplicates are ignored, and no match gives an empty
    // document.
    const size_t pairs = std::min(m_FirstDescription.size(), m_SecondDescription.size());
    for (size_t k = 0; k < pairs; ++k)
    {
        if (m_FirstDescription[k] == title)
        {
            piece.AppendText(m_SecondDescription[k]);
            piece.PutReturn(1);
            break;
        }
    }
    return piece.GetTextRTF();
}

CString CReportProcess::sGetSnapshotReport(const CString& name)
{
    CString text;
    // Without a test the result is an empty string; otherwise whatever the test puts into text for
    // that snapshot name.
    if (CSession* session = pGetReportSession())
        session->GetSnapshot(name, text);
    return text;
}

CString CReportProcess::sGetEquipmentTableReport()
{
    CRichText piece;
    CSession* session = pGetReportSession();
    if (!session)
        return piece.GetTextRTF();
    CMeasurementResources* resources = session->pGetResources();
    // An interactive run lists only the devices of the active path, without a heading; otherwise
    // each path of the test gets a bold name line, its table and two returns. Every device of a
    // path is listed, enabled or not.
    if (bGetInteractive())
    {
        piece.AppendTextRTF(
            sFormatEquipmentTable(PathDevices(session->pGetActivePath(), resources, false)));
        return piece.GetTextRTF();
    }
    std::vector<CString> names;
    session->GetPathNames(names);
    for (const CString& name : names)
    {
        piece.SetSelBold(true);
        piece.AppendText(name);
        piece.SetSelBold(false);
        piece.PutReturn(1);
        piece.AppendTextRTF(
            sFormatEquipmentTable(PathDevices(session->pGetPath(name), resources, false)));
        piece.PutReturn(2);
    }
    return piece.GetTextRTF();
}

CString CReportProcess::sFormatEquipmentTable(const std::vector<CDevice*>& devices)
{
    const std::vector<CString> headings = {
        LexLoadString(IDS_DEVICE), LexLoadString(IDS_MODEL), LexLoadString(IDS_SERIAL_NUMBER),
        LexLoadString(IDS_LAST_CAL_DATE), LexLoadString(IDS_CAL_DUE_DATE)};
    std::vector<std::vector<CString>> rows;
    // Null devices are skipped; each row has the same five cells as the headings, so widths can be
    // indexed by the row's cell number.
    for (const CDevice* device : devices)
    {
        if (device)
            rows.push_back({device->sGetName(), device->GetModel(), device->GetSerialNumber(),
                            sFormatDate(device->GetCalDateTime()),
                            sFormatDate(device->GetCalDueDateTime())});
    }

    // Each column as wide as its widest text (the headings in bold) and the
    // gap between columns; the tab stops at the columns' right edges.
    CRichText piece;
    // Text width depends on the current format, so the headings are measured with bold on and the
    // rows with it off.
    std::vector<int> widths(headings.size(), 0);
    piece.SetSelBold(true);
    for (size_t c = 0; c < headings.size(); ++c)
        widths[c] = piece.GetTextWidth(headings[c]);
    piece.SetSelBold(false);
    for (const std::vector<CString>& row : rows)
        for (size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], piece.GetTextWidth(row[c]));
    piece.SetTabStops(table_stops::Stops(widths));

    piece.SetSelBold(true);
    piece.AppendText(sJoinTabs(headings));
    piece.PutReturn(1);
    piece.SetSelBold(false);
    // Each row starts with a return: the heading line's own return and the first row's leave one
    // empty line under the headings, and with no rows the table is the headings and two returns.
    for (const std::vector<CString>& row : rows)
    {
        piece.PutReturn(1);
        piece.AppendText(sJoinTabs(row));
    }
    piece.PutReturn(1);
    return piece.GetTextRTF();
}

CString CReportProcess::sGetCorrectionReport(const CString& /*title*/, const CReportInfo& info)
{
    const CString none = sGetRichEditNull();
    auto* proxy = dynamic_cast<CProxyNode*>(info.pGetElementInfo());
    CSession* session = pGetReportSession();
    if (!proxy || !session)
        return none;
    const CString resourcePath = proxy->sGetResourcePath();
    // The test-relative path is the part after the first '^'; an empty remainder reports nothing.
    const CString path = resourcePath.Mid(resourcePath.Find('^') + 1);
    if (path.IsEmpty())
        return none;
    // The test's node at that path, with the proxy's type and number, is tried first, then the
    // proxy's own node in the test's resources.
    CTreeNode* node = session->pGetNodeFromPath(path, proxy->nGetType(), proxy->nGetNumber());
    if (!node)
        node = proxy->pGetResourceNode(session->pGetResources());
    // The test may hold the device as a link of its own: the device is the
    // node the link stands for.
    if (auto* link = dynamic_cast<CProxyNode*>(node))
        node = link->pGetResourceNode(session->pGetResources());
    auto* device = dynamic_cast<CDevice*>(node);
    // The kind checked is the proxy's type, not the device's; only the six listed kinds give a
    // table.
    const unsigned int type = proxy->nGetType();
    if (!device || std::find(CORRECTED_DEVICE_TYPES.begin(), CORRECTED_DEVICE_TYPES.end(), type) ==
                       CORRECTED_DEVICE_TYPES.end())
        return none;
    const CAmpCorrection* correction = device->pGetAmpCorrection();
    // A device without a correction, or with one that is not reportable, shows nothing; the table
    // is reported at level 0.
    if (!correction || !correction->bReportable())
        return none;
    return correction->sGetReport(0);
}

// One name a line and one blank line after the list; no names give an empty document with no blank
// line.
CString CReportProcess::sNameLines(const std::vector<CString>& names)
{
    CRichText piece;
    piece.SetSelBold(false);
    for (const CString& name : names)
    {
        piece.AppendText(name);
        piece.PutReturn(1);
    }
    if (!names.empty())
        piece.PutReturn(1);
    return piece.GetTextRTF();
}

CString CReportProcess::sGetLimitLinesReport()
{
    std::vector<CString> names;
    if (CSession* session = pGetReportSession())
        session->GetLimitLineNames(names);
    return sNameLines(names);
}

CString CReportProcess::sGetSignalPaths()
{
    std::vector<CString> names;
    if (CSession* session = pGetReportSession())
        session->GetPathNames(names);
    return sNameLines(names);
}

CString CReportProcess::sGetSignalPathsAndDevices()
{
    CRichText piece;
    piece.SetSelBold(false);
    CSession* session = pGetReportSession();
    std::vector<CString> names;
    if (session)
        session->GetPathNames(names);
    // Without a test names stays empty, so the loop never reads a null session. Only devices of
    // enabled links are listed, one tab-indented line each as kind, " : " and name; each path is
    // followed by a blank line and the whole list by one more.
    for (const CString& name : names)
    {
        const std::vector<CDevice*> devices =
            PathDevices(session->pGetPath(name), session->pGetResources(), true);
        piece.AppendText(name);
        piece.PutReturn(1);
        for (const CDevice* device : devices)
        {
            if (!device)
                continue;
            piece.AppendText("\t" + LexLoadString(device->nGetType()) + " : " + device->sGetName());
            piece.PutReturn(1);
        }
        piece.PutReturn(1);
    }
    if (!names.empty())
        piece.PutReturn(1);
    return piece.GetTextRTF();
}

CString CReportProcess::sGetTestHeader()
{
    CRichText piece;
    piece.SetSelBold(false);
    CSession* session = pGetReportSession();
    if (!session)
        return piece.GetTextRTF();
    // Eight labelled lines in this fixed order; the dates go through sFormatDate, so a midnight
    // time is left out.
    const std::pair<unsigned int, CString> lines[] = {
        {IDS_DESCRIPTION, session->sGetNotes()},
        {IDS_SETUP_NAME, session->sGetSetupName()},
        {IDS_CUSTOMER_NAME, session->sGetCustomerName()},
        {IDS_PROJECT_NUMBER, session->sGetProjectNumber()},
        {IDS_OPERATOR_NAME, session->sGetOperatorName()},
        {IDS_EUT_NAME, session->sGetEUTDescription()},
        {IDS_DATE_CREATED, sFormatDate(session->GetCreatedDateTime())},
        {IDS_DATE_MODIFIED, sFormatDate(session->GetModifiedDateTime())}};
    for (const auto& [label, value] : lines)
        report_lines::PutLine(piece, label, value);
    return piece.GetTextRTF();
}

CString CReportProcess::sAskMainWindow(UINT message)
{
    IApplication* app = pGetApp();
    CMessageTarget* mainWindow = app ? app->pGetMainWnd() : nullptr;
    CString text;
    // The main window writes its reply into text through lParam; SendMessage waits for that, so a
    // local string can receive it. Without a main window the result is empty.
    if (mainWindow)
        mainWindow->SendMessage(message, 0, reinterpret_cast<LPARAM>(&text));
    return text;
}

CString CReportProcess::sGetCurrentList()
{
    return sAskMainWindow(WM_GET_LIST_RTF);
}

CString CReportProcess::sGetCurrentGraph()
{
    return sAskMainWindow(WM_GET_GRAPH_RTF);
}

// Static, as the settings lambdas call it without capturing this; a null process gives an empty
// string, not an empty document.
CString CReportProcess::sGetProcessReport(const CProcess* process)
{
    return process ? process->sGetReport(0) : CString();
}

CString CReportProcess::sGetSetupSummary()
{
    // The guard keeps the interactive flag cleared for the whole summary, so all three sections
    // read the owning test even during an interactive run.
    const CInteractiveCleared owningTest(*this);
    CRichText piece;
    piece.SetSelBold(true);
    // The font size in effect at the start is read once: headings are two points larger and
    // content goes back to it, so 10 gives 12-point headings.
    const int size = piece.GetSelFontSize();
    const std::pair<unsigned int, CString (CReportProcess::*)()> sections[] = {
        {IDS_TEST_HEADER, &CReportProcess::sGetTestHeader},
        {IDS_LIMIT_LINES, &CReportProcess::sGetLimitLinesReport},
        {IDS_SIGNAL_PATHS, &CReportProcess::sGetSignalPaths}};
    for (const auto& [heading, content] : sections)
    {
        piece.SetSelBold(true);
        piece.SetSelFontSize(size + 2);
        piece.AppendText(LexLoadString(heading));
        piece.PutReturn(1);
        piece.SetSelBold(false);
        piece.SetSelFontSize(size);
        piece.AppendTextRTF((this->*content)());
        piece.PutReturn(1);
    }
    return piece.GetTextRTF();
}

CString CReportProcess::sGetOverallTestInfo()
{
    // The test is taken once, with the interactive flag as it stands, and the two settings
    // sections read it; the other sections look it up themselves.
    CSession* session = pGetReportSession();
    // Only the equipment table runs with the flag cleared, so it always lists every path of the
    // owning test, each under its name.
    const auto equipment = [this]
    {
        const CInteractiveCleared everyPath(*this);
        return sGetEquipmentTableReport();
    };
    const std::pair<unsigned int, std::function<CString()>> sections[] = {
        {IDS_TEST_HEADER, [this] { return sGetTestHeader(); }},
        {IDS_LIMIT_LINES, [this] { return sGetLimitLinesReport(); }},
        {IDS_SIGNAL_PATHS, [this] { return sGetSignalPathsAndDevices(); }},
        {IDS_EQUIPMENT_TABLE, equipment},
        {IDS_SWEEP_SETTINGS,
         [session] {
             return sGetProcessReport(session ? session->pGetInteractiveCompositeSweep() : nullptr);
         }},
        {IDS_MEASURE_SETTINGS, [session]
         { return sGetProcessReport(session ? session->pGetInteractiveMeasure() : nullptr); }}};
    CRichText piece;
    for (size_t k = 0; k < std::size(sections); ++k)
    {
        piece.AppendTextRTF(sCreateRichEditItemTitle(LexLoadString(sections[k].first)));
        piece.AppendTextRTF(sections[k].second());
        // Each section is its title and content; a blank line separates sections, with none after
        // the last of the six.
        if (k + 1 < std::size(sections))
            piece.AppendTextRTF(sCreateRichEditBlankLines(1));
    }
    return piece.GetTextRTF();
}

CString CReportProcess::sGetTestSequenceSettings(int level)
{
    CRichText piece;
    piece.SetSelBold(false);
    CSequence* sequence = pGetOwnSequence();
    if (!sequence)
        return piece.GetTextRTF();
    NODEPOS pos;
    // Walks the steps in sequence order and stops on reaching this process, so only measuring
    // steps placed before the report are listed.
    for (CTreeNode* node = sequence->pGetFirstSubNode(pos); node && node != this;
         node = sequence->pGetNextSubNode(pos))
    {
        if (!bIsMeasuringProcess(node))
            continue;
        piece.SetSelBold(true);
        piece.SetSelFontSize(SEQUENCE_TITLE_POINTS);
        piece.PutIndentation(report_lines::fIndent(level));
        piece.AppendText(node->sGetName());
        piece.PutReturn(1);
        piece.SetSelBold(false);
        // Each step's report is written at the same level as its indented name.
        piece.AppendTextRTF(node->sGetReport(level));
        piece.PutReturn(1);
    }
    return piece.GetTextRTF();
}

CString CReportProcess::sGetTestSequenceReport()
{
    CRichText piece;
    piece.SetSelBold(false);
    CSequence* sequence = pGetOwnSequence();
    if (!sequence)
        return piece.GetTextRTF();
    NODEPOS pos;
    // Every step of the sequence, this one included, with each of its sub-nodes on a tab-indented
    // line beneath it; only one level of sub-nodes is listed.
    for (CTreeNode* process = sequence->pGetFirstSubNode(pos); process;
         process = sequence->pGetNextSubNode(pos))
    {
        piece.AppendText(process->sGetName());
        piece.PutReturn(1);
        NODEPOS subPos;
        for (CTreeNode* sub = process->pGetFirstSubNode(subPos); sub;
             sub = process->pGetNextSubNode(subPos))
        {
            piece.AppendText("\t" + sub->sGetName());
            piece.PutReturn(1);
        }
    }
    return piece.GetTextRTF();
}
