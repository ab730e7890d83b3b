/*
 * Shows one limit line for editing, writes the edits back, and exchanges the line with a limit
 * file. DisplayObject copies the line into the members, loads its segments into the grid, and
 * pushes the members into the controls. bUpdateObject pulls the values back and checks the name,
 * then the grid against a receiver's ranges, and only after that writes segments and settings. The
 * grid's cells are kept in m_eGridFreqUnits and m_eGridAmpUnits, and picking a unit in a combo
 * converts the cells at once. Export stores the view first; Import reads and parses the whole file
 * before the line changes.
 */
#include "vistal/ui/setup/LimitLineView.h"

#include "lexicon/Lexicon.h"
#include "lexicon/ui/LexiconUi.h"
#include "platform/RegularFile.h"
#include "support/LimitLine.h"
#include "support/LimitLineFile.h"
#include "support/ReceiverStateLimits.h"
#include "support/TextFile.h"
#include "toolwell/AppAccess.h"
#include "toolwell/FreqBuckets.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UnitNames.h"
#include "toolwell/UserMessages.h"
#include "toolwell/ui/NumericEdit.h"
#include "vistal/ViewClasses.h"
#include "vistal/ui/common/ControlExchange.h"
#include "vistal/ui/common/FileDialog.h"
#include "vistal/ui/common/FormTexts.h"
#include "vistal/ui/common/ViewFactory.h"
#include "vistal/ui/setup/GridUnitConversion.h"
#include "vistal/ui/setup/LimitGridCtrl.h"
#include "vistal/ui/setup/NodeFileExchange.h"
#include "vistal/ui/setup/SetupTexts.h"
#include "widgery/ui/DataExchange.h"
#include "widgery/ui/QtText.h"
#include "widgery/ui/ReadingOrder.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <sstream>

namespace
{
// Lets the view factory create this view by its class.
const view_factory::Binding limitLineViewBinding(VIEW_CLASS(CLimitLineView), [](QWidget* parent)
                                                 { return new CLimitLineView(parent); });

constexpr unsigned int IDS_REQUIRED = 4817; // "%1 is a required entry"
constexpr unsigned int IDS_NAME_ON_GRAPH = 408;
constexpr unsigned int IDS_DEFAULT_MARGIN = 3551;
constexpr unsigned int IDS_LIMIT_FILES = 1238;
constexpr unsigned int IDS_EXPORT_LIMIT_TITLE = 1239;
constexpr unsigned int IDS_IMPORT_LIMIT_TITLE = 11026;
// The lexicon list that fills the amplitude unit combo.
constexpr int AMP_UNIT_LIST = 1;
// Segments start below the grid's header row.
constexpr unsigned long FIRST_SEGMENT_ROW = 2;
// This is appended to the lexicon's description text to form the dialog filter as description,
// pattern and closing bars.
constexpr const char* LIMIT_FILTER = " (*.lim)|*.lim||";
constexpr const char* LIMIT_SUFFIX = "lim";

// A pair of radio buttons in a group box titled by nGroup.
QGroupBox* ScaleGroup(QWidget* parent, int nGroup, int nLinear, int nLog)
{
    auto* group = WithControlId(new QGroupBox(parent), nGroup);
    auto* layout = new QHBoxLayout(group);
    layout->addWidget(WithControlId(new QRadioButton(group), nLinear));
    layout->addWidget(WithControlId(new QRadioButton(group), nLog));
    return group;
}
} // namespace

