#pragma once
// CTestSetup: a stored test setup, kept in the resource library. Its
// sub-nodes are the limit-line, signal-path and ambient-list folders, the
// test sequence and the interactive processes of a test (found by name);
// its members are the settings that a new test takes over. A test is made
// from a setup with CSession::RestoreTestSetup and stored as one with
// CSession::SaveTestSetup.
//
// Stored members after those of CFolder: "Description", "Active Path",
// "Active Run Selection" (texts), "Test Setup" (the embedded tune settings),
// "Percent Of Freq Uncert" (float).

#include "platform/String.h"
#include "support/Folder.h"
#include "support/TuneSettings.h"

class CTestSetup : public CFolder
{
    DECLARE_DYNCREATE(CTestSetup)

public:
    static constexpr WORD CLASS_ID = 60;

    // Empty texts, default tune settings, percent of frequency uncertainty
    // 20 (the value a new test has).
    explicit CTestSetup(bool basePart = false);
    // The folder part (its sub-nodes cloned) and the five members.
    CTestSetup(const CTestSetup& other, bool basePart = false);
    // The tree-node part and the five members; a folder's sub-nodes are
    // copied only by cloning.
    CTestSetup& operator=(const CTestSetup& other);
    ~CTestSetup() override;

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }
    CTreeNode* pClone() const override;

    // Marks the setup dirty when the text changes.
    void SetDescription(const CString& description);
    CString sGetDescription() const { return m_strDescription; }
    // Copies the settings; the embedded settings count as in memory.
    void SetTuneSettings(const CTuneSettings& settings);
    const CTuneSettings& GetTuneSettings() const { return m_TuneSettings; }
    // Plain stores, no dirty marking.
    void SetActivePath(const CString& path) { m_strActivePath = path; }
    const CString& sGetActivePath() const { return m_strActivePath; }
    void SetActiveRunSel(const CString& selection) { m_strActiveRunSel = selection; }
    const CString& sGetActiveRunSel() const { return m_strActiveRunSel; }
    void SetPercentFreqUncert(float percent) { m_fPercentFreqUncert = percent; }
    float fGetPercentFreqUncert() const { return m_fPercentFreqUncert; }

protected:
    void CreateProps(bool force) override;

private:
    CString m_strDescription;
    CString m_strActivePath;
    CString m_strActiveRunSel;
    CTuneSettings m_TuneSettings{false};
    float m_fPercentFreqUncert = 20.0f;
};
