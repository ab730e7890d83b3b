#pragma once
// ISetupChooser: the way the application asks the user for a test setup of
// the resource library: to start a new test from one, to save the test's
// settings as one, or to tidy the setup folders. The user interface answers
// with the select-setup dialog (CSelectSetup, a fresh one for every call);
// tests install a chooser of their own that answers from a script.
//
// setupsFolder is the library's "Test Setups" folder, whose sub-nodes are
// the setup folders. folderName names the folder to preselect and receives
// the folder chosen (see each operation). A returned setup belongs to the
// library tree. User-interface thread only.

#include "platform/String.h"

class CTestSetup;
class CTreeNode;

class ISetupChooser
{
public:
    virtual ~ISetupChooser() = default;
    // The setup to start a new test from (null: none chosen); null and the
    // folder name unchanged when cancelled.
    virtual CTestSetup* pShowNew(CTreeNode* setupsFolder, CString& folderName) = 0;
    // The setup to save into, new or replaced; null and the folder name
    // unchanged when cancelled.
    virtual CTestSetup* pShowSave(CTreeNode* setupsFolder, CString& folderName) = 0;
    // Tidies the setups; the folder name is written back however it ends.
    virtual void ShowManage(CTreeNode* setupsFolder, CString& folderName) = 0;
};

namespace setup_chooser
{
// The chooser in use: the installed one, else the select-setup dialog.
ISetupChooser& Get();
// Installs a chooser (the caller keeps it alive); null restores the dialog.
void Install(ISetupChooser* chooser);
} // namespace setup_chooser