CLimitLineView::CLimitLineView(QWidget* pParent) : CTreeNodeView(TEMPLATE, pParent)
{
    auto label = [this](int nId) { return WithControlId(new QLabel(this), nId); };
    auto* title = label(IDC_TITLE);
    // Plain text, so a line's name is never read as rich-text markup.
    title->setTextFormat(Qt::PlainText);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);

    auto* interpolation = WithControlId(new QGroupBox(this), 1155);
    auto* scales = new QHBoxLayout(interpolation);
    scales->addWidget(ScaleGroup(interpolation, 1153, IDC_FREQ_LINEAR, IDC_FREQ_LOG));
    scales->addWidget(ScaleGroup(interpolation, 1152, IDC_AMP_LINEAR, IDC_AMP_LOG));

    m_pFreqUnits = WithControlId(new QComboBox(this), IDC_FREQ_UNITS);
    m_pAmpUnits = WithControlId(new QComboBox(this), IDC_AMP_UNITS);
    auto* margin = WithControlId(new CNumericEdit(this), IDC_MARGIN);
    auto* fields = new QGridLayout;
    fields->addWidget(label(1143), 0, 0);
    fields->addWidget(WithControlId(new QLineEdit(this), IDC_NAME_ON_GRAPH), 0, 1);
    fields->addWidget(label(1070), 1, 0);
    fields->addWidget(m_pFreqUnits, 1, 1);
    fields->addWidget(label(1072), 2, 0);
    fields->addWidget(m_pAmpUnits, 2, 1);
    fields->addWidget(label(1141), 3, 0);
    fields->addWidget(margin, 3, 1);
    // The interpolation box spans all four field rows in the third column.
    fields->addWidget(interpolation, 0, 2, 4, 1);
    fields->setColumnStretch(1, 1);

    m_pGrid = WithControlId(new CLimitGridCtrl(this), IDC_GRID);
    auto* notes = WithControlId(new QPlainTextEdit(this), IDC_NOTES);
    // The notes box is at most four text lines high.
    notes->setMaximumHeight(notes->fontMetrics().lineSpacing() * 4);
    auto* exportButton = WithControlId(new QPushButton(this), IDC_EXPORT);
    auto* importButton = WithControlId(new QPushButton(this), IDC_IMPORT);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(exportButton);
    buttons->addWidget(importButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(fields);
    layout->addWidget(m_pGrid, 1);
    layout->addWidget(label(1106));
    layout->addWidget(notes);
    layout->addLayout(buttons);

    SetFormText();
    LexFillComboBox(m_pFreqUnits, setup_texts::FREQ_UNIT_LIST);
    reading_order::Sort(*m_pFreqUnits);
    LexFillComboBox(m_pAmpUnits, AMP_UNIT_LIST);
    // Until a line is shown, the amplitude combo starts at the entry whose text begins with the
    // lexicon text of AMP_DBUV.
    m_pAmpUnits->setCurrentIndex(m_pAmpUnits->findText(
        ToQString(LexLoadString(static_cast<unsigned int>(AMP_DBUV))), Qt::MatchStartsWith));
    for (unsigned long col : {1ul, 3ul})
        m_pGrid->Grid().SetColStyle(col, CGridStyle::Numeric(CLimitGridCtrl::NUMERIC_CONTROL, 3));
    SetAmpDecimals();

    // activated fires only when the user picks an entry, so the combo text set by DisplayObject
    // converts no cells.
    QObject::connect(m_pFreqUnits, &QComboBox::activated, this, [this] { OnSelectFreqUnits(); });
    QObject::connect(m_pAmpUnits, &QComboBox::activated, this, [this] { OnSelectAmpUnits(); });
    QObject::connect(exportButton, &QPushButton::clicked, this, [this] { OnExportLimit(); });
    QObject::connect(importButton, &QPushButton::clicked, this, [this] { OnImportLimit(); });
}

const CRuntimeClass* CLimitLineView::GetRuntimeClass() const
{
    return VIEW_CLASS(CLimitLineView);
}

void CLimitLineView::SetFormText()
{
    SetFormTexts(*this, {{1143, IDS_NAME_ON_GRAPH},
                         {1155, 1534},
                         {1153, 1528},
                         {CLimitLineView::IDC_FREQ_LINEAR, 1532},
                         {CLimitLineView::IDC_FREQ_LOG, 1533},
                         {1152, 1529},
                         {CLimitLineView::IDC_AMP_LINEAR, 1532},
                         {CLimitLineView::IDC_AMP_LOG, 1533},
                         {1070, 1538},
                         {1072, 1539},
                         {1141, IDS_DEFAULT_MARGIN},
                         {1106, 407},
                         {CLimitLineView::IDC_EXPORT, 1456},
                         {CLimitLineView::IDC_IMPORT, 1455}});
}

CLimitLine* CLimitLineView::pGetLine() const
{
    // Null when no node is shown or when the node is not a limit line.
    return dynamic_cast<CLimitLine*>(m_pNode);
}

void CLimitLineView::SetAmpDecimals()
{
    // The decimals follow m_eGridAmpUnits, so call this after that member changes.
    for (unsigned long col : {2ul, 4ul})
        m_pGrid->Grid().SetColStyle(col, CGridStyle::Numeric(CLimitGridCtrl::NUMERIC_CONTROL,
                                                             nGetAmpPrecision(m_eGridAmpUnits)));
}

void CLimitLineView::DoDataExchange(CDataExchange* pDX)
{
    // Runs in both directions: UpdateData with false fills the controls from the members, and with
    // true reads the controls back.
    DDX_Text(pDX, IDC_NAME_ON_GRAPH, m_sNameOnGraph);
    DDX_Text(pDX, IDC_TITLE, m_sTitle);
    DDX_Text(pDX, IDC_NOTES, m_sNotes);
    // The unit combos are exchanged by text; bUpdateObject takes the chosen unit from the item
    // data instead.
    DDX_CBString(pDX, IDC_AMP_UNITS, m_sAmpUnits);
    DDX_CBString(pDX, IDC_FREQ_UNITS, m_sFreqUnits);
    DDX_Radio(pDX, {IDC_AMP_LINEAR, IDC_AMP_LOG}, m_nAmpScale);
    DDX_Radio(pDX, {IDC_FREQ_LINEAR, IDC_FREQ_LOG}, m_nFreqScale);
    CNumericEdit::DDX(pDX, IDC_MARGIN, m_nMargin, LexLoadString(IDS_DEFAULT_MARGIN).c_str());
}

