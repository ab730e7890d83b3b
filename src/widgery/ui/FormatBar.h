#pragma once
// CFormatBar: the font toolbar of the rich-text views. Its places are the
// font-name box (command and control 32953: a sorted drop-down list of the
// screen's font families, 36 average characters wide, 16 lines dropped,
// showing the screen's face), the font-size box (32954: editable, at most 4
// characters, 10 characters wide, sizes 8 to 72, showing 10) and the buttons
// bold, italic, underline, colour, left, centre, right and bullets (32908 to
// 32915), whose commands go to the owner, the rich-text view.
//
// Choosing a face, or Enter in the name box, sends WM_SET_CHARFORMAT to the
// owner with the face only; choosing a size, or Enter in the size box, sends
// it with the size only (points x 20 twips), nothing for a size that reads
// as 0. Enter and Escape in either box then send the return notification
// (NM_RETURN) so that the owner takes the focus back. The idle update asks
// the owner for the selection's format (WM_GET_CHARFORMAT) and shows its face
// and size, or no selection where the selection mixes them; it leaves the
// boxes alone while one of them has the focus or the bar is hidden.
//
// The bar's id (188 for the dialogs' format bars) is the id of its
// notifications. User-interface thread only.

#include "widgery/ui/ToolBarEx.h"

class CEMCComboBox;
class CFontCombo;

class CFormatBar : public CToolBarEx
{
public:
    static constexpr UINT ID_FONT_NAME = 32953;
    static constexpr UINT ID_FONT_SIZE = 32954;
    // The sizes the size box offers.
    static constexpr int SIZES[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

    explicit CFormatBar(UINT nID, QWidget* pParent = nullptr);

    CFontCombo* GetNameBox() const { return m_pName; }
    CEMCComboBox* GetSizeBox() const { return m_pSize; }

    void OnIdleUpdateCmdUI() override;

    // What choosing or typing in the boxes does.
    void SendFace(const QString& face);
    void SendSize(const QString& size);
    void NotifyReturn();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void SendCharFormat(const CHARFORMAT& cf);

    CFontCombo* m_pName;
    CEMCComboBox* m_pSize;
};
