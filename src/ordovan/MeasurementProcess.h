#pragma once
// CMeasurementProcess: the common base of the sweep and the signal-
// measurement processes. It holds the bands to measure as CBand sub-nodes
// (nested processes may stand among them) and a default band, the template
// of new bands and the band measured when the process has no sub-nodes.
// Its Start is the band loop; a derived process supplies how one band is
// measured (MeasureBand), how a band of an interactive run is adjusted
// (ApplyInteractiveBand) and how its instruments are taken and given back
// (bGetResources, ReleaseResources). Its texts and its bands, added or
// changed, refuse a change the run gate refuses (CTreeNode::bChangeRefused).
//
// The band loop (worker thread): for each enabled band, "Executing <band>"
// is reported, the resources taken (CUserException when they cannot be),
// the band measured and the resources given back; an enabled nested process
// is started; after every sub-node, enabled or not, CheckEvents (true,
// true) honours a pause or a stop. An interactive run measures a copy of
// each band after ApplyInteractiveBand, so the stored bands do not change,
// and measures the bands of the process its "Default Process" names when
// that is a measurement process of the same sequence. Whatever leaves the
// loop by an exception first calls ReleaseResources and then travels on
// unchanged.
//
// ReleaseResources is called again on a stop (CheckEvents gives the
// resources back, and the loop does once more while unwinding), so an
// implementation must be harmless when nothing is held.
//
// Stored members after those of CProcess: "Description" (string), "Default
// Process" (string), "Default Band" (embedded band). No class id of its own.

#include "ordovan/Band.h"
#include "ordovan/Process.h"
#include "platform/String.h"

#include <vector>

class CMeasurementProcess : public CProcess
{
    DECLARE_DYNAMIC(CMeasurementProcess)

public:
    explicit CMeasurementProcess(bool basePart = false);
    CMeasurementProcess(UINT type, const CString& name, bool enabled, const CString& description,
                        bool basePart = false);
    // The process part of any process (with its sub-nodes) and description;
    // a default band and no default process.
    CMeasurementProcess(const CProcess& other, const CString& description, bool basePart = false);
    // Also the default band and both texts.
    CMeasurementProcess(const CMeasurementProcess& other, bool basePart = false);
    // The process part, then the current node, default band, description
    // and default process.
    CMeasurementProcess& operator=(const CMeasurementProcess& other);
    ~CMeasurementProcess() override;

    // Mark the process dirty only when the text changes.
    void SetDescription(const CString& description);
    void SetDefaultProcess(const CString& name);
    CString sGetDescription() const { return m_strDescription; }
    CString sGetDefaultProcess() const { return m_strDefaultProcess; }
    CBand& GetDefaultBand() { return m_defaultBand; }
    const CBand& GetDefaultBand() const { return m_defaultBand; }
    // The sub-node (or default band) being run; null outside Start.
    CTreeNode* pGetCurrentNode() const { return m_pCurrentNode; }

    // Bands and processes.
    bool bCanAddSubNode(CTreeNode* node) override;
    // A band first becomes a new band (MakeNewBand).
    bool AddSubNode(CTreeNode* node, CTreeNode* before = nullptr) override;
    // A band put back or copied keeps its range, path and receiver states.
    bool AddSubNodeAsIs(CTreeNode* node, CTreeNode* before = nullptr) override;

    // The band loop.
    void Start() override;

    // Adjusts band, a copy of a stored band, for an interactive run;
    // defaultBand is the process's own default band.
    virtual void ApplyInteractiveBand(CBand& band, CBand& defaultBand) = 0;
    // Measures one band.
    virtual void MeasureBand(CBand* band) = 0;
    // Adds to paths the name of each signal path a run of this process
    // measures on, as Start takes them: the path of each enabled band of the
    // process whose bands it measures, with those of its enabled nested
    // measurement processes; the test's active path when that process has
    // no sub-nodes (its default band's own path when the test has none).
    // Names may repeat.
    void AddRunPaths(std::vector<CString>& paths);

protected:
    void CreateProps(bool force) override;
    // What a band added to the process becomes before it is added: a copy
    // of the default band under its own name.
    virtual void MakeNewBand(CBand& band) const;

    // The process whose bands a run measures.
    CMeasurementProcess* pGetBandSource();

private:
    void Init(bool basePart);
    void RunBands(CMeasurementProcess* source);

    CString m_strDescription;
    CString m_strDefaultProcess;
    CBand m_defaultBand;
    CTreeNode* m_pCurrentNode = nullptr;
};
