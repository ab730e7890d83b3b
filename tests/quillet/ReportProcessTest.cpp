// The report process: its settings and items, copies, storage, running it,
// and the output to a printer or a file with its failures.

#include "ReportFixture.h"

#include "processes/quillet/ReportPrinter.h"
#include "testsupport/TempDatabase.h"

#include <fstream>
#include <functional>
#include <stdexcept>

using report_test::Lines;
using Strings = std::vector<std::string>;

namespace
{
// Ids of the user messages for a report file that was not written and for the question before
// replacing a file; the tests compare them with the nId of each recorded box.
constexpr unsigned int IDS_FILE_NOT_SAVED = 11021;
constexpr unsigned int IDS_REPLACE_FILE = 4823;

// A printer that records what it was given and answers as told.
class CRecordingPrinter : public IReportPrinter
{
public:
    // Installing itself makes the process print through this object; the destructor installs
    // nullptr so no later test reaches a destroyed printer.
    CRecordingPrinter() { report_printer::Install(this); }
    ~CRecordingPrinter() override { report_printer::Install(nullptr); }
    // Copying is deleted: a copy's destructor would install nullptr while the original is still
    // installed.
    CRecordingPrinter(const CRecordingPrinter&) = delete;
    CRecordingPrinter& operator=(const CRecordingPrinter&) = delete;

    // Each call is recorded, whatever the answer. The call returns true only when m_sRefusal is
    // empty. With m_sRefusal "out of paper", reason becomes "out of paper", the call returns
    // false, and the rtf is still kept in m_printed.
    bool bPrint(const CString& rtf, const CPageSize& paper, const CPageRect& margins,
                CString& reason) override
    {
        m_printed.push_back(rtf);
        m_paper = paper;
        m_margins = margins;
        reason = m_sRefusal;
        return m_sRefusal.IsEmpty();
    }

    std::vector<CString> m_printed;
    CPageSize m_paper;
    CPageRect m_margins;
    CString m_sRefusal; // a reason: nothing is printed
};

// Reads the file as raw bytes. A file that cannot be opened yields an empty string, so a missing
// file compares unequal to both the report and "old".
std::string ReadWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

CString ProxyPath(const CReportInfo* info)
{
    auto* proxy = dynamic_cast<CProxyNode*>(info->pGetElementInfo());
    return proxy ? proxy->sGetResourcePath() : CString("<none>");
}
} // namespace

class ReportProcessTest : public ReportFixture
{
protected:
    // Collects the id of every message box shown since the fixture was built, in order.
    std::vector<unsigned int> ShownIds() const
    {
        std::vector<unsigned int> ids;
        for (const CRecordingUserMessages::Shown& shown : m_messages.GetShown())
            ids.push_back(shown.request.nId);
        return ids;
    }
    TempFolder m_folder;
};

TEST_F(ReportProcessTest, SettersMarkDirtyOnlyWhenTheValueChanges)
{
    struct Case
    {
        const char* what;
        std::function<void(CReportProcess&)> set;
        bool dirty;
    };
    const Case cases[] = {
        {"same header", [](CReportProcess& p) { p.SetHeader(""); }, false},
        {"header", [](CReportProcess& p) { p.SetHeader("H"); }, true},
        {"footer", [](CReportProcess& p) { p.SetFooter("F"); }, true},
        {"title", [](CReportProcess& p) { p.SetReportTitle("T"); }, true},
        {"same file name", [](CReportProcess& p) { p.SetFileName(""); }, false},
        {"file name", [](CReportProcess& p) { p.SetFileName("a.rtf"); }, true},
        {"same page break", [](CReportProcess& p) { p.SetPageBreak(false); }, false},
        {"page break", [](CReportProcess& p) { p.SetPageBreak(true); }, true},
        {"same target",
         [](CReportProcess& p) { p.SetReportTarget(CReportProcess::REPORT_TO_PRINTER); }, false},
        {"target", [](CReportProcess& p) { p.SetReportTarget(CReportProcess::REPORT_TO_FILE); },
         true},
        {"descriptions", [](CReportProcess& p) { p.SetItemDescriptions({"a"}, {"b"}); }, false},
    };
    for (const Case& c : cases)
    {
        CReportProcess process;
        // Dirtiness is cleared first, so only the setter under test can set it. Setting a value
        // equal to the default (empty header, empty file name, no page break, printer target) must
        // leave the process clean.
        process.SetDirty(false, false);
        c.set(process);
        EXPECT_EQ(process.IsDirty(false), c.dirty) << c.what;
    }
}

