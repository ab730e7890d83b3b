/*
 * Builds, copies and clones a stored test setup, and registers its five members as stored
 * properties after those of its folder part. With basePart true, a constructor skips both the
 * persistence set-up and the property registration.
 */
#include "ordovan/TestSetup.h"

IMPLEMENT_DYNCREATE(CTestSetup, CFolder)

CTestSetup::CTestSetup(bool basePart) : CFolder(true)
{
    // With basePart true, persistence and the property list are left unset here.
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CTestSetup::CTestSetup(const CTestSetup& other, bool basePart)
    : CFolder(other, true), m_strDescription(other.m_strDescription),
      m_strActivePath(other.m_strActivePath), m_strActiveRunSel(other.m_strActiveRunSel),
      m_TuneSettings(other.m_TuneSettings, false), m_fPercentFreqUncert(other.m_fPercentFreqUncert)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CTestSetup& CTestSetup::operator=(const CTestSetup& other)
{
    if (this == &other)
        return *this;
    // Only the tree-node part is assigned, so the folder's sub-nodes stay as they are.
    CTreeNode::operator=(other);
    m_strDescription = other.m_strDescription;
    m_strActivePath = other.m_strActivePath;
    m_strActiveRunSel = other.m_strActiveRunSel;
    m_TuneSettings = other.m_TuneSettings;
    m_fPercentFreqUncert = other.m_fPercentFreqUncert;
    return *this;
}

CTestSetup::~CTestSetup() = default;

void CTestSetup::CreateProps(bool force)
{
    // Registration returns early when properties already exist and force is false, so the five are
    // never added twice. The folder's properties are forced first, which puts these after them in
    // the stored order.
    if (!force && iGetNumProps() != 0)
        return;
    CFolder::CreateProps(true);
    AddProp("Description", &m_strDescription);
    AddProp("Active Path", &m_strActivePath);
    AddProp("Active Run Selection", &m_strActiveRunSel);
    AddProp("Test Setup", &m_TuneSettings);
    AddProp("Percent Of Freq Uncert", &m_fPercentFreqUncert);
}

CTreeNode* CTestSetup::pClone() const
{
    try
    {
        return new CTestSetup(*this, false);
    }
    catch (const std::exception&) // construction failed: out of memory or our own failure
    {
        // A failed construction gives null instead of an exception, so callers must check the
        // result.
        return nullptr;
    }
}

void CTestSetup::SetDescription(const CString& description)
{
    // An unchanged text returns early, so setting the same description does not mark the setup
    // dirty.
    if (description == m_strDescription)
        return;
    SetDirty(true, false);
    m_strDescription = description;
}

void CTestSetup::SetTuneSettings(const CTuneSettings& settings)
{
    m_TuneSettings = settings;
    // The in-memory mark is set after the copy, so the embedded settings count as in memory
    // whichever settings were given.
    m_TuneSettings.SetInMemory(true);
}
