/*
 * Drops down the 40-colour palette of a CColourPicker. Every cell is one int: 0 to 39 for the
 * grid, and DEFAULT_CELL, CUSTOM_CELL or NO_CELL for the entries and for no cell. GetCellRect,
 * CellAt, CellColour and DrawCell all branch on that number. Mouse moves and arrow keys go through
 * SetCurrent, which repaints the old and new cells and reports the colour to the picker. Confirm,
 * Cancel and a hide from outside all lead into End, whose m_bEnded flag lets the picker get
 * exactly one end message before the popup schedules its own deletion.
 */
#include "widgery/ui/ColourPopup.h"

#include "platform/Messages.h"
#include "platform/ResourceStrings.h"
#include "widgery/ui/ColourPicker.h"
#include "widgery/ui/QtText.h"

#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace
{
// One grid cell's colour and the string id that its tooltip loads.
struct PaletteEntry
{
    int rgb; // 0xRRGGBB
    unsigned int nameId;
};

// Row by row.
const PaletteEntry PALETTE[CColourPopup::COUNT] = {
    {0x000000, 0},  {0xA52A00, 1},  {0x004040, 2},  {0x005500, 3},  {0x00005E, 4},  {0x00008B, 5},
    {0x4B0082, 6},  {0x282828, 7},  {0x8B0000, 8},  {0xFF6820, 9},  {0x8B8B00, 10}, {0x009300, 3},
    {0x388E8E, 12}, {0x0000FF, 13}, {0x7B7BC0, 14}, {0x666666, 16}, {0xFF0000, 17}, {0xFFAD5B, 18},
    {0x32CD32, 19}, {0x3CB371, 20}, {0x7FFFD4, 21}, {0x7D9EC0, 22}, {0x800080, 23}, {0x7F7F7F, 24},
    {0xFFC0CB, 25}, {0xFFD700, 26}, {0xFFFF00, 27}, {0x00FF00, 28}, {0x40E0D0, 29}, {0xC0FFFF, 30},
    {0x480048, 31}, {0xC0C0C0, 32}, {0xFFE4E1, 33}, {0xD2B48C, 34}, {0xFFFFE0, 35}, {0x98FB98, 36},
    {0xAFEEEE, 37}, {0x68838B, 38}, {0xE6E6FA, 39}, {0xFFFFFF, 40},
};

// The cell after a colour of the grid when the grid is left forwards, and
// the cell before the first colour when it is left backwards.
int afterGrid(bool hasDefault, bool hasCustom)
{
    // Forwards past the grid the order is custom, then default, then back to cell 0. For example,
    // with only the default entry shown, Right from cell 39 gives 40, which is not below COUNT, so
    // it lands on DEFAULT_CELL.
    return hasCustom ? CColourPopup::CUSTOM_CELL : hasDefault ? CColourPopup::DEFAULT_CELL : 0;
}
int beforeGrid(bool hasDefault, bool hasCustom)
{
    // Backwards past cell 0 the order is default, then custom, then cell 39. This is the forward
    // cycle run in reverse.
    return hasDefault  ? CColourPopup::DEFAULT_CELL
           : hasCustom ? CColourPopup::CUSTOM_CELL
                       : CColourPopup::COUNT - 1;
}
} // namespace

COLORREF CColourPopup::GetColour(int nIndex)
{
    // An index outside 0..39 answers CLR_DEFAULT, the automatic colour.
    if (nIndex < 0 || nIndex >= COUNT)
        return CLR_DEFAULT;
    const int rgb = PALETTE[nIndex].rgb;
    // Shifting by 16 and 8 bits gives the red and green arguments; blue is the packed value
    // itself.
    return RGB(rgb >> 16, rgb >> 8, rgb);
}

unsigned int CColourPopup::GetNameId(int nIndex)
{
    // Id 0 is returned for any index outside the grid.
    return nIndex >= 0 && nIndex < COUNT ? PALETTE[nIndex].nameId : 0;
}

