#pragma once
// The scene of the signal-list capture and snapshot tests and of their
// picture command: a default test installed as the application's, with the
// limit line "Class B" (flat 40 dBuV over 30 to 1000 MHz), and the signal-list
// view on it, known to the application as its list view; and the paragraphs
// of a rich text read back. Header-only and without the test framework, so
// the picture command uses it too. The English texts must be loaded first.

#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "processes/rostel/ListSettingsProcess.h"
#include "richtext/RichText.h"
#include "richtext/RtfReader.h"
#include "support/LimitLine.h"
#include "support/Segment.h"
#include "testsupport/FakeApplication.h"
#include "units/Units.h"
#include "vistal/DefaultTrees.h"
#include "vistal/ui/signallist/SignalListView.h"

#include <memory>
#include <string>
#include <vector>

class SnapshotScene
{
public:
    SnapshotScene()
    {
        m_pTest.reset(pCreateDefaultTestSetup());
        m_app.m_pSession = m_pTest.get();
        auto* line = new CLimitLine("Class B", "B", INTERPOLATION_LINEAR, INTERPOLATION_LOG,
                                    FREQ_MHZ, AMP_DBUV, 0);
        line->Insert(CSegment(30.0, 40.0f, 1000.0, 40.0f));
        m_pTest->Insert(line);
        m_pView = std::make_unique<CSignalListView>();
        m_pView->resize(900, 300);
        m_app.m_pListView = m_pView.get();
    }
    ~SnapshotScene()
    {
        m_app.m_pListView = nullptr;
        m_pView.reset();
        m_app.m_pSession = nullptr;
    }
    SnapshotScene(const SnapshotScene&) = delete;
    SnapshotScene& operator=(const SnapshotScene&) = delete;

    CSession& Test() { return *m_pTest; }
    CSignalListView& View() { return *m_pView; }
    CFakeApplication& App() { return m_app; }
    CListSettings& Settings()
    {
        return static_cast<CListSettingsProcess*>(m_pTest->pGetInteractiveRosteless())
            ->GetListSettings();
    }

    // The shown columns, in order (applied by Show).
    void SetColumns(const std::vector<int>& columns)
    {
        while (!Settings().GetColumnNames().empty())
            Settings().RemoveColumnNameAt(0);
        for (int column : columns)
            Settings().InsertColumnNameAt(99, static_cast<COLUMN_NAMES>(column));
    }
    // A user column reading the limit line "Class B" with that detector.
    void DefineLimitColumn(int column, const char* header, DETECTOR detector)
    {
        CListUserData* data = Settings().pGetUserData(static_cast<COLUMN_NAMES>(column));
        data->SetHeaderName(header);
        data->SetLimitLine("Class B");
        data->SetDetector(detector);
    }
    CSignal* Add(double hz, float peakDbm, const char* comment = "")
    {
        auto* signal = new CSignal(hz, peakDbm);
        signal->SetComment(comment);
        return m_pTest->pGetSignalList()->Insert(signal, nullptr);
    }
    // The test's signals shown with the settings as they are now.
    void Show() { m_pView->AttachTest(m_pTest.get()); }

private:
    CFakeApplication m_app;
    std::unique_ptr<CSession> m_pTest;
    std::unique_ptr<CSignalListView> m_pView;
};

// A rich text read back: per paragraph its text (tabs as '\t'), whether it
// starts bold, and its tab stops.
struct ReadParagraph
{
    std::string text;
    bool bBold = false;
    std::vector<int> stops;
};

inline std::vector<ReadParagraph> ReadBack(const CString& rtf)
{
    CRichText document;
    if (CRtfReader().eRead(rtf.str(), document) != CRtfReader::RTF_OK)
        return {};
    std::vector<ReadParagraph> paragraphs;
    for (const CRichParagraph& p : document.GetParagraphs())
    {
        ReadParagraph read;
        for (const CRichRun& run : p.runs)
            read.text += run.bIsPicture() ? std::string("[picture]") : run.sText.str();
        read.bBold = !p.runs.empty() && p.runs.front().format.bBold;
        read.stops = p.format.tabStops;
        paragraphs.push_back(read);
    }
    return paragraphs;
}
