#pragma once
// CFontCombo: a combo box of font names. In style FONTS (0) it fills itself
// on creation with the scalable (TrueType-like) font families of the screen,
// keeps each family's font as the item's data and draws each name in its own
// face at 9 points; in any other style the caller fills it and the names are
// drawn in the box's font. Highlighted and normal items take their text and
// background colours (by default the palette's highlight, highlighted text,
// window text and window colours).
//
// User-interface thread only.

#include <QColor>
#include <QComboBox>
#include <QFont>

class CFontCombo : public QComboBox
{
public:
    enum STYLE
    {
        FONTS = 0,
        OWNER_DRAWN = 1
    };

    explicit CFontCombo(QWidget* pParent = nullptr);
    explicit CFontCombo(int nStyle, QWidget* pParent = nullptr);

    void SetHilightColors(const QColor& text, const QColor& background);
    void SetNormalColors(const QColor& text, const QColor& background);
    // Switches to style FONTS and fills the list anew.
    void FillFonts();
    // The selected item's font and its index; -1 (font unchanged) when
    // nothing is selected.
    int GetSelFont(QFont& font) const;

    int GetStyle() const { return m_nStyle; }
    // Text and background of an item, highlighted or not.
    QColor GetItemText(bool bHighlighted) const;
    QColor GetItemBackground(bool bHighlighted) const;

private:
    int m_nStyle;
    QColor m_crHilightText;
    QColor m_crHilightBackground;
    QColor m_crNormalText;
    QColor m_crNormalBackground;
};
