/*
 * Builds the command step's form as six labelled rows, moves values between the controls and six
 * members through one exchange, and writes them into the step. The bus-type list drives the id and
 * address lists: both DisplayObject and the user's choice go through SetupBusInfo, which refills
 * those lists and reselects the remembered id and address. Stored type texts are matched against
 * the string-table texts 881 to 883 by adding the enumeration value to 881, so those strings must
 * follow the enumeration's order. Combo finds each list on every call, so the controls must exist
 * before any fill.
 */
#include "vistal/ui/setup/CommandProcessView.h"

#include "lexicon/Lexicon.h"
#include "processes/bidder/CommandProcess.h"
#include "toolwell/UserMessages.h"
#include "toolwell/ui/NumericEdit.h"
#include "vistal/ViewClasses.h"
#include "vistal/ui/common/ControlExchange.h"
#include "vistal/ui/common/FormTexts.h"
#include "vistal/ui/common/ViewFactory.h"
#include "widgery/ui/DataExchange.h"
#include "widgery/ui/QtText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace
{
constexpr unsigned int IDS_TIME_UNIT = 73;
constexpr unsigned int IDS_COMMAND = 373;
constexpr unsigned int IDS_BUS_ADDRESS = 406;
constexpr unsigned int IDS_COMMAND_STRING = 876;
constexpr unsigned int IDS_BUS_TYPE = 877;
constexpr unsigned int IDS_BUS_ID = 878;
constexpr unsigned int IDS_DELAY_TIME = 879;
constexpr unsigned int IDS_COMMAND_TERMINATOR = 880;
constexpr unsigned int IDS_ZRIB = 881;
constexpr unsigned int IDS_GPIB = 882;
constexpr unsigned int IDS_SERIAL = 883;
constexpr unsigned int IDS_INVALID_BUS_TYPE = 884;
constexpr unsigned int IDS_COM = 887;
constexpr unsigned int IDS_INVALID_TERMINATOR = 888;
constexpr unsigned int IDS_CR = 1490;
constexpr unsigned int IDS_LF = 1491;
constexpr unsigned int IDS_CRLF = 1492;
constexpr const char* DELAY_FIELD = "Delay Time";
// The defaults of a new view.
constexpr const char* DEFAULT_COMMAND_BUS_ID = "0";
constexpr const char* DEFAULT_BUS_ADDRESS = "18";

const view_factory::Binding commandProcessViewBinding(VIEW_CLASS(CCommandProcessView),
                                                      [](QWidget* parent)
                                                      { return new CCommandProcessView(parent); });

// Selects the entry of exactly that text (letter case ignored), the first
// one when there is none.
void Select(QComboBox& box, const CString& text)
{
    const int found = box.findText(ToQString(text), Qt::MatchFixedString);
    box.setCurrentIndex(found >= 0 ? found : 0);
}

// The numbers "0" to "count - 1".
void FillNumbers(QComboBox& box, int count)
{
    for (int n = 0; n < count; ++n)
        box.addItem(QString::number(n));
}

// The integer value of a list entry's text (0 when it starts with none).
int IntegerOf(const CString& text)
{
    const std::string& s = text.str();
    int value = 0;
    // from_chars leaves value untouched when it reads no digits or the number overflows int. For
    // example, "18" gives 18, while an empty text or "COM3" gives 0.
    std::from_chars(s.data(), s.data() + s.size(), value);
    return value;
}

// A delay cut to whole seconds toward zero; one beyond the range of long is
// held at its nearest end (the cast would be undefined), and NaN is 0.
long WholeSeconds(double seconds)
{
    // LOWEST is exactly -2^63, so -LOWEST is 2^63, one past the largest long. For example, 1e19 is
    // held at the maximum, 2.9 gives 2 and -2.9 gives -2.
    constexpr double LOWEST = static_cast<double>(std::numeric_limits<long>::min());
    if (std::isnan(seconds))
        return 0;
    if (seconds <= LOWEST)
        return std::numeric_limits<long>::min();
    if (seconds >= -LOWEST)
        return std::numeric_limits<long>::max();
    return static_cast<long>(seconds);
}
} // namespace

