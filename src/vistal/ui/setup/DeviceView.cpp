/*
 * Property pane for a device in the setup tree. It shows the device's identity fields, calibration
 * dates, notes and amplitude correction table, and writes edits back. DisplayObject copies the
 * device and its table into member fields and the corrections grid, then loads the controls.
 * bUpdateObject validates the controls and the grid before storing anything into the device.
 * Export and Import move the pane's current values through a CCorrectionFile; dates are written in
 * ISO form and read back from several locale forms. m_eFreqUnits always names the unit the grid's
 * frequency cells are in, and the unit combo converts those cells in place.
 */
#include "vistal/ui/setup/DeviceView.h"

#include "devices/Device.h"
#include "lexicon/Lexicon.h"
#include "lexicon/ui/LexiconUi.h"
#include "platform/RegularFile.h"
#include "support/AmpCorrection.h"
#include "support/TextFile.h"
#include "toolwell/AppAccess.h"
#include "toolwell/FreqBuckets.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UnitNames.h"
#include "toolwell/UserMessages.h"
#include "vistal/CorrectionFile.h"
#include "vistal/ViewClasses.h"
#include "vistal/ui/common/ControlExchange.h"
#include "vistal/ui/common/FileDialog.h"
#include "vistal/ui/common/FormTexts.h"
#include "vistal/ui/common/ViewFactory.h"
#include "vistal/ui/setup/CorrectionsGridCtrl.h"
#include "vistal/ui/setup/DateExchange.h"
#include "vistal/ui/setup/GridUnitConversion.h"
#include "vistal/ui/setup/NodeFileExchange.h"
#include "vistal/ui/setup/SetupTexts.h"
#include "widgery/ui/DataExchange.h"
#include "widgery/ui/QtDateForm.h"
#include "widgery/ui/QtText.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <sstream>
#include <string>
#include <vector>

namespace
{
// Namespace-scope object, so the factory binding for this view class is registered during static
// initialisation.
const view_factory::Binding deviceViewBinding(VIEW_CLASS(CDeviceView), [](QWidget* parent)
                                              { return new CDeviceView(parent); });

constexpr unsigned int IDS_NOT_A_DATE = 4828; // "%1 must be a valid Date/Time."
constexpr unsigned int IDS_LAST_CAL = 401;
constexpr unsigned int IDS_CAL_DUE = 402;
constexpr unsigned int IDS_EXPORT_DEVICE_TITLE = 1215;
constexpr unsigned int IDS_IMPORT_DEVICE_TITLE = 1216;
// Lexicon list ids for the amplitude unit choices; the transducer list is used when the device
// type is TYPE_TRANSDUCER.
constexpr int DEVICE_AMP_LIST = 5;
constexpr int TRANSDUCER_AMP_LIST = 6;
constexpr const char* MAKE = "Vosbeck";

// "*.ant" as Qt's default suffix "ant".
CString Suffix(const char* pattern)
{
    // For example, "*.cbl" becomes "cbl"; a pattern without the "*." prefix is returned unchanged.
    CString suffix(pattern);
    if (suffix.Left(2) == "*.")
        suffix = suffix.Mid(2);
    return suffix;
}

} // namespace

