#include "vistal/ui/setup/SetupWizard.h"

#include "devices/AutoDevice.h"
#include "lexicon/Lexicon.h"
#include "ordovan/TreeNodePair.h"
#include "persist/Constants.h"
#include "toolwell/AppAccess.h"
#include "toolwell/Application.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"
#include "vistal/ViewClasses.h"
#include "vistal/ui/setup/CheckDevicePage.h"
#include "vistal/ui/setup/DeviceCheck.h"
#include "vistal/ui/setup/ReceiverPropPage.h"
#include "vistal/ui/setup/SelectReceiverPage.h"
#include "vistal/ui/setup/SetupPreviewWnd.h"
#include "vistal/ui/setup/SetupTexts.h"
#include "widgery/ui/QtText.h"

#include <algorithm>
#include <memory>

namespace
{
constexpr unsigned int IDS_RECEIVERS = 338;
constexpr const char* DEFAULT_ADDRESS = "18";
constexpr const char* DEFAULT_RECEIVER_BUS_ID = "GPIB0";

// The two sides of a folder entry of the merged tree: a pair's nodes, or
// the node itself.
CTreeNode* pLibrarySide(CTreeNode* node)
{
    auto* pair = dynamic_cast<CTreeNodePair*>(node);
    return pair ? pair->pGetFirst() : node;
}

CAutoDevice* pAsDevice(CTreeNode* node)
{
    return dynamic_cast<CAutoDevice*>(pLibrarySide(node));
}

// Deletes an entry taken out of its folder. A pair does not own its plain
// nodes: each is deleted once it has left its own folder (a side whose
// removal failed stays where it is).
void DeleteEntry(CTreeNode* node)
{
    auto* pair = dynamic_cast<CTreeNodePair*>(node);
    if (!pair)
    {
        delete node;
        return;
    }
    std::vector<CTreeNode*> sides;
    for (CTreeNode* side : {pair->pGetFirst(), pair->pGetSecond()})
        if (side && !dynamic_cast<CTreeNodePair*>(side) && !side->pGetParent())
            sides.push_back(side);
    delete pair;
    for (CTreeNode* side : sides)
        delete side;
}

// Reads the device again from its own database, without a lock.
void RestoreDevice(CAutoDevice& device)
{
    device.Restore(device.pGetDB(), false, false);
}

std::vector<CString> SubNodeNames(CTreeNode& folder)
{
    std::vector<CString> names;
    NODEPOS pos;
    for (CTreeNode* node = folder.pGetFirstSubNode(pos); node; node = folder.pGetNextSubNode(pos))
        names.push_back(node->sGetName());
    return names;
}

void ShowCheckResult(bool bVerified, QWidget* pParent)
{
    CMessageBoxRequest request;
    request.nId = bVerified ? setup_texts::IDS_VERIFIED : setup_texts::IDS_NOT_VERIFIED;
    request.sText = LexLoadString(request.nId);
    request.sCaption = pGetApp() ? pGetApp()->sGetAppName() : CString();
    request.nType = MB_OK | (bVerified ? MB_ICONINFORMATION : MB_ICONEXCLAMATION);
    request.pParent = pParent;
    user_messages::Get().nMessageBox(request);
}
} // namespace

CSetupWizard::CSetupWizard(QWidget* pParent) : QWizard(pParent)
{
    setWindowTitle(ToQString(LexLoadString(TITLE)));
    m_pSelectPage = new CSelectReceiverPage(*this);
    m_pSettingsPage = new CReceiverPropPage(this);
    m_pCheckPage = new CCheckDevicePage(*this);
    setPage(PAGE_SELECT, m_pSelectPage);
    setPage(PAGE_SETTINGS, m_pSettingsPage);
    setPage(PAGE_CHECK, m_pCheckPage);
    SetPageTitle(PAGE_SELECT, LexLoadString(CSelectReceiverPage::CAPTION));
    SetPageTitle(PAGE_SETTINGS, LexLoadString(CReceiverPropPage::CAPTION));
    SetPageTitle(PAGE_CHECK, LexLoadString(CCheckDevicePage::CAPTION));
    m_pPreview = new CSetupPreviewWnd(this);
    m_pPreview->hide();
    // The select page is filled afresh whenever it is shown, also on Back.
    QObject::connect(this, &QWizard::currentIdChanged, this,
                     [this](int id)
                     {
                         if (id == PAGE_SELECT)
                             m_pSelectPage->OnSetActive();
                     });
}

void CSetupWizard::SetPageTitle(int nPage, const CString& text)
{
    if (QWizardPage* pg = page(nPage))
        pg->setTitle(ToQString(text));
}

