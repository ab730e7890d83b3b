#pragma once
// CTreeNodeView: the base of the property views, the forms shown beside the
// resource and test-setup trees to edit one node. The tree hands a view its
// node with DisplayObject (the view keeps the node and shows its values,
// writing nothing) and asks it to write the user's edits back with
// bUpdateObject (true: the node holds the user's values or there was nothing
// to write; false: refused, the controls stay as the user left them). The
// caller saves the node and tells the other views after a true answer,
// unless the view has shown its node again and marked it shown (an edit
// undone through the error dialog's Undo Edit writes nothing).
//
// Data: the node shown (owned by the tree model; null after construction)
// and the update-in-progress flag. A view whose update can open a message
// box or move the focus holds an UpdateScope for the whole update: a second
// update that starts meanwhile (from a focus change the first caused) gets
// false at once and touches nothing. The form's template number is the
// view's objectName.
//
// The runtime record of each view class is plain data in vistal (see
// vistal/ViewClasses.h), so that the model can check the names files store;
// a view answers GetRuntimeClass with its record. Views are message targets
// of the user-interface thread (unit changes 35081 and 35082 reach them).
//
// The host asks bChangedByUser whether there is anything to write back: a
// control whose value (its user property: text, check, choice; for a list,
// a grid or a tree its entries' texts and ticks) differs from the one it had
// at MarkShown. A click, a selection, a scroll, a wheel turn or a key that
// changed no value is no edit. The base watches the input meant for any
// control of the view, however deep and whenever made, before any filter of
// the control sees it (a list's or a grid's scroll area takes the clicks on
// its viewport for itself): the host's edit gate (SetEditGate) makes the
// whole view read-only at once: while it answers false, keys, clicks, wheel
// turns and shortcuts meant for any control are eaten, buttons included, so
// that a control added later cannot act past it; the host greys the view as
// well.

#include "platform/MessageTarget.h"
#include "platform/RuntimeClass.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class CTreeNode;

class CTreeNodeView : public QWidget, public CObject, public CMessageTarget
{
public:
    // The form template of a view that names none.
    static constexpr unsigned int DEFAULT_TEMPLATE = 129;

    const CRuntimeClass* GetRuntimeClass() const override;

    // Shows the node (null: none); may be called again for any node.
    virtual void DisplayObject(CTreeNode* pNode) = 0;
    // Writes the user's edits into the node shown; false when refused.
    virtual bool bUpdateObject() = 0;
    bool bUpdateInProgress() const { return m_bUpdateInProgress; }

    CTreeNode* pGetNode() const { return m_pNode; }
    unsigned int nGetTemplate() const { return m_nTemplate; }

    // What the view shows now is what its node holds: the input seen is
    // forgotten and the controls' values are taken as the shown ones.
    void MarkShown();
    // Whether a control's value changed since MarkShown.
    bool bChangedByUser() const;
    // How often the node had been read again because another program
    // changed it (CTreeNode::nGetOutsideReloads) at the last MarkShown: the
    // view's values since then are edits of that copy.
    unsigned nGetShownReloads() const { return m_nShownReloads; }
    // While the gate answers false no input reaches a control of the view
    // (none: all input passes).
    void SetEditGate(std::function<bool()> gate) { m_gate = std::move(gate); }
    bool bInputAllowed() const { return !m_gate || m_gate(); }
    // How the host writes the view's edits back as its node is left (the
    // tree writes a library node through the library's one write): true when
    // the user may go on with the node shown. A command of the view that
    // acts on its node (Check Device) stores the edits this way first;
    // without a host, bUpdateObject alone.
    void SetHostStore(std::function<bool()> store) { m_hostStore = std::move(store); }
    bool bStoreThroughHost() { return m_hostStore ? m_hostStore() : bUpdateObject(); }

protected:
    explicit CTreeNodeView(unsigned int nTemplate = DEFAULT_TEMPLATE, QWidget* pParent = nullptr);

    // The re-entry guard of bUpdateObject: bEntered is false when an update
    // already runs; otherwise the flag is set until the scope ends.
    class UpdateScope
    {
    public:
        explicit UpdateScope(CTreeNodeView& view);
        ~UpdateScope();
        UpdateScope(const UpdateScope&) = delete;
        UpdateScope& operator=(const UpdateScope&) = delete;
        bool bEntered() const { return m_bEntered; }

    private:
        CTreeNodeView& m_view;
        bool m_bEntered;
    };

    CTreeNode* m_pNode = nullptr;
    bool m_bUpdateInProgress = false;

private:
    class InputWatch;
    using ShownValues = std::vector<std::pair<QPointer<QWidget>, QVariant>>;
    ShownValues Values() const;

    unsigned int m_nTemplate;
    ShownValues m_shown;
    unsigned m_nShownReloads = 0;
    std::function<bool()> m_gate;
    std::function<bool()> m_hostStore;
};
