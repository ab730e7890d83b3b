/*
 * Runs the options sheet. Its tune, directories and general pages are created once. LoadObject
 * copies the application options and the session's tune settings into the page members.
 * DisplayObject shows the sheet modally and, on OK, StoreAccepted writes the members back,
 * refreshes views whose units may have changed and saves the options to the registry. The pages
 * reach the options and each other through this sheet.
 */
#include "vistal/ui/options/OptionsDlg.h"

#include "lexicon/Lexicon.h"
#include "ordovan/Session.h"
#include "ordovan/UndoManager.h"
#include "platform/MessageTarget.h"
#include "platform/Messages.h"
#include "support/GraphSettings.h"
#include "toolwell/AppAccess.h"
#include "toolwell/AppOptions.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"
#include "units/Units.h"
#include "vistal/ui/graph/CompositeTraceView.h"
#include "vistal/ui/options/OptionsPageDirectories.h"
#include "vistal/ui/options/OptionsPageGeneral.h"
#include "vistal/ui/options/OptionsPageTune.h"
#include "vistal/ui/signallist/SignalListView.h"
#include "widgery/ui/QtText.h"

#include <QPushButton>

#include <algorithm>

COptionsDlg::COptionsDlg(const char* szCaption, QWidget* pParent, unsigned int nFirstPage)
    : CPropertySheet(QString::fromUtf8(szCaption ? szCaption : ""), pParent, nFirstPage)
{
    setObjectName(QStringLiteral("OptionsDlg"));
    // The options take effect only with OK: there is no Apply.
    if (auto* apply = findChild<QPushButton*>(QString::number(IDC_APPLY)))
        apply->hide();
    m_pTune = new COptionsPageTune(*this);
    m_pDirectories = new COptionsPageDirectories;
    m_pGeneral = new COptionsPageGeneral(*this);
    AddPage(m_pTune);
    AddPage(m_pDirectories);
    AddPage(m_pGeneral);
}

COptionsDlg::~COptionsDlg() = default;

void COptionsDlg::OnInitDialog()
{
    CPropertySheet::OnInitDialog();
    SetTexts(IDS_CAPTION, {560, 569, 570});
}

void COptionsDlg::LoadObject(CAppOptions* pOptions)
{
    // The pointer is stored even when null; bUpdateObject then writes nothing.
    m_pOptions = pOptions;
    if (!pOptions)
        return;
    // Without a session the tune page shows default tune settings.
    CTuneSettings tune;
    if (CSession* session = pGetSession())
        tune = session->GetTuneSettings();
    m_pTune->m_bTune = tune.m_lTune != 0 ? 1 : 0;
    // Any stored mode other than 0 and 1 shows as on.
    m_pTune->m_bDemod = bDemodOn(tune.m_nDemod) ? 1 : 0;
    // Index 1 is the automatic span, and 0 is the span given by hand.
    m_pTune->m_nSpanChoice = tune.m_lAutoSpan != 0 ? 1 : 0;
    // The span is stored in Hz and shown in the options' frequency unit. For example, 1000000 Hz
    // with FREQ_KHZ shows as 1000.
    m_pTune->m_dSpan =
        UnitsConvertFreq(tune.m_dSpan, FREQ_HZ, static_cast<FREQUNITS>(pOptions->m_eFreqUnit));
    m_pTune->m_sFreqUnit = LexLoadString(static_cast<unsigned int>(pOptions->m_eFreqUnit));
    m_pTune->m_dDwellTime = tune.m_fDemodDwellTime;

    m_pDirectories->m_sResourceFile = pOptions->m_sResourceFile;
    m_pDirectories->m_sTestFiles = pOptions->m_sTestFilesDirectory;

    m_pGeneral->m_bConfirmDeletions = pOptions->m_bConfirmDeletions;
    m_pGeneral->m_bSimulateHardware = pOptions->m_bSimulateHardware;
    m_pGeneral->m_eFreqUnit = pOptions->m_eFreqUnit;
    m_pGeneral->m_eAmpUnit = pOptions->m_eAmpUnit;
    m_pGeneral->m_nSeparator = pOptions->m_eSeparator;
    m_pGeneral->m_sLanguage = pOptions->m_sLanguage;
    // A negative undo size is clamped to 0 before the unsigned cast, so -5 becomes 0.
    m_pGeneral->m_nUndoStackSize =
        static_cast<unsigned int>(std::max(0, pOptions->m_nUndoStackSize));
    // Only pages whose windows exist get their controls refreshed; a page not yet shown has no
    // controls to update.
    for (CPropertyPage* page :
         {static_cast<CPropertyPage*>(m_pTune), static_cast<CPropertyPage*>(m_pDirectories),
          static_cast<CPropertyPage*>(m_pGeneral)})
        if (page->bHasWindow())
            page->UpdateData(false);
}

