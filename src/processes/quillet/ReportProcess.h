#pragma once
// CReportProcess: the step of a test that turns the test's results and
// settings into one rich-text document and prints it or writes it to a
// rich-text file. It runs in a test sequence on the worker thread, or as the
// test's interactive report on the user-interface thread (the report dialog
// stores its test with SetSession and sets the interactive flag).
//
// Stored columns after those of CProcess, in this order: "Header", "Footer"
// (string; stored and edited only), "Page Break" (bool; stored and edited
// only), "Report To" (REPORT_TARGET), "File Name" (string), "Reported
// Items" (the item titles, an embedded vector of strings), "Reported Item
// Types" (an embedded vector of CReportInfo, one a title, in the same
// order; owned by the process), "First Description" and "Second
// Description" (embedded vectors of strings: item titles and their
// descriptions, in pairs), "Report Title" (string). Not stored: the last
// composed document (RTF), the test of an interactive report (not owned)
// and the description lookup (title to description, built from the two
// description vectors, the first pair of a title winning).
//
// The document is composed with the rich-text model (richtext/RichText.h),
// which needs no user interface, so it is composed on the calling thread;
// only printing goes to the user-interface thread (IReportPrinter), and the
// graph and list views are asked for their rich text by synchronous
// messages to the main window. The composition members are in
// ReportComposition.cpp.
//
// Failures: a report that cannot be composed, printed or written is
// reported to the user with its reason and the process ends with a false
// status (bStartReport); a sequence goes on with its next step. A report
// file that exists and that the user did not choose in this run of the
// program (ChooseReportFile) is replaced only after the user agreed.
//
// Threads: the settings are edited on the user-interface thread while no
// run is going; a run uses the process on the thread that runs it.

#include "ordovan/Process.h"
#include "platform/String.h"
#include "processes/quillet/ReportInfo.h"
#include "support/PersistsObjVector.h"
#include "support/PersistsVector.h"

#include <vector>

class CDevice;
class CSequence;
class CSession;

class CReportProcess : public CProcess
{
    DECLARE_DYNCREATE(CReportProcess)

public:
    static constexpr WORD CLASS_ID = 20;

    enum REPORT_TARGET
    {
        REPORT_TO_PRINTER = 0,
        REPORT_TO_FILE = 1 // and any other value
    };