TEST_F(ReportProcessTest, SettingItemsClearsTheDescriptions)
{
    CReportProcess process;
    process.SetItemDescriptions({"Graph"}, {"Final scan"});
    // Setting the reported items drops any descriptions set before, so the name and description
    // lists come back empty.
    process.SetReportedItems({"Graph"}, {Item(REPORT_GRAPH)});
    std::vector<CString> names, descriptions;
    process.GetItemDescriptions(names, descriptions);
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(descriptions.empty());
    // A later pair of an equal title does not replace the first.
    process.SetItemDescriptions({"Graph", "Graph"}, {"First", "Second"});
    // The description's rich text splits into the text and a trailing empty line. A title that has
    // no description gives empty rich text.
    EXPECT_EQ(Lines(process.sGetRichEditItemDesc("Graph")), (Strings{"First", ""}));
    EXPECT_TRUE(report_test::Read(process.sGetRichEditItemDesc("List")).bIsEmpty());
}

// Records and processes are copied with clones of what they own, so that
// the source and the copy never free one object twice.
TEST_F(ReportProcessTest, CopiesCloneTheirItemRecords)
{
    auto source = std::make_unique<CReportInfo>(REPORT_CORRECTION_TABLE, Link(m_pCable));
    const CString path = ProxyPath(source.get());
    CReportInfo copied(*source);
    CReportInfo assigned(REPORT_GRAPH, Link(m_pAntenna));
    assigned = *source;
    for (const CReportInfo* copy : {&copied, &assigned})
    {
        EXPECT_NE(copy->pGetElementInfo(), source->pGetElementInfo());
        EXPECT_EQ(copy->GetElementType(), REPORT_CORRECTION_TABLE);
    }
    // The source is freed before the copies are read. Both copies still resolve the cable's path,
    // so each holds its own element record.
    source.reset();
    EXPECT_EQ(ProxyPath(&copied), path);
    EXPECT_EQ(ProxyPath(&assigned), path);

    auto process = std::make_unique<CReportProcess>();
    process->SetReportTitle("T");
    process->SetReportedItems({"Cable"}, {CorrectionItem(m_pCable)});
    process->SetItemDescriptions({"Cable"}, {"Loss"});
    // pClone returns the base type, so the static_cast restores CReportProcess and the unique_ptr
    // takes ownership.
    std::unique_ptr<CReportProcess> clone(static_cast<CReportProcess*>(process->pClone()));
    // The original is freed before the clone is read, so the clone's items, title and descriptions
    // must be its own.
    process.reset();
    std::vector<CString> titles;
    std::vector<CReportInfo*> infos;
    clone->GetReportedItems(titles, infos);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(ProxyPath(infos[0]), path);
    EXPECT_EQ(clone->sGetReportTitle(), "T");
    EXPECT_EQ(Lines(clone->sGetRichEditItemDesc("Cable")).front(), "Loss");
}

TEST_F(ReportProcessTest, RestoredProcessKeepsItsItemsAndDescriptions)
{
    CReportProcess stored;
    stored.SetName("Report");
    stored.SetReportTitle("Emission Report");
    stored.SetFileName("out.rtf");
    stored.SetReportTarget(CReportProcess::REPORT_TO_FILE);
    stored.SetReportedItems({"Cable", "Graph"}, {CorrectionItem(m_pCable), Item(REPORT_GRAPH)});
    stored.SetItemDescriptions({"Graph"}, {"Final scan"});
    TempDatabase db;
    db.SaveNew(stored, true, true);

    CReportProcess restored;
    // An empty string from Load means the stored process was read back without error.
    ASSERT_EQ(db.Load(restored), "");
    EXPECT_EQ(restored.sGetReportTitle(), "Emission Report");
    EXPECT_EQ(restored.sGetFileName(), "out.rtf");
    EXPECT_EQ(restored.eGetReportTarget(), CReportProcess::REPORT_TO_FILE);
    std::vector<CString> titles;
    std::vector<CReportInfo*> infos;
    restored.GetReportedItems(titles, infos);
    EXPECT_EQ(titles, (std::vector<CString>{"Cable", "Graph"}));
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0]->GetElementType(), REPORT_CORRECTION_TABLE);
    // The restored link resolves to the cable's path from the root, which is what the source's
    // proxy held.
    EXPECT_EQ(ProxyPath(infos[0]), m_pCable->sGetPathFromRoot());
    EXPECT_EQ(infos[1]->GetElementType(), REPORT_GRAPH);
    EXPECT_EQ(Lines(restored.sGetRichEditItemDesc("Graph")).front(), "Final scan");
}

TEST_F(ReportProcessTest, PrintingGoesThroughTheInstalledPrinterOnTheApplicationsPaper)
{
    CRecordingPrinter printer;
    // The application's paper and margins, not defaults, must reach the printer. 11906 x 16838
    // twips is A4.
    m_app.m_paper = {11906, 16838};
    m_app.m_margins = {1000, 1100, 1200, 1300};
    CReportProcess* report = AddReport({});
    report->SetReportTitle("T");
    // Start composes the whole report and hands exactly that text to the installed printer. No
    // message box is shown when printing succeeds.
    report->Start();
    ASSERT_EQ(printer.m_printed.size(), 1u);
    EXPECT_EQ(printer.m_printed[0], report->sGetAllReport());
    EXPECT_EQ(printer.m_paper, m_app.m_paper);
    EXPECT_EQ(printer.m_margins, m_app.m_margins);
    EXPECT_TRUE(m_messages.GetShown().empty());
}