int COptionsDlg::DisplayObject(CAppOptions* pOptions)
{
    LoadObject(pOptions);
    const int nResult = DoModal();
    // Only OK stores anything. Cancel leaves the options and session as they were.
    if (nResult == IDOK)
        StoreAccepted();
    return nResult;
}

bool COptionsDlg::bUpdateObject()
{
    if (!m_pOptions)
        return true;
    // Pages that were shown have passed their values back with OK; the
    // others still hold what LoadObject put there.
    m_pOptions->m_nUndoStackSize = static_cast<int>(m_pGeneral->m_nUndoStackSize);
    m_pOptions->m_sLanguage = m_pGeneral->m_sLanguage;
    m_pOptions->m_bConfirmDeletions = m_pGeneral->m_bConfirmDeletions;
    m_pOptions->m_bSimulateHardware = m_pGeneral->m_bSimulateHardware;
    // The frequency unit is written before the span is converted, so the span goes back to Hz from
    // the unit it was shown in.
    m_pOptions->m_eFreqUnit = m_pGeneral->m_eFreqUnit;
    m_pOptions->m_eAmpUnit = m_pGeneral->m_eAmpUnit;
    m_pOptions->m_eSeparator = m_pGeneral->m_nSeparator;

    CTuneSettings tune;
    tune.m_lTune = m_pTune->m_bTune;
    // Only DEMOD_ON or DEMOD_OFF is stored, not the exact mode loaded.
    tune.m_nDemod = m_pTune->m_bDemod ? DEMOD_ON : DEMOD_OFF;
    tune.m_lAutoSpan = m_pTune->m_nSpanChoice == 1 ? 1 : 0;
    tune.m_dSpan = UnitsConvertFreq(m_pTune->m_dSpan,
                                    static_cast<FREQUNITS>(m_pOptions->m_eFreqUnit), FREQ_HZ);
    tune.m_fDemodDwellTime = static_cast<float>(m_pTune->m_dDwellTime);
    CSession* session = pGetSession();
    if (session)
        session->SetTuneSettings(tune);

    m_pOptions->m_sResourceFile = m_pDirectories->m_sResourceFile;
    m_pOptions->m_sTestFilesDirectory = m_pDirectories->m_sTestFiles;
    // The new undo size also takes effect at once in the session's undo manager.
    if (session && session->pGetUndoMgr())
        session->pGetUndoMgr()->SetStackCapacity(m_pOptions->m_nUndoStackSize);
    return true;
}

void COptionsDlg::UpdateUnitsChange()
{
    const int eFreqUnit = eGetAppFreqUnit();
    const int eAmpUnit = eGetAppAmpUnit();
    if (auto* graph = dynamic_cast<CCompositeTraceView*>(pGetGraphView()))
    {
        CGraphSettings settings;
        graph->GetGraphSettings(settings);
        // Graph settings are rewritten only when either unit differs from the application's.
        if (settings.m_nFreqUnit != eFreqUnit || settings.m_nAmpUnit != eAmpUnit)
        {
            GraphSettingsSynUnits(&settings);
            graph->SetGraphSettings(settings);
        }
    }
    if (auto* list = dynamic_cast<CSignalListView*>(pGetListView()))
    {
        list->SetAmpUnit(eAmpUnit);
        list->SetFreqUnit(eFreqUnit);
    }
    // The setup window, when present, is told of both unit changes by message.
    if (m_pSetupWindow)
    {
        m_pSetupWindow->SendMessage(WM_UPDATE_FREQ_UNITS, 0, 0);
        m_pSetupWindow->SendMessage(WM_UPDATE_AMP_UNITS, 0, 0);
    }
}

void COptionsDlg::StoreAccepted()
{
    bUpdateObject();
    UpdateUnitsChange();
    // A failed registry write is reported to the user. The options already changed in memory stay
    // changed.
    if (m_pOptions && !m_pOptions->bWriteToRegistry())
        ErrorMessage(IDS_REGISTRY_FAILED, this);
}
