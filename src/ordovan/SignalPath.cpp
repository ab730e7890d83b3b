/*
 * Builds and clones signal-path folders, creating their persistence and properties only when
 * constructed as a complete object rather than a base part.
 */
#include "ordovan/SignalPath.h"

IMPLEMENT_DYNCREATE(CSignalPath, CTestResourceFolder)

CSignalPath::CSignalPath(bool basePart) : CTestResourceFolder(true)
{
    // The folder base is always built as a base part, so only a non-base path sets up persistence
    // and properties here.
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CSignalPath::CSignalPath(const CSignalPath& other, bool basePart) : CTestResourceFolder(other, true)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CSignalPath::~CSignalPath() = default;

void CSignalPath::CreateProps(bool force)
{
    // Unless forced, an existing property set is kept; otherwise the base folder's properties are
    // forced.
    if (!force && iGetNumProps() != 0)
        return;
    CTestResourceFolder::CreateProps(true);
}

CTreeNode* CSignalPath::pClone() const
{
    try
    {
        return new CSignalPath(*this, false);
    }
    catch (const std::exception&) // construction failed: out of memory or our own failure
    {
        // A failed clone yields null instead of throwing.
        return nullptr;
    }
}
