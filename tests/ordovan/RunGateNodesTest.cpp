// The run gate in the test's nodes: while a run is active (working or
// paused), a change of the steps, bands, process settings, limit lines,
// equipment, signal paths or corrections from the user-interface thread is
// refused where the node is changed, with one 3526 for the whole action; the
// run's worker changes them, and so does anyone once the run has ended.

#include "NodeHelpers.h"
#include "RunFixture.h"

#include "devices/Device.h"
#include "devices/EMIReceiver.h"
#include "devices/MeasurementResources.h"
#include "devices/ProxyNode.h"
#include "devices/SignalPath.h"
#include "devices/TestResourceFolder.h"
#include "ordovan/MeasurementProcess.h"
#include "ordovan/RunGate.h"
#include "persist/DB.h"
#include "processes/askel/PromptProcess.h"
#include "processes/bidder/CommandProcess.h"
#include "processes/pekkel/TraceToRosteless.h"
#include "processes/plottel/TraceMathProcess.h"
#include "processes/quillet/ReportInfo.h"
#include "processes/quillet/ReportProcess.h"
#include "processes/snapwell/CaptureProcess.h"
#include "support/AmpCorrection.h"
#include "support/Folder.h"
#include "support/LimitLine.h"
#include "testsupport/TempDatabase.h"

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// A measurement step that no run starts (it is disabled): it holds a band
// and its settings.
class CIdleMeasurement : public CMeasurementProcess
{
public:
    CIdleMeasurement() : CMeasurementProcess(0, "Measure", false, "first") {}
    // The overrides do nothing, so this step measures nothing and serves only as the holder of a
    // band and of the settings that the changes alter.
    void ApplyInteractiveBand(CBand&, CBand&) override {}
    void MeasureBand(CBand*) override {}
    void CheckResources() override {}
    long lGetExecutionTime() override { return 0; }
};

// Each name is followed by ";", so {"A", "B"} gives "A;B;" and an empty list gives "". Comparing
// two joined strings shows an insertion, a removal or a change of order.
std::string Joined(const std::vector<std::string>& names)
{
    std::string all;
    for (const std::string& name : names)
        all += name + ";";
    return all;
}

// Uses the same format as the overload above, for the lists of report items and trace names that a
// step returns as CString.
std::string Joined(const std::vector<CString>& names)
{
    std::string all;
    for (const CString& name : names)
        all += name.str() + ";";
    return all;
}

// A text of its own for each round.
CString Numbered(const char* text, int round)
{
    // Numbered("Item ", 2) gives "Item 2", so each round writes values that differ from those of
    // the round before, and a change that is taken always shows in its look.
    return CString(text) + std::to_string(round).c_str();
}

// One change a user could try during a run: round gives each try its own
// values; look shows what the change would alter.
struct Change
{
    const char* name;
    // Performs the change, using the round number to pick values that the node does not hold yet.
    std::function<void(int round)> make;
    // Returns a snapshot of what the change would alter, as a string; it is read before and after
    // make.
    std::function<std::string()> look;
};

// Whether each change altered what it looks at.
std::vector<bool> Apply(const std::vector<Change>& changes, int round,
                        const std::function<void(const Change&)>& afterEach = {})
{
    // One flag per change, in the order of changes, so flags and names can be matched by index.
    std::vector<bool> changed;
    for (const Change& change : changes)
    {
        const std::string before = change.look();
        change.make(round);
        // Comparing snapshots, rather than relying on a setter's result, catches a refusal even
        // where the setter returns nothing.
        changed.push_back(change.look() != before);
        // afterEach runs after the comparison, so the pending messages it delivers cannot alter
        // the recorded result.
        if (afterEach)
            afterEach(change);
    }
    return changed;
}

// Offers the node to the folder, which owns it unless it refused.
void Offer(CTreeNode& folder, std::unique_ptr<CTreeNode> node)
{
    // If the folder refuses, the unique_ptr still owns the node and deletes it on return. Only an
    // accepted node is released to the folder.
    if (folder.AddSubNode(node.get()))
        node.release();
}

class RunGateNodes : public RunFixture
{
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        // Gate breaches are recorded rather than handled as before. The previous handler is kept
        // so that TearDown can put it back for other tests.
        m_previousHandler =
            run_gate::SetBreachHandler([this](const std::string& what) { Breach(what); });

