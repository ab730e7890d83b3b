/*
 * Builds a toolbar with a font-name box, a font-size box and eight painted formatting buttons, and
 * passes what the user picks to the owning view as character-format messages. Choosing from a box
 * sends a CHARFORMAT that carries only the face or only the size. Enter and Escape are caught by
 * an event filter installed on both boxes and on the size box's line edit, and they end in a
 * return notification. On each idle update the bar asks the owner for the selection's format and
 * moves the boxes to match, unless the user is working in one of them.
 */
#include "widgery/ui/FormatBar.h"

#include "platform/ResourceStrings.h"
#include "richtext/CharFormat.h"
#include "widgery/ui/EMCComboBox.h"
#include "widgery/ui/FontCombo.h"
#include "widgery/ui/QtText.h"
#include "widgery/ui/WindowStyles.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>

#include <cstdlib>

namespace
{
// The bar's button images, drawn at 16 by 16.
enum GLYPH
{
    GLYPH_BOLD,
    GLYPH_ITALIC,
    GLYPH_UNDERLINE,
    GLYPH_COLOR,
    GLYPH_LEFT,
    GLYPH_CENTER,
    GLYPH_RIGHT,
    GLYPH_BULLETS
};

// Letters are centred in the top 16 by 15 pixels at a 13-pixel size, leaving the bottom rows for
// the colour bar.
void drawLetter(QPainter& p, const QString& letter, bool bold, bool italic, bool underline)
{
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(13);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, 16, 15), Qt::AlignCenter, letter);
}

// Four lines of text, ragged to one side or centred.
void drawLines(QPainter& p, Qt::Alignment align)
{
    p.setPen(QPen(Qt::black, 1));
    const int widths[] = {12, 8, 12, 6};
    for (int k = 0; k < 4; ++k)
    {
        const int w = widths[k];
        // Left lines start at x 2, right lines end at x 13, and centred ones straddle x 8: the
        // 8-wide line lands at 2..9, 6..13 or 4..11.
        const int x = align == Qt::AlignLeft ? 2 : align == Qt::AlignRight ? 14 - w : 8 - w / 2;
        // Rows 3, 6, 9 and 12.
        const int y = 3 + 3 * k;
        p.drawLine(x, y, x + w - 1, y);
    }
}

QIcon glyph(GLYPH kind)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // Antialiasing is on only for the letter glyphs, which come first in the enum; the line and
    // bullet glyphs are drawn without it.
    p.setRenderHint(QPainter::Antialiasing, kind <= GLYPH_COLOR);
    switch (kind)
    {
    case GLYPH_BOLD:
        drawLetter(p, QStringLiteral("B"), true, false, false);
        break;
    case GLYPH_ITALIC:
        drawLetter(p, QStringLiteral("I"), false, true, false);
        break;
    case GLYPH_UNDERLINE:
        drawLetter(p, QStringLiteral("U"), false, false, true);
        break;
    case GLYPH_COLOR:
        drawLetter(p, QStringLiteral("A"), true, false, false);
        p.fillRect(2, 13, 12, 3, QColor(220, 20, 20));
        break;
    case GLYPH_LEFT:
        drawLines(p, Qt::AlignLeft);
        break;
    case GLYPH_CENTER:
        drawLines(p, Qt::AlignHCenter);
        break;
    case GLYPH_RIGHT:
        drawLines(p, Qt::AlignRight);
        break;
    case GLYPH_BULLETS:
        p.setPen(Qt::black);
        p.setBrush(Qt::black);
        for (int k = 0; k < 3; ++k)
        {
            // Three 2 by 2 dots at y 2, 7 and 12, each followed by a line through its lower row,
            // at y 3, 8 and 13.
            p.drawEllipse(QRect(2, 2 + 5 * k, 2, 2));
            p.drawLine(6, 3 + 5 * k, 14, 3 + 5 * k);
        }
        break;
    }
    p.end();
    return QIcon(pixmap);
}

