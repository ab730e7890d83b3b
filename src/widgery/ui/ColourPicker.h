#pragma once
// CColourPicker: a button that shows a colour and drops down a palette of 40
// colours with an "Automatic" and a "More Colors . . ." entry (CColourPopup).
//
// Data: background and text colour (the palette's button face and button
// text at first), the selection mode (SELECTION_BACKGROUND: the chosen
// colour is the background colour, SELECTION_TEXT: the text colour), track
// selection (off: moving over the palette leaves the button's colour alone),
// whether the palette is open, and the texts of the default and custom
// entries (strings 3541 and 3542; empty removes the entry). CLR_DEFAULT is
// the automatic colour: the face is then drawn in the button-face colour.
//
// The picker tells its owner (the nearest ancestor that is a message target)
// with wParam the colour and lParam its control id: WM_COLOUR_DROPDOWN when
// the palette opens; WM_COLOUR_SELCHANGE while the palette's current colour
// changes; at the end WM_COLOUR_CLOSEUP followed by WM_COLOUR_SELENDOK or
// WM_COLOUR_SELENDCANCEL, and after OK one more WM_COLOUR_SELCHANGE when the
// colour differs from the one before the palette opened. Cancel restores
// that colour.
//
// User-interface thread only.

#include "platform/Messages.h"
#include "platform/String.h"
#include "widgery/ui/ColorRef.h"

#include <QPointer>
#include <QPushButton>

class CColourPopup;
class CDataExchange;

class CColourPicker : public QPushButton
{
public:
    static constexpr int SELECTION_TEXT = 1;
    static constexpr int SELECTION_BACKGROUND = 2;
    // String ids of the entries' texts.
    static constexpr unsigned int IDS_DEFAULT_TEXT = 3541;
    static constexpr unsigned int IDS_CUSTOM_TEXT = 3542;

    explicit CColourPicker(QWidget* pParent = nullptr);

    // Reads the picker's colour when saving, sets it when loading.
    static void DDX(CDataExchange* pDX, int nIDC, COLORREF& colour);

    COLORREF GetColour() const;
    void SetColour(COLORREF colour);
    COLORREF GetBkColour() const { return m_crBackground; }
    void SetBkColour(COLORREF colour);
    COLORREF GetTextColour() const { return m_crText; }
    void SetTextColour(COLORREF colour);
    // Null gives the empty text, which removes the entry from the palette.
    void SetDefaultText(const char* text);
    void SetCustomText(const char* text);
    void SetTrackSelection(bool bTrack) { m_bTrackSelection = bTrack; }
    bool GetTrackSelection() const { return m_bTrackSelection; }
    void SetSelectionMode(int nMode) { m_nSelectionMode = nMode; }
    int GetSelectionMode() const { return m_nSelectionMode; }

    // Opens the palette under the button (what a click does).
    void Open();
    // The open palette, else null.
    CColourPopup* GetPopup() const;
    bool bIsActive() const { return m_bActive; }

    // What the palette tells: WM_COLOUR_SELCHANGE, WM_COLOUR_SELENDOK or
    // WM_COLOUR_SELENDCANCEL with a colour.
    void OnPopupMessage(UINT message, COLORREF colour);
    // The colour dialog of the custom entry, fully open on the colour; true
    // on OK with the colour chosen. Tests replace it.
    virtual bool bChooseCustomColour(QColor& colour);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void NotifyOwner(UINT message, COLORREF colour);
    int ArrowWidth() const;

    COLORREF m_crBackground;
    COLORREF m_crText;
    COLORREF m_crBeforeOpen = CLR_DEFAULT;
    int m_nSelectionMode = SELECTION_BACKGROUND;
    bool m_bTrackSelection = false;
    bool m_bActive = false;
    CString m_sDefaultText;
    CString m_sCustomText;
    QPointer<CColourPopup> m_pPopup;
};