// Right and Down count as forwards. Up and Down step a whole row (COLUMNS, 8), Left and Right step
// one cell. For example, Down from cell 5 gives 13, and Down from 37 gives 45, which leaves the
// grid through afterGrid. keyPressEvent passes only arrow keys; any other key would act as Left.
int CColourPopup::nNextCell(int nCell, int key, bool bHasDefault, bool bHasCustom)
{
    const bool forward = key == Qt::Key_Right || key == Qt::Key_Down;
    const int step = key == Qt::Key_Up || key == Qt::Key_Down ? COLUMNS : 1;
    if (nCell == NO_CELL)
        return forward ? 0 : COUNT - 1;
    if (forward)
    {
        // Leaving the default entry forwards always enters the grid at its first cell.
        if (nCell == DEFAULT_CELL)
            return 0;
        // From the custom entry, forwards goes to the default entry if it is shown, else to cell
        // 0.
        if (nCell == CUSTOM_CELL)
            return bHasDefault ? DEFAULT_CELL : 0;
        return nCell + step < COUNT ? nCell + step : afterGrid(bHasDefault, bHasCustom);
    }
    // From the default entry, backwards goes to the custom entry if it is shown, else to the last
    // grid cell.
    if (nCell == DEFAULT_CELL)
        return bHasCustom ? CUSTOM_CELL : COUNT - 1;
    // From the custom entry, backwards goes to the last grid cell, 39.
    if (nCell == CUSTOM_CELL)
        return COUNT - 1;
    return nCell - step >= 0 ? nCell - step : beforeGrid(bHasDefault, bHasCustom);
}

