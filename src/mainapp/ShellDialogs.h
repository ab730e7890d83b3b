#pragma once
// IShellDialogs: the three questions that opening and making a test put to
// the user through dialogs of their own: which mismatching test settings are
// taken from the library (a check list), which test setup a new test starts
// from, and the save of the current test. CShellDialogs answers the first
// with the string-selection dialog (template 179), the second with the
// select-setup dialog in its new-test mode (through setup_chooser, so a test
// of another part may install a chooser of its own), and the third through
// the window's test file commands (no save for a bare window).
// Tests install a scripted implementation (CMainAppApp::SetShellDialogs).
//
// User-interface thread only.

#include "platform/String.h"

#include <vector>

class CMainFrame;
class CTestSetup;
class CTreeNode;
class QWidget;

class IShellDialogs
{
public:
    virtual ~IShellDialogs() = default;
    // Shows names as a check list, all checked, with the caption and the
    // prompt, an OK button and no Cancel. True when OK was pressed; checked
    // then holds one flag a name. False when the dialog was closed otherwise.
    virtual bool bSelectStrings(QWidget* pParent, const CString& caption, const CString& prompt,
                                const std::vector<CString>& names, std::vector<bool>& checked) = 0;
    // The setup of the "Test Setups" folder (null when there is none) to
    // start a new test from, starting in and updating folderName; null when
    // none was chosen.
    virtual CTestSetup* pChooseNewSetup(CTreeNode* pSetupsFolder, CString& folderName) = 0;
    // Saves the current test, asking for a file when saveAs; true only when
    // it was saved.
    virtual bool bSaveTestFile(CMainFrame& frame, bool bSaveAs) = 0;
};

class CShellDialogs : public IShellDialogs
{
public:
    bool bSelectStrings(QWidget* pParent, const CString& caption, const CString& prompt,
                        const std::vector<CString>& names, std::vector<bool>& checked) override;
    CTestSetup* pChooseNewSetup(CTreeNode* pSetupsFolder, CString& folderName) override;
    bool bSaveTestFile(CMainFrame& frame, bool bSaveAs) override;
};
