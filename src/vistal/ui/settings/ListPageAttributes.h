#pragma once
// CListPageAttributes: the list settings sheet's page of the shown columns.
// The available columns (1057, several selectable) and the shown columns in
// their order (1058, a drag list) hold one entry per column, its text the
// column's name and its data the column; Add, Remove, Up and Down (1000 to
// 1003) move entries, and their enabled states follow after each move, a
// selection change and a drop in the drag list (35084). A user column is
// offered only while it has a header name. A hidden units group (1068) shows
// the settings' frequency and amplitude units (1019, 1021) and is never
// stored.
//
// This page reads the sheet's placement ("ListSettingsDlg") when it is made
// and writes it on Cancel; Apply and OK go through the sheet (bPageApply).
//
// Data: the two lists and the buttons (Qt children). User-interface thread
// only.

#include "platform/MessageTarget.h"
#include "support/ListSettings.h"
#include "vistal/ui/common/PropertyPage.h"

class CCustomDragListBox;
class IListSettingsData;
class QComboBox;
class QListWidget;
class QPushButton;

class CListPageAttributes : public CPropertyPage, public CMessageTarget
{
public:
    static constexpr unsigned int TEMPLATE_ID = 136;
    static constexpr int IDC_AVAILABLE = 1057;
    static constexpr int IDC_SHOWN = 1058;
    static constexpr int IDC_ADD = 1000;
    static constexpr int IDC_REMOVE = 1001;
    static constexpr int IDC_UP = 1002;
    static constexpr int IDC_DOWN = 1003;

    explicit CListPageAttributes(IListSettingsData& sheet);
    ~CListPageAttributes() override;

    void ShowSettings();
    bool bStoreSettings();

    bool OnApply() override;
    void OnCancel() override;

    // The buttons' commands.
    void OnAdd();
    void OnRemove();
    void OnUp();
    void OnDown();
    void UpdateButtons();

    // The limit columns page keeps both lists in step with its user columns:
    // a new column at the end of the shown ones, a new header for a column,
    // a column out of both lists.
    void AppendShown(const CString& header, COLUMN_NAMES column);
    void RenameColumn(COLUMN_NAMES column, const CString& header);
    void RemoveColumn(COLUMN_NAMES column);

    QListWidget& Available() { return *m_pAvailable; }
    CCustomDragListBox& Shown() { return *m_pShown; }

protected:
    void OnCreate() override;
    void SetFormText() override;
    void OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Moved();

    IListSettingsData& m_sheet;
    QListWidget* m_pAvailable = nullptr;
    CCustomDragListBox* m_pShown = nullptr;
    QPushButton* m_pAdd = nullptr;
    QPushButton* m_pRemove = nullptr;
    QPushButton* m_pUp = nullptr;
    QPushButton* m_pDown = nullptr;
    QComboBox* m_pFreqUnit = nullptr;
    QComboBox* m_pAmpUnit = nullptr;
};
