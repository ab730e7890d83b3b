#pragma once
// CDirDialog: chooses a folder. The caller fills the root folder, the
// initial selection and the title (all optional), then calls bBrowse, which
// answers true with the chosen folder's full path in m_strPath.
//
// The browser is Qt's folder dialog (never the desktop's native one). With
// a root it shows only the root and what lies below it: navigating above it
// (the parent button, a typed path, a side-bar place) returns to the root,
// and a folder outside it is never answered. bBrowse answers false, showing
// nothing, for a root that is not an existing folder, and false when the
// user cancels.
//
// Data: the chosen path (out), root folder, initial selection and title
// (in; "Open" is shown for an empty title) and the image index of the
// chosen folder (out; 0, the one folder picture of the browser).
// User-interface thread only.

#include "platform/String.h"

#include <QString>

class QFileDialog;

class CDirDialog
{
public:
    CDirDialog() = default;
    virtual ~CDirDialog() = default;

    bool bBrowse();

    CString m_strPath;
    CString m_strInitialDir;
    CString m_strSelDir;
    CString m_strTitle;
    int m_iImageIndex = 0;

protected:
    // Runs the prepared browser; true on OK. Tests drive it here.
    virtual bool bRunBrowser(QFileDialog& browser);

private:
    bool bIsInsideRoot(const QString& path) const;
    QString m_root;
};
