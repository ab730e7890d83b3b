#pragma once
// CLimitCollectionView: the property view of a limit-line folder (form
// 146). The Type combo (1019) lists the folders beside it (the sub-nodes of
// its parent), the shown one selected; the list (1001, sorted) names the
// prototypes of the folder chosen there that are not default ones, each
// entry carrying its prototype. Add (1000, or a double click, carried out
// once the list has returned from it) adds a writable copy of the selected
// prototype to the displayed folder; Delete (1047) removes the selected
// prototype from the folder chosen in the combo.
// Nothing is written back by bUpdateObject.
//
// Members: the node (the base's; not owned, valid while the tree shows it)
// and the controls (Qt children). User-interface thread only.

#include "vistal/ui/common/TreeNodeView.h"

class QComboBox;
class QListWidget;
class QPushButton;

class CLimitCollectionView : public CTreeNodeView
{
public:
    static constexpr unsigned int TEMPLATE = 146;
    static constexpr int IDC_ADD = 1000;
    static constexpr int IDC_LIST = 1001;
    static constexpr int IDC_TYPE = 1019;
    static constexpr int IDC_DELETE = 1047;

    explicit CLimitCollectionView(QWidget* pParent = nullptr);

    const CRuntimeClass* GetRuntimeClass() const override;
    void DisplayObject(CTreeNode* pNode) override;
    bool bUpdateObject() override { return true; }

    // The list from the folder chosen in the combo.
    void OnSelChangeType();
    void OnSelChangeList();
    void OnAdd();
    // A double click in the list: Add, once the list's handler has returned.
    void OnDblclkList();
    void OnDelete();

    QListWidget& GetList() const { return *m_pList; }
    QComboBox& GetTypes() const { return *m_pTypes; }

private:
    void FillList(CTreeNode* pFolder);
    CTreeNode* pGetSelectedProto() const;
    CTreeNode* pGetChosenFolder() const;

    QListWidget* m_pList;
    QComboBox* m_pTypes;
    QPushButton* m_pAdd;
    QPushButton* m_pDelete;
};
