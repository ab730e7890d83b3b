/*
 * Builds an options page of two labelled, disabled line edits. When the page initialises, it sets
 * the label texts from the lexicon. DoDataExchange copies the two path strings between the members
 * and the edits, in the direction the exchange asks for.
 */
#include "vistal/ui/OptionsPageDirectories.h"

#include "lexicon/Lexicon.h"
#include "vistal/ui/FormTexts.h"
#include "widgery/ui/DataExchange.h"
#include "widgery/ui/QtText.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

COptionsPageDirectories::COptionsPageDirectories() : CPropertyPage(TEMPLATE_ID)
{
    auto* layout = new QFormLayout(this);
    // Each pair is an edit id and its label's id; the labels are found again by that number in
    // OnInitDialog.
    for (auto [nEdit, nLabel] :
         {std::pair{IDC_RESOURCE_FILE, 1204}, std::pair{IDC_TEST_FILES, 1205}})
    {
        auto* edit = WithControlId(new QLineEdit(this), nEdit);
        // Disabled, so the paths are shown but cannot be typed in.
        edit->setEnabled(false);
        layout->addRow(WithControlId(new QLabel(this), nLabel), edit);
    }
}

COptionsPageDirectories::~COptionsPageDirectories() = default;

void COptionsPageDirectories::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    for (auto [nId, nText] : {std::pair{1204, 567}, std::pair{1205, 568}})
        findChild<QLabel*>(QString::number(nId))->setText(ToQString(LexLoadString(nText)) + ':');
}

void COptionsPageDirectories::DoDataExchange(CDataExchange* pDX)
{
    for (auto [nId, value] :
         {std::pair{IDC_RESOURCE_FILE, &m_sResourceFile}, std::pair{IDC_TEST_FILES, &m_sTestFiles}})
    {
        QLineEdit* edit = pDX->PrepareEditCtrl(nId);
        // Saving reads both edits into the members; loading writes the members into the edits.
        if (pDX->m_bSaveAndValidate)
            *value = FromQString(edit->text());
        else
            edit->setText(ToQString(*value));
    }
}
