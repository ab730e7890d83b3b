/*
 * Defines and registers the record of CTreeNodeView, derived from CObject's record.
 */
#include "support/TreeNodeViewClass.h"

IMPLEMENT_VIEW_CLASS(CTreeNodeView, &CObject::classCObject)