CCommandProcessView::CCommandProcessView(QWidget* pParent) : CProcessView(TEMPLATE, pParent)
{
    auto* layout = new QGridLayout(this);
    // Each row pairs a label id with its control; the order of the entries is the order of the
    // rows in the grid.
    const struct
    {
        int nLabel;
        QWidget* pControl;
    } rows[] = {
        {IDC_COMMAND_LABEL, WithControlId(new QLineEdit(this), IDC_COMMAND)},
        {IDC_BUS_TYPE_LABEL, WithControlId(new QComboBox(this), IDC_BUS_TYPE)},
        {IDC_BUS_ID_LABEL, WithControlId(new QComboBox(this), IDC_BUS_ID)},
        {IDC_BUS_ADDRESS_LABEL, WithControlId(new QComboBox(this), IDC_BUS_ADDRESS)},
        {IDC_DELAY_LABEL, WithControlId(new CNumericEdit(this), IDC_DELAY)},
        {IDC_TERMINATOR_LABEL, WithControlId(new QComboBox(this), IDC_TERMINATOR)},
    };
    int nRow = 0;
    for (const auto& row : rows)
    {
        layout->addWidget(WithControlId(new QLabel(this), row.nLabel), nRow, 0);
        layout->addWidget(row.pControl, nRow, 1);
        ++nRow;
    }
    // The delay is the fifth row (index 4), and its unit label sits beside it in column 2.
    // Reordering the rows must move this line too.
    layout->addWidget(WithControlId(new QLabel(this), IDC_DELAY_UNIT), 4, 2);
    // nRow is 6 here, so the stretch falls on the empty row under the last control.
    layout->setRowStretch(nRow, 1);
    layout->setColumnStretch(1, 1);
    // Only the user's choice rebuilds the lists (a refill selects silently).
    connect(&Combo(IDC_BUS_TYPE), &QComboBox::activated, this,
            [this] { OnSelchangeComboBusType(); });
    InitValues();
    SetFormText();
}

const CRuntimeClass* CCommandProcessView::GetRuntimeClass() const
{
    return VIEW_CLASS(CCommandProcessView);
}

void CCommandProcessView::SetFormText()
{
    SetFormTexts(*this, {{IDC_COMMAND_LABEL, IDS_COMMAND_STRING},
                         {IDC_BUS_TYPE_LABEL, IDS_BUS_TYPE},
                         {IDC_BUS_ID_LABEL, IDS_BUS_ID},
                         {IDC_BUS_ADDRESS_LABEL, IDS_BUS_ADDRESS},
                         {IDC_DELAY_LABEL, IDS_DELAY_TIME},
                         {IDC_DELAY_UNIT, IDS_TIME_UNIT},
                         {IDC_TERMINATOR_LABEL, IDS_COMMAND_TERMINATOR}});
}

QComboBox& CCommandProcessView::Combo(int nId) const
{
    // Finds the list by an object name equal to its control id as decimal text. A missing list
    // throws, so callers never see null.
    auto* box = findChild<QComboBox*>(QString::number(nId));
    if (!box)
        throw std::logic_error("command view: no list " + std::to_string(nId));
    return *box;
}

CCommandProcess* CCommandProcessView::pGetProcess() const
{
    return dynamic_cast<CCommandProcess*>(m_pNode);
}

bool CCommandProcessView::bExchange(bool bSave)
{
    return UpdateData(this, bSave,
                      [this](CDataExchange* pDX)
                      {
                          DDX_Text(pDX, IDC_COMMAND, m_strCommand);
                          DDX_CBString(pDX, IDC_BUS_ID, m_strBusId);
                          DDX_CBString(pDX, IDC_BUS_TYPE, m_strBusType);
                          CNumericEdit::DDX(pDX, IDC_DELAY, m_dDelay, DELAY_FIELD);
                          DDX_CBString(pDX, IDC_BUS_ADDRESS, m_strBusAddress);
                          DDX_CBString(pDX, IDC_TERMINATOR, m_strTerminator);
                      });
}

