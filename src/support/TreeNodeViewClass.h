#pragma once
// The runtime records of the property views, the classes a tree node names
// in its "View Class". The views themselves are widgets of the user
// interface; their records are plain data, so that the model (without a
// user-interface toolkit) can check a class name read from a file: a tree
// node takes a stored view class only when its record derives from the
// view base, CTreeNodeView. The base's record is defined here; the user-
// interface library defines the records of the concrete views (with
// IMPLEMENT_VIEW_CLASS) and its widgets answer GetRuntimeClass with them.
//
// Records are registered when their library is loaded and are read-only
// afterwards; any thread may read them.

#include "platform/RuntimeClass.h"

namespace view_classes
{
// The base of every property view; nothing is created from a view record.
extern const CRuntimeClass classCTreeNodeView;
} // namespace view_classes

// The record of a view class: VIEW_CLASS(CLimitLineView).
#define VIEW_CLASS(name) (&::view_classes::class##name)

// Declares the record of a view class (in a header, at global scope).
#define DECLARE_VIEW_CLASS(name)                                                                   \
    namespace view_classes                                                                         \
    {                                                                                              \
    extern const CRuntimeClass class##name;                                                        \
    }

// Defines and registers the record of a view class named name whose base
// record is baseRecord (in a source file, at global scope).
#define IMPLEMENT_VIEW_CLASS(name, baseRecord)                                                     \
    namespace view_classes                                                                         \
    {                                                                                              \
    const CRuntimeClass class##name = {#name, 0, nullptr, baseRecord};                             \
    }                                                                                              \
    static const runtime_class::Registration emi_view_class_registration_##name(VIEW_CLASS(name));
