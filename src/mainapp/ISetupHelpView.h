#pragma once
// ISetupHelpView: the test-setup view of the main window's swap view, as far
// as the main window shows a page of it. Display shows the page with the help
// key for the test, the library and the tree pair; with three nulls it shows
// an empty page. The main window does not own the view; until the view
// exists the main window has none and shows nothing.
//
// User-interface thread only.

#include "platform/String.h"

class CMeasurementResources;
class QWidget;
class CSession;
class CTreeNodePair;

class ISetupHelpView
{
public:
    virtual ~ISetupHelpView() = default;
    virtual void Display(CSession* pSession, CMeasurementResources* pResources,
                         CTreeNodePair* pTreeNodePair, unsigned int nHelpKey) = 0;
    // Shows the help page of a title string and a text string, in this order
    // (WM_SET_HELP_VIEW); nothing until the view has such a page.
    virtual void SetHelpView(unsigned int /*nTitleId*/, unsigned int /*nTextId*/) {}
    // Shows the page of a key (349 test setup, 383 show setup, 904 header).
    virtual void SetMainView(unsigned int /*nKey*/) {}
    // False when the page shown cannot store its edits (the window then
    // stays where it is).
    virtual bool bUpdateObject() { return true; }
    // The page forgets what the user typed and did not store: the node being
    // edited is shown again as it is held.
    virtual void DropEdits() {}
    // The run state changed: the page follows what the test allows now.
    virtual void RunStateChanged() {}
    // Selects the setup tree's folder of that name.
    virtual void SelectNode(const CString& /*section*/, bool /*bCollapseOthers*/, bool /*bExpand*/,
                            bool /*bExpandSubNodes*/, unsigned int /*nType*/, int /*nNumber*/)
    {
    }
    // The view's window, which the main window puts in its setup pane; null
    // for none.
    virtual QWidget* pGetWindow() { return nullptr; }
};
