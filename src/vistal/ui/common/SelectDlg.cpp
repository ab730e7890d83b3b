/*
 * Relabels the file dialog's accept button with string 1451 when the dialog initialises.
 */
#include "vistal/ui/common/SelectDlg.h"

#include "lexicon/Lexicon.h"
#include "widgery/ui/QtText.h"

namespace
{
constexpr unsigned int IDS_SELECT = 1451;
} // namespace

void CSelectDlg::OnInitDialog()
{
    setLabelText(QFileDialog::Accept, ToQString(LexLoadString(IDS_SELECT)));
}