        // "A", with three segments, is the only enabled step, so it is what the run executes. The
        // test holds it at segment 1 and lets the worker make its changes in segment 2.
        m_pStep = pAddProcess("A", 3);
        // X and Y are the pair that "move a step" swaps. R0 to R3 give one step to remove for each
        // round, 0 to 3. Being disabled, the run never starts them.
        for (const char* name : {"X", "Y", "R0", "R1", "R2", "R3"})
            pAddProcess(name, 1, false);
        // The measurement step and its band are the targets of the rename, band and
        // process-setting changes.
        m_pMeasure = new CIdleMeasurement;
        m_pSequence->AddSubNode(m_pMeasure);
        m_pBand = new CBand;
        m_pBand->SetName("Band");
        m_pMeasure->AddSubNode(m_pBand);
        m_pCommand = pAddIdle<CCommandProcess>();
        m_pPrompt = pAddIdle<CPromptProcess>();
        m_pCapture = pAddIdle<CCaptureProcess>();
        m_pReport = pAddIdle<CReportProcess>();
        m_pTraceMath = pAddIdle<CTraceMathProcess>();
        m_pTraceToList = pAddIdle<CTraceToRosteless>();

        // Limit lines: "Class B" is a real line whose margin, colour and segments get changed;
        // "Class A" is a link with no resource, whose embedded copy gets replaced.
        auto* lines = new CTestResourceFolder;
        m_pLine = new CLimitLine;
        m_pLine->SetName("Class B");
        m_pLine->Insert(CSegment(30e6, 40.0f, 230e6, 40.0f));
        lines->AddSubNode(m_pLine);
        m_pLink = new CProxyNode;
        m_pLink->SetName("Class A");
        lines->AddSubNode(m_pLink);
        m_pSession->SetLimitLines(lines);

        // Equipment: the antenna device, whose make and correction table get changed, sits in an
        // "Antennas" subfolder, as the receiver sits in "Receivers".
        auto* equipment = new CTestResourceFolder;
        auto* antennas = new CTestResourceFolder;
        antennas->SetName("Antennas");
        m_pDevice = new CDevice;
        m_pDevice->SetName("Antenna");
        antennas->AddSubNode(m_pDevice);
        equipment->AddSubNode(antennas);
        m_pSession->SetEquipment(equipment);

        // The inner AddNamed returns the new "Receivers" folder, and the outer one puts the
        // receiver into it.
        m_pReceiver = AddNamed(*AddNamed(*equipment, new CTestResourceFolder, "Receivers"),
                               new CEMIReceiver, "Receiver");

