/*
 * Implements a push button that shows a colour and opens a CColourPopup just below itself when
 * clicked. One of two stored colours, background or text as chosen by m_nSelectionMode, is the
 * value that GetColour, SetColour and DDX exchange. While the popup is open, m_pPopup holds it and
 * m_bActive draws the arrow pushed. OnPopupMessage treats a selection change as a preview and any
 * other message as the close. Each event is passed to the owning message target with the colour
 * and control id, and paintEvent draws the whole button itself.
 */
#include "widgery/ui/ColourPicker.h"

#include "platform/ResourceStrings.h"
#include "widgery/ui/ColourPopup.h"
#include "widgery/ui/DataExchange.h"
#include "widgery/ui/OwnerTarget.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <stdexcept>

// Both colours start as the palette's button colours, so a fresh picker looks like a plain button;
// a missing resource text becomes empty.
CColourPicker::CColourPicker(QWidget* pParent)
    : QPushButton(pParent), m_crBackground(FromQColor(palette().color(QPalette::Button))),
      m_crText(FromQColor(palette().color(QPalette::ButtonText))),
      m_sDefaultText(resource_strings::Load(IDS_DEFAULT_TEXT).value_or(CString())),
      m_sCustomText(resource_strings::Load(IDS_CUSTOM_TEXT).value_or(CString()))
{
    QObject::connect(this, &QPushButton::clicked, this, [this] { Open(); });
}

void CColourPicker::DDX(CDataExchange* pDX, int nIDC, COLORREF& colour)
{
    // A control of another type throws. Saving reads the picker and loading writes it, both
    // through the selection mode's colour.
    auto* picker = dynamic_cast<CColourPicker*>(pDX->PrepareCtrl(nIDC));
    if (!picker)
        throw std::invalid_argument("control " + std::to_string(nIDC) + " is no colour picker");
    if (pDX->m_bSaveAndValidate)
        colour = picker->GetColour();
    else
        picker->SetColour(colour);
}

COLORREF CColourPicker::GetColour() const
{
    return m_nSelectionMode == SELECTION_TEXT ? m_crText : m_crBackground;
}

void CColourPicker::SetColour(COLORREF colour)
{
    if (m_nSelectionMode == SELECTION_TEXT)
        SetTextColour(colour);
    else
        SetBkColour(colour);
}

void CColourPicker::SetBkColour(COLORREF colour)
{
    m_crBackground = colour;
    update();
}

void CColourPicker::SetTextColour(COLORREF colour)
{
    m_crText = colour;
    update();
}

void CColourPicker::SetDefaultText(const char* text)
{
    m_sDefaultText = CString(text);
}

void CColourPicker::SetCustomText(const char* text)
{
    m_sCustomText = CString(text);
}

void CColourPicker::Open()
{
    // A click while the popup is open does nothing.
    if (m_pPopup)
        return;
    m_bActive = true;
    // Kept so the close can tell whether the value really changed.
    m_crBeforeOpen = GetColour();
    // The popup is placed in screen coordinates, one pixel below the button's bottom-left corner.
    m_pPopup = new CColourPopup(*this, mapToGlobal(rect().bottomLeft() + QPoint(0, 1)), GetColour(),
                                m_sDefaultText, m_sCustomText);
    m_pPopup->show();
    m_pPopup->setFocus(Qt::PopupFocusReason);
    update();
    NotifyOwner(WM_COLOUR_DROPDOWN, GetColour());
}

CColourPopup* CColourPicker::GetPopup() const
{
    return m_pPopup.data();
}