// A button whose tool tip is the string of its command id.
CToolBarEx::BUTTON button(UINT nID, const QIcon& icon)
{
    // A command without a string gets an empty tip.
    const CString tip = resource_strings::Load(nID).value_or(CString());
    return {nID, icon, ToQString(tip)};
}

std::vector<CToolBarEx::BUTTON> formatButtons()
{
    const CToolBarEx::BUTTON separator;
    return {
        button(CFormatBar::ID_FONT_NAME, QIcon()),
        button(CFormatBar::ID_FONT_SIZE, QIcon()),
        separator,
        button(32908, glyph(GLYPH_BOLD)),
        button(32909, glyph(GLYPH_ITALIC)),
        button(32910, glyph(GLYPH_UNDERLINE)),
        button(32911, glyph(GLYPH_COLOR)),
        separator,
        button(32912, glyph(GLYPH_LEFT)),
        button(32913, glyph(GLYPH_CENTER)),
        button(32914, glyph(GLYPH_RIGHT)),
        separator,
        button(32915, glyph(GLYPH_BULLETS)),
    };
}

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
} // namespace

CFormatBar::CFormatBar(UINT nID, QWidget* pParent) : CToolBarEx(pParent)
{
    SetBarID(nID);
    // The id is also stored as text in the object name, the form nGetControlID reads back.
    setObjectName(QString::number(nID));
    SetButtons(formatButtons());

    m_pName = new CFontCombo(CFontCombo::OWNER_DRAWN, this);
    const int average = GetTextWidth();
    const int line = GetTextHeight();
    CreateCombo(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT, ID_FONT_NAME,
                ID_FONT_NAME, m_pName, 36 * average, 16 * line);
    // Sorted here, case-insensitively, before the families are added.
    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    m_pName->addItems(families);
    m_pName->setMaxVisibleItems(16);
    // findText gives -1 when the application font's family is not listed, which leaves the box
    // with no selection.
    m_pName->setCurrentIndex(m_pName->findText(QApplication::font().family()));

    m_pSize = new CEMCComboBox(this);
    CreateCombo(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN, ID_FONT_SIZE, ID_FONT_SIZE,
                m_pSize, 10 * average, 16 * line);
    // Four characters allow any size up to 9999.
    m_pSize->lineEdit()->setMaxLength(4);
    for (int size : SIZES)
        m_pSize->AddString(CString::Formatted("%d", size));
    m_pSize->setCurrentIndex(m_pSize->findText(QStringLiteral("10")));

    // activated fires only on a user's choice, never on setCurrentIndex, so the idle update's
    // syncing of the boxes never sends a format back to the owner.
    QObject::connect(m_pName, &QComboBox::activated, this,
                     [this](int index) { SendFace(m_pName->itemText(index)); });
    QObject::connect(m_pSize, &QComboBox::activated, this,
                     [this](int index) { SendSize(m_pSize->itemText(index)); });
    // While typing, the size box's line edit receives the keys, so it gets the filter as well as
    // the box.
    for (QWidget* box : {static_cast<QWidget*>(m_pName), static_cast<QWidget*>(m_pSize),
                         static_cast<QWidget*>(m_pSize->lineEdit())})
        box->installEventFilter(this);
}

void CFormatBar::SendCharFormat(const CHARFORMAT& cf)
{
    CHARHDR record;
    record.hdr.hwndFrom = this;
    record.hdr.idFrom = GetBarID();
    record.hdr.code = static_cast<int>(WM_SET_CHARFORMAT);
    record.cf = cf;
    // The record's address is passed and the record lives only in this call, so the owner must
    // handle it before SendToOwner returns.
    SendToOwner(WM_SET_CHARFORMAT, GetBarID(), reinterpret_cast<LPARAM>(&record));
}

