#pragma once
// CListSettingsView: the property view of a list-settings step of a test
// sequence, on form 139: the step's name (label 1315) over the list settings
// sheet (CListSettingsDlg), hosted as a child widget where the hidden
// container 1055 stands (CEmbeddedSheetView). User-interface thread only.

#include "processes/rostel/ListSettingsProcess.h"
#include "vistal/ui/common/EmbeddedSheetView.h"
#include "vistal/ui/settings/ListSettingsDlg.h"

class CListSettingsView : public CEmbeddedSheetView<CListSettingsDlg, CListSettingsProcess>
{
public:
    static constexpr unsigned int TEMPLATE = 139;
    static constexpr int IDC_NAME = 1315;

    explicit CListSettingsView(QWidget* pParent = nullptr);

    const CRuntimeClass* GetRuntimeClass() const override;
};
