#pragma once
// CReceiverPropPage: the second page of the receiver setup wizard (form
// 108, "Receiver Settings"): the communication interface (bus id, editable
// combo 1019 offering "GPIB0"), the bus address (edit 1243) and the
// communication library by its display name (combo 1021, the two VISA
// vendors). The first page presets the values before the page is shown.
// For the simulated receiver a tip (label 1235) under the fields says that
// it uses none of them; the first page shows or hides it with the preset.
//
// Data: the three texts, exchanged with the controls when the page is shown
// and when it is left. The texts are passed on unchanged as the receiver's
// settings; they reach an instrument only inside a resource name that the
// bus library checks.
//
// Owned by its wizard (Qt parent). User-interface thread only.

#include "platform/String.h"

#include <QWizardPage>

class QComboBox;
class QLabel;

class CReceiverPropPage : public QWizardPage
{
public:
    static constexpr unsigned int TEMPLATE_ID = 108;
    static constexpr unsigned int CAPTION = 1088;
    static constexpr int IDC_BUS_ID = 1019;
    static constexpr int IDC_ADDRESS = 1243;
    static constexpr int IDC_LIBRARY = 1021;
    static constexpr int IDC_SIMULATOR_TIP = 1235;

    explicit CReceiverPropPage(QWidget* pParent = nullptr);

    void SetFormText();
    // Shows the tip that the simulated receiver uses none of the settings.
    void ShowSimulatorTip(bool bShow);
    // Towards the controls (false) or from them (true).
    void UpdateData(bool bSaveAndValidate);
    void initializePage() override;
    // Next, and Back (leaving the page): the values read back.
    bool validatePage() override;
    void cleanupPage() override;

    CString m_sBusId;
    CString m_sLibrary; // display name
    CString m_sAddress;

private:
    QComboBox* m_pBusId;
    QComboBox* m_pLibrary;
    QLabel* m_pSimulatorTip;
};