    // No items, no title, to the printer; unless basePart the stored members
    // are registered.
    explicit CReportProcess(bool basePart = false);
    // The settings, the items (each record cloned), the titles and
    // descriptions; no test stored and an empty last document.
    CReportProcess(const CReportProcess& other, bool basePart = false);
    // The process owns its item records: it is copied by cloning only.
    CReportProcess& operator=(const CReportProcess&) = delete;
    ~CReportProcess() override;

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }
    CTreeNode* pClone() const override;

    // Deletes every item record and empties the items and the descriptions.
    void CleanReportInfo();

    // Each setter marks the process dirty when the value differs.
    void SetHeader(const CString& header);
    void SetFooter(const CString& footer);
    void SetReportTitle(const CString& title);
    void SetFileName(const CString& fileName);
    void SetPageBreak(bool pageBreak);
    void SetReportTarget(REPORT_TARGET target);
    CString sGetHeader() const { return m_strHeader; }
    CString sGetFooter() const { return m_strFooter; }
    CString sGetReportTitle() const { return m_strReportTitle; }
    CString sGetFileName() const { return m_strFileName; }
    bool bGetPageBreak() const { return m_bPageBreak; }
    REPORT_TARGET eGetReportTarget() const { return static_cast<REPORT_TARGET>(m_nReportTo); }

    // Replaces the items (CleanReportInfo first, which also empties the
    // descriptions): titles and records in parallel, the process taking
    // ownership of the records. Lists of different lengths are cut to the
    // shorter; the records beyond it are deleted. The same titles with the
    // same element types are no change: the records held stay, the new ones
    // are deleted. A change the change gate refuses deletes the new records
    // and leaves the items as they were.
    void SetReportedItems(const std::vector<CString>& titles,
                          const std::vector<CReportInfo*>& infos);
    // Copies the titles and the record pointers out; the records stay the
    // process's (valid until the next SetReportedItems or CleanReportInfo).
    void GetReportedItems(std::vector<CString>& titles, std::vector<CReportInfo*>& infos) const;
    // Replaces the descriptions (names and descriptions in parallel) unless
    // the change gate refuses a change; no dirty mark.
    void SetItemDescriptions(const std::vector<CString>& names,
                             const std::vector<CString>& descriptions);
    void GetItemDescriptions(std::vector<CString>& names, std::vector<CString>& descriptions) const;

    // The test of an interactive report (not owned); null for none.
    void SetSession(CSession* session) { m_pSession = session; }

    // Composes the report and prints it or writes it to File Name.
    void Start() override;
    // As Start; false (after telling the user why) when the report was
    // neither printed nor written.
    bool bStartReport();
    // Composes only; exceptions reach the caller, which then takes the
    // document with sGetAllReport.
    void PreviewStart();
    // Composes the document and keeps it as the last document.
    void CollectAllReport();
    // The last document (RTF); empty before the first composition.
    CString sGetAllReport() const { return m_strAllReport; }
    // Prints the last document on the application's paper and margins;
    // false (after telling the user why) when it was not printed.
    bool ReportToPrinter();
    // Writes the last document to the file, replacing it only as a whole;
    // false (after telling the user why, or when the user refused to
    // replace an existing file) when it was not written.
    bool ReportToFile(const CString& fileName);

    // Notes that the user chose this file for a report (the report dialog's
    // file choice), so that a report replaces it without asking. Any thread.
    static void ChooseReportFile(const CString& fileName);

    void Stop() override {}
    void Pause() override {}
    void CheckResources() override {}
    long lGetExecutionTime() override { return 1; }

    // --- Composition (each piece is a rich-text document, RTF) -----------
    CString sCreateRichEditMainTitle(const CString& title);
    CString sCreateRichEditItemTitle(const CString& title);
    CString sCreateRichEditBlankLines(int count);
    CString sGetRichEditNull();
    CString sGetRichEditItemDesc(const CString& title);
    CString sGetSnapshotReport(const CString& name);
    CString sGetEquipmentTableReport();
    CString sFormatEquipmentTable(const std::vector<CDevice*>& devices);
    CString sGetCorrectionReport(const CString& title, const CReportInfo& info);
    CString sGetLimitLinesReport();
    CString sGetTestHeader();
    CString sGetCurrentList();
    CString sGetCurrentGraph();
    CString sGetSignalPathsAndDevices();
    CString sGetSignalPaths();
    // The test header, limit lines and signal paths of the owning (or
    // current) test, also for an interactive report.
    CString sGetSetupSummary();
    CString sGetOverallTestInfo();
    // The settings of the measuring processes before this one in the
    // sequence, at that indent level.
    CString sGetTestSequenceSettings(int level);
    // The processes of the sequence with their sub-nodes' names.
    CString sGetTestSequenceReport();

protected:
    void CreateProps(bool force) override;

private:
    void Init(bool basePart);
    // The test the composition reads: the stored one of an interactive
    // report, else the owning or current test.
    CSession* pGetReportSession();
    // The sequence of the owning (or current) test; null when none.
    CSequence* pGetOwnSequence();
    // The content of one item by its element type.
    CString sGetItemContent(const CString& title, const CReportInfo& info);
    // The report text (level 0) of a process of the test, empty for none.
    static CString sGetProcessReport(const CProcess* process);
    // The names of the test's limit lines or signal paths, a line each.
    static CString sNameLines(const std::vector<CString>& names);
    // Asks the main window for the rich text of a view (35056 or 35057).
    static CString sAskMainWindow(UINT message);
    // Whether the file may be written: it does not exist, the user chose it,
    // or the user agrees now to replace it.
    static bool bMayReplace(const CString& fileName);
    // Whether titles and infos hold the items held now.
    bool bHoldsItems(const std::vector<CString>& titles,
                     const std::vector<CReportInfo*>& infos) const;

    CString m_strHeader;
    CString m_strFooter;
    bool m_bPageBreak = false;
    int m_nReportTo = REPORT_TO_PRINTER;
    CString m_strFileName;
    CPersistsObjVector<CString, 41> m_ReportedItems;
    CPersistsVector<CReportInfo*, 68> m_ReportedItemTypes;
    CPersistsObjVector<CString, 41> m_FirstDescription;
    CPersistsObjVector<CString, 41> m_SecondDescription;
    CString m_strReportTitle;

    CString m_strAllReport;
    CSession* m_pSession = nullptr;
};
