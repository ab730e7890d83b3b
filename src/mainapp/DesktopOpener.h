#pragma once
// CDesktopOpener: opens a document through the desktop's viewer for its kind
// (the file given as a local-file address, never through a shell). A path
// that names no existing file is not handed on.
//
// No data. User-interface thread only.

#include "mainapp/IDocumentOpener.h"

class CDesktopOpener : public IDocumentOpener
{
public:
    bool bOpen(const CString& path) override;
};
