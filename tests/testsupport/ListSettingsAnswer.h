#pragma once
// The answer of a user to the list settings sheet that tests give through
// the main window's List Settings command (a ModalAnswers answer): the
// signals page set to show the top n signals without a filter, then OK.
// Header-only, for every test program that already links the settings
// sheets.

#include "testsupport/QtTestSupport.h"
#include "vistal/ui/settings/ListPageSignals.h"
#include "vistal/ui/settings/ListSettingsDlg.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

namespace list_settings_answer
{
// False when dialog is no list settings sheet or lacks a control.
inline bool bShowTopSignals(QDialog& dialog, const char* n)
{
    auto* sheet = dynamic_cast<CListSettingsDlg*>(&dialog);
    if (!sheet)
        return false;
    sheet->SetActivePage(1);
    CListPageSignals& page = sheet->GetSignalsPage();
    auto* noFilter = ui_test::pFindControl<QAbstractButton>(&page, CListPageSignals::IDC_NO_FILTER);
    auto* top = ui_test::pFindControl<QAbstractButton>(&page, CListPageSignals::IDC_TOP);
    auto* count = ui_test::pFindControl<QLineEdit>(&page, CListPageSignals::IDC_TOP_N);
    auto* ok = ui_test::pFindControl<QPushButton>(&dialog, IDOK);
    if (!noFilter || !top || !count || !ok)
        return false;
    noFilter->click();
    top->click();
    count->setText(n);
    ok->click();
    return true;
}
} // namespace list_settings_answer