// A report that is neither printed nor written says why, and the process
// ends with a false status instead of throwing.
TEST_F(ReportProcessTest, FailuresAreReportedWithTheirReason)
{
    struct Case
    {
        const char* what;
        std::function<void(CReportProcess&)> prepare;
        unsigned int id;
        const char* reason;
    };
    // A path inside a folder that is never created, so writing the file fails.
    const std::string missing = (m_folder.Path() / "no such folder" / "r.rtf").string();
    const Case cases[] = {
        {"no printer", [](CReportProcess&) {}, 11061, "No printer is available."},
        {"file in a missing folder",
         [&](CReportProcess& p)
         {
             p.SetReportTarget(CReportProcess::REPORT_TO_FILE);
             p.SetFileName(missing.c_str());
         },
         IDS_FILE_NOT_SAVED, "No such file or directory"},
        {"no file name",
         [](CReportProcess& p) { p.SetReportTarget(CReportProcess::REPORT_TO_FILE); },
         IDS_FILE_NOT_SAVED, "No file name is given for the report."},
        {"composition fails",
         [this](CReportProcess& p)
         {
             p.SetReportedItems({"Graph"}, {Item(REPORT_GRAPH)});
             // The main window's handler throws on every message, so composing the graph item
             // fails and the exception text becomes the reason.
             m_mainWnd.SetHandler([](UINT, WPARAM, LPARAM) -> LRESULT
                                  { throw std::runtime_error("view is gone"); });
         },
         11060, "view is gone"},
    };
    for (const Case& c : cases)
    {
        // Boxes accumulate across the cases, so each case counts only those shown after this
        // point.
        const size_t before = m_messages.GetShown().size();
        CReportProcess* report = AddReport({});
        c.prepare(*report);
        // bStartReport and Start each show one box for the failure, hence two per case. Only the
        // first is checked for its id and reason.
        EXPECT_FALSE(report->bStartReport()) << c.what;
        EXPECT_NO_THROW(report->Start()) << c.what;
        const std::vector<CRecordingUserMessages::Shown> shown = m_messages.GetShown();
        ASSERT_EQ(shown.size(), before + 2) << c.what;
        EXPECT_EQ(shown[before].request.nId, c.id) << c.what;
        EXPECT_NE(shown[before].request.sText.Find(c.reason), -1)
            << c.what << ": " << shown[before].request.sText;
    }
    // A failed write must not create the missing folder.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// A stored file name from a test file does not overwrite an existing file
// unless the user chose that file or agrees now.
TEST_F(ReportProcessTest, ExistingFileIsReplacedOnlyWithTheUsersConsent)
{
    struct Case
    {
        const char* what;
        const char* file;
        bool exists;
        bool chosen; // by the user's file choice
        int answer;  // to the question; 0: no question expected
        bool written;
    };
    // The cases share the folder and run in order. "agreed before" reuses b.rtf after consent was
    // given in "agreed", so no second question may be shown.
    const Case cases[] = {
        {"refused", "a.rtf", true, false, IDNO, false},
        {"agreed", "b.rtf", true, false, IDYES, true},
        {"agreed before", "b.rtf", true, false, 0, true},
        {"chosen", "c.rtf", true, true, 0, true},
        {"new file", "d.rtf", false, false, 0, true},
    };
    for (const Case& c : cases)
    {
        const std::filesystem::path file = m_folder.Path() / c.file;
        if (c.exists)
            m_folder.WriteFile(c.file, "old");
        if (c.chosen)
            CReportProcess::ChooseReportFile(file.string().c_str());
        if (c.answer != 0)
            m_messages.AnswerBox(c.answer);
        const size_t before = m_messages.GetShown().size();
        CReportProcess* report = AddReport({});
        report->SetReportTarget(CReportProcess::REPORT_TO_FILE);
        report->SetFileName(file.string().c_str());

        EXPECT_EQ(report->bStartReport(), c.written) << c.what;
        // A refused replacement leaves the file's old contents. Every other case leaves exactly
        // the composed report.
        EXPECT_EQ(ReadWhole(file), c.written ? report->sGetAllReport().str() : "old") << c.what;
        const std::vector<CRecordingUserMessages::Shown> shown = m_messages.GetShown();
        // Exactly one box, the replace question, appears when an answer was queued, and none
        // otherwise.
        ASSERT_EQ(shown.size(), before + (c.answer != 0 ? 1 : 0)) << c.what;
        if (c.answer != 0)
        {
            EXPECT_EQ(shown.back().request.nId, IDS_REPLACE_FILE) << c.what;
        }
    }
}
