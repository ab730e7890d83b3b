#pragma once
// CGraphSettingsView: the property view of a graph-settings step of a test
// sequence, on form 135: the step's name (label 1314) over the graph settings
// sheet (CGraphSettingsDlg), hosted as a child widget where the hidden
// container 1055 stands (CEmbeddedSheetView). User-interface thread only.

#include "processes/plottel/GraphSettingsProcess.h"
#include "vistal/ui/common/EmbeddedSheetView.h"
#include "vistal/ui/settings/GraphSettingsDlg.h"

class CGraphSettingsView : public CEmbeddedSheetView<CGraphSettingsDlg, CGraphSettingsProcess>
{
public:
    static constexpr unsigned int TEMPLATE = 135;
    static constexpr int IDC_NAME = 1314;

    explicit CGraphSettingsView(QWidget* pParent = nullptr);

    const CRuntimeClass* GetRuntimeClass() const override;
};
