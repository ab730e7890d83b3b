/*
 * Builds the add-peaks dialog's button row, opens the embedded view over the process when the
 * dialog initialises, and ends the dialog from Add or Done. Add writes the view back, narrows the
 * process's search range to what the graph shows, runs the process on this thread and keeps any
 * std::exception for the caller. Each path that ends the dialog writes the placement and then runs
 * OnDestroy, which writes the view back and deletes it, so the destructor's own call finds no view
 * and does nothing.
 */
#include "vistal/ui/report/TraceToListDlg.h"

#include "lexicon/Lexicon.h"
#include "processes/pekkel/TraceToRosteless.h"
#include "toolwell/AppAccess.h"
#include "toolwell/Application.h"
#include "toolwell/UserMessages.h"
#include "vistal/ui/common/ButtonTexts.h"
#include "vistal/ui/graph/GraphActiveTrace.h"
#include "vistal/ui/report/TraceToListView.h"
#include "widgery/ui/QtText.h"
#include "widgery/ui/WindowRecords.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace
{
constexpr unsigned int IDS_TRACE_TO_LIST_CAPTION = 480; // "Add Peaks to List"
constexpr unsigned int IDS_ADD = 1444;
constexpr unsigned int IDS_DONE = 1443;
constexpr int TRACE_TO_LIST_WIDTH = 313;
constexpr int TRACE_TO_LIST_HEIGHT = 177;
} // namespace

CTraceToListDlg::CTraceToListDlg(CSession* pSession, CTraceToRosteless& process, QWidget* pParent,
                                 const char*)
    : CBaseDialog(TEMPLATE, pParent), m_pProcess(&process), m_pSession(pSession)
{
    ResizeToTemplate(TRACE_TO_LIST_WIDTH, TRACE_TO_LIST_HEIGHT);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // OnInitDialog finds these buttons again by their id as object name to set their texts, and
    // the view looks up the Add button among the dialog's direct children the same way to enable
    // it.
    QPushButton* add = pMakeButton(IDOK);
    add->setDefault(true);
    QPushButton* done = pMakeButton(IDCANCEL);
    QPushButton* help = pMakeButton(ID_HELP);
    for (QPushButton* button : {add, done, help})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    QObject::connect(add, &QPushButton::clicked, this, [this] { OnOK(); });
    QObject::connect(done, &QPushButton::clicked, this, [this] { OnCancel(); });
    QObject::connect(help, &QPushButton::clicked, this, [this] { OnButtonHelp(); });
    bReadDisplayFromRegistry(this, PLACEMENT_SECTION, TEMPLATE);
}

CTraceToListDlg::~CTraceToListDlg()
{
    // Reaches the view only when neither Add nor Done ran, so a dialog destroyed some other way
    // still writes its values back.
    OnDestroy();
}

bool CTraceToListDlg::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    // The view is made here, after the buttons exist, because it places itself above the dialog's
    // OK button.
    m_pView = new CTraceToListView(m_pSession, m_pProcess, this);
    m_pView->DisplayObject(m_pProcess, m_pSession);
    setWindowTitle(ToQString(LexLoadString(IDS_TRACE_TO_LIST_CAPTION)));
    // A button that is not found keeps its text; the others get theirs from the lexicon.
    for (const auto& [id, text] : {std::pair{IDOK, IDS_ADD}, std::pair{IDCANCEL, IDS_DONE},
                                   std::pair{ID_HELP, button_texts::IDS_HELP}})
        if (auto* button = findChild<QPushButton*>(QString::number(id)))
            button->setText(ToQString(LexLoadString(text)));
    return true;
}

void CTraceToListDlg::OnDestroy()
{
    if (!m_pView)
        return;
    m_pView->bUpdateObject();
    delete m_pView;
    m_pView = nullptr;
}

void CTraceToListDlg::OnOK()
{
    // A refused number returns here and leaves the dialog open for correction.
    if (!m_pView || !m_pView->bUpdateObject())
        return;
    CTraceToRosteless* process = m_pView->pGetTraceToRosteless();
    // When the graph reports no visible range, the process keeps its stored start and stop.
    if (double dStart = 0.0, dStop = 0.0; graph_view::bGetVisibleRange(dStart, dStop))
    {
        process->SetStartFreq(dStart);
        process->SetStopFreq(dStop);
    }
    process->SetSession(m_pSession);
    process->SetInteractive(true);
    // Only std::exception failures are captured; the dialog still ends, and GetRunError hands the
    // failure to the caller.
    try
    {
        process->Start();
    }
    catch (const std::exception&)
    {
        // Told by the caller once the dialog has ended.
        m_runError = std::current_exception();
    }
    bWriteDisplayToRegistry(this, PLACEMENT_SECTION);
    OnDestroy();
    EndDialog(IDOK);
}

void CTraceToListDlg::OnCancel()
{
    bWriteDisplayToRegistry(this, PLACEMENT_SECTION);
    OnDestroy();
    EndDialog(IDCANCEL);
}

void CTraceToListDlg::OnButtonHelp()
{
    // Help goes to the main window as a command; without an application or main window nothing
    // happens.
    if (IApplication* app = pGetApp())
        if (CMessageTarget* main = app->pGetMainWnd())
            main->SendMessage(WM_COMMAND, ID_HELP_CONTENTS, 0);
}
