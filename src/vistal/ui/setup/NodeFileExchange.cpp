#include "vistal/ui/setup/NodeFileExchange.h"

#include "persist/Exception.h"
#include "support/Folder.h"
#include "support/TreeNode.h"
#include "toolwell/MessageFunctions.h"
#include "vistal/ui/setup/SetupTexts.h"

namespace
{
constexpr unsigned int IDS_NAME_AND_TEXT = 4814; // "%1: %2"
} // namespace

CString sImportedName(const CTreeNode& node, const CString& wanted)
{
    const CString own = node.sGetName();
    if (wanted.IsEmpty() || wanted == own)
        return own;
    if (auto* folder = dynamic_cast<CFolder*>(node.pGetParent()))
        return folder->sCreateUniqueName(wanted, own);
    return wanted;
}

void SaveImportedNode(CTreeNode& node, QWidget* pParent)
{
    try
    {
        node.Save(node.pGetDB(), true, false);
    }
    catch (const CException& failure)
    {
        ExceptionMessage(setup_texts::IDS_ERROR, &failure, pParent);
    }
}

void ReportFileError(QWidget* pParent, const CString& path, const CString& error)
{
    // A failure to read or write the file names it already (11244 to
    // 11247): said as it is, the file named once.
    if (error.Find(path.c_str()) >= 0)
        ErrorTextMessage(IDS_NAME_AND_TEXT, error, pParent);
    else
        ErrorMessage(IDS_NAME_AND_TEXT, pParent, 0, path.c_str(), error.c_str());
}