void CLimitLineView::DisplayObject(CTreeNode* pNode)
{
    // Any other kind of node leaves m_pNode null and the controls as they were.
    m_pNode = dynamic_cast<CLimitLine*>(pNode);
    CLimitLine* line = pGetLine();
    if (!line)
        return;
    m_sTitle = line->sGetNameAndNumber();
    m_sNameOnGraph = line->sGetShortName();
    // A line without a short name shows its name, and unless the user edits it, bUpdateObject then
    // stores that name as the short name.
    if (m_sNameOnGraph.IsEmpty())
        m_sNameOnGraph = line->sGetName();
    // The radio index is the interpolation's offset from INTERPOLATION_LINEAR, so 0 is the first
    // button.
    m_nFreqScale = line->eGetFreqScale() - INTERPOLATION_LINEAR;
    m_nAmpScale = line->eGetAmpScale() - INTERPOLATION_LINEAR;
    m_nMargin = line->nGetMargin();
    // The unit texts are lexicon strings whose number is the unit's enum value.
    m_sFreqUnits = LexLoadString(static_cast<unsigned int>(line->eGetFreqUnits()));
    m_sAmpUnits = LexLoadString(static_cast<unsigned int>(line->eGetAmpUnits()));
    // The loaded cells hold the line's numbers in the line's units, and later unit picks convert
    // from these.
    m_eGridFreqUnits = line->eGetFreqUnits();
    m_eGridAmpUnits = line->eGetAmpUnits();
    SetAmpDecimals();
    m_pGrid->ExchangeSegments(line, false);
    m_sNotes = line->sGetNotes();
    UpdateData(this, false, [this](CDataExchange* pDX) { DoDataExchange(pDX); });
}

bool CLimitLineView::bRefuse(int nError, const CString& text)
{
    // When bAskErrorResponse returns true, the edits stay in the view and the update fails.
    // Otherwise the stored line is shown again and the update counts as done.
    if (bAskErrorResponse(this, nError, text))
        return false;
    // Undo Edit: the stored line comes back.
    DisplayObject(m_pNode);
    MarkShown();
    return true;
}

bool CLimitLineView::bUpdateObject()
{
    const UpdateScope scope(*this);
    // When the update scope cannot be entered, the call returns false before it touches the line.
    if (!scope.bEntered())
        return false;
    CLimitLine* line = pGetLine();
    if (!line)
        return true;
    // A control that refuses its value fails the update before any other check.
    if (!UpdateData(this, true, [this](CDataExchange* pDX) { DoDataExchange(pDX); }))
        return false;
    if (m_sNameOnGraph.IsEmpty())
        return bRefuse(IDS_REQUIRED,
                       sGetMessageText(IDS_REQUIRED, LexLoadString(IDS_NAME_ON_GRAPH).c_str()));
    int error = 0;
    CString text;
    // The cells are in the grid's units: the ranges a receiver could use.
    namespace limits = receiver_state_limits;
    CLimitGridCtrl::CellRanges ranges;
    // The receiver's maximum in Hz is converted into the grid's unit. Example: with a maximum of
    // 1e9 Hz, a grid in MHz would allow values up to 1000.
    ranges.maxFreq = UnitsConvertFreq(limits::MAX_FREQ_HZ, FREQ_HZ, m_eGridFreqUnits);
    // A zero amplitude stays allowed in every unit (a linear unit has no
    // negative values).
    ranges.minAmp =
        std::min(0.0, static_cast<double>(UnitsConvertAmp(static_cast<float>(limits::MIN_LEVEL_DBM),
                                                          AMP_DBM, m_eGridAmpUnits)));
    ranges.maxAmp =
        UnitsConvertAmp(static_cast<float>(limits::MAX_LEVEL_DBM), AMP_DBM, m_eGridAmpUnits);
    // The segments are stored before the other settings, so a refused table leaves the line's
    // name, margin, scales, units and notes unchanged.
    if (!m_pGrid->ExchangeSegments(line, true, &error, &text, ranges))
        return bRefuse(error, text);
    line->SetShortName(m_sNameOnGraph);
    line->SetMargin(m_nMargin);
    // A value of -1 (no radio button set) keeps the line's scale.
    if (m_nFreqScale >= 0)
        line->SetFreqScale(static_cast<INTERPOLATION>(m_nFreqScale + INTERPOLATION_LINEAR));
    if (m_nAmpScale >= 0)
        line->SetAmpScale(static_cast<INTERPOLATION>(m_nAmpScale + INTERPOLATION_LINEAR));
    // An entry without item data keeps the line's unit.
    if (const QVariant unit = m_pFreqUnits->currentData(); unit.isValid())
        line->SetFreqUnits(static_cast<FREQUNITS>(unit.toInt()));
    if (const QVariant unit = m_pAmpUnits->currentData(); unit.isValid())
        line->SetAmpUnits(static_cast<AMPUNITS>(unit.toInt()));
    line->SetNotes(m_sNotes);
    return true;
}

