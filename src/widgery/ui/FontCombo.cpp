/*
 * Lists font names in a combo box whose rows a delegate paints in colours the box keeps. The
 * constructor copies four default colours from the palette and installs the delegate. In style
 * FONTS it fills the list with the scalable families, each carrying a QFont as item data. The
 * delegate draws a name in its stored face only in style FONTS, and GetSelFont reads the same data
 * back for the current item.
 */
#include "widgery/ui/FontCombo.h"

#include <QFontDatabase>
#include <QPainter>
#include <QStyledItemDelegate>

namespace
{
// Draws an item's name on one line, vertically centred, in the item's own
// face (style FONTS) or the box's font, on the box's colours.
class CFontItemDelegate : public QStyledItemDelegate
{
public:
    // Parented to the box, so Qt deletes the delegate along with it and the reference never
    // outlives the box.
    explicit CFontItemDelegate(CFontCombo& box) : QStyledItemDelegate(&box), m_box(box) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->fillRect(option.rect, m_box.GetItemBackground(selected));
        painter->setPen(m_box.GetItemText(selected));
        QFont font = m_box.font();
        const QVariant data = index.data(Qt::UserRole);
        // In other styles, or for an item carrying no font, the box's own font is used.
        if (m_box.GetStyle() == CFontCombo::FONTS && data.canConvert<QFont>())
        {
            font = data.value<QFont>();
            // Every face is drawn at 9 points, whatever size the stored font has.
            font.setPointSize(9);
        }
        painter->setFont(font);
        painter->drawText(option.rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

private:
    CFontCombo& m_box;
};
} // namespace

// Forwards with style FONTS, so a box made this way fills itself.
CFontCombo::CFontCombo(QWidget* pParent) : CFontCombo(FONTS, pParent) {}

CFontCombo::CFontCombo(int nStyle, QWidget* pParent) : QComboBox(pParent), m_nStyle(nStyle)
{
    const QPalette& pal = palette();
    m_crHilightText = pal.color(QPalette::HighlightedText);
    m_crHilightBackground = pal.color(QPalette::Highlight);
    m_crNormalText = pal.color(QPalette::WindowText);
    m_crNormalBackground = pal.color(QPalette::Window);
    setItemDelegate(new CFontItemDelegate(*this));
    if (m_nStyle == FONTS)
        FillFonts();
}

void CFontCombo::SetHilightColors(const QColor& text, const QColor& background)
{
    m_crHilightText = text;
    m_crHilightBackground = background;
}

void CFontCombo::SetNormalColors(const QColor& text, const QColor& background)
{
    m_crNormalText = text;
    m_crNormalBackground = background;
}

QColor CFontCombo::GetItemText(bool bHighlighted) const
{
    return bHighlighted ? m_crHilightText : m_crNormalText;
}

QColor CFontCombo::GetItemBackground(bool bHighlighted) const
{
    return bHighlighted ? m_crHilightBackground : m_crNormalBackground;
}

void CFontCombo::FillFonts()
{
    m_nStyle = FONTS;
    // Clears first, so a second call replaces the list instead of adding every family again.
    clear();
    for (const QString& family : QFontDatabase::families())
    {
        // Families that the font database does not report as smoothly scalable are left out.
        if (!QFontDatabase::isSmoothlyScalable(family))
            continue;
        addItem(family, QVariant::fromValue(QFont(family)));
    }
}

int CFontCombo::GetSelFont(QFont& font) const
{
    const int index = currentIndex();
    if (index < 0)
        return -1;
    const QVariant data = itemData(index);
    // An item added without a font falls back to a font whose family is the item's text.
    font = data.canConvert<QFont>() ? data.value<QFont>() : QFont(itemText(index));
    return index;
}
