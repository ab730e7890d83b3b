#include "vistal/ui/setup/NodeFileExchange.h"

#include "persist/Exception.h"
#include "platform/ResourceStrings.h"
#include "support/Folder.h"
#include "support/TreeNode.h"
#include "toolwell/MessageFunctions.h"
#include "vistal/ui/setup/SetupTexts.h"

#include <array>
#include <memory>
#include <string>

namespace
{
constexpr unsigned int IDS_NAME_AND_TEXT = 4814; // "%1: %2"
// The failures to read or write a file the user named that name the file
// themselves: ""%1" is not a file.", ""%1" cannot be written: %2", "The
// file %1 cannot be read: %2", "The file %1 is larger than %2 bytes." and
// ""%1" is a database open in this program, not a text file."
constexpr std::array<unsigned int, 5> FILE_NAMING_FAILURES = {11218, 11219, 11244, 11245, 11247};

// The number of the text error is, made with path for its file (%1), among
// the failures that name the file; 0 when it is none of them.
unsigned int nFileNamingFailure(const CString& path, const CString& error)
{
    const std::string& told = error.str();
    for (unsigned int id : FILE_NAMING_FAILURES)
    {
        std::string text = resource_strings::Text(id).str();
        const size_t file = text.find("%1");
        if (file == std::string::npos)
            continue;
        text.replace(file, 2, path.str());
        // What the failure put in for %2 lies between the text's two parts.
        const size_t value = text.find("%2", file + path.GetLength());
        const std::string head = text.substr(0, value);
        const std::string tail =
            value == std::string::npos ? std::string() : text.substr(value + 2);
        if (told.size() >= head.size() + tail.size() && told.starts_with(head) &&
            told.ends_with(tail) && (value != std::string::npos || told.size() == head.size()))
            return id;
    }
    return 0;
}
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

bool bSaveImportedNode(CTreeNode& node, const std::function<void()>& change)
{
    if (node.bWrite(
            [&]
            {
                change();
                node.Save(node.pGetDB(), true, false);
            }))
        return true;
    // What change made of the node in memory goes: it holds what is stored,
    // and its views show that.
    if (CDB* db = node.pGetDB())
    {
        const CString changedName = node.sGetName();
        try
        {
            node.ReadAgain(db);
        }
        catch (const CException&) // the write's failure has been told
        {
        }
        if (!(changedName == node.sGetName()))
            node.UpdateViewsNodeRenamed(nullptr, &node, changedName);
        node.UpdateViewsNodeModified(nullptr, &node, nullptr);
    }
    return false;
}

void ReportFileError(QWidget* pParent, const CString& path, const CString& error)
{
    // A failure to read or write the file that names it already is said as
    // it is, the file named once, in the box of its own number, so that the
    // number shown is the number of the text shown.
    if (const unsigned int id = nFileNamingFailure(path, error))
        ErrorTextMessage(id, error, pParent);
    else
        ErrorMessage(IDS_NAME_AND_TEXT, pParent, 0, path.c_str(), error.c_str());
}
