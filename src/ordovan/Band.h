#pragma once
// CBand: one frequency band of a measurement process: its edges, the name of
// the signal path that measures it, the size of one sweep segment, the
// receiver states to use (addressed by index) and which of them are enabled.
// The band's name is its tree-node name; trees show it with an enable check.
//
// Stored members after those of CTreeNode, in this order: "Start Freq",
// "Stop Freq" (double, Hz), "Path" (string), "Segment Size" (double, Hz),
// "Auto Segment Size" (bool), "Receiver States" (embedded vector of receiver
// states), "Enabled Receiver States" (32-bit mask), "Use CISPR Settings"
// (bool). The use-auto-range-dwell-time flag and the segment indices (filled
// by the sweep) are not stored.
//
// Every change of the stored values (the setters that mark the band dirty
// and assignment) is asked of the change gate first
// (CTreeNode::bChangeRefused): a refused change leaves the band as it was.

#include "platform/String.h"
#include "support/PersistsObjVector.h"
#include "support/ReceiverState.h"
#include "support/TreeNode.h"

#include <vector>

class CBand : public CTreeNode
{
    DECLARE_DYNCREATE(CBand)

public:
    static constexpr WORD CLASS_ID = 11;
    using CReceiverStateVector = CPersistsObjVector<CReceiverState, 57>;

    // No edges, no path, segment size 24 MHz (automatic), no receiver
    // states, state 0 enabled, CISPR settings used.
    explicit CBand(bool basePart = false);
    // Every member, the segment indices included.
    CBand(const CBand& other, bool basePart = false);
    ~CBand() override;

    // Name, edges, segment size and its automatic flag, path, enable mask,
    // both flags; the receiver states become as many as other's, assigned
    // one by one; the segment indices a copy of other's. Marks the band dirty.
    CBand& operator=(const CBand& other);

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }
    CTreeNode* pClone() const override;
    bool bShowEnabledState() const override { return true; }

    // Setters mark the band dirty only when the value changes.
    void SetStartFreq(double freq);
    void SetStopFreq(double freq);
    void SetSegmentSize(double size);
    void SetPath(const CString& path);
    void SetAutoSegmentSize(bool autoSize);
    void SetUseCISPRSettings(bool use);
    void SetUseAutoRangeDwellTime(bool use);
    double dGetStartFreq() const { return m_dStartFreq; }
    double dGetStopFreq() const { return m_dStopFreq; }
    double dGetSegmentSize() const { return m_dSegmentSize; }
    CString sGetPath() const { return m_strPath; }
    bool bGetAutoSegmentSize() const { return m_bAutoSegmentSize; }
    bool bGetUseCISPRSettings() const { return m_bUseCISPRSettings; }
    bool bGetUseAutoRangeDwellTime() const { return m_bUseAutoRangeDwellTime; }

    // At or past the end: the states grow to index + 1, each new one a copy
    // of state, and the band is marked dirty. Otherwise the state is
    // assigned, and the band marked dirty when it differed.
    void SetReceiverState(unsigned int index, const CReceiverState& state);
    // At or past the end the states first grow to index + 1 with new
    // default states. The const getter answers a default state there and
    // leaves the band as it is.
    CReceiverState& GetReceiverState(unsigned int index);
    const CReceiverState& GetReceiverState(unsigned int index) const;
    unsigned int nGetReceiverStateCount() const
    {
        return static_cast<unsigned int>(m_receiverStates.size());
    }

    // Bit index of the enable mask; indexes 32 and above are ignored (false).
    // Not marked dirty.
    void SetReceiverStateEnabled(unsigned int index, bool enabled);
    bool bGetReceiverStateEnabled(unsigned int index) const;

    // Applied to every receiver state of the band (none when it has none).
    void SetAutoRangeSweepTime(float time);
    void SetAutoRangeDwellTime(float time);
    void SetUsePreamp(bool use);
    // The value of receiver state 0 (a default state's when the band has none).
    float fGetAutoRangeSweepTime() const;
    float fGetAutoRangeDwellTime() const;
    bool bGetUsePreamp() const;

    // Filled and read by the sweep.
    std::vector<int>& GetSegmentIndices() { return m_segmentIndices; }

protected:
    void CreateProps(bool force) override;

private:
    void Init(bool basePart);
    void Grow(unsigned int index);

    double m_dStartFreq = NOFREQ;
    double m_dStopFreq = NOFREQ;
    CString m_strPath;
    double m_dSegmentSize = 24000000.0;
    bool m_bAutoSegmentSize = true;
    CReceiverStateVector m_receiverStates;
    unsigned long m_lEnabledStates = 1;
    bool m_bUseCISPRSettings = true;
    bool m_bUseAutoRangeDwellTime = true;
    std::vector<int> m_segmentIndices;
};