        // Signal paths: "Path 1" gets devices added; "Path 3" is a link with its own copy of a
        // path; LinkTheLibrary adds a third link that reaches into the library.
        auto* paths = new CTestResourceFolder;
        m_pPath = new CSignalPath;
        m_pPath->SetName("Path 1");
        paths->AddSubNode(m_pPath);
        // A link holding a copy of a path, as a test read from its file does.
        auto* copy = new CSignalPath;
        m_pCopiedDevice = AddNamed(*copy, new CDevice, "Copied Cable");
        m_pCopyLink = AddNamed(*paths, new CProxyNode, "Path 3");
        m_pCopyLink->SetEmbeddedResource(copy, true);
        m_pSession->SetPaths(paths);
        LinkTheLibrary(*paths);
    }

    // A library whose path holds a link to a cable; the test links that path
    // without a copy, so the run reads the path and the cable in the library.
    void LinkTheLibrary(CTreeNode& paths)
    {
        // The fixture, not the session, owns the library; the session is only pointed at it.
        m_pLibrary = std::make_unique<CMeasurementResources>(false);
        auto* equipment = AddNamed(*m_pLibrary, new CFolder(false), "Equipment");
        m_pCables = AddNamed(*equipment, new CFolder(false), "Cables");
        m_pLibraryCable = AddNamed(*m_pCables, new CDevice, "Cable 1");
        auto* libraryPaths = AddNamed(*m_pLibrary, new CFolder(false), "Signal Paths");
        auto* path = AddNamed(*libraryPaths, new CSignalPath, "Path 2");
        auto* cableLink = new CProxyNode(false);
        // The link holds both the cable node and its path from the library's root.
        cableLink->SetResourceNode(m_pLibraryCable, m_pLibraryCable->sGetPathFromRoot());
        path->AddSubNode(cableLink);
        auto* pathLink = new CProxyNode(false);
        pathLink->SetResourceNode(path, path->sGetPathFromRoot());
        // The test's paths folder holds only this link, not the library path itself.
        paths.AddSubNode(pathLink);
        m_pSession->SetResources(m_pLibrary.get());
    }

    // A step of the type that no run starts (it is disabled).
    template <class T> T* pAddIdle()
    {
        // The step is default constructed and disabled, so the run still executes only "A", while
        // the step's settings remain open to change.
        auto* step = new T;
        step->Enable(false);
        m_pSequence->AddSubNode(step);
        return step;
    }

    void TearDown() override
    {
        // The handler is restored before the base TearDown deletes the session.
        run_gate::SetBreachHandler(m_previousHandler);
        RunFixture::TearDown();
        // The library is reset only after RunFixture::TearDown has deleted the session, so it
        // stays alive while the session that points to it is destroyed.
        m_pLibrary.reset();
    }

    void Breach(const std::string& what)
    {
        // The mutex lets the test read the list while another thread may be adding to it.
        std::lock_guard lock(m_breachMutex);
        m_breaches.push_back(what);
    }
    std::vector<std::string> Breaches()
    {
        std::lock_guard lock(m_breachMutex);
        return m_breaches;
    }

    std::vector<Change> Changes()
    {
        // Each entry of the list below reaches the test's nodes through a different setter, tree
        // operation or assignment, so a path that the gate misses shows up as a change that went
        // through.
        CSequence* sequence = m_pSequence;
        // One look serves insert, remove and move: the step names joined in order.
        const auto steps = [sequence] { return Joined(SubNodeNames(sequence)); };
        const auto number = [](double value) { return std::to_string(value); };
        return {
            {"insert a step",
             [sequence, this](int round)
             {
                 // The new step is disabled and named I<round>, so every round inserts a name the
                 // sequence does not hold yet.
                 auto step = std::make_unique<CScriptedProcess>("New", m_log, 1, false);
                 step->SetName(CString("I") + std::to_string(round).c_str());
                 Offer(*sequence, std::move(step));
             },
             steps},
            {"remove a step",
             [sequence](int round)
             {
                 // Removes R<round>. The node is deleted only if the sequence let it go; after a
                 // refusal it stays in the tree.
                 CTreeNode* step =
                     sequence->pGetSubNode(CString("R") + std::to_string(round).c_str(), 0, 0);
                 if (step && sequence->RemoveSubNode(step))
                     delete step;
             },
             steps},
            {"move a step",
             [sequence](int)
             {
                 const std::string names = Joined(SubNodeNames(sequence));
                 // Picks whichever of X and Y is currently the later one and moves it up. With
                 // "X;Y;" it moves Y, giving "Y;X;", so every accepted move swaps the pair again.
                 const char* later = names.find("X;") < names.find("Y;") ? "Y" : "X";
                 sequence->bMoveSubNodeUp(sequence->pGetSubNode(later, 0, 0));
             },
             steps},
            {"rename a step",
             [this](int round)
             { m_pMeasure->SetName(CString("Measure ") + std::to_string(round).c_str()); },
             [this] { return m_pMeasure->sGetName().str(); }},
            {"add a band", [this](int) { Offer(*m_pMeasure, std::make_unique<CBand>()); },
             [this] { return Joined(SubNodeNames(m_pMeasure)); }},
            {"change a band as its view stores it",
             [this](int round)
             {
                 // Scaled by round + 1: round 0 sets 1e6, 1e8 and 1e5, and round 1 doubles them,
                 // so no round repeats the values of the last.
                 m_pBand->SetStartFreq(1e6 * (round + 1));
                 m_pBand->SetStopFreq(1e8 * (round + 1));
                 m_pBand->SetSegmentSize(1e5 * (round + 1));
             },
             [this, number]
             {
                 return number(m_pBand->dGetStartFreq()) + number(m_pBand->dGetStopFreq()) +
                        number(m_pBand->dGetSegmentSize());
             }},
            {"enable a band", [this](int) { m_pBand->Enable(!m_pBand->bIsEnabled()); },
             [this] { return std::to_string(m_pBand->bIsEnabled()); }},
            {"change a process setting",
             [this](int round)
             { m_pMeasure->SetDescription(CString("setting ") + std::to_string(round).c_str()); },
             [this] { return m_pMeasure->sGetDescription().str(); }},
            {"change a limit line",
             [this](int round)
             {
                 // Margin and colour become round + 1, i.e. 1 in round 0 and 4 in round 3.
                 m_pLine->SetMargin(round + 1);
                 m_pLine->SetColor(static_cast<unsigned long>(round + 1));
             },
             [this] {
                 return std::to_string(m_pLine->nGetMargin()) + std::to_string(m_pLine->GetColor());
             }},
            {"change a limit line's segments",
             [this](int round)
             {
                 // The segments are cleared and one new segment is inserted, whose start of 1e6 ×
                 // (round + 1) the look reads. An empty line looks like "".
                 m_pLine->DeleteAll();
                 m_pLine->Insert(CSegment(1e6 * (round + 1), 50.0f, 3e7, 50.0f));
             },
             [this, number]
             {
                 const auto& segments = m_pLine->GetSegments();
                 return segments.empty() ? std::string()
                                         : number(segments.begin()->dGetStartFreq());
             }},
            {"replace a limit line",
             [this](int round)
             {
                 // The margin tells the new line from the one it replaces.
                 auto line = std::make_unique<CLimitLine>();
                 // The new line has the same name as the one it replaces, and the session's Insert
                 // decides whether to take it.
                 line->SetName("Class B");
                 line->SetMargin(100 + round);
                 // Only if the session takes the line does m_pLine follow it; otherwise the
                 // unique_ptr deletes the new line and the old one stays.
                 if (m_pSession->Insert(line.get()))
                     m_pLine = line.release();
             },
             [this]
             {
                 // Reads both the margin of the line that m_pLine points to and the names in the
                 // limit-line folder.
                 return std::to_string(m_pLine->nGetMargin()) +
                        Joined(SubNodeNames(m_pSession->pGetLimitLines()));
             }},
            {"change a device",
             [this](int round)
             { m_pDevice->SetMake(CString("Make ") + std::to_string(round).c_str()); },
             [this] { return m_pDevice->GetMake().str(); }},
            {"change a correction table",
             [this](int round)
             {
                 // Adds a point at 1e6 × (round + 1) and alternates the frequency scale with the
                 // parity of the round; the look is the point count and the scale.
                 CAmpCorrection& table = *m_pDevice->pGetAmpCorrection();
                 table.Insert(CFreqAmp(1e6 * (round + 1), 2.0f));
                 table.SetFreqScale(round % 2 ? INTERPOLATION_LINEAR : INTERPOLATION_LOG);
             },
             [this]
             {
                 const CAmpCorrection& table = *m_pDevice->pGetAmpCorrection();
                 return std::to_string(table.Count()) + std::to_string(table.eGetFreqScale());
             }},
            {"add a device to a signal path",
             [this](int) { Offer(*m_pPath, std::make_unique<CDevice>()); },
             [this] { return Joined(SubNodeNames(m_pPath)); }},
            {"change a bus command",
             [this](int round)
             {
                 // Six setters make up this one change, yet the test expects 3526 only once for
                 // it, which checks that one user action yields one message.
                 m_pCommand->SetCmd(Numbered("*RST;", round));
                 m_pCommand->SetBusId(Numbered("bus", round));
                 m_pCommand->SetBusType(Numbered("type", round));
                 m_pCommand->SetBusAddress(round + 1);
                 m_pCommand->SetDelayTime(round + 1);
                 m_pCommand->SetTerminator(Numbered("\\n", round));
             },
             [this]
             {
                 const CCommandProcess& step = *m_pCommand;
                 return step.sGetCmd().str() + step.sGetBusId().str() + step.sGetBusType().str() +
                        std::to_string(step.nGetBusAddress()) +
                        std::to_string(step.lGetDelayTime()) + step.sGetTerminator().str();
             }},
            {"change a prompt",
             [this](int round)
             {
                 m_pPrompt->SetMessage(Numbered("Turn the table ", round));
                 m_pPrompt->SetPrompt(Numbered("Prompt ", round));
                 // Odd rounds pick PROMPTSTYLE_OK and even rounds PROMPTSTYLE_CONTINUE_CANCEL;
                 // message and prompt change with the round anyway.
                 m_pPrompt->SetStyle(round % 2 ? PROMPTSTYLE_OK : PROMPTSTYLE_CONTINUE_CANCEL);
             },
             [this]
             {
                 return m_pPrompt->sGetMessage().str() + m_pPrompt->sGetPrompt().str() +
                        std::to_string(m_pPrompt->eGetStyle());
             }},
            {"change a capture",
             [this](int round)
             {
                 // Both flags are true in even rounds and false in odd ones; the snapshot name
                 // differs in every round.
                 m_pCapture->SetReportGraph(round % 2 == 0);
                 m_pCapture->SetReportList(round % 2 == 0);
                 m_pCapture->SetSnapshotName(Numbered("Snapshot ", round));
             },
             [this]
             {
                 return std::to_string(m_pCapture->bGetReportGraph()) +
                        std::to_string(m_pCapture->bGetReportList()) +
                        m_pCapture->sGetSnapshotName().str();
             }},
            {"change a report",
             [this](int round)
             {
                 m_pReport->SetHeader(Numbered("Header ", round));
                 m_pReport->SetFooter(Numbered("Footer ", round));
                 m_pReport->SetReportTitle(Numbered("Title ", round));
                 m_pReport->SetFileName(Numbered("report", round));
                 m_pReport->SetPageBreak(round % 2 == 0);
                 m_pReport->SetReportTarget(round % 2 ? CReportProcess::REPORT_TO_PRINTER
                                                      : CReportProcess::REPORT_TO_FILE);
                 // The item titles and descriptions are read back in the look; the CReportInfo
                 // pointers that GetReportedItems returns are not compared.
                 m_pReport->SetReportedItems({Numbered("Item ", round)},
                                             {new CReportInfo(REPORT_GRAPH, nullptr)});
                 m_pReport->SetItemDescriptions({Numbered("Item ", round)},
                                                {Numbered("About ", round)});
             },
             [this]
             {
                 const CReportProcess& step = *m_pReport;
                 std::vector<CString> titles, names, texts;
                 std::vector<CReportInfo*> infos;
                 step.GetReportedItems(titles, infos);
                 step.GetItemDescriptions(names, texts);
                 return step.sGetHeader().str() + step.sGetFooter().str() +
                        step.sGetReportTitle().str() + step.sGetFileName().str() +
                        std::to_string(step.bGetPageBreak()) +
                        std::to_string(step.eGetReportTarget()) + Joined(titles) + Joined(names) +
                        Joined(texts);
             }},
            {"change a trace math",
             [this](int round)
             {
                 CTraceMathProcess& step = *m_pTraceMath;
                 // Every setter of the step gets a round-specific value, including the list of
                 // min/max trace names.
                 step.SetCreateMaxTrace(round % 2 == 0);
                 step.SetCreateMinTrace(round % 2 == 0);
                 step.SetCreateDiffTrace(round % 2 == 0);
                 step.SetMaxTraceName(Numbered("Max ", round));
                 step.SetMinTraceName(Numbered("Min ", round));
                 step.SetDiffTraceName(Numbered("Diff ", round));
                 step.SetTraceAName(Numbered("A ", round));
                 step.SetTraceBName(Numbered("B ", round));
                 step.SetMaxTraceColor(static_cast<unsigned long>(round + 1));
                 step.SetMinTraceColor(static_cast<unsigned long>(round + 1));
                 step.SetDiffTraceColor(static_cast<unsigned long>(round + 1));
                 CTraceMathProcess::CNameVector names;
                 names.push_back(Numbered("Trace ", round));
                 step.SetMinMaxTraceNames(names);
             },
             [this]
             {
                 const CTraceMathProcess& step = *m_pTraceMath;
                 CTraceMathProcess::CNameVector names;
                 step.GetMinMaxTraceNames(names);
                 return std::to_string(step.bGetCreateMaxTrace()) +
                        std::to_string(step.bGetCreateMinTrace()) +
                        std::to_string(step.bGetCreateDiffTrace()) + step.sGetMaxTraceName().str() +
                        step.sGetMinTraceName().str() + step.sGetDiffTraceName().str() +
                        step.sGetTraceAName().str() + step.sGetTraceBName().str() +
                        std::to_string(step.GetMaxTraceColor()) +
                        std::to_string(step.GetMinTraceColor()) +
                        std::to_string(step.GetDiffTraceColor()) +
                        Joined(std::vector<CString>(names.begin(), names.end()));
             }},
            {"change a trace to list",
             [this](int round)
             {
                 CTraceToRosteless& step = *m_pTraceToList;
                 step.SetStartFreq(1e6 * (round + 1));
                 step.SetStopFreq(1e8 * (round + 1));
                 step.SetPeakExcursion(round + 1);
                 step.SetUseMargin(round % 2 == 0);
                 step.SetLimitLine(Numbered("Line ", round));
                 step.SetTraceNames({Numbered("Trace ", round)});
                 // In round 0 the margin for "Class B" becomes -1, in round 3 -4; the look reads
                 // it back through nGetMargin("Class B").
                 step.SetLimitMargin({CLimitMargin("Class B", true, -round - 1)});
             },
             [this, number]
             {
                 const CTraceToRosteless& step = *m_pTraceToList;
                 std::vector<CString> traces;
                 step.GetTraceNames(traces);
                 return number(step.dGetStartFreq()) + number(step.dGetStopFreq()) +
                        number(step.dGetPeakExcursion()) + std::to_string(step.bGetUseMargin()) +
                        step.sGetLimitLine().str() + Joined(traces) +
                        std::to_string(step.nGetMargin("Class B"));
             }},
            {"replace a link's embedded copy",
             [this](int round)
             {
                 // The old copy, if any, is deleted only after the link has accepted the new one.
                 // If the link refuses, the unique_ptr deletes the new copy and the old one stays.
                 CTreeNode* old = m_pLink->pGetEmbeddedResource();
                 auto copy = std::make_unique<CLimitLine>();
                 copy->SetName(CString("Copy ") + std::to_string(round).c_str());
                 if (!m_pLink->SetEmbeddedResource(copy.get(), true))
                     return;
                 copy.release();
                 delete old;
             },
             [this]
             {
                 const CTreeNode* copy = m_pLink->pGetEmbeddedResource();
                 // A link that holds no copy looks like "".
                 return copy ? copy->sGetName().str() : std::string();
             }},
            {"assign a limit line and a device from edited copies",
             [this](int round)
             {
                 // Changes the line and the device by copy constructing them, editing the copy and
                 // assigning it back, so the change reaches the test's nodes through operator=
                 // rather than a setter.
                 CLimitLine line(*m_pLine);
                 line.SetMargin(200 + round);
                 *m_pLine = line;
                 CDevice device(*m_pDevice);
                 device.SetModel(Numbered("Model ", round));
                 *m_pDevice = device;
             },
             [this]
             { return std::to_string(m_pLine->nGetMargin()) + m_pDevice->GetModel().str(); }},
            {"rename a link's embedded copy",
             [this](int round)
             { m_pCopyLink->pGetEmbeddedResource()->SetName(Numbered("Copy ", round)); },
             [this] { return m_pCopyLink->pGetEmbeddedResource()->sGetName().str(); }},
            {"change a device inside a link's copy",
             [this](int round) { m_pCopiedDevice->SetMake(Numbered("Make ", round)); },
             [this] { return m_pCopiedDevice->GetMake().str(); }},
            {"change a library device the test links",
             [this](int round) { m_pLibraryCable->SetModel(Numbered("Model ", round)); },
             [this] { return m_pLibraryCable->GetModel().str(); }},
            {"rename the library folder that holds it",
             [this](int round) { m_pCables->SetName(Numbered("Cables ", round)); },
             [this] { return m_pCables->sGetName().str(); }},
            {"change a receiver's address, bus and driver",
             [this](int round)
             {
                 // Only Data1 of the driver id is set, to round + 1; address and bus carry round +
                 // 1 as well.
                 GUID driver;
                 driver.Data1 = static_cast<std::uint32_t>(round + 1);
                 m_pReceiver->SetAddress(Numbered("", round + 1));
                 m_pReceiver->SetBusId(Numbered("GPIB", round + 1));
                 m_pReceiver->SetDriverID(driver);
             },
             [this]
             {
                 return m_pReceiver->GetAddress().str() + m_pReceiver->GetBusId().str() +
                        m_pReceiver->GetDriverID().ToString().str();
             }},
        };
    }

    run_gate::BreachHandler m_previousHandler;
    std::mutex m_breachMutex;
    std::vector<std::string> m_breaches;
    // The only enabled step, which holds the run at its gate and makes the worker's changes.
    CScriptedProcess* m_pStep = nullptr;
    CIdleMeasurement* m_pMeasure = nullptr;
    CBand* m_pBand = nullptr;
    CLimitLine* m_pLine = nullptr;
    CProxyNode* m_pLink = nullptr;
    CDevice* m_pDevice = nullptr;
    CSignalPath* m_pPath = nullptr;
    CEMIReceiver* m_pReceiver = nullptr;
    CProxyNode* m_pCopyLink = nullptr;
    CDevice* m_pCopiedDevice = nullptr;
    // Owned here so that it outlives the session; see TearDown.
    std::unique_ptr<CMeasurementResources> m_pLibrary;
    CFolder* m_pCables = nullptr;
    CDevice* m_pLibraryCable = nullptr;
    CCommandProcess* m_pCommand = nullptr;
    CPromptProcess* m_pPrompt = nullptr;
    CCaptureProcess* m_pCapture = nullptr;
    CReportProcess* m_pReport = nullptr;
    CTraceMathProcess* m_pTraceMath = nullptr;
    CTraceToRosteless* m_pTraceToList = nullptr;
};
} // namespace