CDeviceView::CDeviceView(QWidget* pParent) : CTreeNodeView(TEMPLATE, pParent)
{
    // Both dates start at the current time, so the pickers hold a valid value before any device is
    // displayed.
    m_lastCal = COleDateTime::GetCurrentTime();
    m_calDue = m_lastCal;

    auto label = [this](int nId) { return WithControlId(new QLabel(this), nId); };
    auto dateEdit = [this](int nId)
    {
        auto* edit = WithControlId(new QDateTimeEdit(this), nId);
        edit->setCalendarPopup(true);
        // Pickers show the current locale's date form with a four-digit year.
        edit->setDisplayFormat(LongYearDateFormat(QLocale()));
        return edit;
    };
    auto* name = label(IDC_NAME);
    name->setTextFormat(Qt::PlainText);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);

    auto* fields = new QGridLayout;
    fields->addWidget(label(1092), 0, 0);
    fields->addWidget(WithControlId(new QLineEdit(this), IDC_MAKE), 0, 1);
    fields->addWidget(label(1094), 0, 2);
    fields->addWidget(dateEdit(IDC_LAST_CAL), 0, 3);
    fields->addWidget(label(1098), 1, 0);
    fields->addWidget(WithControlId(new QLineEdit(this), IDC_MODEL), 1, 1);
    fields->addWidget(label(1096), 1, 2);
    fields->addWidget(dateEdit(IDC_CAL_DUE), 1, 3);
    fields->addWidget(label(1100), 2, 0);
    fields->addWidget(WithControlId(new QLineEdit(this), IDC_SERIAL), 2, 1);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);

    auto* notes = WithControlId(new QPlainTextEdit(this), IDC_NOTES);
    // The notes box is capped at four text lines high.
    notes->setMaximumHeight(notes->fontMetrics().lineSpacing() * 4);

    m_pGrid = WithControlId(new CCorrectionsGridCtrl(this), IDC_GRID);
    m_pFreqUnits = WithControlId(new QComboBox(this), IDC_FREQ_UNITS);
    m_pAmpUnits = WithControlId(new QComboBox(this), IDC_AMP_UNITS);
    // Only the frequency combo is filled here; the amplitude list depends on the device type and
    // is filled in DisplayObject.
    LexFillComboBox(m_pFreqUnits, setup_texts::FREQ_UNIT_LIST);
    // activated fires only on a user choice, so the programmatic setCurrentIndex in
    // SelectFreqUnits does not convert the cells.
    QObject::connect(m_pFreqUnits, &QComboBox::activated, this, [this] { OnFreqUnitsChange(); });

    auto* interpolation = WithControlId(new QGroupBox(this), 1110);
    auto* scaleLayout = new QGridLayout(interpolation);
    scaleLayout->addWidget(label(1069), 0, 0);
    scaleLayout->addWidget(WithControlId(new QRadioButton(interpolation), IDC_LINEAR), 0, 1);
    scaleLayout->addWidget(WithControlId(new QRadioButton(interpolation), IDC_LOG), 0, 2);
    auto* units = WithControlId(new QGroupBox(this), 1068);
    auto* unitLayout = new QGridLayout(units);
    unitLayout->addWidget(label(1070), 0, 0);
    unitLayout->addWidget(m_pFreqUnits, 0, 1);
    unitLayout->addWidget(label(1072), 1, 0);
    unitLayout->addWidget(m_pAmpUnits, 1, 1);
    auto* import = WithControlId(new QPushButton(this), IDC_IMPORT);
    auto* exportButton = WithControlId(new QPushButton(this), IDC_EXPORT);
    QObject::connect(import, &QPushButton::clicked, this, [this] { OnButtonImport(); });
    QObject::connect(exportButton, &QPushButton::clicked, this, [this] { OnButtonExport(); });

    auto* side = new QVBoxLayout;
    side->addWidget(interpolation);
    side->addWidget(units);
    side->addWidget(import);
    side->addWidget(exportButton);
    side->addStretch(1);
    auto* table = new QGridLayout;
    table->addWidget(m_pGrid, 0, 0);
    table->addLayout(side, 0, 1);
    table->setColumnStretch(0, 1);
    auto* hint = label(1481);
    hint->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name);
    layout->addLayout(fields);
    layout->addWidget(label(1106));
    layout->addWidget(notes);
    layout->addWidget(label(1108));
    layout->addLayout(table, 1);
    layout->addWidget(hint);

    // Both columns use the grid's numeric editor. Frequency shows 3 decimals whatever unit is
    // picked, and amplitude uses the dB precision.
    m_pGrid->Grid().SetColStyle(1, CGridStyle::Numeric(CCorrectionsGridCtrl::NUMERIC_CONTROL, 3));
    m_pGrid->Grid().SetColStyle(
        2, CGridStyle::Numeric(CCorrectionsGridCtrl::NUMERIC_CONTROL, nGetAmpPrecision(AMP_DB)));
    // Texts are assigned after every control carrying those ids has been created.
    SetFormText();
}

const CRuntimeClass* CDeviceView::GetRuntimeClass() const
{
    return VIEW_CLASS(CDeviceView);
}

