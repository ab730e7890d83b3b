#pragma once
// CUndoItem: one entry of the test's undo stack. It holds the objects of one
// deletion (signals, composite traces or tree nodes), a class indicator that
// says what they are, and an information text (for tree nodes: where they
// came from). The item owns its objects: deleting the item deletes them,
// unless they were taken out first (ClearUndoContents).
//
// The class indicators are the text numbers of the Edit menu's entries.

#include "persist/Persists.h"
#include "platform/RuntimeClass.h"
#include "widgery/EMCString.h"

#include <vector>

class CCompositeTrace;
class CSignal;
class CTreeNode;

// What an undo item holds; the values are text numbers.
enum UNDO_CLASS_INDICATOR : long
{
    UNDO_SIGNAL = 1240,    // "Undo Signal"
    UNDO_SIGNALS = 1241,   // "Undo Signals"
    UNDO_TRACE = 1242,     // "Undo Trace"
    UNDO_TRACES = 1243,    // "Undo Traces"
    UNDO_TREE_NODES = 1245 // "Undo Tree Node(s)"
};

// Order in which the typed views give the contents.
enum UNDO_CONTENTS_ORDER
{
    UNDO_CONTENTS_REVERSE = 0, // last stored first
    UNDO_CONTENTS_STORED = 1   // in stored order
};

class CUndoItem : public CObject
{
public:
    // Indicator 0, no information, no contents.
    CUndoItem();
    // The item takes over the objects of contents (the pointers are copied).
    CUndoItem(long classIndicator, const CEMCString& info, const std::vector<CPersists*>& contents);
    CUndoItem(long classIndicator, const std::vector<CPersists*>& contents);
    // An item owns its objects: it is not copied.
    CUndoItem(const CUndoItem&) = delete;
    CUndoItem& operator=(const CUndoItem&) = delete;
    // Deletes the objects still held.
    ~CUndoItem() override;

    void SetUndoItemInfo(const CEMCString& info) { m_strInfo = info; }
    CEMCString sGetUndoItemInfo() const { return m_strInfo; }
    void SetClassIndicator(long classIndicator) { m_lClassIndicator = classIndicator; }
    long lGetClassIndicator() const { return m_lClassIndicator; }

    // Replaces the contents by the given pointers; the objects held before
    // are not deleted.
    void SetUndoContents(const std::vector<CPersists*>& contents) { m_contents = contents; }
    // The pointers of the contents, in stored order (the item keeps them).
    void GetUndoContents(std::vector<CPersists*>& contents) const { contents = m_contents; }
    // Typed views, after clearing the output: signals last stored first;
    // composite traces and tree nodes in stored order. The item keeps the
    // objects.
    void GetUndoContents(std::vector<CSignal*>& signals) const;
    void GetUndoContents(std::vector<CCompositeTrace*>& traces) const;
    void GetUndoContents(std::vector<CTreeNode*>& nodes) const;
    // Empties the contents without deleting the objects.
    void ClearUndoContents() { m_contents.clear(); }

    // Appends the pointers of source to out (cleared first) in the given
    // order, each cast to T.
    template <class T>
    static void UndoContentsToVector(const std::vector<CPersists*>& source, std::vector<T*>& out,
                                     UNDO_CONTENTS_ORDER order)
    {
        out.clear();
        out.reserve(source.size());
        if (order == UNDO_CONTENTS_STORED)
            CopyList(source, out);
        else
            for (auto it = source.rbegin(); it != source.rend(); ++it)
                out.push_back(static_cast<T*>(*it));
    }
    // Appends the pointers of source to out in stored order, each cast to T.
    template <class T>
    static void CopyList(const std::vector<CPersists*>& source, std::vector<T*>& out)
    {
        for (CPersists* object : source)
            out.push_back(static_cast<T*>(object));
    }

private:
    // Deletes every object held; the pointers stay (only the destructor calls it).
    void DeleteContents();

    long m_lClassIndicator = 0;
    CEMCString m_strInfo;
    std::vector<CPersists*> m_contents;
};
