#pragma once
// The folders and items of the main window's outlook bar, in order: Setup
// (Show Setup, Header, Limit Lines, Equipment, Signal Paths, Ambient
// Lists, Test Sequence), Test (Sweep, Add Peaks to List, Measure) and
// Output (Report, Snapshot), with texts and tips from the string table and icons of bitmap
// 196. The Setup items that select a folder of the setup tree (all but
// Header) carry as data the address of that folder's name, a copy of the
// item's text kept in the names list handed in; the others carry 0.
//
// User-interface thread only.

#include "platform/String.h"

#include <deque>

class CGfxOutBarCtrl;

// The icons: bitmap 196, 32 pixels wide, mask colour RGB(128, 0, 0).
inline constexpr unsigned int IDB_OUTLOOK_ICONS = 196;
inline constexpr int OUTLOOK_ICON_WIDTH = 32;

// Adds the folders and items to an empty bar. The names list (null: every
// item's data is 0) must outlive the bar's items; its entries never move.
void FillOutlookBar(CGfxOutBarCtrl& bar, std::deque<CString>* pNodeNames);
