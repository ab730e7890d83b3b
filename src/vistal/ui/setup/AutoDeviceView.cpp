/*
 * Shows and edits an automated device in the tree: read-only make and model, serial number,
 * calibration dates, notes, bus interface, address and VISA library, plus a check button.
 * DisplayObject fills the fields from the device, and bUpdateObject writes them back once both the
 * address and the interface are set. A check first stores the pane through the host, then pings
 * the device and, for a receiver, verifies its hardware model. StoreCheckResult records the
 * validity and any serial number that was read, and writes the device only when something changes;
 * bAnswered turns a failed answer into a message and an invalid result.
 */
#include "vistal/ui/setup/AutoDeviceView.h"

#include "devices/AutoDevice.h"
#include "devices/EMIReceiver.h"
#include "lexicon/Lexicon.h"
#include "persist/Constants.h"
#include "persist/Exception.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"
#include "vistal/ViewClasses.h"
#include "vistal/ui/common/ControlExchange.h"
#include "vistal/ui/common/FormTexts.h"
#include "vistal/ui/common/ViewFactory.h"
#include "vistal/ui/setup/DateExchange.h"
#include "vistal/ui/setup/DeviceCheck.h"
#include "vistal/ui/setup/SetupTexts.h"
#include "widgery/ui/DataExchange.h"
#include "widgery/ui/QtText.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
const view_factory::Binding autoDeviceViewBinding(VIEW_CLASS(CAutoDeviceView), [](QWidget* parent)
                                                  { return new CAutoDeviceView(parent); });

constexpr unsigned int IDS_NEEDS_ADDRESS = 4812;
constexpr unsigned int IDS_CHECK_DEVICE = 412;
constexpr unsigned int IDS_CONNECTION_FAILED = 4811;
constexpr unsigned int IDS_WRONG_MODEL = 4897;
constexpr unsigned int IDS_VERIFIED = setup_texts::IDS_VERIFIED;
constexpr unsigned int IDS_NOT_VERIFIED = setup_texts::IDS_NOT_VERIFIED;
constexpr const char* GPIB_INTERFACE = "GPIB0";

// Pairs the name shown in the library list with the library name stored in the device; both
// references point to the shared constants.
struct Vendor
{
    const CString& display;
    const CString& library;
};
const Vendor VENDORS[] = {{VISA_VENDOR_ZR, VISA_LIBRARY_ZR}, {VISA_VENDOR_NI, VISA_LIBRARY_NI}};
} // namespace

CAutoDeviceView::CAutoDeviceView(QWidget* pParent) : CTreeNodeView(TEMPLATE, pParent)
{
    // The dates start at the current time and are replaced when a device is displayed.
    m_lastCal = COleDateTime::GetCurrentTime();
    m_calDue = m_lastCal;
    auto label = [this](int nId) { return WithControlId(new QLabel(this), nId); };
    auto edit = [this](int nId) { return WithControlId(new QLineEdit(this), nId); };
    auto date = [this](int nId)
    {
        auto* picker = WithControlId(new QDateTimeEdit(this), nId);
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(LongYearDateFormat(QLocale()));
        return picker;
    };
    auto* name = label(IDC_NAME);
    name->setTextFormat(Qt::PlainText);
    m_pInterface = WithControlId(new QComboBox(this), IDC_INTERFACE);
    m_pInterface->setEditable(true);
    m_pLibrary = WithControlId(new QComboBox(this), IDC_LIBRARY);

    auto* fields = new QGridLayout;
    fields->addWidget(label(1092), 0, 0);
    fields->addWidget(edit(IDC_MAKE), 0, 1);
    fields->addWidget(label(1094), 0, 2);
    fields->addWidget(date(IDC_LAST_CAL), 0, 3);
    fields->addWidget(label(1098), 1, 0);
    fields->addWidget(edit(IDC_MODEL), 1, 1);
    fields->addWidget(label(1096), 1, 2);
    fields->addWidget(date(IDC_CAL_DUE), 1, 3);
    fields->addWidget(label(1100), 2, 0);
    fields->addWidget(edit(IDC_SERIAL), 2, 1);
    fields->addWidget(label(1102), 3, 0);
    fields->addWidget(m_pInterface, 3, 1);
    fields->addWidget(label(1104), 3, 2);
    fields->addWidget(edit(IDC_ADDRESS), 3, 3);
    fields->addWidget(label(1234), 4, 0);
    fields->addWidget(m_pLibrary, 4, 1, 1, 3);
    // Make and model are shown but cannot be edited, and bUpdateObject never writes them.
    findChild<QLineEdit*>(QString::number(IDC_MAKE))->setEnabled(false);
    findChild<QLineEdit*>(QString::number(IDC_MODEL))->setEnabled(false);

    auto* check = WithControlId(new QPushButton(this), IDC_CHECK);
    auto* hint = label(1497);
    hint->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name);
    layout->addLayout(fields);
    layout->addWidget(label(1106));
    layout->addWidget(WithControlId(new QPlainTextEdit(this), IDC_NOTES), 1);
    layout->addWidget(check, 0, Qt::AlignLeft);
    layout->addWidget(hint);
    SetFormText();
    QObject::connect(check, &QPushButton::clicked, this, [this] { OnCheckDevice(); });
}