void CDeviceView::SetFormText()
{
    // Each pair is a control id and the lexicon string id of its text.
    SetFormTexts(*this, {{1092, 400},
                         {1098, 403},
                         {1100, 404},
                         {1094, IDS_LAST_CAL},
                         {1096, IDS_CAL_DUE},
                         {1106, 407},
                         {1108, 1536},
                         {1481, 1314},
                         {1110, 1534},
                         {1069, 1528},
                         {1115, 1532},
                         {1114, 1533},
                         {1068, 1535},
                         {1070, 1528},
                         {1072, 1529},
                         {1055, 1455},
                         {1119, 1456}});
}

CDevice* CDeviceView::pGetDevice() const
{
    // Null when the node last displayed is not a device.
    return dynamic_cast<CDevice*>(m_pNode);
}

void CDeviceView::FillAmpUnits(int nList, AMPUNITS selected)
{
    m_pAmpUnits->clear();
    LexFillComboBox(m_pAmpUnits, nList);
    // The unit's enum value is used as the lexicon id of its name, and the entry is found by text.
    // If no entry matches, findText gives -1 and the combo ends up with no selection.
    m_pAmpUnits->setCurrentIndex(
        m_pAmpUnits->findText(ToQString(LexLoadString(static_cast<unsigned int>(selected)))));
}

void CDeviceView::SelectFreqUnits(FREQUNITS units)
{
    // Records the unit of the grid cells; OnFreqUnitsChange converts from this unit.
    m_eFreqUnits = units;
    m_pFreqUnits->setCurrentIndex(
        m_pFreqUnits->findText(ToQString(LexLoadString(static_cast<unsigned int>(units)))));
}

void CDeviceView::DisplayObject(CTreeNode* pNode)
{
    // A node that is not a device leaves m_pNode null, and the controls keep what they showed.
    m_pNode = dynamic_cast<CDevice*>(pNode);
    CDevice* device = pGetDevice();
    if (!device)
        return;
    CAmpCorrection* table = device->pGetAmpCorrection();
    // The amplitude list is refilled per device type before the fields, so the table's unit can be
    // selected in it.
    FillAmpUnits(device->nGetType() == CDevice::TYPE_TRANSDUCER ? TRANSDUCER_AMP_LIST
                                                                : DEVICE_AMP_LIST,
                 table->eGetAmpUnits());
    m_sName = device->sGetName();
    // The make field always shows this fixed text, whatever the device holds.
    m_sMake = MAKE;
    m_sModel = device->GetModel();
    m_sSerialNumber = device->GetSerialNumber();
    m_calDue = device->GetCalDueDateTime();
    m_lastCal = device->GetCalDateTime();
    m_sNotes = device->GetNotes();
    // The offset from INTERPOLATION_LINEAR is the index in the {IDC_LINEAR, IDC_LOG} radio group
    // used by Exchange.
    m_nFreqScale = table->eGetFreqScale() - INTERPOLATION_LINEAR;
    SelectFreqUnits(table->eGetFreqUnits());
    m_sAntennaUnit = table->sGetAntennaUnit();
    // The grid is loaded in the table's unit, which SelectFreqUnits has just made m_eFreqUnits.
    m_pGrid->ExchangeCorrections(table, false);
    Exchange(false);
}

bool CDeviceView::Exchange(bool bSaveAndValidate)
{
    // Runs the lambda in load or save direction. Name and make are exchanged too, but
    // bUpdateObject stores neither of them.
    return UpdateData(this, bSaveAndValidate,
                      [this](CDataExchange* pDX)
                      {
                          DDX_Text(pDX, IDC_NAME, m_sName);
                          DDX_Text(pDX, IDC_MAKE, m_sMake);
                          DDX_Text(pDX, IDC_MODEL, m_sModel);
                          DDX_Text(pDX, IDC_SERIAL, m_sSerialNumber);
                          DDX_Text(pDX, IDC_NOTES, m_sNotes);
                          ExchangeDate(pDX, IDC_LAST_CAL, m_lastCal);
                          ExchangeDate(pDX, IDC_CAL_DUE, m_calDue);
                          DDX_Radio(pDX, {IDC_LINEAR, IDC_LOG}, m_nFreqScale);
                      });
}