void CFormatBar::SendFace(const QString& face)
{
    CHARFORMAT cf;
    cf.dwMask = CFM_FACE;
    cf.szFaceName = utf8::Left(FromQString(face), CCharFormat::MAX_FACE_NAME);
    SendCharFormat(cf);
}

void CFormatBar::SendSize(const QString& size)
{
    // The leading whole number of the text, as typed.
    const std::string text = size.toStdString();
    // strtol reads the leading digits: "12pt" gives 12, while "abc" or an empty text gives 0,
    // which sends nothing.
    const long points = std::strtol(text.c_str(), nullptr, 10);
    if (points == 0)
        return;
    CHARFORMAT cf;
    cf.dwMask = CFM_SIZE;
    // 20 twips per point, so 12 points become 240.
    cf.yHeight = points * 20;
    SendCharFormat(cf);
}

void CFormatBar::NotifyReturn()
{
    NMHDR hdr;
    hdr.hwndFrom = this;
    hdr.idFrom = GetBarID();
    hdr.code = NM_RETURN;
    SendToOwner(WM_NOTIFY, GetBarID(), reinterpret_cast<LPARAM>(&hdr));
}

bool CFormatBar::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress)
    {
        const int key = static_cast<QKeyEvent*>(e)->key();
        const bool name = watched == m_pName;
        const bool size = watched == m_pSize || watched == m_pSize->lineEdit();
        // Only Enter and Escape in these boxes are handled here; every other key and widget goes
        // on to the base filter.
        if ((name || size) && (isEnter(key) || key == Qt::Key_Escape))
        {
            // Escape sends no format and only hands the focus back; the next idle update shows the
            // owner's format again.
            if (isEnter(key))
            {
                if (name)
                    SendFace(m_pName->currentText());
                else
                    SendSize(m_pSize->currentText());
            }
            NotifyReturn();
            // Returning true keeps the key from reaching the combo box as well.
            return true;
        }
    }
    return CToolBarEx::eventFilter(watched, e);
}

void CFormatBar::OnIdleUpdateCmdUI()
{
    CToolBarEx::OnIdleUpdateCmdUI();
    // Skipping while a box has the focus keeps the user's half-typed text from being overwritten
    // on every idle pass.
    if (!isVisible() || m_pName->hasFocus() || m_pSize->hasFocus() ||
        m_pSize->lineEdit()->hasFocus())
        return;
    CHARHDR record;
    record.hdr.hwndFrom = this;
    record.hdr.idFrom = GetBarID();
    record.hdr.code = static_cast<int>(WM_GET_CHARFORMAT);
    record.cf.dwMask = CFM_FACE | CFM_CHARSET | CFM_SIZE;
    if (!GetOwner())
        return;
    SendToOwner(WM_GET_CHARFORMAT, GetBarID(), reinterpret_cast<LPARAM>(&record));
    const CHARFORMAT& cf = record.cf;

    // The face is shown only when both the face and charset bits come back set; otherwise the name
    // box is emptied.
    if ((cf.dwMask & (CFM_FACE | CFM_CHARSET)) == (CFM_FACE | CFM_CHARSET))
    {
        const QString face = ToQString(cf.szFaceName);
        if (face != m_pName->currentText())
            m_pName->setCurrentIndex(m_pName->findText(face));
    }
    else
        m_pName->setCurrentIndex(-1);

    if (cf.dwMask & CFM_SIZE)
    {
        // Integer division drops fractions of a point: 230 twips shows as 11.
        const QString size = QString::number(cf.yHeight / 20);
        if (size != m_pSize->currentText())
        {
            const int index = m_pSize->findText(size);
            m_pSize->setCurrentIndex(index);
            // A size not in SIZES, such as 13, is written into the edit field, since there is no
            // item to select.
            if (index < 0)
                m_pSize->setEditText(size);
        }
    }
    else
    {
        // With no size bit set, both the selection and the typed text are cleared.
        m_pSize->setCurrentIndex(-1);
        m_pSize->setEditText(QString());
    }
}
