#pragma once
// The records of the property views whose class names tree nodes store in
// "View Class" (support/TreeNodeViewClass.h): the views of the resource and
// test-setup trees, and CProcessView with the views of the processes and
// bands. Every record derives from CTreeNodeView's, the process views' from
// CProcessView's, so that a name read from a file is taken only when it
// names a view. The records are registered when this library is loaded, so a
// file naming one of these views reads it back and saves it unchanged; the
// user interface binds widgets to them (vistal/ui/common/ViewFactory.h) and shows
// the blank view for a record it has no widget for.
//
// Plain data, no user-interface toolkit: a test is built and saved headless.

#include "support/TreeNodeViewClass.h"

// Views of tree nodes.
DECLARE_VIEW_CLASS(CAmbientListView)
DECLARE_VIEW_CLASS(CAutoDeviceView)
DECLARE_VIEW_CLASS(CDeviceView)
DECLARE_VIEW_CLASS(CLimitCollectionView)
DECLARE_VIEW_CLASS(CLimitLineView)
DECLARE_VIEW_CLASS(CNameCollectionView)
DECLARE_VIEW_CLASS(CResourceSelectionView)
DECLARE_VIEW_CLASS(CSessionHeaderView)
DECLARE_VIEW_CLASS(CBlankView)
DECLARE_VIEW_CLASS(CFrequencyView)

// The base of the process views (nothing is created from it) and the views
// of processes and bands.
DECLARE_VIEW_CLASS(CProcessView)
DECLARE_VIEW_CLASS(CCompositeSweepProcessView)
DECLARE_VIEW_CLASS(CCompositeSweepBandView)
DECLARE_VIEW_CLASS(CMeasureProcessView)
DECLARE_VIEW_CLASS(CMeasureBandView)
DECLARE_VIEW_CLASS(CCommandProcessView)
DECLARE_VIEW_CLASS(CPromptProcessView)
DECLARE_VIEW_CLASS(CCaptureProcessView)
DECLARE_VIEW_CLASS(CReportProcessView)
DECLARE_VIEW_CLASS(CTraceMathView)
DECLARE_VIEW_CLASS(CTraceToListView)
DECLARE_VIEW_CLASS(CGraphSettingsView)
DECLARE_VIEW_CLASS(CListSettingsView)
