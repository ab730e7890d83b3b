/*
 * Builds, copies and destroys one report-item record, which owns a single element-info node and
 * clones it on every copy so that no two records delete the same node. Every constructor runs
 * through the two-argument one. Unless basePart is set, that constructor starts persistence and
 * registers the two stored columns through CreateProps.
 */
#include "processes/quillet/ReportInfo.h"

#include "support/TreeNode.h"

IMPLEMENT_DYNCREATE(CReportInfo, CPersists)

CReportInfo::CReportInfo(bool basePart) : CReportInfo(0, nullptr, basePart) {}

CReportInfo::CReportInfo(int elementType, CTreeNode* info, bool basePart)
    : CPersists(true), m_nElementType(elementType), m_pElementInfo(info)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CReportInfo::CReportInfo(const CReportInfo& other, bool basePart)
    : CReportInfo(other.m_nElementType, nullptr, basePart)
{
    m_pElementInfo = pCloneInfo(other.m_pElementInfo);
}

CReportInfo& CReportInfo::operator=(const CReportInfo& other)
{
    if (this == &other)
        return *this;
    // The clone is taken before any member of this record changes. SetElementInfo then deletes the
    // info held before.
    CTreeNode* clone = pCloneInfo(other.m_pElementInfo);
    CPersists::operator=(other);
    m_nElementType = other.m_nElementType;
    SetElementInfo(clone);
    return *this;
}

CReportInfo::~CReportInfo()
{
    delete m_pElementInfo;
}

CReportInfo* CReportInfo::pClone() const
{
    return new CReportInfo(*this, false);
}

void CReportInfo::SetElementInfo(CTreeNode* info)
{
    // Setting the held pointer again must not delete the node that is being kept.
    if (info == m_pElementInfo)
        return;
    delete m_pElementInfo;
    m_pElementInfo = info;
}

void CReportInfo::CreateProps(bool force)
{
    // With force false and columns already present, nothing is added, so repeated calls do not
    // register the columns twice.
    if (!force && iGetNumProps() != 0)
        return;
    CPersists::CreateProps(true);
    AddProp("Report Element Type", &m_nElementType);
    AddProp("Proxy Node Info", &m_pElementInfo, false);
}

CTreeNode* CReportInfo::pCloneInfo(const CTreeNode* info)
{
    return info ? info->pClone() : nullptr;
}
