#pragma once
// IDocumentOpener: opens a document file with the desktop's viewer for its
// kind, as the help command opens the help file. False when the file does
// not exist or no viewer took it. CDesktopOpener is the desktop's; tests
// install a recording one.
//
// User-interface thread only.

#include "platform/String.h"

class IDocumentOpener
{
public:
    virtual ~IDocumentOpener() = default;
    virtual bool bOpen(const CString& path) = 0;
};
