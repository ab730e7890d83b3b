/*
 * Supplies the shared setup for the report tests. The constructor builds the device library first
 * and then the session that links to it. It then installs the fake main window and the session in
 * the application object, and the destructor clears both again. Helper functions create report
 * records, proxy links and devices, while Read and Lines turn composed RTF into a parsed document
 * and one string per paragraph for comparison.
 */
#pragma once
// A prepared test for the report tests, composed headless on the test's own
// thread: a resource library with a cable (correction table, model, serial
// number, calibration dates), an antenna and a LISN (calibrated at 9:30); a
// test that links to them from its signal path "Path 1" (the LISN's link
// disabled) and holds a second, empty path "Path 2", two limit lines, a
// filled-in header, a snapshot with a picture, an interactive sweep and an
// interactive signal measurement. A
// main window answers the graph and list requests with small documents;
// message boxes are recorded.

#include "devices/Device.h"
#include "devices/DeviceFolder.h"
#include "devices/MeasurementResources.h"
#include "devices/ProxyNode.h"
#include "devices/SignalPath.h"
#include "devices/TestResourceFolder.h"
#include "lexicon/Lexicon.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "processes/quillet/ReportProcess.h"
#include "processes/rangor/CompositeSweepProcess.h"
#include "processes/tallier/MeasureProcess.h"
#include "richtext/RichText.h"
#include "support/FreqAmp.h"
#include "support/LimitLine.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/RecordingTarget.h"
#include "testsupport/RecordingUserMessages.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace report_test
{
// A 1 x 1 pixel PNG file.
inline const std::vector<unsigned char> PNG_1X1 = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
    0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
    0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99,
    0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// A document read from RTF (empty when it cannot be read).
inline CRichText Read(const CString& rtf)
{
    // A parse failure is recorded as a test failure showing the first 200 characters of the input.
    // The document is still returned so that the caller's checks go on.
    CRichText document;
    EXPECT_TRUE(document.SetTextRTF(rtf)) << rtf.str().substr(0, 200);
    return document;
}

// The text of each paragraph of a document.
inline std::vector<std::string> Lines(const CRichText& document)
{
    std::vector<std::string> lines;
    for (const CRichParagraph& paragraph : document.GetParagraphs())
    {
        std::string line;
        for (const CRichRun& run : paragraph.runs)
            line += run.bIsPicture() ? std::string("<picture>") : run.sText.str();
        lines.push_back(line);
    }
    return lines;
}

inline std::vector<std::string> Lines(const CString& rtf)
{
    return Lines(Read(rtf));
}
} // namespace report_test

class ReportFixture : public ::testing::Test
{
protected:
    // Set once for the whole suite. A failure stops the suite, and every expected string in the
    // tests uses the English labels.
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    ReportFixture()
    {
        // The library must exist first, because BuildTest links the path to its devices and gives
        // the session the library.
        BuildLibrary();
        BuildTest();
        // The handler writes a one-line RTF document into the CString that lParam points to for
        // graph and list requests. Other messages get 0 and no reply.
        m_mainWnd.SetHandler(
            [this](UINT message, WPARAM, LPARAM lParam)
            {
                if (message == WM_GET_GRAPH_RTF || message == WM_GET_LIST_RTF)
                    *reinterpret_cast<CString*>(lParam) =
                        Piece(message == WM_GET_GRAPH_RTF ? "Graph view" : "List view");
                return LRESULT(0);
            });
        // The application object points at members of this fixture, which is why the destructor
        // clears both pointers.
        m_app.m_pMainWnd = &m_mainWnd;
        m_app.m_pSession = m_pSession.get();
    }

    ~ReportFixture() override
    {
        m_app.m_pSession = nullptr;
        m_app.m_pMainWnd = nullptr;
    }

    // A one-line document.
    static CString Piece(const char* text)
    {
        CRichText piece;
        piece.AppendText(text);
        return piece.GetTextRTF();
    }

    // A report process of the test's sequence (owned by the sequence).
    CReportProcess* AddReport(const std::vector<std::pair<CString, CReportInfo*>>& items)
    {
        // SetReportedItems takes the titles and records as parallel lists in the same order.
        auto* report = new CReportProcess;
        report->SetName("Report");
        std::vector<CString> titles;
        std::vector<CReportInfo*> infos;
        for (const auto& [title, info] : items)
        {
            titles.push_back(title);
            infos.push_back(info);
        }
        report->SetReportedItems(titles, infos);
        m_pSession->pGetSequence()->AddSubNode(report);
        return report;
    }

    // A record of an element type without element info.
    static CReportInfo* Item(int type) { return new CReportInfo(type, nullptr); }
    // A correction-table record linking the library device.
    static CReportInfo* CorrectionItem(CTreeNode* device)
    {
        // The record holds a proxy link to the device, not the device itself.
        return new CReportInfo(REPORT_CORRECTION_TABLE, Link(device));
    }

    static CProxyNode* Link(CTreeNode* node)
    {
        auto* link = new CProxyNode;
        // The link stores both the node and its path from the root of its tree.
        link->SetResourceNode(node, node->sGetPathFromRoot());
        return link;
    }

    CDevice* AddDevice(const char* folder, const char* name, unsigned int type)
    {
        auto* device = new CDevice;
        device->SetName(name);
        device->SetType(type);
        // The folder is found by a path below the Equipment folder, written with ^ between the
        // levels, using CTreeNode's lookup.
        m_library.CTreeNode::pGetNodeFromPath(CString("Equipment^") + folder, 0, 0)
            ->AddSubNode(device);
        return device;
    }

