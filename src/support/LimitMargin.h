#pragma once
// CLimitMargin: an entry of a view's settings naming a limit line and saying
// whether it is used and with which margin (dB). The graph and list settings
// hold sets of them, ordered by name (exact, byte-wise comparison).
//
// Stored columns, in this order: "Limit Name" (string), "Used" (bool),
// "Margin" (int). An entry made without arguments (also when re-created by
// class name) has an empty name, is used and has a margin of -6.

#include "persist/Persists.h"
#include "platform/String.h"

class CLimitMargin : public CPersists
{
    DECLARE_DYNCREATE(CLimitMargin)

public:
    static constexpr WORD CLASS_ID = 69;

    explicit CLimitMargin(bool basePart = false);
    CLimitMargin(const CString& name, bool used, int margin, bool basePart = false);
    CLimitMargin(const CLimitMargin& other, bool basePart = false);
    ~CLimitMargin() override;

    // Copies the three values.
    CLimitMargin& operator=(const CLimitMargin& other);
    // Name comparison.
    bool operator<(const CLimitMargin& other) const { return m_strName < other.m_strName; }

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }

    const CString& sGetName() const { return m_strName; }
    bool bGetUsed() const { return m_bUsed; }
    int nGetMargin() const { return m_nMargin; }

protected:
    void CreateProps(bool force) override;

private:
    void Init(bool basePart);

    CString m_strName;
    bool m_bUsed = true;
    int m_nMargin = -6;
};
