#pragma once
// CNameCollectionView: the property view of a folder shown as the list of
// the prototypes it offers (form 129), such as the receivers folder of the
// resource library. The list (1001, sorted) names every prototype that is
// not a default one; Add (1000, or a double click, carried out once the
// list has returned from it) adds a writable copy of the selected prototype
// to the folder, Delete (1047) removes a prototype that is not read-only. Delete is shown only when some listed prototype is
// writable. Nothing is written back by bUpdateObject.
//
// Members: the node (the base's; not owned, valid while the tree shows it),
// the collection name (static 1138) and the controls (Qt children).
// User-interface thread only.

#include "platform/String.h"
#include "vistal/ui/common/TreeNodeView.h"

class QLabel;
class QListWidget;
class QPushButton;

class CNameCollectionView : public CTreeNodeView
{
public:
    static constexpr unsigned int TEMPLATE = 129;
    static constexpr int IDC_ADD = 1000;
    static constexpr int IDC_LIST = 1001;
    static constexpr int IDC_NAME = 1138;
    static constexpr int IDC_DELETE = 1047;

    explicit CNameCollectionView(QWidget* pParent = nullptr);

    const CRuntimeClass* GetRuntimeClass() const override;
    void DisplayObject(CTreeNode* pNode) override;
    bool bUpdateObject() override { return true; }

    void OnSelChangeListCollection();
    void OnAdd();
    // A double click in the list: Add, once the list's handler has returned.
    void OnDblclkListCollection();
    void OnDelete();

    QListWidget& GetList() const { return *m_pList; }

private:
    // The displayed node's prototype of the selected entry's name; null
    // without a selection or such a prototype.
    CTreeNode* pGetSelectedProto() const;

    CString m_sName;
    QLabel* m_pName;
    QListWidget* m_pList;
    QPushButton* m_pAdd;
    QPushButton* m_pDelete;
};