bool CDeviceView::bUpdateObject()
{
    // A nested call while an update is already running returns false without storing anything.
    const UpdateScope scope(*this);
    if (!scope.bEntered())
        return false;
    CDevice* device = pGetDevice();
    // With no device there is nothing to store, so the pane counts as updated.
    if (!device)
        return true;
    if (!Exchange(true))
        return false;
    CAmpCorrection* table = device->pGetAmpCorrection();
    // The grid's numbers are in the unit picked in 1117.
    const FREQUNITS unitBefore = table->eGetFreqUnits();
    // The table takes the picked unit before the store, so ExchangeCorrections reads the grid
    // numbers in it. unitBefore allows the change to be undone.
    if (const QVariant unit = m_pFreqUnits->currentData(); unit.isValid())
        table->SetFreqUnits(static_cast<FREQUNITS>(unit.toInt()));
    int error = 0;
    CString text;
    if (!m_pGrid->ExchangeCorrections(table, true, &error, &text))
    {
        // A refused cell: the device keeps everything; OK goes back to the
        // cell, Undo Edit shows the stored device again.
        table->SetFreqUnits(unitBefore);
        // In both outcomes the table's unit has already been restored. The redisplay reloads every
        // field from the device, and MarkShown records that state as the shown one.
        if (bAskErrorResponse(this, error, text))
            return false;
        DisplayObject(m_pNode);
        MarkShown();
        return true;
    }
    // Nothing reaches the device until the grid has stored successfully.
    device->SetModel(m_sModel);
    device->SetSerialNumber(m_sSerialNumber);
    device->SetCalDueDateTime(m_calDue);
    device->SetCalDateTime(m_lastCal);
    device->SetNotes(m_sNotes);
    // A negative index, meaning no radio is checked, leaves the table's scale unchanged.
    if (m_nFreqScale >= 0)
        table->SetFreqScale(static_cast<INTERPOLATION>(m_nFreqScale + INTERPOLATION_LINEAR));
    // The amplitude scale is set to log on every store, whatever it held.
    table->SetAmpScale(INTERPOLATION_LOG);
    table->SetAntennaUnit(m_sAntennaUnit);
    if (const QVariant unit = m_pAmpUnits->currentData(); unit.isValid())
        table->SetAmpUnits(static_cast<AMPUNITS>(unit.toInt()));
    return true;
}

void CDeviceView::OnFreqUnitsChange()
{
    const QVariant data = m_pFreqUnits->currentData();
    if (!data.isValid())
        return;
    const auto units = static_cast<FREQUNITS>(data.toInt());
    // Converts the frequency cells from the unit they are in to the picked one. m_eFreqUnits then
    // follows, so the next change converts from here.
    ConvertFreqCells(*m_pGrid, 1, {1}, m_eFreqUnits, units);
    m_eFreqUnits = units;
}

CString CDeviceView::sFileDate(const COleDateTime& when)
{
    const bool midnight = when.GetHour() == 0 && when.GetMinute() == 0 && when.GetSecond() == 0;
    // A time of exactly 00:00:00 is written as the date alone; any other time is added after the
    // date.
    return when.Format(midnight ? "%Y-%m-%d" : "%Y-%m-%d %H:%M:%S");
}

