#pragma once
// CDevice: one piece of test equipment (a receiver, pre-amplifier, antenna,
// cable, line impedance stabilisation network, probe or any other device),
// kept in the resource library or as an embedded copy inside a test. It
// carries the identification of the equipment, its calibration dates and its
// amplitude correction table; signal paths sum the corrections of their
// devices. The device's kind is its node type (TYPE_RECEIVER, ...), a
// string-table number whose text names the kind.
//
// Stored members after those of CTreeNode, in this order: "Number" (int, the
// position number given by the device folder), "Make", "Model", "Serial
// Number", "Notes" (texts), "Last Cal Date/Time", "Cal Due Date/Time"
// (date-times, the moment of construction by default) and "Amplitude
// Correction" (the correction table, a member object stored as an owned
// object: saved, restored and deleted with the device).
//
// Every change of the stored values and of the correction table is asked
// of the change gate first (CTreeNode::bChangeRefused): a refused change
// leaves the device as it was.
//
// Not locked: a device is used by the thread that works on its tree (the
// user-interface thread, or a run's worker reading a signal path).

#include "platform/OleDateTime.h"
#include "platform/String.h"
#include "support/AmpCorrection.h"
#include "support/TreeNode.h"
#include "units/Units.h"

class CTrace;

class CDevice : public CTreeNode
{
    DECLARE_DYNCREATE(CDevice)

public:
    static constexpr WORD CLASS_ID = 12;
    // "Device communication failure: %1", for a device that failed a call.
    static constexpr unsigned int IDS_COMMUNICATION_FAILURE = 4816;

    // Node types of the equipment kinds (texts 350 "Receiver" to 379
    // "Transducer"). Receivers, LISNs and transducers have a meaning of their
    // own on a signal path.
    enum DEVICE_TYPE : unsigned int
    {
        TYPE_RECEIVER = 350,
        TYPE_PREAMP = 351,
        TYPE_ANTENNA = 352,
        TYPE_CABLE = 353,
        TYPE_LISN = 354,
        TYPE_CURRENT_PROBE = 356,
        TYPE_FIELD_PROBE = 357,
        TYPE_DEVICE = 358,
        TYPE_TRANSDUCER = 379
    };

    // Empty texts, number 0, both calibration dates now, an empty table.
    // basePart: built as the base of a derived object, whose constructor
    // registers the stored members.
    explicit CDevice(bool basePart = false);
    // The tree-node part (no parent, no owner), number, texts, dates and
    // correction table.
    CDevice(const CDevice& other, bool basePart = false);
    // Assigns what the copy constructor copies; parent and owner stay.
    // Nothing when the change gate refuses the change.
    CDevice& operator=(const CDevice& other);
    ~CDevice() override;

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }
    // A copy made with the copy constructor; a failure passes as an exception.
    CTreeNode* pClone() const override;

    // Equal tree-node parts, numbers, texts (exact), dates (status and
    // value) and correction tables.
    bool operator==(const CDevice& other) const;
    bool operator!=(const CDevice& other) const { return !(*this == other); }
    using CTreeNode::operator==;
    using CTreeNode::operator!=;
    // False when other is no device.
    bool bIsEqual(const CPersists& other) const override;

    // The setters mark the device dirty only when the value changes.
    void SetNumber(int number) override;
    int nGetNumber() const override { return m_nNumber; }

    // Fills the trace's buckets with the table's corrections (no value
    // outside the table).
    virtual void GetCorrectionTrace(CTrace& trace) const;
    // False for every device, automated ones included.
    virtual bool bIsAutomated() const { return false; }
    // The table's correction at freq (Hz); NOVAL when the table is empty or
    // the frequency lies outside it. The unit is passed on as it is.
    virtual float fGetCorrectionAtFreq(double freq, AMPUNITS units) const;
    virtual void SetMake(const CString& make);
    virtual CString GetMake() const { return m_sMake; }
    virtual void SetModel(const CString& model);
    virtual CString GetModel() const { return m_sModel; }
    virtual void SetSerialNumber(const CString& serialNumber);
    virtual CString GetSerialNumber() const { return m_sSerialNumber; }
    virtual void SetNotes(const CString& notes);
    virtual CString GetNotes() const { return m_sNotes; }
    virtual void SetCalDateTime(const COleDateTime& when);
    virtual COleDateTime GetCalDateTime() const { return m_calDateTime; }
    virtual void SetCalDueDateTime(const COleDateTime& when);
    virtual COleDateTime GetCalDueDateTime() const { return m_calDueDateTime; }
    // The lowest and highest frequency (Hz) of the table; NOFREQ for both
    // when it is empty.
    virtual void GetCoveredFreqRange(double& low, double& high);
    // The device's own correction table.
    virtual CAmpCorrection* pGetAmpCorrection() { return &m_ampCorrection; }

    // Passed to the correction table.
    void SetFreqScale(INTERPOLATION scale) { m_ampCorrection.SetFreqScale(scale); }
    INTERPOLATION eGetFreqScale() const { return m_ampCorrection.eGetFreqScale(); }
    void SetAmpScale(INTERPOLATION scale) { m_ampCorrection.SetAmpScale(scale); }
    INTERPOLATION eGetAmpScale() const { return m_ampCorrection.eGetAmpScale(); }
    void SetFreqUnits(FREQUNITS units) { m_ampCorrection.SetFreqUnits(units); }
    FREQUNITS eGetFreqUnits() const { return m_ampCorrection.eGetFreqUnits(); }
    void SetAmpUnits(AMPUNITS units) { m_ampCorrection.SetAmpUnits(units); }
    AMPUNITS eGetAmpUnits() const { return m_ampCorrection.eGetAmpUnits(); }

    // A device shows no enable mark and adds nothing to reports.
    bool bShowEnabledState() const override { return false; }
    bool bReportable() const override { return false; }
    CString sGetReport(int indent) const override;

protected:
    void CreateProps(bool force) override;
    // Stores value in member; marks the device dirty when it changed. A
    // change the change gate refuses is not stored.
    template <class T> void SetValue(T& member, const T& value)
    {
        if (member == value || bChangeRefused())
            return;
        member = value;
        SetDirty(true, false);
    }

private:
    int m_nNumber = 0;
    CString m_sMake;
    CString m_sModel;
    CString m_sSerialNumber;
    CString m_sNotes;
    COleDateTime m_calDateTime;
    COleDateTime m_calDueDateTime;
    CAmpCorrection m_ampCorrection{false};
};