CTreeNode* CSetupWizard::pGetReceiversNode() const
{
    IApplication* app = pGetApp();
    CTreeNodePair* top = app ? app->pGetTreeNodePair() : nullptr;
    CTreeNode* equipment =
        top ? top->pGetNodeFromPath(LexLoadString(setup_texts::IDS_EQUIPMENT), 0, 0) : nullptr;
    return equipment ? equipment->pGetSubNode(LexLoadString(IDS_RECEIVERS), 0, 0) : nullptr;
}

void CSetupWizard::GetCurrentReceivers(std::vector<CString>& names) const
{
    names.clear();
    CTreeNode* folder = pGetReceiversNode();
    if (!folder)
        return;
    // The select page shows the receivers as the library holds them now,
    // with those other programs stored (it asks for these first).
    pLibrarySide(folder)->TakeOutsideChanges();
    for (const CString& name : SubNodeNames(*folder))
        if (name != SIMULATOR)
            names.push_back(name);
}

void CSetupWizard::GetNewReceivers(std::vector<CString>& names) const
{
    names.clear();
    CTreeNode* folder = pGetReceiversNode();
    if (!folder)
        return;
    names = SubNodeNames(*folder);
    NODEPOS pos;
    for (CTreeNode* proto = folder->pGetFirstProtoSubNode(pos); proto;
         proto = folder->pGetNextProtoSubNode(pos))
    {
        const CString name = proto->sGetName();
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
}

void CSetupWizard::PresetSettings(const CString& sNewReceiver)
{
    CTreeNode* folder = pGetReceiversNode();
    CAutoDevice* device = folder ? pAsDevice(folder->pGetSubNode(sNewReceiver, 0, 0)) : nullptr;
    CReceiverPropPage& settings = *m_pSettingsPage;
    settings.ShowSimulatorTip(sNewReceiver == SIMULATOR);
    if (!device)
    {
        settings.m_sLibrary = VISA_VENDOR_ZR;
        settings.m_sAddress = DEFAULT_ADDRESS;
        settings.m_sBusId = DEFAULT_RECEIVER_BUS_ID;
        return;
    }
    try
    {
        RestoreDevice(*device);
    }
    catch (const std::exception& e)
    {
        ExceptionMessage(setup_texts::IDS_ERROR, &e, this);
    }
    settings.m_sLibrary =
        device->sGetLibrary().CompareNoCase(VISA_LIBRARY_ZR) == 0 ? VISA_VENDOR_ZR : VISA_VENDOR_NI;
    settings.m_sAddress = device->GetAddress();
    settings.m_sBusId = device->GetBusId();
}

void CSetupWizard::ApplySettings(CAutoDevice& device)
{
    const CReceiverPropPage& settings = *m_pSettingsPage;
    device.SetAddress(settings.m_sAddress);
    if (settings.m_sLibrary == VISA_VENDOR_ZR)
        device.SetLibrary(VISA_LIBRARY_ZR);
    else if (settings.m_sLibrary == VISA_VENDOR_NI)
        device.SetLibrary(VISA_LIBRARY_NI);
    device.SetBusId(settings.m_sBusId);
}

void CSetupWizard::MakeLibraryReceiver(CTreeNode& node)
{
    node.SetIconRsrcID(RECEIVER_ICON);
    node.SetViewRTClass(VIEW_CLASS(CAutoDeviceView));
    node.SetReadOnly(false);
}

void CSetupWizard::OnCheckDevice()
{
    m_pSelectPage->UpdateData(true);
    CTreeNode* folder = pGetReceiversNode();
    if (!folder)
        return;
    pLibrarySide(folder)->TakeOutsideChanges();
    const CString name = m_pSelectPage->m_sNewReceiver;
    CAutoDevice* device = nullptr;
    try
    {
        if (CTreeNode* present = folder->pGetSubNode(name, 0, 0))
            device = pAsDevice(present);
        else if (CTreeNode* proto = folder->pGetProtoSubNode(name))
        {
            // The prototype itself takes the settings; Finish clones it.
            // Its store writes its asset, so that the check connects with
            // the settings shown, in the library's one write.
            device = dynamic_cast<CAutoDevice*>(proto);
            if (device && !device->bWrite(
                              [&]
                              {
                                  MakeLibraryReceiver(*proto);
                                  RestoreDevice(*device);
                                  ApplySettings(*device);
                                  device->Save(nullptr, true, false);
                              }))
                return;
        }
    }
    catch (const std::exception& e)
    {
        ExceptionMessage(setup_texts::IDS_ERROR, &e, this);
        return;
    }
    if (!device)
        return;
    // A connection that fails is an unverified device; another program's
    // control and an asset server that could not be reached were told by
    // the device.
    CDeviceCheck check(*device);
    const CDeviceCheck::ANSWER answer = check.ePing();
    if (answer != CDeviceCheck::ANSWER::ELSEWHERE)
        ShowCheckResult(answer == CDeviceCheck::ANSWER::ANSWERED, this);
}

void CSetupWizard::OnWizardFinish()
{
    m_pSelectPage->UpdateData(true);
    const CString newName = m_pSelectPage->m_sNewReceiver;
    const CString currentName = m_pSelectPage->m_sCurrentReceiver;
    CTreeNode* folder = pGetReceiversNode();
    if (!folder)
        return;
    // The whole finish is one write of the library: a receiver another
    // program stored meanwhile is found, not added again, and no other
    // program's commit comes between.
    try
    {
        pLibrarySide(folder)->bWrite([&] { FinishInLibrary(folder, newName, currentName); });
    }
    catch (const std::exception& e) // a failure of the model, not of the library's file
    {
        ExceptionMessage(setup_texts::IDS_ERROR, &e, this);
    }
}

void CSetupWizard::FinishInLibrary(CTreeNode* folder, const CString& newName,
                                   const CString& currentName)
{
    CTreeNode* present = folder->pGetSubNode(newName, 0, 0);
    CTreeNode* current = currentName.IsEmpty() ? nullptr : folder->pGetSubNode(currentName, 0, 0);
    if (present)
    {
        if (CAutoDevice* device = pAsDevice(present))
        {
            RestoreDevice(*device);
            ApplySettings(*device);
            device->Save(nullptr, true, false);
        }
        if (newName != currentName)
            ReplaceResourceNodes(current, present, folder);
        return;
    }
    CTreeNode* proto = folder->pGetProtoSubNode(newName);
    std::unique_ptr<CTreeNode> clone(proto ? proto->pClone() : nullptr);
    auto* device = dynamic_cast<CAutoDevice*>(clone.get());
    if (!device)
        return;
    MakeLibraryReceiver(*device);
    RestoreDevice(*device);
    device->SetName(proto->sGetName());
    ApplySettings(*device);
    if (!folder->AddSubNode(device))
        return;
    clone.release(); // the folder owns it now
    device->Save(nullptr, true, false);
    ReplaceResourceNodes(current, device, folder);
}

void CSetupWizard::ReplaceResourceNodes(CTreeNode* pCurrent, CTreeNode* pNew, CTreeNode* pFolder)
{
    if (!pCurrent || !pNew || !pFolder)
        return;
    // The folder's list is changed in memory before it is written (the
    // replacement takes the new receiver's place): a take of another
    // program's commit in between would read that list as the file's
    // change. The keys are noted first, since the take may replace the
    // entries passed.
    const ENTRY_KEY current{pCurrent->sGetName(), pCurrent->nGetType(), pCurrent->nGetNumber()};
    const ENTRY_KEY added{pNew->sGetName(), pNew->nGetType(), pNew->nGetNumber()};
    pLibrarySide(pFolder)->bWrite([&] { ReplaceEntries(current, added, pFolder); });
}

void CSetupWizard::ReplaceEntries(const ENTRY_KEY& currentKey, const ENTRY_KEY& addedKey,
                                  CTreeNode* pFolder)
{
    CTreeNode* current =
        pFolder->pGetSubNode(currentKey.sName, currentKey.nType, currentKey.nNumber);
    CTreeNode* added = pFolder->pGetSubNode(addedKey.sName, addedKey.nType, addedKey.nNumber);
    if (!current || !added || current == added)
        return;

    CTreeNode* currentReceiver = pLibrarySide(current);
    if (!currentReceiver->GetOID().IsEmpty())
        currentReceiver->Restore(currentReceiver->pGetDB(), false, false);
    std::unique_ptr<CTreeNode> clone(currentReceiver->pClone());
    if (!clone)
        return;
    // A removal the folder refuses (a run reads it) leaves the entry in the
    // folder, which still holds it: nothing is freed or replaced.
    if (!pFolder->RemoveSubNode(current))
        return;
    DeleteEntry(current);
    clone->SetReadOnly(false);

    // The copy takes the new receiver's place and number; the new receiver,
    // added again, takes the first free number, the one the current had.
    CTreeNode* copy = clone.get();
    if (!pFolder->ReplaceSubNode(added, copy))
        return;
    clone.release();
    // A test's link to the new receiver stays in the test's folder through
    // the replacement (the copy has no test side): it is taken out, so that
    // adding the entry again puts it back once.
    if (auto* pair = dynamic_cast<CTreeNodePair*>(added))
        if (CTreeNode* link = pair->pGetSecond(); link && link->pGetParent())
            link->pGetParent()->RemoveSubNode(link);
    CTreeNode* newReceiver = pLibrarySide(added);
    newReceiver->SetDirty(true, true);
    pFolder->AddSubNode(added);

    IApplication* app = pGetApp();
    if (CTreeNodePair* top = app ? app->pGetTreeNodePair() : nullptr)
    {
        top->ChangeSigPathEquipName(newReceiver);
        top->ChangeSigPathEquipName(copy);
    }
}

void CSetupWizard::accept()
{
    OnWizardFinish();
    QWizard::accept();
}
