#pragma once
// CPropertySheet: a dialog of tabbed pages (CPropertyPage) with OK,
// Cancel, Apply and Help below them, the base of the settings sheets.
//
// A page gets its window when it is first shown (the page given as first
// when the sheet is made, then whichever tab the user picks); pages never
// shown are left out of Apply, OK and Cancel. Apply is off until a page is
// marked modified. Apply and OK run OnApply of each page with a window in
// page order; the first that refuses is made current (unless it made the
// page to correct current itself) and the sheet stays open; when all accept, the modified marks are
// cleared (Apply goes off) and OK closes the sheet with IDOK. Cancel, Escape and the close box run
// OnCancel of each page with a window and close with IDCANCEL; the close box
// runs OnClose first. Help sends the main window's help command (32956).
//
// Size: the sheet takes the size of its largest page, as measured with every
// page's texts when the sheet is made (and again when a page first shown
// grows with its values), so that the pages and the buttons below them
// keep their places from tab to tab.
//
// Placement: the sheet is a CWindowPersistence; its remembered rectangle,
// when set (a page or a derived sheet reads it from the profile), is where
// the sheet moves when it is initialised.
//
// Data: the tab widget and the four buttons (Qt children), the pages (Qt
// children of the tab widget, in order), the first page's index and the
// created flag. User-interface thread only.

#include "widgery/ui/WindowPersistence.h"

#include <QDialog>

#include <initializer_list>
#include <vector>

class CPropertyPage;
class QPushButton;
class QTabWidget;

class CPropertySheet : public QDialog, public CWindowPersistence
{
public:
    // Control ids of the sheet (objectNames).
    static constexpr int IDC_TABS = 0x3020;
    static constexpr int IDC_APPLY = 0x3021;
    static constexpr int IDC_HELP = 9;
    // The main window's command that opens the help contents.
    static constexpr unsigned int ID_HELP_CONTENTS = 32956;

    CPropertySheet(const QString& caption, QWidget* pParent, unsigned int nFirstPage);
    ~CPropertySheet() override;

    // Appends a page (the sheet's tab widget becomes its parent).
    void AddPage(CPropertyPage* pPage);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int nPage) const;
    int GetActiveIndex() const;
    // Makes the page current (creating its window when first shown).
    void SetActivePage(int nPage);
    void SetPageTitle(int nPage, const char* szTitle);
    QString GetPageTitle(int nPage) const;

    // Makes the first page's window, then the sheet's initialisation; once.
    void Create();
    // Create, then runs the sheet: IDOK or IDCANCEL.
    int DoModal();

    // The buttons' handlers. OnApplyNow answers whether every page accepted.
    bool OnApplyNow();
    void OnOK();
    void OnCancel();
    virtual void OnClose() {}
    virtual void OnHelp();

    bool bApplyEnabled() const;
    // Called by a page when its modified mark changes.
    void PageModified();

    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

protected:
    // Moves to the remembered rectangle and gives the buttons their texts
    // (1440 "OK", 1441 "Cancel", 1442 "Help"; Apply keeps its own).
    virtual void OnInitDialog();
    void closeEvent(QCloseEvent* e) override;
    // Captions the sheet with text nCaptionId when it was made without a
    // caption, and titles page n with text tabIds[n].
    void SetTexts(unsigned int nCaptionId, std::initializer_list<unsigned int> tabIds);

private:
    void OnTabChanged(int nPage);
    // Gives every page the size of the largest.
    void FitLargestPage();

    QTabWidget* m_pTabs = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    QPushButton* m_pApply = nullptr;
    QPushButton* m_pHelp = nullptr;
    std::vector<CPropertyPage*> m_pages;
    unsigned int m_nFirstPage = 0;
    bool m_bCreated = false;
    bool m_bCaptionGiven = false;
};
