#pragma once
// CSelectDlg: a file dialog (see CFileDialog) whose OK button reads
// "Select" (string 1451) once it opens; used to choose the resource
// database. User-interface thread only; modal, on the caller's stack.

#include "vistal/ui/common/FileDialog.h"

class CSelectDlg : public CFileDialog
{
public:
    using CFileDialog::CFileDialog;

protected:
    void OnInitDialog() override;
};