void CCommandProcessView::ShowError(unsigned int nText, unsigned int nIcon)
{
    CMessageBoxRequest request;
    request.sText = LexLoadString(nText);
    request.sCaption = LexLoadString(IDS_COMMAND);
    request.nType = MB_OK | nIcon;
    // The message takes the text's own id, so each error is identified by its string.
    request.nId = nText;
    request.pParent = this;
    // The box offers OK only, so its answer is not used.
    user_messages::Get().nMessageBox(request);
}

void CCommandProcessView::InitValues()
{
    // The lists must be filled between the two exchanges: the save then reads the selected entries
    // back, which is how the members take the defaults.
    bExchange(false);
    SetupCommandTerminator(COMMAND_TERMINATOR_CR);
    SetupBusInfo(BUS_TYPE_ZRIB, DEFAULT_COMMAND_BUS_ID, DEFAULT_BUS_ADDRESS);
    bExchange(true);
}

void CCommandProcessView::SetupBusInfo(BUS_TYPE eBusType, const CString& sBusId,
                                       const CString& sBusAddress)
{
    QComboBox& types = Combo(IDC_BUS_TYPE);
    // The list is rebuilt on each call, so the earlier selection is lost and is set again from
    // eBusType below.
    types.clear();
    types.addItem(ToQString(LexLoadString(IDS_ZRIB)), BUS_TYPE_ZRIB);
    types.addItem(ToQString(LexLoadString(IDS_GPIB)), BUS_TYPE_GPIB);
    switch (eBusType)
    {
    case BUS_TYPE_ZRIB:
    case BUS_TYPE_GPIB:
    case BUS_TYPE_SERIAL:
        SetupBusID(eBusType, sBusId);
        SetupBusAddress(eBusType, sBusAddress);
        // "Serial" is not offered: the first entry is selected.
        Select(types, LexLoadString(IDS_ZRIB + static_cast<unsigned int>(eBusType)));
        break;
    // Only a value outside 0 to 2 reaches this branch; the id and address lists keep their
    // entries.
    default:
        ShowError(IDS_INVALID_BUS_TYPE, MB_ICONSTOP);
        types.setCurrentIndex(0);
        break;
    }
}

void CCommandProcessView::SetupBusInfo(int nIndex, const CString& sBusId,
                                       const CString& sBusAddress)
{
    const QVariant data = Combo(IDC_BUS_TYPE).itemData(nIndex);
    // With no entry selected the index is -1, and its item data is invalid. The resulting -1 is no
    // known type, so the id list is emptied and the address list is cleared without changing
    // whether it is enabled.
    const auto eBusType = static_cast<BUS_TYPE>(data.isValid() ? data.toInt() : -1);
    SetupBusID(eBusType, sBusId);
    SetupBusAddress(eBusType, sBusAddress);
}

void CCommandProcessView::SetupBusID(BUS_TYPE eBusType, const CString& sBusId)
{
    QComboBox& ids = Combo(IDC_BUS_ID);
    ids.clear();
    if (eBusType == BUS_TYPE_ZRIB || eBusType == BUS_TYPE_GPIB)
        FillNumbers(ids, BUS_NUMBERS);
    else if (eBusType == BUS_TYPE_SERIAL)
        for (int nPort = 1; nPort <= SERIAL_PORTS; ++nPort)
            ids.addItem(ToQString(LexLoadString(IDS_COM)) + QString::number(nPort));
    // An id that the new list lacks falls back to the first entry; for example, "COM3" after a
    // switch to GPIB selects "0".
    Select(ids, sBusId);
}

