/*
 * Registers CGraphSettingsView with the view factory under its view class, so the factory can make
 * it with a given parent, and builds it as an embedded sheet view on form TEMPLATE with name label
 * IDC_NAME.
 */
#include "vistal/ui/settings/GraphSettingsView.h"

#include "vistal/ViewClasses.h"
#include "vistal/ui/common/ViewFactory.h"

namespace
{
const view_factory::Binding graphSettingsViewBinding(VIEW_CLASS(CGraphSettingsView),
                                                     [](QWidget* parent)
                                                     { return new CGraphSettingsView(parent); });
} // namespace

CGraphSettingsView::CGraphSettingsView(QWidget* pParent)
    : CEmbeddedSheetView(TEMPLATE, IDC_NAME, QStringLiteral("Graph Settings Container"), pParent)
{
}

const CRuntimeClass* CGraphSettingsView::GetRuntimeClass() const
{
    return VIEW_CLASS(CGraphSettingsView);
}
