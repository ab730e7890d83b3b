#pragma once
// CPropertyPage: one page of a CPropertySheet. Its controls are made with the
// page (children carrying their control ids as objectName), but the page
// gets its "window" only when it is first shown: Create marks it visited,
// runs OnCreate and then OnInitDialog, once. Its texts come earlier: the
// sheet loads every page's texts (SetFormText) when it is made, so that it
// can take the size of its largest page before any page is shown. A page that was never shown has
// no window: the sheet neither applies nor cancels it, and its owner leaves
// it out of what it shows and stores.
//
// Data: the template number (the page's objectName), the visited flag, the
// modified flag (which turns the sheet's Apply button on) and the sheet
// (set when the sheet adds the page; not owned, it is the page's Qt parent
// from then on).
//
// User-interface thread only.

#include <QWidget>

class CDataExchange;
class CPropertySheet;

class CPropertyPage : public QWidget
{
public:
    explicit CPropertyPage(unsigned int nTemplateId, QWidget* pParent = nullptr);
    ~CPropertyPage() override;

    unsigned int nGetTemplateId() const { return m_nTemplateId; }
    CPropertySheet* pGetSheet() const { return m_pSheet; }

    // Makes the page's window (its texts when not yet loaded, OnCreate, then
    // OnInitDialog); once.
    void Create();
    // Loads the page's texts into its controls; once. Values and lists stay
    // for OnInitDialog.
    void LoadTexts();
    // Whether the page has been shown (its window made).
    bool bHasWindow() const { return m_bCreated; }

    // Marks the page changed (or not); the sheet's Apply button follows.
    void SetModified(bool bChanged = true);
    bool bIsModified() const { return m_bModified; }

    // Runs the data exchange: from the controls (true) or into them (false);
    // false when a value was refused (the user has been told).
    bool UpdateData(bool bSaveAndValidate = true);

    // Each time the page becomes the sheet's current page.
    virtual void OnSetActive() {}
    // Apply and OK, for each page with a window in page order; false keeps
    // the sheet open on this page. The base accepts.
    virtual bool OnApply() { return true; }
    // Cancel and close, for each page with a window.
    virtual void OnCancel() {}

protected:
    // The texts of the page's controls (labels, groups, buttons); the base
    // has none.
    virtual void SetFormText() {}
    // When the window is made, before OnInitDialog.
    virtual void OnCreate() {}
    // Loads texts and values: the base moves the values into the controls.
    virtual void OnInitDialog();
    // Exchanges the page's values with its controls; the base has none.
    virtual void DoDataExchange(CDataExchange* pDX);

private:
    friend class CPropertySheet;

    unsigned int m_nTemplateId;
    bool m_bCreated = false;
    bool m_bTextsLoaded = false;
    bool m_bModified = false;
    CPropertySheet* m_pSheet = nullptr;
};