// Each change is tried on the user-interface thread while the run works and
// while it is paused (refused: nothing changes, 3526 told once for the
// change, however many setters it calls), then by the run's worker and after
// the run (taken, nothing told). No change passes the gate unseen.
TEST_F(RunGateNodes, OnlyTheRunsWorkerChangesTheTestsNodesWhileTheRunIsActive)
{
    // none and all are the expected results for a refused round and for a taken one.
    const std::vector<Change> changes = Changes();
    const std::vector<bool> none(changes.size(), false);
    const std::vector<bool> all(changes.size(), true);
    // Before segment 1, step A sets reached and blocks on open, so the user's first round runs
    // while the run is working but its nodes hold still.
    CScriptedProcess::Gate held{1, CEvent(), CEvent()};
    m_pStep->m_gates = {&held};
    std::vector<bool> byWorker;
    size_t toldToWorker = 0;
    // The worker makes round 2 in segment 2, which it reaches only after the pause ends. The count
    // of messages shown during that round is expected to stay 0.
    m_pStep->m_eachSegment = [&](int segment)
    {
        if (segment != 2)
            return;
        const size_t shown = m_messages.GetIds().size();
        byWorker = Apply(changes, 2);
        toldToWorker = m_messages.GetIds().size() - shown;
    };
    // Tries every change as one user action of its own on the
    // user-interface thread; each action ends in the thread's message loop.
    std::vector<std::vector<unsigned int>> told;
    // Runs Apply on the user-interface thread through the loop's Invoke and returns its flags.
    // After each change it delivers the pending messages, so the ids that change causes are
    // recorded as that change's own list in told.
    const auto byUser = [&](int round)
    {
        told.clear();
        return m_loop.Invoke(
            [&]
            {
                size_t shown = m_messages.GetIds().size();
                return Apply(changes, round,
                             [&](const Change&)
                             {
                                 CMessageQueue::Current()->DeliverPending();
                                 const std::vector<unsigned int> ids = m_messages.GetIds();
                                 // Only the ids added since the previous change, so onceEach can
                                 // check one 3526 per change.
                                 told.emplace_back(ids.begin() + static_cast<long>(shown),
                                                   ids.end());
                                 shown = ids.size();
                             });
            });
    };
    // Every change expects exactly {3526} while refused, and an empty list while taken.
    const std::vector<std::vector<unsigned int>> onceEach(changes.size(), {3526});
    const std::vector<std::vector<unsigned int>> silent(changes.size());
    // Lists the names of the changes whose flag is set, for the failure messages.
    const auto names = [&](const std::vector<bool>& which)
    {
        std::ostringstream text;
        for (size_t i = 0; i < which.size(); ++i)
            if (which[i])
                text << changes[i].name << "; ";
        return text.str();
    };

    // The wait returns once the worker is blocked at the gate before segment 1.
    m_pSession->Start();
    ASSERT_TRUE(held.reached.Wait(std::chrono::seconds(20)));
    const std::vector<bool> whileWorking = byUser(0);
    EXPECT_EQ(whileWorking, none) << "changed while running: " << names(whileWorking);
    EXPECT_EQ(told, onceEach);

    // The pause is asked for before the gate opens, so the worker halts at a later check for
    // requests; the halted event and bIsPaused confirm it before round 1.
    m_pSession->Pause();
    held.open.Set();
    ASSERT_TRUE(m_pSession->GetRunEvent(CSession::RUN_EVENT_HALTED).Wait(std::chrono::seconds(20)));
    ASSERT_TRUE(m_pSequence->bIsPaused());
    const std::vector<bool> whilePaused = byUser(1);
    EXPECT_EQ(whilePaused, none) << "changed while paused: " << names(whilePaused);
    EXPECT_EQ(told, onceEach);

    // Resuming runs segment 2, with the worker's changes, to the end of the run. StopAndWait
    // follows before byWorker and toldToWorker, which the worker wrote, are read.
    m_pSession->Start();
    ASSERT_TRUE(bWaitForRunEnds(1));
    m_pSequence->StopAndWait();
    EXPECT_EQ(byWorker, all) << "changed by the worker: " << names(byWorker);
    EXPECT_EQ(toldToWorker, 0u);

    // With the run over, round 3 from the user-interface thread must change everything and show
    // nothing.
    const std::vector<bool> afterTheRun = byUser(3);
    EXPECT_EQ(afterTheRun, all);
    EXPECT_EQ(told, silent);
    // No change may have passed the gate while only the breach handler noticed it.
    EXPECT_EQ(Breaches(), std::vector<std::string>());
}

