#pragma once
// CTestFolder: a plain folder of the test-session library. It adds nothing
// to CFolder and has no class of its own (it is stored as a CFolder).

#include "support/Folder.h"

class CTestFolder : public CFolder
{
public:
    CTestFolder() : CFolder(false) {}
};
