#pragma once
// CSetupSummary: the modeless window (template 184, caption "Show Summary")
// that shows the current test's setup summary (test header, limit lines,
// signal paths) as read-only rich text. The main window makes it once at
// start-up (no parent, SetModelessFlag(true), Create), keeps it hidden, shows
// it with DisplayWindow on request and calls Update when the test changes.
//
// The text comes from the current test's interactive report process
// (sGetSetupSummary). It is rebuilt whenever the window is shown and at once
// by Update while it is shown; Update of a hidden window only marks the text
// out of date, so nothing is built for a window nobody sees. Painting never
// builds anything. Without a current test or an interactive report the text
// stays as it was.
//
// Close (button 1311), the close box, Enter and Escape hide the window; the
// user never destroys it (its owner does), and the "Show Always" check box
// (1367) keeps its state.
// The first DisplayWindow after SetFirstShown(true) applies the held
// placement (which may keep the window hidden); later ones just show it.
//
// Controls: Close 1311, group box 1422, rich-text control 1423 (read-only),
// check box 1367. Data: the show-always value (0 after construction,
// exchanged with 1367), the showing, out-of-date and first-shown flags
// (false, false, true after construction) and the placement to apply at the
// first showing (owned; none after construction).
//
// User-interface thread only.

#include "vistal/ui/common/BaseDialog.h"
#include "vistal/ui/common/WindowPlacement.h"
#include "widgery/ui/WindowPersistence.h"

#include <memory>

class CEMCRichEditCtrl;
class QCheckBox;
class QGroupBox;
class QPushButton;

class CSetupSummary : public CBaseDialog, public virtual CWindowPersistence
{
public:
    static constexpr unsigned int TEMPLATE = 184;
    static constexpr int IDC_CLOSE = 1311;
    static constexpr int IDC_SHOW_ALWAYS = 1367;
    static constexpr int IDC_GROUP = 1422;
    static constexpr int IDC_TEXT = 1423;

    explicit CSetupSummary(QWidget* pParent = nullptr);
    ~CSetupSummary() override;

    // Caption 384, group 385, Close 1482, check box 386.
    void SetFormText();
    // Rebuilds the text now while shown; otherwise marks it out of date.
    void Update();
    void DisplayWindow();

    void SetPosInfo(std::unique_ptr<WINDOWPLACEMENT> placement);
    // The held placement (owned by the summary); null when none.
    WINDOWPLACEMENT* GetPosInfo() const { return m_pPosInfo.get(); }
    void SetFirstShown(bool bFirstShown) { m_bFirstShown = bFirstShown; }
    bool bGetFirstShown() const { return m_bFirstShown; }
    // Stores the value and moves it into the check box.
    void SetCheckShowAlways(bool bShowAlways);
    // Takes the check box's state first.
    bool bGetCheckShowAlways();

    bool bIsShowing() const { return m_bShowing; }
    bool bIsOutOfDate() const { return m_bOutOfDate; }
    CEMCRichEditCtrl& GetTextCtrl() const { return *m_pText; }

    void OnButtonClose();
    void OnOK() override;
    void OnCancel() override;
    void OnClose() override;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void Rebuild();

    int m_nShowAlways = 0;
    bool m_bShowing = false;
    bool m_bOutOfDate = false;
    bool m_bFirstShown = true;
    std::unique_ptr<WINDOWPLACEMENT> m_pPosInfo;

    QPushButton* m_pClose;
    QGroupBox* m_pGroup;
    CEMCRichEditCtrl* m_pText;
    QCheckBox* m_pShowAlways;
};
