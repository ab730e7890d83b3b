/*
 * Implements the dialog base. A nonzero template number becomes the objectName, and DoModal and
 * Create each run OnInitDialog to fill the controls before the dialog is seen. OK, Cancel and the
 * close box end a modal dialog through done; a modeless one is hidden and deleted later. A small
 * helper object, owned by an edit, keeps the OK button enabled while that edit holds text.
 */
#include "vistal/ui/common/BaseDialog.h"

#include "toolwell/UserMessages.h"
#include "widgery/ui/DataExchange.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace
{
// Enables a button while an edit holds text; a child of the edit.
class EnableWhileFilled : public QObject
{
public:
    // The helper's objectName, by which EnableOkWhileFilled finds one already on the edit and
    // re-evaluates it instead of adding another.
    static constexpr const char* NAME = "enableWhileFilled";

    // Parented to the edit, so it is deleted with it; the first evaluation sets the button's state
    // at once.
    EnableWhileFilled(QLineEdit* edit, QPushButton* button)
        : QObject(edit), m_edit(edit), m_button(button)
    {
        setObjectName(NAME);
        connect(edit, &QLineEdit::textChanged, this, [this] { Evaluate(); });
        edit->installEventFilter(this);
        Evaluate();
    }

    void Evaluate() { m_button->setEnabled(!m_edit->text().isEmpty()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Gaining the focus re-evaluates; the event is never consumed, since the base returns
        // false.
        if (watched == m_edit && event->type() == QEvent::FocusIn)
            Evaluate();
        return QObject::eventFilter(watched, event);
    }

private:
    QLineEdit* m_edit;
    QPushButton* m_button;
};
} // namespace

CBaseDialog::CBaseDialog(QWidget* pParent) : CBaseDialog(0, pParent) {}

CBaseDialog::CBaseDialog(unsigned int nTemplateId, QWidget* pParent)
    : QDialog(pParent), m_nTemplateId(nTemplateId),
      m_crBackground(FromQColor(palette().color(QPalette::Button)))
{
    if (nTemplateId)
        setObjectName(QString::number(nTemplateId));
}

CBaseDialog::~CBaseDialog() = default;

void CBaseDialog::SetBackgroundColor(COLORREF colour)
{
    m_crBackground = colour;
    update();
}

void CBaseDialog::SetModelessFlag(bool bModeless)
{
    m_bModeless = bModeless;
}

// OnInitDialog runs before exec, so the controls hold the values when first shown.
int CBaseDialog::DoModal()
{
    OnInitDialog();
    return exec();
}

bool CBaseDialog::Create(unsigned int nTemplateId, QWidget* pParent)
{
    // A second Create returns false without moving the values in again.
    if (m_bCreated)
        return false;
    m_bCreated = true;
    if (nTemplateId)
    {
        m_nTemplateId = nTemplateId;
        setObjectName(QString::number(nTemplateId));
    }
    // Passing the current window flags keeps the dialog a top-level window after reparenting.
    if (pParent)
        setParent(pParent, windowFlags());
    OnInitDialog();
    return true;
}

void CBaseDialog::EndDialog(int nResult)
{
    done(nResult);
}

void CBaseDialog::DestroyWindow()
{
    hide();
    // The flag makes a second call before the deferred delete only hide again, so PostNcDestroy
    // runs once.
    if (m_bModeless && !m_bDestroying)
    {
        // Deleted once control is back in the event loop, so that the
        // handler that closed it (a button's click) returns first.
        m_bDestroying = true;
        PostNcDestroy();
        deleteLater();
    }
}

bool CBaseDialog::UpdateData(bool bSaveAndValidate)
{
    return ::UpdateData(this, bSaveAndValidate,
                        [this](CDataExchange* pDX) { DoDataExchange(pDX); });
}

void CBaseDialog::OnOK()
{
    if (!UpdateData(true))
        return;
    if (m_bModeless)
        DestroyWindow();
    else
        EndDialog(IDOK);
}

void CBaseDialog::OnCancel()
{
    if (m_bModeless)
        DestroyWindow();
    else
        EndDialog(IDCANCEL);
}

void CBaseDialog::OnClose()
{
    // The close box of a modal dialog is its Cancel.
    OnCancel();
}

bool CBaseDialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void CBaseDialog::DoDataExchange(CDataExchange*) {}

QPushButton* CBaseDialog::pMakeButton(int nId)
{
    auto* button = new QPushButton(this);
    button->setObjectName(QString::number(nId));
    return button;
}

void CBaseDialog::EnableOkWhileFilled(QLineEdit* pEdit)
{
    // OK is found by the objectName "1"; without it or an edit nothing happens.
    auto* ok = findChild<QPushButton*>(QString::number(IDOK));
    if (!ok || !pEdit)
        return;
    if (QObject* existing =
            pEdit->findChild<QObject*>(EnableWhileFilled::NAME, Qt::FindDirectChildrenOnly))
        static_cast<EnableWhileFilled*>(existing)->Evaluate();
    else
        new EnableWhileFilled(pEdit, ok);
}

void CBaseDialog::ResizeToTemplate(int nWidthUnits, int nHeightUnits)
{
    const QFontMetrics metrics = fontMetrics();
    // Converts dialog units to pixels with truncation: with an average width of 8 and a height of
    // 16, 200 by 100 units give 400 by 200.
    resize(nWidthUnits * metrics.averageCharWidth() / 4, nHeightUnits * metrics.height() / 8);
}

void CBaseDialog::closeEvent(QCloseEvent* e)
{
    // OnClose normally hides the dialog, through done or DestroyWindow; a derived handler that
    // leaves it visible keeps it open.
    OnClose();
    // A handler that keeps the dialog open keeps it visible.
    if (isVisible())
        e->ignore();
    else
        e->accept();
}

void CBaseDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(m_crBackground));
}
