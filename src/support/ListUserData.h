#pragma once
// CListUserData: the definition of one user column of a signal list (the
// columns 23 to 38): its header name, the limit line it relates the signals
// to (by name) and the detector whose amplitude it compares.
//
// Stored columns, in this order: "Header Name" (string), "Limit Line"
// (string), "Detector" (int, a DETECTOR value). A new one has empty names
// and detector 847 (none). Its stored-member table is set up by every
// constructor, whatever its flag says.

#include "persist/Persists.h"
#include "platform/String.h"
#include "support/ReceiverStateRecord.h"

class CListUserData : public CPersists
{
    DECLARE_DYNCREATE(CListUserData)

public:
    static constexpr WORD CLASS_ID = 64;

    explicit CListUserData(bool basePart = false);
    // A new object with the other's three values.
    CListUserData(const CListUserData& other, bool basePart = false);
    ~CListUserData() override;

    // Copies the three values and marks the object dirty when one changed.
    CListUserData& operator=(const CListUserData& other);

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }

    // The setters mark the object dirty when the value changes.
    const CString& sGetHeaderName() const { return m_strHeaderName; }
    void SetHeaderName(const CString& name);
    const CString& sGetLimitLine() const { return m_strLimitLine; }
    void SetLimitLine(const CString& name);
    DETECTOR eGetDetector() const { return static_cast<DETECTOR>(m_nDetector); }
    void SetDetector(DETECTOR detector);

protected:
    void CreateProps(bool force) override;

private:
    void Init();

    CString m_strHeaderName;
    CString m_strLimitLine;
    int m_nDetector = DETECTOR_NONE;
};