void CLimitLineView::OnSelectFreqUnits()
{
    const QVariant data = m_pFreqUnits->currentData();
    if (!data.isValid())
        return;
    const auto units = static_cast<FREQUNITS>(data.toInt());
    // The cells convert from the units they are in now, and recording the new units afterwards
    // makes the next pick convert from the right base. Example: 150 in kHz becomes 0.15 in MHz.
    ConvertFreqCells(*m_pGrid, FIRST_SEGMENT_ROW, {1, 3}, m_eGridFreqUnits, units);
    m_eGridFreqUnits = units;
}

void CLimitLineView::OnSelectAmpUnits()
{
    const QVariant data = m_pAmpUnits->currentData();
    if (!data.isValid())
        return;
    const auto units = static_cast<AMPUNITS>(data.toInt());
    ConvertAmpCells(*m_pGrid, FIRST_SEGMENT_ROW, 2, 4, m_eGridAmpUnits, units);
    m_eGridAmpUnits = units;
    // The new unit may show a different number of decimals.
    SetAmpDecimals();
}

bool CLimitLineView::Export(const CString& path, SEPARATOR separator)
{
    // The file is written only from a stored, valid line.
    if (!bUpdateObject())
        return false;
    CLimitLine* line = pGetLine();
    if (!line)
        return false;
    CString error;
    // A failed write returns its text in error, which is reported together with the path.
    if (ExportLimitLineFile(*line, path, separator, &error))
        return true;
    ReportFileError(this, path, error);
    return false;
}

bool CLimitLineView::Import(const CString& path)
{
    CLimitLine* line = pGetLine();
    if (!line)
        return false;
    // Only a regular file is read, and without waiting on it.
    std::string bytes;
    CString error;
    CLimitLine imported;
    // The file is read whole, with textfile::MAX_FILE_BYTES as the bound, and then parsed into a
    // separate line. A read or parse failure therefore leaves the shown line as it was.
    bool read = regular_file::bRead(path, textfile::MAX_FILE_BYTES, bytes, error);
    if (read)
    {
        std::istringstream in(bytes);
        read = ImportLimitLine(imported, in, &error);
    }
    if (!read)
    {
        ReportFileError(this, path, error);
        return false;
    }
    // The line takes the file's, as stored now with what another program
    // stored meanwhile, and is written in one transaction with that take:
    // the imported name is made unique among the lines as stored now. The
    // name goes to the shown node first, through SetName, so that the tree,
    // the test's link to the line and its graph follow it; the copy then
    // keeps it.
    bSaveImportedNode(*line,
                      [line, &imported]
                      {
                          const CString name = sImportedName(*line, imported.sGetName());
                          line->SetName(name);
                          imported.SetName(name);
                          *line = imported;
                      });
    // Shows the line as it was saved, which replaces every pending edit in the view.
    DisplayObject(line);
    return true;
}

void CLimitLineView::OnExportLimit()
{
    CFileDialog dialog(false, LIMIT_SUFFIX, CString(),
                       CFileDialog::OFN_HIDEREADONLY | CFileDialog::OFN_OVERWRITEPROMPT,
                       LexLoadString(IDS_LIMIT_FILES) + LIMIT_FILTER, this);
    dialog.setWindowTitle(ToQString(LexLoadString(IDS_EXPORT_LIMIT_TITLE)));
    // A cancelled dialog or an empty path writes nothing; the separator comes from the
    // application's setting.
    if (dialog.DoModal() == IDOK && !dialog.GetPathName().IsEmpty())
        Export(dialog.GetPathName(), eGetAppSeparator());
}

void CLimitLineView::OnImportLimit()
{
    // The open dialog accepts only an existing file.
    CFileDialog dialog(true, LIMIT_SUFFIX, CString(),
                       CFileDialog::OFN_HIDEREADONLY | CFileDialog::OFN_FILEMUSTEXIST,
                       LexLoadString(IDS_LIMIT_FILES) + LIMIT_FILTER, this);
    dialog.setWindowTitle(ToQString(LexLoadString(IDS_IMPORT_LIMIT_TITLE)));
    if (dialog.DoModal() == IDOK && !dialog.GetPathName().IsEmpty())
        Import(dialog.GetPathName());
}
