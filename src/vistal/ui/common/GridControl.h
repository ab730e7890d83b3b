#pragma once
// CGridControl: a cell control a grid registers under a number, which the
// grid's columns name in their style (CGridStyle::nControl). It makes the
// editor of a cell, filters what may be typed or pasted into it, judges the
// text when the user leaves the cell, and turns the editor's text (shown in
// the user's locale) into the value text the grid keeps and back.
//
// The base is a plain text cell: every text passes and is kept as it is.
// No data; user-interface thread only.

#include <QString>

class QLineEdit;
class QWidget;

class CGridControl
{
public:
    explicit CGridControl(int nID) : m_nID(nID) {}
    virtual ~CGridControl() = default;
    CGridControl(const CGridControl&) = delete;
    CGridControl& operator=(const CGridControl&) = delete;

    int nGetID() const { return m_nID; }

    // A line edit whose typing and pasting go through ValidateString.
    virtual QLineEdit* CreateEditor(QWidget* pParent) const;
    // Whether every character of a text being typed or pasted may stand.
    virtual bool ValidateString(const QString& text) const;
    // Whether the editor's text is accepted when the user leaves the cell;
    // false keeps the cell in edit with the user's text.
    virtual bool OnValidate(const QString& text) const;
    // The editor's text for a value text, and the value text for an
    // accepted editor text.
    virtual QString EditText(const QString& value) const { return value; }
    virtual QString ValueText(const QString& text) const { return text; }

private:
    int m_nID;
};