void CColourPicker::OnPopupMessage(UINT message, COLORREF colour)
{
    if (message == WM_COLOUR_SELCHANGE)
    {
        // The preview is applied only when tracking is on, but the owner is told either way.
        if (m_bTrackSelection)
            SetColour(colour);
        NotifyOwner(message, colour);
        return;
    }
    // The palette ends; it deletes itself.
    m_pPopup = nullptr;
    m_bActive = false;
    SetColour(colour);
    // The owner sees CLOSEUP, then the closing message, then SELCHANGE on an OK whose colour
    // differs from the one before opening. For example, opened on red and closed with OK on blue
    // sends all three.
    NotifyOwner(WM_COLOUR_CLOSEUP, colour);
    NotifyOwner(message, colour);
    if (message == WM_COLOUR_SELENDOK && colour != m_crBeforeOpen)
        NotifyOwner(WM_COLOUR_SELCHANGE, colour);
}

bool CColourPicker::bChooseCustomColour(QColor& colour)
{
    return bRunColorDialog(this, colour);
}

void CColourPicker::NotifyOwner(UINT message, COLORREF colour)
{
    // Without an owner nothing is sent; the colour goes in WPARAM and the control id in LPARAM.
    if (CMessageTarget* owner = pFindOwnerTarget(this))
        owner->SendMessage(message, static_cast<WPARAM>(colour),
                           static_cast<LPARAM>(nGetControlID(this)));
}

int CColourPicker::ArrowWidth() const
{
    // Five edge widths or a scroll bar's width, whichever is larger.
    const int edge = std::max(1, style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this));
    // For example, a frame width of 2 and a scroll bar width of 16 give max(10, 16) = 16.
    return std::max(5 * edge, style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
}

QSize CColourPicker::sizeHint() const
{
    // "M" stands in for an empty label so the hint still has a text height; the height is at least
    // 22.
    const QSize label =
        fontMetrics().size(Qt::TextSingleLine, text().isEmpty() ? QStringLiteral("M") : text());
    return QSize(label.width() + ArrowWidth() + 16, std::max(label.height() + 10, 22));
}

void CColourPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& pal = palette();
    const QRect r = rect();
    const int arrow = ArrowWidth();

    // The sunken edge round the button.
    painter.setPen(pal.color(QPalette::Dark));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(pal.color(QPalette::Light));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
    const QRect inner = r.adjusted(2, 2, -2, -2);

    // The drop-down arrow, pushed while the palette is open or the button is down.
    const QRect arrowRect(inner.right() - arrow + 1, inner.top(), arrow, inner.height());
    QStyleOptionButton button;
    button.initFrom(this);
    button.rect = arrowRect;
    // The arrow is drawn pushed while the popup is open or the button is held down.
    button.state |= (m_bActive || isDown()) ? QStyle::State_Sunken : QStyle::State_Raised;
    if (!isEnabled())
        button.state &= ~QStyle::State_Enabled;
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &button, &painter, this);
    QStyleOption indicator = button;
    indicator.rect =
        arrowRect.adjusted(arrow / 4, arrowRect.height() / 3, -arrow / 4, -arrowRect.height() / 3);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &indicator, &painter, this);

    // The face in the background colour, the text centred in the text colour.
    const QRect face(inner.left(), inner.top(), inner.width() - arrow, inner.height());
    const QColor buttonFace = pal.color(QPalette::Button);
    // A disabled picker, or CLR_DEFAULT through the fallback, shows the plain button face.
    painter.fillRect(face, isEnabled() ? ToQColor(m_crBackground, buttonFace) : buttonFace);
    if (!text().isEmpty())
    {
        if (isEnabled())
        {
            painter.setPen(ToQColor(m_crText, Qt::black));
            painter.drawText(face, Qt::AlignCenter, text());
        }
        else
        {
            // Disabled text is embossed: a light copy one pixel down and right, with the dark text
            // over it.
            painter.setPen(pal.color(QPalette::Light));
            painter.drawText(face.translated(1, 1), Qt::AlignCenter, text());
            painter.setPen(pal.color(QPalette::Dark));
            painter.drawText(face, Qt::AlignCenter, text());
        }
    }
    if (hasFocus())
    {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // The focus frame sits 2 pixels inside the coloured face.
        focus.rect = face.adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}