    // m_app is declared first, so it is destroyed after every member it refers to.
    CFakeApplication m_app;
    CRecordingUserMessages m_messages;
    CRecordingTarget m_mainWnd;
    CMeasurementResources m_library;
    std::unique_ptr<CSession> m_pSession = std::make_unique<CSession>(false);
    // These point at devices held in the library's folders; the tests use them to make links and
    // to check rows.
    CDevice* m_pCable = nullptr;
    CDevice* m_pAntenna = nullptr;
    CDevice* m_pLisn = nullptr;
    // The interactive sweep handed to the session.
    CCompositeSweepProcess* m_pSweep = nullptr;

private:
    void BuildLibrary()
    {
        m_library.SetName("System Resources");
        // Each folder is given a type; each device folder takes the device kind it holds.
        CTreeNode* equipment = AddFolder(&m_library, new CFolder, "Equipment", 337);
        AddFolder(equipment, new CDeviceFolder, "Cables", CDevice::TYPE_CABLE);
        AddFolder(equipment, new CDeviceFolder, "Antennas", CDevice::TYPE_ANTENNA);
        AddFolder(equipment, new CDeviceFolder, "LISNs", CDevice::TYPE_LISN);
        m_pCable = AddDevice("Cables", "Cable 1", CDevice::TYPE_CABLE);
        m_pCable->SetModel("RG-214");
        m_pCable->SetSerialNumber("SN-0042");
        m_pCable->SetCalDateTime(COleDateTime(2026, 3, 1, 0, 0, 0));
        m_pCable->SetCalDueDateTime(COleDateTime(2027, 3, 1, 0, 0, 0));
        // The cable gets two correction points and the antenna one. The LISN gets none, yet its
        // correction item still yields content in the tests.
        m_pCable->pGetAmpCorrection()->Insert(CFreqAmp(1e6, 1.5f, false));
        m_pCable->pGetAmpCorrection()->Insert(CFreqAmp(1e9, 4.5f, false));
        m_pAntenna = AddDevice("Antennas", "Bilog", CDevice::TYPE_ANTENNA);
        m_pAntenna->pGetAmpCorrection()->Insert(CFreqAmp(30e6, 18.0f, false));
        m_pLisn = AddDevice("LISNs", "LISN 1", CDevice::TYPE_LISN);
        for (CDevice* device : {m_pAntenna, m_pLisn})
        {
            // The antenna and the LISN share calibration times, which is why ANTENNA_ROW and
            // LISN_ROW use the same dates.
            device->SetCalDateTime(COleDateTime(2026, 6, 15, 9, 30, 0));
            device->SetCalDueDateTime(COleDateTime(2027, 6, 15, 0, 0, 0));
        }
    }

    void BuildTest()
    {
        CSession& test = *m_pSession;
        test.SetResources(&m_library);
        test.SetNotes("Conducted and radiated emissions");
        test.SetSetupName("Bench setup");
        test.SetCustomerName("Acme");
        test.SetProjectNumber("P-17");
        test.SetOperatorName("Kim");
        test.SetEUTDescription("Power supply");
        test.SetCreatedDateTime(COleDateTime(2026, 12, 1, 0, 0, 0));
        test.SetModifiedDateTime(COleDateTime(2026, 12, 2, 0, 0, 0));

        auto* paths = new CTestResourceFolder;
        paths->SetName("Signal Paths");
        test.SetPaths(paths);
        auto* path = new CSignalPath;
        path->SetName("Path 1");
        path->SetType(368);
        CProxyNode* lisnLink = Link(m_pLisn);
        // The casts give the initializer list one element type, and the links are added through
        // CFolder's AddSubNode.
        for (CTreeNode* node :
             {static_cast<CTreeNode*>(Link(m_pCable)), static_cast<CTreeNode*>(Link(m_pAntenna)),
              static_cast<CTreeNode*>(lisnLink)})
            path->CFolder::AddSubNode(node);
        // The LISN link is disabled after being added, so it stays in the path and still appears
        // in the equipment table.
        lisnLink->Enable(false);
        paths->AddSubNode(path);
        auto* empty = new CSignalPath;
        empty->SetName("Path 2");
        empty->SetType(368);
        paths->AddSubNode(empty);

        auto* lines = new CTestResourceFolder;
        lines->SetName("Limit Lines");
        test.SetLimitLines(lines);
        for (const char* name : {"Class B QP", "Class B AV"})
        {
            auto* line = new CLimitLine;
            line->SetName(name);
            // Limit lines are inserted through the session rather than added to the folder
            // directly.
            test.Insert(line);
        }

        CRichText snapshot;
        snapshot.AppendText("Snapshot of the scan");
        snapshot.PutReturn(1);
        // This picture becomes the <picture> line of the report's Scan 1 item.
        snapshot.AppendPicture(report_test::PNG_1X1, 1440, 1440);
        test.InsertSnapshot("Scan 1", snapshot.GetTextRTF());

        m_pSweep = new CCompositeSweepProcess;
        m_pSweep->SetName("Sweep");
        m_pSweep->SetOutputTraceName("Scan");
        m_pSweep->SetNumSweeps(3);
        // The Sweep and Measure items of the report describe these interactive processes, so three
        // sweeps show as "Number of Sweeps: 3".
        test.SetInteractiveCompositeSweep(m_pSweep);
        auto* measure = new CMeasureProcess;
        measure->SetName("Measure");
        test.SetInteractiveMeasure(measure);
        // The sequence is set last and starts empty; AddReport and the tests append processes to
        // it.
        test.SetSequence(new CSequence(false));
    }

    static CTreeNode* AddFolder(CTreeNode* parent, CFolder* folder, const char* name,
                                unsigned int type)
    {
        folder->SetName(name);
        folder->SetType(type);
        // The folder is returned so callers can nest further folders under it.
        parent->AddSubNode(folder);
        return folder;
    }
};
