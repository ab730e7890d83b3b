#pragma once
// CSessionHeaderView: the property view of a test's header (form 159): the
// customer, project number, operator, device under test and description,
// which the user edits, the created and modified times, shown read-only in
// the user's locale, and the flag that asks for the header before a run
// (check box 1257, kept hidden; its state is still written back as shown).
//
// Data: the seven texts and the flag copied from the test by DisplayObject
// (all empty and 0 after construction); the base keeps the node, a
// CSession. bUpdateObject writes the five texts and the flag (never the
// times) and sends 35061 to the main window once per update, also when
// nothing changed; a nested update is refused (the base's UpdateScope).
//
// Made by the property pane from its view record, by the test header view,
// or inside a dialog through the parent-window constructor. User-interface
// thread only.

#include "platform/String.h"
#include "vistal/ui/common/TreeNodeView.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class CSessionHeaderView : public CTreeNodeView
{
public:
    static constexpr unsigned int TEMPLATE = 159;
    static constexpr unsigned int IDC_CUSTOMER = 1243;
    static constexpr unsigned int IDC_PROJECT = 1244;
    static constexpr unsigned int IDC_OPERATOR = 1245;
    static constexpr unsigned int IDC_EUT = 1246;
    static constexpr unsigned int IDC_DESCRIPTION = 1180;
    static constexpr unsigned int IDC_CREATED = 1247;
    static constexpr unsigned int IDC_MODIFIED = 1248;
    static constexpr unsigned int IDC_SHOW_HEADER = 1257;

    explicit CSessionHeaderView(QWidget* pParent = nullptr);
    // Made inside a dialog: a visible child with id 159 over the parent's
    // client area, from its top to 5 pixels above the parent's OK button.
    static CSessionHeaderView* pCreateInDialog(QWidget* pDialog);

    const CRuntimeClass* GetRuntimeClass() const override;
    // The node is taken as a CSession; another node or null shows empty
    // fields.
    void DisplayObject(CTreeNode* pNode) override;
    bool bUpdateObject() override;
    // Tells the main window to refresh the setup summary, as each update
    // does, also one that writes nothing.
    static void SendSummaryUpdate();

    // Sets the labels and the check box's text from the string tables.
    void SetFormText();

    const CString& sGetCreated() const { return m_sCreated; }
    const CString& sGetModified() const { return m_sModified; }

private:
    QLineEdit* pAddEdit(unsigned int nId, unsigned int nLabelId, unsigned int nTextId, int nRow);
    void ShowMembers();

    CString m_sCustomer;
    CString m_sProject;
    CString m_sOperator;
    CString m_sEUT;
    CString m_sDescription;
    CString m_sCreated;
    CString m_sModified;
    int m_nShowHeader = 0;

    QLineEdit* m_pCustomer;
    QLineEdit* m_pProject;
    QLineEdit* m_pOperator;
    QLineEdit* m_pEUT;
    QPlainTextEdit* m_pDescription;
    QLineEdit* m_pCreated;
    QLineEdit* m_pModified;
    QCheckBox* m_pShowHeader;
};