CColourPopup::CColourPopup(CColourPicker& picker, const QPoint& at, COLORREF initial,
                           const CString& defaultText, const CString& customText)
    : QWidget(&picker, Qt::Popup), m_picker(picker), m_crInitial(initial),
      m_sDefaultText(defaultText), m_sCustomText(customText)
{
    // The widget is deleted only by End's deleteLater, not by closing.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Tracking delivers moves with no button held, so hovering alone makes cells current.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The margin must be set before Layout, which sizes every rectangle from it. It is at least 1
    // pixel even if the style reports no frame.
    m_nMargin = std::max(1, style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
    Layout(at);

    // The cell of the initial colour: current for the automatic colour and
    // for a colour outside the palette, only chosen for a palette colour.
    if (initial == CLR_DEFAULT && !m_sDefaultText.IsEmpty())
        m_nChosen = m_nCurrent = DEFAULT_CELL;
    else
    {
        // Only the chosen cell is set here, so the current cell stays NO_CELL until the mouse or a
        // key moves it. If the table held a colour twice, the last match would win.
        for (int i = 0; i < COUNT; ++i)
            if (GetColour(i) == initial)
                m_nChosen = i;
        // A colour outside the palette makes the custom entry both chosen and current, so Enter at
        // once opens the custom dialog on that colour. Without a custom entry both stay NO_CELL,
        // and confirming then reports the initial colour.
        if (m_nChosen == NO_CELL && !m_sCustomText.IsEmpty())
            m_nChosen = m_nCurrent = CUSTOM_CELL;
    }
}

void CColourPopup::Layout(const QPoint& at)
{
    const QFontMetrics metrics(font());
    const int m = m_nMargin;
    // An entry is one text line high, plus two margins and 2 pixels.
    const int textHeight = metrics.height() + 2 * m + 2;
    // The inner width is at least the grid's 8 × 18 = 144 pixels, widened to the longest entry
    // text plus four margins. For example, with margin 2 and a 160-pixel text, inner is 168 and
    // the grid is centred at x = 2 + (168 − 144) / 2 = 14.
    int inner = COLUMNS * CELL;
    for (const CString* text : {&m_sDefaultText, &m_sCustomText})
        if (!text->IsEmpty())
            inner = std::max(inner, metrics.horizontalAdvance(ToQString(*text)) + 4 * m);
    int y = m;
    if (!m_sDefaultText.IsEmpty())
    {
        m_defaultRect = QRect(m, y, inner, textHeight);
        y += textHeight + m;
    }
    m_gridOrigin = QPoint(m + (inner - COLUMNS * CELL) / 2, y);
    // y passes the 5 × 18 = 90-pixel grid and one margin.
    y += ROWS * CELL + m;
    if (!m_sCustomText.IsEmpty())
    {
        y += 2 * m; // the etched line
        m_customRect = QRect(m, y, inner, textHeight);
        y += textHeight + m;
    }
    // The rectangle of a hidden entry is never assigned and stays an empty QRect. The rest of the
    // class relies on that emptiness to mean the entry is not shown.
    resize(inner + 2 * m, y);

    // Kept on the screen: left when it passes the right edge, right when it
    // passes the left edge, above the picker when it passes the bottom.
    QPoint pos = at;
    // The screen under the point is used, else the primary screen. With neither, the popup is
    // placed unclamped.
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
    {
        const QRect area = screen->availableGeometry();
        if (pos.x() + width() > area.right())
            pos.setX(area.right() - width());
        if (pos.x() < area.left())
            pos.setX(area.left());
        // Flipping puts the popup's bottom edge at the picker's top edge in global coordinates.
        if (pos.y() + height() > area.bottom())
            pos.setY(m_picker.mapToGlobal(QPoint(0, 0)).y() - height());
    }
    move(pos);
}

QRect CColourPopup::GetCellRect(int nCell) const
{
    if (nCell == DEFAULT_CELL)
        return m_defaultRect;
    if (nCell == CUSTOM_CELL)
        return m_customRect;
    if (nCell < 0 || nCell >= COUNT)
        return QRect();
    // The column is n % 8 and the row is n / 8. For example, cell 13 is column 5, row 1, at the
    // grid origin plus (90, 18).
    return QRect(m_gridOrigin.x() + (nCell % COLUMNS) * CELL,
                 m_gridOrigin.y() + (nCell / COLUMNS) * CELL, CELL, CELL);
}

int CColourPopup::CellAt(const QPoint& point) const
{
    // The scan runs from -3 to 39 and skips NO_CELL. The empty rectangle of a hidden entry
    // contains no point, so it never matches.
    for (int cell = DEFAULT_CELL; cell < COUNT; ++cell)
        if (cell != NO_CELL && GetCellRect(cell).contains(point))
            return cell;
    return NO_CELL;
}

COLORREF CColourPopup::CellColour(int nCell) const
{
    if (nCell == DEFAULT_CELL)
        return CLR_DEFAULT;
    // Hovering the custom entry reports the initial colour. A new custom colour comes only from
    // the dialog in Confirm.
    if (nCell == CUSTOM_CELL || nCell == NO_CELL)
        return m_crInitial;
    return GetColour(nCell);
}

void CColourPopup::SetCurrent(int nCell)
{
    // Hidden or invalid cells are ignored, and so is the cell that is already current, so the
    // picker gets no repeated WM_COLOUR_SELCHANGE.
    if (GetCellRect(nCell).isEmpty() || nCell == m_nCurrent)
        return;
    const int old = m_nCurrent;
    m_nCurrent = nCell;
    // When the old cell was NO_CELL its rectangle is empty, and nothing is repainted for it.
    update(GetCellRect(old));
    update(GetCellRect(nCell));
    m_picker.OnPopupMessage(WM_COLOUR_SELCHANGE, CellColour(nCell));
}

void CColourPopup::Confirm()
{
    COLORREF colour = CellColour(m_nCurrent);
    if (m_nCurrent == CUSTOM_CELL)
    {
        QColor chosen = ToQColor(m_crInitial, Qt::black);
        // If the dialog is cancelled, the colour stays the initial one and the popup still ends
        // with WM_COLOUR_SELENDOK.
        if (m_picker.bChooseCustomColour(chosen))
            colour = FromQColor(chosen);
    }
    End(WM_COLOUR_SELENDOK, colour);
}

void CColourPopup::Cancel()
{
    End(WM_COLOUR_SELENDCANCEL, m_crInitial);
}

void CColourPopup::End(UINT message, COLORREF colour)
{
    if (m_bEnded)
        return;
    // The flag is set before hide(), because hiding calls hideEvent, which would otherwise cancel
    // and send a second end message.
    m_bEnded = true;
    releaseMouse();
    hide();
    m_picker.OnPopupMessage(message, colour);
    // Deletion is deferred because End runs inside this widget's own key, mouse or hide handler.
    deleteLater();
}

void CColourPopup::mouseMoveEvent(QMouseEvent* e)
{
    const int cell = CellAt(e->position().toPoint());
    if (cell != NO_CELL)
        SetCurrent(cell);
}

void CColourPopup::mouseReleaseEvent(QMouseEvent* e)
{
    // A release anywhere inside the popup confirms the current cell, even over a gap or margin.
    // With no current cell, the initial colour is sent as OK.
    if (rect().contains(e->position().toPoint()))
        Confirm();
    else
        Cancel();
}

void CColourPopup::keyPressEvent(QKeyEvent* e)
{
    switch (e->key())
    {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The next cell depends on which entries are shown, so the arrow keys skip hidden ones.
        SetCurrent(
            nNextCell(m_nCurrent, e->key(), !m_sDefaultText.IsEmpty(), !m_sCustomText.IsEmpty()));
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        Confirm();
        break;
    case Qt::Key_Escape:
        Cancel();
        break;
    default:
        QWidget::keyPressEvent(e);
    }
}

void CColourPopup::hideEvent(QHideEvent* e)
{
    // Closed from outside (a click elsewhere, the application deactivated).
    QWidget::hideEvent(e);
    // End hides the popup with m_bEnded already set, so only a close from outside reaches Cancel
    // here.
    if (!m_bEnded)
        Cancel();
}

bool CColourPopup::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip)
    {
        const auto* help = static_cast<QHelpEvent*>(e);
        const int cell = CellAt(help->pos());
        // Only grid cells have tooltips; the entries and the gaps hide any tooltip that is
        // showing.
        if (cell >= 0)
        {
            // A name that fails to load gives an empty tooltip text.
            const CString name = resource_strings::Load(GetNameId(cell)).value_or(CString());
            QToolTip::showText(help->globalPos(), ToQString(name), this, GetCellRect(cell));
        }
        else
            QToolTip::hideText();
        // The tooltip event is consumed, so QWidget's default tooltip handling never runs.
        return true;
    }
    return QWidget::event(e);
}

