#pragma once
// CReportInfo: one item of a report process: which kind of element the item
// reports (REPORT_ELEMENT_TYPES) and, for a device's correction table, the
// link to that device (the element info, a CProxyNode). The item's title is
// kept by the report process, in the same position of its item list.
//
// Stored columns, in this order: "Report Element Type" (int), "Proxy Node
// Info" (the element info, a referenced object that the record owns).
//
// Ownership: the record owns its element info and deletes it with itself.
// Copies (copy constructor and assignment) clone the element info, so two
// records never delete one object. Not locked; a record belongs to its
// report process and is used on the thread that uses that process.

#include "persist/Persists.h"
#include "platform/RuntimeClass.h"

class CTreeNode;

// What a reported item shows; any other value shows the title and
// description only.
enum REPORT_ELEMENT_TYPES
{
    REPORT_SNAPSHOT = 1,          // a snapshot of the test, named by the title
    REPORT_EQUIPMENT_TABLE = 2,   // the equipment table
    REPORT_CORRECTION_TABLE = 3,  // the correction table of the device the info links
    REPORT_LIMIT_LINES = 4,       // the limit lines of the test
    REPORT_SWEEP_SETTINGS = 5,    // the settings of the interactive sweep
    REPORT_MEASURE_SETTINGS = 6,  // the settings of the interactive signal measurement
    REPORT_TEST_HEADER = 7,       // the test header
    REPORT_SIGNAL_LIST = 8,       // the current signal-list view
    REPORT_GRAPH = 9,             // the current graph view
    REPORT_PATHS_AND_DEVICES = 10 // the signal paths with their devices
};

class CReportInfo : public CPersists
{
    DECLARE_DYNCREATE(CReportInfo)

public:
    static constexpr WORD CLASS_ID = 67;

    // Element type 0, no element info.
    explicit CReportInfo(bool basePart = false);
    // The record takes ownership of info (may be null).
    CReportInfo(int elementType, CTreeNode* info, bool basePart = false);
    // The type, and a clone of the other's element info (null when it has
    // none or it cannot be cloned).
    CReportInfo(const CReportInfo& other, bool basePart = false);
    // The persistent part, the type and a clone of the element info; the
    // element info held before is deleted.
    CReportInfo& operator=(const CReportInfo& other);
    ~CReportInfo() override;

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }
    // A new copy through the copy constructor (the caller owns it); null
    // when it cannot be made.
    CReportInfo* pClone() const;

    void SetElementType(int elementType) { m_nElementType = elementType; }
    int GetElementType() const { return m_nElementType; }
    // Takes ownership of info; the element info held before is deleted.
    void SetElementInfo(CTreeNode* info);
    // Owned by the record; valid until the next SetElementInfo, assignment
    // or the record's end.
    CTreeNode* pGetElementInfo() const { return m_pElementInfo; }

protected:
    void CreateProps(bool force) override;

private:
    static CTreeNode* pCloneInfo(const CTreeNode* info);

    int m_nElementType = 0;
    CTreeNode* m_pElementInfo = nullptr;
};
