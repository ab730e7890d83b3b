/*
 * Builds a colour field out of a frame, a swatch that paints the control's current colour and a
 * "..." button, and puts it into a dialog in place of a placeholder widget found by its numeric
 * object name. Create must run after construction to parent, size and show it. The button's click
 * runs the colour dialog through the overridable bChooseColor, stores the result and notifies the
 * nearest owner target. The swatch reads the colour back from the control on every paint, so
 * SetColor only has to schedule a repaint.
 */
#include "toolwell/ui/ColorPickerCtrl.h"

#include "widgery/ui/OwnerTarget.h"

#include <QFrame>
#include <QLayout>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace
{
// The swatch: the control's colour inside a one-pixel border.
class CColorSwatch : public QWidget
{
public:
    CColorSwatch(const CColorPickerCtrl& owner, QWidget* parent) : QWidget(parent), m_owner(owner)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect r = rect();
        painter.fillRect(r, ToQColor(m_owner.GetColor(), palette().color(QPalette::Window)));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }

private:
    const CColorPickerCtrl& m_owner;
};
} // namespace

CColorPickerCtrl::CColorPickerCtrl()
{
    // Object names carry the numeric ids as decimal text, the same scheme Create uses to find the
    // placeholder.
    setObjectName(QString::number(ID_CONTROL));
    m_pFrame = new QFrame(this);
    m_pFrame->setObjectName(QString::number(ID_FRAME));
    m_pFrame->setFrameStyle(QFrame::Box | QFrame::Sunken); // etched
    m_pSwatch = new CColorSwatch(*this, this);
    m_pSwatch->setObjectName(QString::number(ID_SWATCH));
    m_pButton = new QPushButton(QStringLiteral("..."), this);
    m_pButton->setObjectName(QString::number(ID_BUTTON));
    setFocusPolicy(Qt::TabFocus);
    setFocusProxy(m_pButton);
    QObject::connect(m_pButton, &QPushButton::clicked, this, [this] { OnChooseColor(); });
}

bool CColorPickerCtrl::Create(UINT nPlaceholderID, QWidget* pParent, COLORREF colour)
{
    QWidget* placeholder =
        pParent ? pParent->findChild<QWidget*>(QString::number(nPlaceholderID)) : nullptr;
    if (!placeholder)
        return false;
    QWidget* container = placeholder->parentWidget();
    setParent(container);
    setGeometry(placeholder->geometry());
    // The hint is the placeholder's size grown to its minimum: 80x20 with a 100x20 minimum gives
    // 100x20.
    m_sizeHint = placeholder->size().expandedTo(placeholder->minimumSize());
    setMinimumSize(placeholder->minimumSize());
    setSizePolicy(placeholder->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    // In a laid-out dialog the control takes the placeholder's place in the layout.
    if (QLayout* layout = container->layout())
        delete layout->replaceWidget(placeholder, this);
    placeholder->hide();
    m_crColor = colour;
    m_nNotifyMessage = WM_NUMERIC_EDIT_ENTER + nPlaceholderID;
    show();
    return true;
}

QSize CColorPickerCtrl::sizeHint() const
{
    return m_sizeHint;
}

void CColorPickerCtrl::SetColor(COLORREF colour)
{
    m_crColor = colour;
    m_pSwatch->update();
}

void CColorPickerCtrl::EnableWindow(bool bEnable)
{
    m_pButton->setEnabled(bEnable);
}

void CColorPickerCtrl::OnChooseColor()
{
    QColor colour = ToQColor(m_crColor, Qt::black);
    if (!bChooseColor(colour))
        return;
    SetColor(FromQColor(colour));
    // With no owner target among the ancestors, the new colour is kept and no message is sent.
    if (CMessageTarget* owner = pFindOwnerTarget(this))
        owner->SendMessage(m_nNotifyMessage, 0, 0);
}

bool CColorPickerCtrl::bChooseColor(QColor& colour)
{
    return bRunColorDialog(this, colour);
}

void CColorPickerCtrl::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    const int w = width();
    const int h = height();
    // The button from 33 to 4 pixels before the right edge, 3 below the top
    // to 4 above the bottom; the swatch 3 in, up to 3 before the button.
    m_pFrame->setGeometry(0, 0, w, h);
    // For a 120x24 control the button sits at (87, 3) sized 29x17 and the swatch at (3, 3) sized
    // 81x17; std::max keeps the swatch width from going negative on a narrow control.
    const QRect button(w - 33, 3, 29, h - 7);
    m_pButton->setGeometry(button);
    m_pSwatch->setGeometry(3, 3, std::max(0, button.left() - 3 - 3), h - 7);
}