void CColourPopup::DrawCell(QPainter& painter, int nCell)
{
    const QRect r = GetCellRect(nCell);
    if (r.isEmpty())
        return;
    const QPalette& pal = palette();
    const QColor light = pal.color(QPalette::Light);
    const QColor shadow = pal.color(QPalette::Dark);
    const QColor highlight = pal.color(QPalette::Midlight);
    const int m = m_nMargin;
    const QRect edge = r.adjusted(0, 0, -1, -1);

    // Current: raised; chosen: sunken on the light colour.
    if (nCell == m_nChosen && nCell != m_nCurrent)
        painter.fillRect(r, highlight);
    if (nCell == m_nCurrent || nCell == m_nChosen)
    {
        // A cell that is both current and chosen is drawn raised.
        const bool raised = nCell == m_nCurrent;
        painter.setPen(raised ? light : shadow);
        painter.drawLine(edge.topLeft(), edge.topRight());
        painter.drawLine(edge.topLeft(), edge.bottomLeft());
        painter.setPen(raised ? shadow : light);
        painter.drawLine(edge.bottomLeft(), edge.bottomRight());
        painter.drawLine(edge.topRight(), edge.bottomRight());
    }

    if (nCell >= 0)
    {
        // The swatch is inset by margin + 1 on each side. With margin 2, an 18-pixel cell gives a
        // 12 × 12 swatch.
        const QRect swatch = r.adjusted(m + 1, m + 1, -m - 1, -m - 1);
        painter.fillRect(swatch, ToQColor(GetColour(nCell)));
        painter.setPen(shadow);
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
        return;
    }
    painter.setPen(pal.color(QPalette::ButtonText));
    painter.drawText(r, Qt::AlignCenter,
                     ToQString(nCell == DEFAULT_CELL ? m_sDefaultText : m_sCustomText));
    // Only the default entry gets an outline box around its text.
    if (nCell == DEFAULT_CELL)
    {
        painter.setPen(shadow);
        painter.drawRect(r.adjusted(m + 1, m + 1, -m - 2, -m - 2));
    }
}

void CColourPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& pal = palette();
    // The background is filled first, and the cells and edges are drawn over it.
    painter.fillRect(rect(), pal.color(QPalette::Button));
    for (int cell = DEFAULT_CELL; cell < COUNT; ++cell)
        if (cell != NO_CELL)
            DrawCell(painter, cell);
    if (!m_customRect.isEmpty())
    {
        // The etched line between the grid and the custom entry.
        const int y = m_customRect.top() - m_nMargin - 1;
        painter.setPen(pal.color(QPalette::Dark));
        painter.drawLine(m_nMargin, y, width() - m_nMargin - 1, y);
        painter.setPen(pal.color(QPalette::Light));
        painter.drawLine(m_nMargin, y + 1, width() - m_nMargin - 1, y + 1);
    }
    // The raised edge of the whole palette.
    const QRect edge = rect().adjusted(0, 0, -1, -1);
    painter.setPen(pal.color(QPalette::Light));
    painter.drawLine(edge.topLeft(), edge.topRight());
    painter.drawLine(edge.topLeft(), edge.bottomLeft());
    painter.setPen(pal.color(QPalette::Shadow));
    painter.drawLine(edge.bottomLeft(), edge.bottomRight());
    painter.drawLine(edge.topRight(), edge.bottomRight());
}
