/*
 * Builds the test-header dialog's buttons when it is constructed and creates the header view over
 * the test when the dialog opens. On OK the view writes its fields into the test and is then
 * deleted; Cancel deletes it without writing. The view exists only from OnInitDialog to the end of
 * the dialog, so pGetView is null before the dialog opens and after it closes.
 */
#include "vistal/ui/setup/SessionHeaderDlg.h"

#include "lexicon/Lexicon.h"
#include "ordovan/Session.h"
#include "toolwell/UserMessages.h"
#include "vistal/ui/common/ButtonTexts.h"
#include "vistal/ui/setup/SessionHeaderView.h"
#include "widgery/ui/QtText.h"

#include <QPushButton>

namespace
{
constexpr unsigned int IDS_TITLE = 904;
constexpr int HEADER_DLG_WIDTH = 313;
constexpr int HEADER_DLG_HEIGHT = 237;
constexpr int BUTTON_MARGIN = 8;
} // namespace

CSessionHeaderDlg::CSessionHeaderDlg(CSession* pSession, QWidget* pParent)
    : CBaseDialog(TEMPLATE, pParent), m_pSession(pSession)
{
    // Sizing comes first because the button positions below are computed from width() and
    // height().
    ResizeToTemplate(HEADER_DLG_WIDTH, HEADER_DLG_HEIGHT);
    QPushButton* ok = pMakeButton(IDOK);
    QPushButton* cancel = pMakeButton(IDCANCEL);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    // The buttons sit at the bottom right, as on the template.
    const QSize size = ok->sizeHint().expandedTo(cancel->sizeHint());
    // Both buttons take the larger of the two size hints. For example, a 300-wide dialog with
    // 75-wide buttons puts Cancel at x 217 and OK at x 134, which leaves 8 pixels between them.
    const int nTop = height() - size.height() - BUTTON_MARGIN;
    cancel->setGeometry(width() - size.width() - BUTTON_MARGIN, nTop, size.width(), size.height());
    ok->setGeometry(width() - 2 * (size.width() + BUTTON_MARGIN), nTop, size.width(),
                    size.height());
}

CSessionHeaderDlg::CSessionHeaderDlg(QWidget* pParent) : CSessionHeaderDlg(nullptr, pParent) {}

bool CSessionHeaderDlg::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    m_pView = CSessionHeaderView::pCreateInDialog(this);
    m_pView->DisplayObject(m_pSession);
    setWindowTitle(ToQString(LexLoadString(IDS_TITLE)));
    findChild<QPushButton*>(QString::number(IDOK))
        ->setText(ToQString(LexLoadString(button_texts::IDS_OK)));
    findChild<QPushButton*>(QString::number(IDCANCEL))
        ->setText(ToQString(LexLoadString(button_texts::IDS_CANCEL)));
    return true;
}

void CSessionHeaderDlg::DropView()
{
    delete m_pView;
    m_pView = nullptr;
}

void CSessionHeaderDlg::OnOK()
{
    // The update must run before DropView, since it reads the view's controls. Its result is not
    // checked, so the dialog still ends with IDOK when the update is refused.
    if (m_pView)
        m_pView->bUpdateObject();
    DropView();
    EndDialog(IDOK);
}

void CSessionHeaderDlg::OnCancel()
{
    DropView();
    EndDialog(IDCANCEL);
}
