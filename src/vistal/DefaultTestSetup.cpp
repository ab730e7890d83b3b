// The default test made at start-up (vistal/DefaultTrees.h).

#include "devices/TestResourceFolder.h"
#include "lexicon/Lexicon.h"
#include "ordovan/AmbientListFolder.h"
#include "ordovan/Band.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "processes/askel/PromptProcess.h"
#include "processes/bidder/CommandProcess.h"
#include "processes/pekkel/TraceToRosteless.h"
#include "processes/plottel/GraphSettingsProcess.h"
#include "processes/plottel/TraceMathProcess.h"
#include "processes/quillet/ReportProcess.h"
#include "processes/rangor/CompositeSweepProcess.h"
#include "processes/rostel/ListSettingsProcess.h"
#include "processes/snapwell/CaptureProcess.h"
#include "processes/tallier/MeasureProcess.h"
#include "support/ProtoNode.h"
#include "vistal/DefaultNode.h"
#include "vistal/DefaultTrees.h"
#include "vistal/ViewClasses.h"

#include <memory>
#include <new>
#include <stdexcept>

namespace
{
// Its "%1" is replaced by the text of IDS_TEST when the session is named.
constexpr unsigned int IDS_UNTITLED = 359; // "Untitled %1"
constexpr unsigned int IDS_TEST = 366;     // "Test"

// The test's folders; none is read-only (the equipment folder is built by
// pCreateDefaultTestEquipment).
const DEFAULT_NODE TEST_LIMIT_LINES = {.nName = 348,
                                       .pClass = RUNTIME_CLASS(CTestResourceFolder),
                                       .nType = 360,
                                       .lFlags = default_flags::NEW_MOVE_RENAME_DELETE};
// Sets no type; its one prototype, SIGNAL_PATH_PROTO, is added by pCreateDefaultTestSetup.
const DEFAULT_NODE TEST_SIGNAL_PATHS = {.nName = 367,
                                        .pClass = RUNTIME_CLASS(CTestResourceFolder),
                                        .lFlags = default_flags::NEW_RENAME_DELETE};
const DEFAULT_NODE TEST_AMBIENT_LISTS = {.nName = 347,
                                         .pClass = RUNTIME_CLASS(CAmbientListFolder),
                                         .nType = 361,
                                         .lFlags = default_flags::NEW_RENAME_DUPLICATE_DELETE};
// The sequence node; its step prototypes are added in buildSequence.
const DEFAULT_NODE TEST_SEQUENCE = {
    .nName = 369, .pClass = RUNTIME_CLASS(CSequence), .lFlags = default_flags::SEQUENCE};

// A prototype that makes a new object of its class.
DEFAULT_NODE prototype(unsigned int name, const CRuntimeClass* made, const CRuntimeClass* view,
                       unsigned int icon = 0)
{
    // The type equals the name. No flags and no read-only mark are set, and an icon of 0 leaves
    // the constructor's icon.
    return {.nName = name,
            .pClass = RUNTIME_CLASS(CProtoNode),
            .nType = name,
            .nIcon = icon,
            .pView = view,
            .pObjectClass = made};
}

// A step prototype that is a whole process, copied as it stands.
DEFAULT_NODE stepPrototype(unsigned int name, const CRuntimeClass* process,
                           const CRuntimeClass* view)
{
    // The node is the process itself rather than a CProtoNode, so pObjectClass stays null and
    // pMakeDefaultNode skips its prototype check. The folder-prototype flags are set.
    return {.nName = name,
            .pClass = process,
            .nType = name,
            .lFlags = default_flags::FOLDER_PROTOTYPE,
            .pView = view};
}

// The prototypes of a band's steps, hung on the sweep prototype.
const DEFAULT_NODE PROMPT =
    prototype(374, RUNTIME_CLASS(CPromptProcess), VIEW_CLASS(CPromptProcessView));
const DEFAULT_NODE COMMAND =
    prototype(373, RUNTIME_CLASS(CCommandProcess), VIEW_CLASS(CCommandProcessView));
const DEFAULT_NODE BAND = prototype(377, RUNTIME_CLASS(CBand), VIEW_CLASS(CCompositeSweepBandView));

// An interactive process: name and type are the same string id.
struct INTERACTIVE
{
    unsigned int nName;
    const CRuntimeClass* pClass;
    // The session setter that the built process is handed to at the end of
    // pCreateDefaultTestSetup.
    void (CSession::*set)(CProcess*);
};
// Each row becomes an interactive process whose type equals its name. The class must derive from
// CProcess, or make throws.
const INTERACTIVE INTERACTIVE_PROCESSES[] = {
    {370, RUNTIME_CLASS(CCompositeSweepProcess), &CSession::SetInteractiveCompositeSweep},
    {372, RUNTIME_CLASS(CMeasureProcess), &CSession::SetInteractiveMeasure},
    {376, RUNTIME_CLASS(CReportProcess), &CSession::SetInteractiveReport},
    {480, RUNTIME_CLASS(CTraceToRosteless), &CSession::SetInteractiveTraceToList},
    {448, RUNTIME_CLASS(CListSettingsProcess), &CSession::SetInteractiveRosteless},
    {416, RUNTIME_CLASS(CGraphSettingsProcess), &CSession::SetInteractiveGraphProcess},
};

// The row's node as the class the caller puts it in.
template <class T> std::unique_ptr<T> make(const DEFAULT_NODE& row)
{
    // Holds the node until the cast succeeds, so a row of the wrong class throws without leaking
    // it. Ownership then moves from the CTreeNode owner to a T owner.
    std::unique_ptr<CTreeNode> node = pMakeDefaultNode(row);
    auto* result = dynamic_cast<T*>(node.get());
    if (!result)
        throw std::logic_error("default test: a row of the wrong class");
    node.release();
    return std::unique_ptr<T>(result);
}

// A copy of a prototype made for use as a prototype.
std::unique_ptr<CTreeNode> copyOf(const CTreeNode& source)
{
    // A null clone is reported as std::bad_alloc.
    std::unique_ptr<CTreeNode> copy(source.pCloneAsProto());
    if (!copy)
        throw std::bad_alloc();
    return copy;
}

// The sequence with its ten step prototypes, in order. The sweep's band
// prototypes are the sources of the measurement's copies, whose prompt and
// command are in turn the sources of the sequence's own.
std::unique_ptr<CSequence> buildSequence()
{
    // The sweep is the first step prototype, and its three band-step prototypes are added to it
    // before any other step.
    auto sequence = make<CSequence>(TEST_SEQUENCE);
    CTreeNode* sweep =
        pAddDefaultProto(*sequence, stepPrototype(370, RUNTIME_CLASS(CCompositeSweepProcess),
                                                  VIEW_CLASS(CCompositeSweepProcessView)));
    // These pointers stay valid because the sweep owns the nodes; they serve only as clone sources
    // below.
    const CTreeNode* prompt = pAddDefaultProto(*sweep, PROMPT);
    const CTreeNode* command = pAddDefaultProto(*sweep, COMMAND);
    const CTreeNode* band = pAddDefaultProto(*sweep, BAND);

    pAddDefaultProto(
        *sequence, prototype(371, RUNTIME_CLASS(CTraceToRosteless), VIEW_CLASS(CTraceToListView)));
    pAddDefaultProto(*sequence,
                     prototype(1524, RUNTIME_CLASS(CTraceMathProcess), VIEW_CLASS(CTraceMathView)));

    CTreeNode* measure =
        pAddDefaultProto(*sequence, stepPrototype(372, RUNTIME_CLASS(CMeasureProcess),
                                                  VIEW_CLASS(CMeasureProcessView)));
    // All copies are made before any is handed over. bAddDefaultProto moves the unique_ptr, and
    // stepPrompt and stepCommand are cloned from measurePrompt and measureCommand, so they must be
    // made while those still hold their nodes.
    std::unique_ptr<CTreeNode> measurePrompt = copyOf(*prompt);
    std::unique_ptr<CTreeNode> measureCommand = copyOf(*command);
    std::unique_ptr<CTreeNode> measureBand = copyOf(*band);
    // Only the measurement's band gets CMeasureBandView; the sweep's band keeps
    // CCompositeSweepBandView.
    measureBand->SetViewRTClass(VIEW_CLASS(CMeasureBandView));
    std::unique_ptr<CTreeNode> stepPrompt = copyOf(*measurePrompt);
    std::unique_ptr<CTreeNode> stepCommand = copyOf(*measureCommand);
    // The results are not checked; a copy that a folder refuses is freed by bAddDefaultProto.
    bAddDefaultProto(*measure, std::move(measurePrompt));
    bAddDefaultProto(*measure, std::move(measureCommand));
    bAddDefaultProto(*measure, std::move(measureBand));

    // The sequence's own prompt and command come after the measurement step in its prototype list.
    bAddDefaultProto(*sequence, std::move(stepPrompt));
    bAddDefaultProto(*sequence, std::move(stepCommand));
    pAddDefaultProto(*sequence, prototype(448, RUNTIME_CLASS(CListSettingsProcess),
                                          VIEW_CLASS(CListSettingsView)));
    pAddDefaultProto(*sequence, prototype(416, RUNTIME_CLASS(CGraphSettingsProcess),
                                          VIEW_CLASS(CGraphSettingsView)));
    pAddDefaultProto(
        *sequence, prototype(375, RUNTIME_CLASS(CCaptureProcess), VIEW_CLASS(CCaptureProcessView)));
    // The report is the only step prototype here that is given an icon; the others keep their
    // constructor's icon.
    pAddDefaultProto(*sequence, prototype(376, RUNTIME_CLASS(CReportProcess),
                                          VIEW_CLASS(CReportProcessView), 169));
    return sequence;
}
} // namespace

