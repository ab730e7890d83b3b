/*
 * Shows the name dialog modally with the given name filled in, and writes the entered name back
 * only when the user accepts with OK.
 */
#include "vistal/ui/graph/TraceNamePrompt.h"

#include "lexicon/Lexicon.h"
#include "toolwell/UserMessages.h"
#include "vistal/ui/common/NameDlg.h"

namespace
{
constexpr unsigned int IDS_RENAME_TRACE = 593; // "Rename Trace"
constexpr unsigned int IDS_TRACE_NAME = 423;   // "Trace Name"
} // namespace

bool bAskTraceName(QWidget* pParent, CString& sName)
{
    CNameDlg dialog(LexLoadString(IDS_RENAME_TRACE), LexLoadString(IDS_TRACE_NAME), pParent);
    dialog.m_strName = sName;
    if (dialog.DoModal() != IDOK)
        return false;
    sName = dialog.m_strName;
    return true;
}