void CCommandProcessView::SetupBusAddress(BUS_TYPE eBusType, const CString& sBusAddress)
{
    QComboBox& addresses = Combo(IDC_BUS_ADDRESS);
    addresses.clear();
    if (eBusType == BUS_TYPE_ZRIB || eBusType == BUS_TYPE_GPIB)
    {
        FillNumbers(addresses, BUS_NUMBERS);
        // Re-enabled here because showing a serial step disables the list.
        addresses.setEnabled(true);
    }
    else if (eBusType == BUS_TYPE_SERIAL)
        addresses.setEnabled(false);
    Select(addresses, sBusAddress);
}

void CCommandProcessView::SetupCommandTerminator(COMMAND_TERMINATOR_TYPE eTerminator)
{
    QComboBox& terminators = Combo(IDC_TERMINATOR);
    terminators.clear();
    terminators.addItem(ToQString(LexLoadString(IDS_CR)), COMMAND_TERMINATOR_CR);
    terminators.addItem(ToQString(LexLoadString(IDS_LF)), COMMAND_TERMINATOR_LF);
    terminators.addItem(ToQString(LexLoadString(IDS_CRLF)), COMMAND_TERMINATOR_CRLF);
    // The item data was stored as int, so the search compares against an int.
    const int nFound = terminators.findData(static_cast<int>(eTerminator));
    if (nFound < 0)
        ShowError(IDS_INVALID_TERMINATOR, MB_ICONEXCLAMATION);
    terminators.setCurrentIndex(nFound >= 0 ? nFound : 0);
}

void CCommandProcessView::DisplayObject(CTreeNode* pNode, CSession* pSession)
{
    m_pNode = pNode;
    m_pSession = pSession;
    const CCommandProcess* process = pGetProcess();
    m_strCommand = process ? process->sGetCmd() : CString();
    m_strBusType = process ? process->sGetBusType() : CString();
    m_strBusId = process ? process->sGetBusId() : CString();
    // The stored integer becomes the list's text, for example 18 gives "18"; without a step the
    // text is empty.
    m_strBusAddress = process ? CString::Formatted("%d", process->nGetBusAddress()) : CString();
    // The step keeps whole seconds, which the numeric edit shows as a double.
    m_dDelay = process ? static_cast<double>(process->lGetDelayTime()) : 0.0;
    m_strTerminator = process ? process->sGetTerminator() : CString();
    // The command and delay are shown first; the lists for a known type are rebuilt after this and
    // then select the stored id and address.
    bExchange(false);
    // Only a type stored as one of the known texts (letter case included)
    // rebuilds the lists.
    for (const BUS_TYPE eType : {BUS_TYPE_ZRIB, BUS_TYPE_GPIB, BUS_TYPE_SERIAL})
        if (m_strBusType.str() == LexLoadString(IDS_ZRIB + static_cast<unsigned int>(eType)).str())
        {
            SetupBusInfo(eType, m_strBusId, m_strBusAddress);
            break;
        }
}

void CCommandProcessView::OnSelchangeComboBusType()
{
    // Passes the id and address from the last exchange, not the lists' current selections. A
    // choice keeps them where the new lists contain them; for example, GPIB with id "3" switched
    // to ZRIB keeps "3".
    SetupBusInfo(Combo(IDC_BUS_TYPE).currentIndex(), m_strBusId, m_strBusAddress);
}

bool CCommandProcessView::bUpdateObject()
{
    const UpdateScope scope(*this);
    // The exchange runs before any setter, so a refused delay leaves the step unchanged. An
    // unentered scope also returns false without touching anything.
    if (!scope.bEntered() || !bExchange(true))
        return false;
    if (CCommandProcess* process = pGetProcess())
    {
        process->SetCmd(m_strCommand);
        process->SetBusType(m_strBusType);
        process->SetBusId(m_strBusId);
        // The address text is turned back into the stored integer, for example "18" gives 18.
        process->SetBusAddress(IntegerOf(m_strBusAddress));
        process->SetDelayTime(WholeSeconds(m_dDelay));
        process->SetTerminator(m_strTerminator);
    }
    return true;
}
