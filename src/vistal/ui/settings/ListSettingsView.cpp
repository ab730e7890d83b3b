/*
 * Registers CListSettingsView with the view factory under its view class, and builds it as an
 * embedded sheet view on its form, with the name label.
 */
#include "vistal/ui/settings/ListSettingsView.h"

#include "vistal/ViewClasses.h"
#include "vistal/ui/common/ViewFactory.h"

namespace
{
// A namespace-scope object, built before main, so the factory can create the view from its class.
const view_factory::Binding listSettingsViewBinding(VIEW_CLASS(CListSettingsView),
                                                    [](QWidget* parent)
                                                    { return new CListSettingsView(parent); });
} // namespace

CListSettingsView::CListSettingsView(QWidget* pParent)
    : CEmbeddedSheetView(TEMPLATE, IDC_NAME, QStringLiteral("List Settings Container"), pParent)
{
}

const CRuntimeClass* CListSettingsView::GetRuntimeClass() const
{
    return VIEW_CLASS(CListSettingsView);
}
