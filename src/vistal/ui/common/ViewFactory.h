#pragma once
// The views made by class: the property pane asks for the view of a node's
// view class (or of a class name), and gets the widget bound to that record,
// or CBlankView when the record has no widget yet, is not a view's, or is
// null. A name is looked up among the registered records only; nothing is
// ever loaded by name. Each view binds its widget when its library is loaded
// (a Binding at namespace scope): the registry is here, the views are in the
// feature libraries, so a program or test binds the views of the features it
// links (all of them through mainapp) and gets CBlankView for the others.
//
// Bindings are made at load and only read afterwards; views are made on the
// user-interface thread.

#include "platform/RuntimeClass.h"

#include <functional>

class CTreeNodeView;
class QWidget;

namespace view_factory
{
using Maker = std::function<CTreeNodeView*(QWidget* pParent)>;

// Binds a widget to a view record for as long as it lives.
class Binding
{
public:
    Binding(const CRuntimeClass* record, Maker maker);
    ~Binding();
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;

private:
    const CRuntimeClass* m_record;
};

// Whether a record has a widget bound.
bool bIsBound(const CRuntimeClass* record);
// A new view (owned by the parent, or by the caller without one).
CTreeNodeView* pCreateView(const CRuntimeClass* record, QWidget* pParent = nullptr);
CTreeNodeView* pCreateView(const char* szClassName, QWidget* pParent = nullptr);
} // namespace view_factory
