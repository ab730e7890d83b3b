#pragma once
// CSetupWizard: the receiver setup wizard. Three pages in order, Select
// Receiver (CSelectReceiverPage), Receiver Settings (CReceiverPropPage) and
// Check Device (CCheckDevicePage), titled "Receiver Setup Wizard". The user
// chooses which receiver of the library replaces the current one, gives its
// communication settings, may check that the instrument answers, and on
// Finish the chosen receiver takes the current one's place.
//
// The receivers folder is looked up afresh by every step: the sub-node
// "Receivers" of the node "Equipment" in the application's tree of library
// and test. A receiver present is a sub-node of that name (a pair whose
// first node is the library's automated device); one that can be added is
// the folder's prototype of that name (an installed receiver driver).
// Check Device on a receiver not yet added changes the folder's prototype
// itself; Finish then clones it. A receiver that another program holds, or
// whose asset server could not be reached, is told once by the receiver
// (11290, 11280) and no verdict follows (CDeviceCheck).
//
// Settings given to a receiver are stored at once: the receiver is saved
// (with its database when it has one), which also writes its asset, so the
// check and every later connection use what the page shows.
//
// The pages reach the wizard through ISetupWizardData only.
//
// Members: the three pages and an unused setup preview (Qt children).
// Nodes are not kept between steps. User-interface thread only.

#include "platform/String.h"
#include "vistal/ui/setup/ISetupWizardData.h"

#include <QWizard>

#include <vector>

class CAutoDevice;
class CCheckDevicePage;
class CReceiverPropPage;
class CSelectReceiverPage;
class CSetupPreviewWnd;
class CTreeNode;

class CSetupWizard : public QWizard, public ISetupWizardData
{
public:
    static constexpr unsigned int TITLE = 3539;
    // The icon of a receiver in the library tree.
    static constexpr unsigned int RECEIVER_ICON = 155;
    // The receiver that is never offered as the one to replace.
    static constexpr const char* SIMULATOR = "ZR-Simulator";
    enum PAGE
    {
        PAGE_SELECT,
        PAGE_SETTINGS,
        PAGE_CHECK
    };

    explicit CSetupWizard(QWidget* pParent = nullptr);

    // The receivers folder of the application's tree, or null.
    CTreeNode* pGetReceiversNode() const;
    // The names of the folder's receivers in order, "ZR-Simulator" left out
    // (empty without a folder).
    void GetCurrentReceivers(std::vector<CString>& names) const override;
    // The receivers the new-receiver list offers: those present, then the
    // installed drivers not present by name.
    void GetNewReceivers(std::vector<CString>& names) const override;
    void SetPageTitle(int nPage, const CString& text);

    // Next on the select page: the settings page shows the settings of the
    // receiver of that name when one is present, else the defaults.
    void PresetSettings(const CString& sNewReceiver) override;
    // Button 1490 of the check page.
    void OnCheckDevice() override;
    // Finish: the chosen receiver takes the current one's place (see the
    // source); nothing without a receivers folder.
    void OnWizardFinish();
    // The current receiver's node (pCurrent, may be null: nothing done) is
    // replaced in pFolder by a copy that takes the new receiver's place and
    // number, the new receiver takes the current one's number, and the
    // signal paths' devices of both numbers are renamed after them, in the
    // library's one write (CTreeNode::bWrite): the write lock, then what
    // other programs stored (the nodes are found again after it), then the
    // changes, so that no commit of theirs comes between them.
    void ReplaceResourceNodes(CTreeNode* pCurrent, CTreeNode* pNew, CTreeNode* pFolder);

    CSelectReceiverPage& GetSelectPage() { return *m_pSelectPage; }
    CReceiverPropPage& GetSettingsPage() { return *m_pSettingsPage; }
    CCheckDevicePage& GetCheckPage() { return *m_pCheckPage; }

    // Runs OnWizardFinish, then closes.
    void accept() override;

private:
    // A folder entry as ReplaceResourceNodes finds it: name, type, number.
    struct ENTRY_KEY
    {
        CString sName;
        unsigned int nType;
        int nNumber;
    };
    // The replacement's changes, the entries found in pFolder by their keys.
    void ReplaceEntries(const ENTRY_KEY& current, const ENTRY_KEY& added, CTreeNode* pFolder);
    // Finish's changes of the receivers folder, inside the library's write.
    void FinishInLibrary(CTreeNode* folder, const CString& newName, const CString& currentName);
    // The settings page's address, library (by display name; one the
    // vendor table lacks leaves the library) and bus id given to device.
    void ApplySettings(CAutoDevice& device);
    // The look of a receiver of the library: icon, property view, writable.
    static void MakeLibraryReceiver(CTreeNode& node);

    CSelectReceiverPage* m_pSelectPage;
    CReceiverPropPage* m_pSettingsPage;
    CCheckDevicePage* m_pCheckPage;
    CSetupPreviewWnd* m_pPreview;
};
