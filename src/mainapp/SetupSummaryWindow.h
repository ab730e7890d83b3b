#pragma once
// CSetupSummaryWindow: the main window's setup summary (ISetupSummary) over
// the summary dialog of the user-interface library (CSetupSummary), which it
// makes without a parent and owns: the dialog hides itself when the user
// closes it and goes only with this object. The application keeps it for
// as long as the main window lives and hands it to the window. Each call
// goes to the dialog; the placement is copied into it.
//
// User-interface thread only.

#include "mainapp/ISetupSummary.h"

#include <memory>

class CSetupSummary;

class CSetupSummaryWindow : public ISetupSummary
{
public:
    CSetupSummaryWindow();
    ~CSetupSummaryWindow() override;

    void SetModelessFlag(bool bModeless) override;
    bool bCreate(unsigned int nTemplateId) override;
    void Hide() override;
    void Update() override;
    void DisplayWindow() override;
    bool bGetCheckShowAlways() override;
    void SetPosInfo(const WINDOWPLACEMENT& placement) override;
    void SetFirstShown(bool bFirstShown) override;
    QWidget* pGetWindow() override;

    CSetupSummary& GetDialog() const { return *m_pDialog; }

private:
    std::unique_ptr<CSetupSummary> m_pDialog;
};
