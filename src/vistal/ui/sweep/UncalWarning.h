#pragma once
// The warning a sweep form shows while the receiver reports that its
// measurement may be uncalibrated: a label (control 1414) drawn on yellow,
// hidden until the form shows it. The form gives it its text.
//
// User-interface thread only.

class QLabel;
class QWidget;

// Control id of the warning (objectName).
inline constexpr int IDC_UNCAL_WARNING = 1414;

// Makes the hidden warning as a child of the form.
QLabel* pCreateUncalWarning(QWidget* pForm);