bool CDeviceView::bReadFileDate(const CString& text, COleDateTime& when)
{
    const QString trimmed = ToQString(text).trimmed();
    // The ISO forms that sFileDate writes are tried first, so files this pane wrote read back
    // exactly. Next come locale forms with date and time, then date-only forms taken at midnight.
    // The first form that parses decides, even if FromQDateTime then refuses the value.
    for (const char* form : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"})
    {
        const QDateTime read = QDateTime::fromString(trimmed, QString::fromLatin1(form));
        if (read.isValid())
            return FromQDateTime(read, when);
    }
    const QLocale locale;
    const QString date = LongYearDateFormat(locale);
    // The long time form without its time zone: seconds, as the pickers' values have.
    const QString time = CQtDateForm::TimeFormat(locale);
    for (const QString& form :
         {date + u' ' + time, date + u' ' + locale.timeFormat(),
          locale.dateTimeFormat(QLocale::ShortFormat), locale.dateTimeFormat(QLocale::LongFormat)})
        if (const QDateTime read = locale.toDateTime(trimmed, form); read.isValid())
            return FromQDateTime(read, when);
    for (const QString& form :
         {date, locale.dateFormat(QLocale::ShortFormat), locale.dateFormat(QLocale::LongFormat)})
        if (const QDate read = locale.toDate(trimmed, form); read.isValid())
            return FromQDateTime(QDateTime(read, QTime(0, 0)), when);
    return false;
}

// Copies every grid row as a point, without the zero-row filtering of ExchangeCorrections. The
// numbers stay in m_eFreqUnits, which is written to the same file.
void CDeviceView::ToFile(CCorrectionFile& file) const
{
    file.m_sNotes = m_sNotes;
    file.m_sDeviceName = m_sName;
    file.m_sMake = m_sMake;
    file.m_sModel = m_sModel;
    file.m_sSerialNumber = m_sSerialNumber;
    // Dates go out in ISO form whatever the locale.
    file.m_sLastCalDate = sFileDate(m_lastCal);
    file.m_sCalDueDate = sFileDate(m_calDue);
    file.m_sAntennaUnit = m_sAntennaUnit;
    file.m_nFreqUnits = m_eFreqUnits;
    file.m_nFreqScale = m_nFreqScale;
    const CGridModel& grid = m_pGrid->Grid();
    file.m_points.clear();
    for (unsigned long row = 1; row <= grid.GetRowCount(); ++row)
        file.m_points.push_back(
            {grid.dGetNumber(row, 1), static_cast<float>(grid.dGetNumber(row, 2))});
}

void CDeviceView::TakeFileDate(const CString& text, unsigned int nLabel, COleDateTime& when)
{
    // An empty text keeps the current date. Unreadable text warns with the field's label and falls
    // back to the current time.
    if (text.IsEmpty() || bReadFileDate(text, when))
        return;
    WarningMessage(IDS_NOT_A_DATE, this, LexLoadString(nLabel).c_str());
    when = COleDateTime::GetCurrentTime();
}

void CDeviceView::FromFile(const CCorrectionFile& file)
{
    m_sNotes = file.m_sNotes;
    m_sName = file.m_sDeviceName;
    m_sMake = file.m_sMake;
    m_sModel = file.m_sModel;
    m_sSerialNumber = file.m_sSerialNumber;
    m_sAntennaUnit = file.m_sAntennaUnit;
    m_nFreqScale = file.m_nFreqScale;
    // The combo and m_eFreqUnits take the file's unit without converting cells, since the grid is
    // refilled from the file's numbers below.
    SelectFreqUnits(static_cast<FREQUNITS>(file.m_nFreqUnits));
    TakeFileDate(file.m_sLastCalDate, IDS_LAST_CAL, m_lastCal);
    TakeFileDate(file.m_sCalDueDate, IDS_CAL_DUE, m_calDue);
    // With no data read, only the member fields above change, and the grid keeps its rows.
    if (!file.m_bDataRead)
        return;
    // The numbers stand as the file has them, in the unit it names.
    CGridView::RedrawLock lock(*m_pGrid);
    m_pGrid->ResetDataRows();
    CGridModel& grid = m_pGrid->Grid();
    // Rows count from 1, and a row is appended only when a point's row lies past the current last
    // row.
    unsigned long row = 0;
    for (const CCorrectionFile::CPoint& point : file.m_points)
    {
        if (++row > grid.GetRowCount())
            m_pGrid->AppendRow();
        grid.SetFreq(row, 1, point.dFreq);
        grid.SetAmp(row, 2, point.fAmp);
    }
}

bool CDeviceView::Export(const CString& path, SEPARATOR separator)
{
    // Validates the controls first, so the file holds what the pane shows, including unsaved
    // edits; the device itself is not changed.
    if (!Exchange(true))
        return false;
    CCorrectionFile file;
    ToFile(file);
    std::string bytes;
    CString error;
    // A false bWrite is reported with the separator text; a failed replace reports the error text
    // it returned.
    if (!file.bWrite(separator, bytes))
        error = "The separator option is not one of comma, tab, space and semicolon.";
    else if (textfile::bReplaceFile(path, bytes, error))
        return true;
    ReportFileError(this, path, error);
    return false;
}

bool CDeviceView::Import(const CString& path, SEPARATOR separator)
{
    // What another program stored meanwhile is taken first: the pane then
    // shows the device as stored before the file's values go into it.
    // Edits made in the pane of a device another program changed since
    // the pane showed it are dropped with the older copy, and the user is
    // told so before the file's values come in.
    if (CDevice* device = pGetDevice())
    {
        device->TakeOutsideChanges();
        // Redisplays only if the same device is still shown and its outside reload count differs
        // from the one recorded when it was shown.
        if (pGetDevice() == device && device->nGetOutsideReloads() != nGetShownReloads())
        {
            // Read before DisplayObject, which overwrites the pane's edits.
            const bool bEdited = bChangedByUser();
            DisplayObject(device);
            MarkShown();
            if (bEdited)
                WarningMessage(setup_texts::IDS_CHANGED_ELSEWHERE, this,
                               device->sGetName().c_str());
        }
    }
    // Only a regular file is read, and without waiting on it.
    std::string bytes;
    CString error;
    CCorrectionFile file;
    const bool read = regular_file::bRead(path, textfile::MAX_FILE_BYTES, bytes, error);
    // ToFile seeds the file with the pane's values, so fields the read does not set keep them. The
    // two dates are cleared so TakeFileDate keeps the pane's dates when the file has none. If the
    // controls fail validation, the file is reported as not openable.
    if (read && Exchange(true))
    {
        std::istringstream in(bytes);
        ToFile(file);
        file.m_sLastCalDate.Empty();
        file.m_sCalDueDate.Empty();
        // A successful read clears error; a failed read leaves bRead's message in it.
        if (file.bRead(in, separator, error))
            error.Empty();
    }
    else if (read)
        error = "The file cannot be opened.";
    if (!error.IsEmpty())
    {
        ReportFileError(this, path, error);
        return false;
    }
    // FromFile fills the members and the grid, bSaveImportedNode may rename the device, and
    // Exchange(false) shows the result. The device's other fields change only on a later
    // bUpdateObject.
    FromFile(file);
    if (CDevice* device = pGetDevice())
        bSaveImportedNode(*device,
                          [this, device]
                          {
                              // The name is adjusted by sImportedName, and the device is renamed
                              // only when the result differs from its current name.
                              m_sName = sImportedName(*device, m_sName);
                              if (m_sName != device->sGetName())
                                  device->SetName(m_sName);
                          });
    Exchange(false);
    return true;
}

void CDeviceView::FileFilter(bool bImport, CString& filter, CString& defExt) const
{
    const CDevice* device = pGetDevice();
    // Transducers use .ant files and other devices use .cbl. Import adds further patterns, while
    // export offers only the native one.
    const bool transducer = device && device->nGetType() == CDevice::TYPE_TRANSDUCER;
    struct CPart
    {
        unsigned int nText;
        const char* szPattern;
    };
    std::vector<CPart> parts;
    if (transducer)
        parts = {{1220, " (*.ant)|*.ant|"}};
    else
        parts = {{1221, " (*.cbl)|*.cbl|"}};
    if (bImport && transducer)
        parts.push_back({1222, " (*.txt)|*.txt|"});
    else if (bImport)
        parts.insert(
            parts.end(),
            {{1223, " (*.usr)|*.usr|"}, {1224, " (*.oth)|*.oth|"}, {1222, " (*.txt)|*.txt|"}});
    filter.Empty();
    for (const CPart& part : parts)
        filter += LexLoadString(part.nText) + part.szPattern;
    defExt = Suffix(transducer ? "*.ant" : "*.cbl");
}

void CDeviceView::OnButtonImport()
{
    CString filter;
    CString defExt;
    FileFilter(true, filter, defExt);
    CFileDialog dialog(true, defExt, CString(),
                       CFileDialog::OFN_HIDEREADONLY | CFileDialog::OFN_FILEMUSTEXIST, filter,
                       this);
    dialog.setWindowTitle(ToQString(LexLoadString(IDS_IMPORT_DEVICE_TITLE)));
    // An accepted dialog with an empty path does nothing; both directions use the application-wide
    // separator.
    if (dialog.DoModal() == IDOK && !dialog.GetPathName().IsEmpty())
        Import(dialog.GetPathName(), eGetAppSeparator());
}

void CDeviceView::OnButtonExport()
{
    CString filter;
    CString defExt;
    FileFilter(false, filter, defExt);
    CFileDialog dialog(false, defExt, CString(),
                       CFileDialog::OFN_HIDEREADONLY | CFileDialog::OFN_OVERWRITEPROMPT, filter,
                       this);
    dialog.setWindowTitle(ToQString(LexLoadString(IDS_EXPORT_DEVICE_TITLE)));
    if (dialog.DoModal() == IDOK && !dialog.GetPathName().IsEmpty())
        Export(dialog.GetPathName(), eGetAppSeparator());
}