namespace
{
// TempDatabase supplies m_path, the file the save is written to.
class RunGateSave : public RunFixture, public TempDatabase
{
};
} // namespace

// A save of a paused run's test embeds, for the file only, copies of the
// library devices its signal paths use and takes them out again: the test's
// own bookkeeping, which passes the gate without a word and leaves the test
// as it was.
TEST_F(RunGateSave, APausedRunsTestIsSavedWithTheDevicesItsPathsUse)
{
    // This library is built locally, with a cable and a path linking that cable; the test links
    // the path only.
    CMeasurementResources library(false);
    auto* equipment = AddNamed(library, new CFolder(false), "Equipment");
    auto* cables = AddNamed(*equipment, new CFolder(false), "Cables");
    auto* cable = AddNamed(*cables, new CDevice, "Cable 1");
    auto* libraryPaths = AddNamed(library, new CFolder(false), "Signal Paths");
    auto* path = AddNamed(*libraryPaths, new CSignalPath, "Path 2");
    auto* cableLink = new CProxyNode(false);
    cableLink->SetResourceNode(cable, cable->sGetPathFromRoot());
    path->AddSubNode(cableLink);

    // The test's own Cables folder starts empty and must be empty again after the save.
    auto* testEquipment = new CTestResourceFolder;
    testEquipment->SetName("Equipment");
    auto* testCables = AddNamed(*testEquipment, new CTestResourceFolder, "Cables");
    m_pSession->SetEquipment(testEquipment);
    auto* testPaths = new CTestResourceFolder;
    testPaths->SetName("Signal Paths");
    auto* pathLink = new CProxyNode(false);
    pathLink->SetResourceNode(path, path->sGetPathFromRoot());
    testPaths->AddSubNode(pathLink);
    m_pSession->SetPaths(testPaths);
    CScriptedProcess::Gate held{1, CEvent(), CEvent()};
    // The run's step is the test's interactive one, which the file does not hold.
    CScriptedProcess step("A", m_log);
    step.m_gates = {&held};
    m_pSession->SetInteractiveProcess(&step);
    // Saved first without the library: the file holds no device yet.
    CDB db;
    // The first save, before any library is set, creates the file, leaving db open for the save
    // during the pause.
    db.Create(m_path, true);
    m_pSession->ClearOIDs();
    m_pSession->Save(&db, true, true);
    db.SetRootOID(m_pSession->GetOID());
    db.FinishCreate();
    // The library is attached only after the first save and before the run starts.
    m_pSession->SetResources(&library);
    m_pSession->Start();
    ASSERT_TRUE(held.reached.Wait(std::chrono::seconds(20)));
    m_pSession->Pause();
    held.open.Set();
    ASSERT_TRUE(m_pSession->GetRunEvent(CSession::RUN_EVENT_HALTED).Wait(std::chrono::seconds(20)));
    ASSERT_TRUE(m_pSequence->bIsPaused());
    // Messages are counted before the save while paused; the save must add none.
    const size_t shown = m_messages.GetIds().size();
    m_pSession->Save(&db, true, true);
    EXPECT_EQ(m_messages.GetIds().size(), shown);
    // After the save, the test holds neither the embedded cable nor a copy in the path link, so
    // nothing the save added stays behind in the test.
    EXPECT_TRUE(SubNodeNames(testCables).empty());
    EXPECT_EQ(pathLink->pGetEmbeddedResource(), nullptr);
    m_pSession->Start();
    ASSERT_TRUE(bWaitForRunEnds(1));
    m_pSequence->StopAndWait();
    // The session stops pointing at the local library before the session is deleted.
    m_pSession->SetResources(nullptr);
    DeleteSession(); // before its interactive step goes

    // The file is closed and reopened, and a fresh session is restored from its root object.
    db.Close();
    CDB file;
    file.Open(m_path);
    CSession saved(false);
    saved.SetInMemory(false);
    saved.SetOID(file.GetRootOID());
    saved.Restore(&file, false, false);
    // "Equipment^Cables" in the saved file holds "Cable 1", so the save wrote the library device
    // into the file while the test in memory never kept it.
    EXPECT_EQ(SubNodeNames(saved.pGetNodeFromPath("Equipment^Cables", 0, 0)),
              std::vector<std::string>{"Cable 1"});
}
