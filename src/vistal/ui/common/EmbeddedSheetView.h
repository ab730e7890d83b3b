#pragma once
// CEmbeddedSheetView: the base of the two process views that edit a step by
// hosting a settings sheet (the graph settings and the list settings views,
// which differ only in their sheet, step class, form and ids). The form holds
// the label of the step's name on top, the container group box 1055 and the
// sheet in its place: the group box only marks where the sheet goes and is
// hidden; the sheet (made embedded: no caption, no parent, first page 0)
// becomes a visible child widget of the view instead of a window of its own,
// without the OK, Cancel, Apply and Help buttons (a sheet made as a child has
// none: the view's host stores it through the view), and Escape does not
// close it.
//
// Showing a step hands the step (null for a node of another class) and the
// test to the sheet, which keeps both; storing is the sheet's: false as soon
// as one of its shown pages refuses a value (that page is made current and
// the host keeps the user in the view).
//
// Data: the node and the test (the bases'; not owned, kept for the host's
// questions only), the shown name, and the sheet and the controls (Qt
// children; the sheet goes with the view). User-interface thread only.

#include "platform/String.h"
#include "support/TreeNode.h"
#include "vistal/ui/common/ProcessView.h"
#include "widgery/ui/QtText.h"

#include <QLabel>

class CPropertySheet;

namespace embedded_sheet
{
// The container group box.
inline constexpr int IDC_CONTAINER = 1055;

// Lays out the view's form around the sheet (which the view then owns as a
// Qt child) and answers the name label, which shows plain text only.
QLabel* pLayOut(QWidget& view, CPropertySheet& sheet, int nNameLabelId,
                const QString& containerTitle);
} // namespace embedded_sheet

template <class Sheet, class Process> class CEmbeddedSheetView : public CProcessView
{
public:
    static constexpr int IDC_CONTAINER = embedded_sheet::IDC_CONTAINER;

    using CProcessView::DisplayObject;
    // Shows the step's name and hands the step and the test to the sheet.
    void DisplayObject(CTreeNode* pNode, CSession* pSession) override
    {
        m_pNode = pNode;
        m_pSession = pSession;
        m_strName = pNode ? pNode->sGetName() : CString();
        m_pName->setText(ToQString(m_strName));
        m_pSettings->DisplayObject(dynamic_cast<Process*>(pNode), pSession);
    }
    // The sheet's store; false when one of its pages refuses.
    bool bUpdateObject() override
    {
        const UpdateScope scope(*this);
        return scope.bEntered() && m_pSettings->bUpdateObject();
    }

    Sheet& GetSheet() const { return *m_pSettings; }
    const CString& sGetName() const { return m_strName; }

protected:
    CEmbeddedSheetView(unsigned int nTemplate, int nNameLabelId, const QString& containerTitle,
                       QWidget* pParent)
        : CProcessView(nTemplate, pParent), m_pSettings(new Sheet("", nullptr, 0))
    {
        m_pName = embedded_sheet::pLayOut(*this, *m_pSettings, nNameLabelId, containerTitle);
    }

private:
    Sheet* m_pSettings;
    QLabel* m_pName = nullptr;
    CString m_strName;
};
