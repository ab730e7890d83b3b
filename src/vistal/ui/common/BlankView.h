#pragma once
// CBlankView: the property view of nodes without an editor of their own, and
// of nodes whose view class is unknown or not built: form 201 with one
// static text (control 1137). Shown for a node that is gone (null) it says
// string 4901 "This item is no longer present in the resource database!";
// for any node it is empty. It keeps no node and writes nothing.
//
// Data: the message text. User-interface thread only.

#include "platform/String.h"
#include "vistal/ui/common/TreeNodeView.h"

class QLabel;

class CBlankView : public CTreeNodeView
{
public:
    static constexpr unsigned int TEMPLATE = 201;
    static constexpr unsigned int IDC_MESSAGE = 1137;
    static constexpr unsigned int IDS_NODE_GONE = 4901;

    explicit CBlankView(QWidget* pParent = nullptr);

    const CRuntimeClass* GetRuntimeClass() const override;
    void DisplayObject(CTreeNode* pNode) override;
    bool bUpdateObject() override { return true; }

    const CString& sGetMessage() const { return m_sMessage; }

private:
    CString m_sMessage;
    QLabel* m_pMessage;
};
