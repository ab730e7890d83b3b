#pragma once
// The form shared by the two process views that host a settings sheet (the
// graph settings and the list settings views): the label of the step's name
// on top, the container group box 1055 and the sheet in its place. The group
// box only marks where the sheet goes and is hidden; the sheet becomes a
// visible child widget of the view instead of a window of its own, made with
// its first page and without the OK, Cancel, Apply and Help buttons (a sheet
// made as a child has none: the view's host stores it through the view);
// Escape does not close it.
//
// User-interface thread only.

class CPropertySheet;
class QLabel;
class QString;
class QWidget;

namespace embedded_sheet
{
// Lays out the view's form around the sheet (which the view then owns as a
// Qt child) and answers the name label, which shows plain text only.
QLabel* pLayOut(QWidget& view, CPropertySheet& sheet, int nNameLabelId,
                const QString& containerTitle);
} // namespace embedded_sheet
