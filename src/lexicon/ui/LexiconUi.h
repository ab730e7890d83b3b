#pragma once
// The string and resource manager's functions for the user interface: the
// predefined choice lists into combo boxes, icons, menus and accelerator
// tables of the selected language, all from the data folder (see
// lexicon/Lexicon.h). Icon files are drawings (SVG) of this system; they and
// the menu file are only read, never executed.
//
// User-interface thread only.

#include <QIcon>
#include <QKeySequence>
#include <QString>

#include <utility>
#include <vector>

class QComboBox;
class QMenu;
class QWidget;

// Text id of the selected language as a Qt string ("" for an unknown id).
QString LexLoadQString(unsigned int id);

// Appends the entries of predefined list nList to the combo box: each
// entry's text is the text of its value, its item data the value. The number
// of entries appended (0 for an unknown list or a null box).
int LexFillComboBox(QComboBox* pCombo, int nList);

// Icon nIcon drawn at nWidth by nHeight pixels (16 by 16 for the tree and the
// small buttons, 28 by 28 for the column buttons, 32 by 32 for the main icon
// 129); a null icon when the number has no icon file or the file cannot be
// read as a drawing, or the size is not between 1 and 256.
QIcon LexLoadIcon(unsigned int nIcon, int nWidth, int nHeight);

// Menu nMenu as a new menu owned by the caller (parented to pParent when
// given): its pop-ups as sub-menus, its separators, and one action for each
// command, whose data and objectName are the command number and whose text is
// the caption in the selected language. Null for an unknown menu.
QMenu* LexLoadMenu(unsigned int nMenu, QWidget* pParent = nullptr);

// Accelerator table nTable: each key with its command number, in order; keys
// that cannot be read are left out. Empty for an unknown table.
std::vector<std::pair<QKeySequence, unsigned int>> LexLoadAccelerators(unsigned int nTable);