const CRuntimeClass* CAutoDeviceView::GetRuntimeClass() const
{
    return VIEW_CLASS(CAutoDeviceView);
}

void CAutoDeviceView::SetFormText()
{
    // Pairs of control id and lexicon string id for the labels and the check button.
    SetFormTexts(*this, {{1092, 400},
                         {1098, 403},
                         {1100, 404},
                         {1094, 401},
                         {1096, 402},
                         {1106, 407},
                         {1102, 405},
                         {1104, 406},
                         {1234, 413},
                         {IDC_CHECK, IDS_CHECK_DEVICE},
                         {1497, 11027}});
}

CAutoDevice* CAutoDeviceView::pGetDevice() const
{
    return dynamic_cast<CAutoDevice*>(m_pNode);
}

void CAutoDeviceView::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_NAME, m_sName);
    DDX_Text(pDX, IDC_MAKE, m_sMake);
    DDX_Text(pDX, IDC_MODEL, m_sModel);
    DDX_Text(pDX, IDC_SERIAL, m_sSerialNumber);
    ExchangeDate(pDX, IDC_CAL_DUE, m_calDue);
    ExchangeDate(pDX, IDC_LAST_CAL, m_lastCal);
    DDX_Text(pDX, IDC_NOTES, m_sNotes);
    DDX_CBString(pDX, IDC_INTERFACE, m_sInterface);
    DDX_Text(pDX, IDC_ADDRESS, m_sAddress);
    DDX_CBString(pDX, IDC_LIBRARY, m_sLibrary);
}

void CAutoDeviceView::DisplayObject(CTreeNode* pNode)
{
    m_pNode = dynamic_cast<CAutoDevice*>(pNode);
    CAutoDevice* device = pGetDevice();
    if (!device)
        return;
    m_sName = device->sGetNameAndNumber();
    m_sMake = device->GetMake();
    m_sModel = device->GetModel();
    m_sSerialNumber = device->GetSerialNumber();
    m_calDue = device->GetCalDueDateTime();
    m_lastCal = device->GetCalDateTime();
    m_sNotes = device->GetNotes();
    // The library list is rebuilt on each display; the device's library, compared
    // case-insensitively, selects the display name.
    m_pLibrary->clear();
    for (const Vendor& vendor : VENDORS)
    {
        m_pLibrary->addItem(ToQString(vendor.display));
        if (device->sGetLibrary().CompareNoCase(vendor.library) == 0)
            m_sLibrary = vendor.display;
    }
    m_pInterface->clear();
    // The interface list offers GPIB0 but is editable, so the stored bus id need not be one of its
    // items.
    m_pInterface->addItem(GPIB_INTERFACE);
    m_sInterface = device->GetBusId();
    m_sAddress = device->GetAddress();
    UpdateData(this, false, [this](CDataExchange* pDX) { DoDataExchange(pDX); });
}

bool CAutoDeviceView::bUpdateObject()
{
    const UpdateScope scope(*this);
    if (!scope.bEntered())
        return false;
    CAutoDevice* device = pGetDevice();
    if (!device)
        return true;
    if (!UpdateData(this, true, [this](CDataExchange* pDX) { DoDataExchange(pDX); }))
        return false;
    // Both the address and the interface are required. Example: the interface is filled and the
    // address is empty. Choosing OK focuses the address field and keeps the user in the pane; the
    // other answer reloads the device as stored, discarding the edits, and returns true.
    if (m_sAddress.IsEmpty() || m_sInterface.IsEmpty())
    {
        if (bAskErrorResponse(this, 1, LexLoadString(IDS_NEEDS_ADDRESS)))
        {
            // OK: back to the empty field.
            if (m_sInterface.IsEmpty())
                m_pInterface->setFocus();
            else
                findChild<QLineEdit*>(QString::number(IDC_ADDRESS))->setFocus();
            return false;
        }
        DisplayObject(m_pNode);
        MarkShown();
        return true;
    }
    device->SetSerialNumber(m_sSerialNumber);
    device->SetCalDueDateTime(m_calDue);
    device->SetCalDateTime(m_lastCal);
    device->SetNotes(m_sNotes);
    device->SetAddress(m_sAddress);
    // Only a name that matches a vendor changes the library; otherwise the device keeps its own.
    for (const Vendor& vendor : VENDORS)
        if (m_sLibrary == vendor.display)
            device->SetLibrary(vendor.library);
    device->SetBusId(m_sInterface);
    return true;
}

void CAutoDeviceView::CheckMessage(unsigned int nId, unsigned int nIcon, const CString& text)
{
    CMessageBoxRequest request;
    request.sText = text;
    request.sCaption = LexLoadString(IDS_CHECK_DEVICE);
    // An OK button with the given icon; nId identifies the message.
    request.nType = MB_OK | nIcon;
    request.nId = nId;
    request.pParent = this;
    user_messages::Get().nMessageBox(request);
}

