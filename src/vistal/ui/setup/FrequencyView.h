#pragma once
// CFrequencyView: a form of start and stop frequency (template 178: labels
// 1316 and 1317, edit boxes 1243 and 1244, unit labels 1388 and 1389) that no
// code of the system shows; files may name it, so it can be made by its
// class name. Its form texts stay the template's placeholders; it shows no
// node and writes nothing. User-interface thread only.

#include "vistal/ui/common/TreeNodeView.h"

class CFrequencyView : public CTreeNodeView
{
public:
    static constexpr unsigned int TEMPLATE = 178;

    explicit CFrequencyView(QWidget* pParent = nullptr);

    const CRuntimeClass* GetRuntimeClass() const override;
    void DisplayObject(CTreeNode*) override {}
    bool bUpdateObject() override { return true; }
    // Loads no texts: the placeholders stay.
    void SetFormText() {}
};