// Builds the session's folders, then the sequence, then the interactive processes. The session
// stays in a unique_ptr until all of them are attached, so a throw from a row frees it.
CSession* pCreateDefaultTestSetup()
{
    auto session = std::make_unique<CSession>(false);
    CString name = LexLoadString(IDS_UNTITLED);
    // With the texts "Untitled %1" and "Test", the name becomes "Untitled Test". It serves as the
    // session's name, test name and setup name alike.
    name.Replace("%1", LexLoadString(IDS_TEST).c_str());
    session->SetName(name);
    session->SetTestName(name);
    session->SetSetupName(name);
    session->SetViewRTClass(VIEW_CLASS(CSessionHeaderView));

    // The test's limit-line folder gets no prototypes, unlike the library's.
    session->SetLimitLines(make<CTestResourceFolder>(TEST_LIMIT_LINES).release());
    session->SetEquipment(pCreateDefaultTestEquipment());
    auto paths = make<CTestResourceFolder>(TEST_SIGNAL_PATHS);
    // The same row that the library's signal-path folder uses.
    pAddDefaultProto(*paths, SIGNAL_PATH_PROTO);
    session->SetPaths(paths.release());
    session->SetAmbientLists(make<CTestResourceFolder>(TEST_AMBIENT_LISTS).release());
    session->SetSequence(buildSequence().release());

    for (const INTERACTIVE& row : INTERACTIVE_PROCESSES)
    {
        // Name and type are both the row's string id; no view class, flags or icon are set.
        auto process =
            make<CProcess>({.nName = row.nName, .pClass = row.pClass, .nType = row.nName});
        // Marked interactive before the session's setter takes the pointer.
        process->SetInteractive(true);
        (session.get()->*row.set)(process.release());
    }
    return session.release();
}