void CAutoDeviceView::OnCheckDevice()
{
    // What the user changed in the pane is written first, as when the node
    // is left: what another program stored meanwhile is taken in, never
    // written over; a refusal, a failure or a change by another program
    // (the pane then shows the device as stored) keeps the user here.
    if (!bStoreThroughHost())
        return;
    CAutoDevice* device = pGetDevice();
    if (!device)
        return;
    device->WriteAsset();
    CDeviceCheck check(*device);
    // A ping without an answer ends the check here. bAnswered has then reported it and stored the
    // device as invalid, except in the ELSEWHERE case, which ends silently.
    if (!bAnswered(check.ePing(), IDS_NOT_VERIFIED))
        return;
    CheckMessage(IDS_VERIFIED, MB_ICONINFORMATION, LexLoadString(IDS_VERIFIED));
    auto* receiver = dynamic_cast<CEMIReceiver*>(device);
    if (!receiver)
        return;
    CString serialNumber;
    // The model check also reads the hardware serial number, but only when the device has none, so
    // a stored serial number is never replaced.
    const auto model = [&]
    {
        if (!receiver->bVerifyHardwareModel())
            return false;
        if (receiver->GetSerialNumber().IsEmpty())
            serialNumber = receiver->sGetHardwareSerialNumber();
        return true;
    };
    if (!bAnswered(check.eAsk(model), IDS_WRONG_MODEL))
        return;
    // Both checks passed, so the device is stored as valid, with the serial number if one was
    // read.
    StoreCheckResult(true, serialNumber);
}

void CAutoDeviceView::StoreCheckResult(bool bValid, const CString& serialNumber)
{
    CAutoDevice* device = pGetDevice();
    if (!device)
        return;
    // A result that changes nothing writes nothing (a run between its bands
    // keeps its receiver as it is).
    device->TakeOutsideChanges();
    // Example: the device is already valid, bValid is true and no serial number was read, so
    // nothing is written. When a serial number was read and none is stored, the write goes ahead
    // to store it.
    if (device->bIsValid() == bValid &&
        (serialNumber.IsEmpty() || !device->GetSerialNumber().IsEmpty()))
        return;
    // The result goes into the device as stored now, with what another
    // program stored meanwhile (its serial number and notes stay), in the
    // library's one write; the pane shows what was stored.
    bool bSerialTaken = false;
    // The callback runs inside bWrite, and bSerialTaken is decided there against the device as the
    // write holds it, because another program may have stored a serial number meanwhile.
    const bool bWritten = device->bWrite(
        [&]
        {
            device->SetValid(bValid);
            bSerialTaken = !serialNumber.IsEmpty() && device->GetSerialNumber().IsEmpty();
            if (bSerialTaken)
                device->SetSerialNumber(serialNumber);
            device->Save(nullptr, true, false);
        });
    if (!bWritten)
    {
        // After a failed write the device is read again from its database, so that it holds the
        // stored state. Exceptions here are swallowed, because the write's failure has already
        // been reported.
        if (CDB* db = device->pGetDB())
        {
            try
            {
                device->ReadAgain(db);
            }
            catch (const CException&) // the write's failure has been told
            {
            }
        }
        return;
    }
    // The serial field is updated only while the pane still shows this device.
    if (bSerialTaken && pGetDevice() == device)
    {
        m_sSerialNumber = device->GetSerialNumber();
        findChild<QLineEdit*>(QString::number(IDC_SERIAL))->setText(ToQString(m_sSerialNumber));
        MarkShown();
    }
}

bool CAutoDeviceView::bAnswered(CDeviceCheck::ANSWER answer, unsigned int nNotAnsweredId)
{
    // A check that fails answers "not verified" (or the wrong model) or, for
    // a receiver that could not be reached (also a driver error the receiver
    // layer has reported), "connection failed"; the device is then invalid.
    // Another program's control and an asset server that could not be
    // reached are no fault of the device: told by the device, they change
    // nothing.
    unsigned int nId = nNotAnsweredId;
    // ANSWERED passes, ELSEWHERE ends quietly, FAILED reports a connection failure, and
    // NOT_ANSWERED reports the caller's message.
    switch (answer)
    {
    case CDeviceCheck::ANSWER::ANSWERED:
        return true;
    case CDeviceCheck::ANSWER::ELSEWHERE:
        return false;
    case CDeviceCheck::ANSWER::FAILED:
        nId = IDS_CONNECTION_FAILED;
        break;
    case CDeviceCheck::ANSWER::NOT_ANSWERED:
        break;
    }
    const CString model = pGetDevice()->GetModel();
    // The wrong-model text takes the model name twice as its arguments; the other messages are
    // plain strings.
    CheckMessage(nId, MB_ICONSTOP,
                 nId == IDS_WRONG_MODEL ? sGetMessageText(nId, model.c_str(), model.c_str())
                                        : LexLoadString(nId));
    // Every failure reported here stores the device as invalid.
    StoreCheckResult(false, CString());
    return false;
}
