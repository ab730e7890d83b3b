/*
 * Defines the undo item's constructors, destructor and typed views. The destructor deletes
 * whatever objects the item still holds, while each typed view copies the held pointers out and
 * leaves their ownership with the item.
 */
#include "ordovan/UndoItem.h"

#include "ordovan/CompositeTrace.h"
#include "ordovan/Signal.h"
#include "support/TreeNode.h"

CUndoItem::CUndoItem() = default;

CUndoItem::CUndoItem(long classIndicator, const CEMCString& info,
                     const std::vector<CPersists*>& contents)
    : m_lClassIndicator(classIndicator), m_strInfo(info), m_contents(contents)
{
}

CUndoItem::CUndoItem(long classIndicator, const std::vector<CPersists*>& contents)
    : m_lClassIndicator(classIndicator), m_contents(contents)
{
}

CUndoItem::~CUndoItem()
{
    DeleteContents();
}

void CUndoItem::DeleteContents()
{
    for (CPersists* object : m_contents)
        delete object;
}

void CUndoItem::GetUndoContents(std::vector<CSignal*>& signals) const
{
    // Signals come out last stored first; the traces and nodes below keep their stored order.
    UndoContentsToVector(m_contents, signals, UNDO_CONTENTS_REVERSE);
}

void CUndoItem::GetUndoContents(std::vector<CCompositeTrace*>& traces) const
{
    UndoContentsToVector(m_contents, traces, UNDO_CONTENTS_STORED);
}

void CUndoItem::GetUndoContents(std::vector<CTreeNode*>& nodes) const
{
    UndoContentsToVector(m_contents, nodes, UNDO_CONTENTS_STORED);
}
