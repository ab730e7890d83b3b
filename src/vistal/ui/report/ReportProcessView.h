#pragma once
// CReportProcessView: the property view (template 161) of a report process:
// the report title, the items the report holds in their order, a
// description for each item and whether the report goes to the printer or
// to a rich-text file. It shows a report step of the test sequence in the
// setup tree (tree mode), or is embedded in the report dialog over the
// test's interactive report (dialog mode, the embedding constructor).
//
// Data: the values shown (title, file name, the hidden header, footer and
// page-break values, which travel from the process and back unchanged, the
// description text and the target: -1 before the first update, 0 printer,
// 1 file); the descriptions by item title (ordered by title) and the two
// description lists as the process stores them; the index in the selected
// list of the item whose description the edit shows (-1 none). Every entry
// of the two item lists owns one CReportInfo (held as the entry's data),
// which moves with the entry between the lists; clearing a list or ending
// the view deletes them. The process and the test are not owned.
//
// The snapshots offered are the test's; in tree mode also those the capture
// steps before the shown step will make (named, with a view to capture).
// In dialog mode the correction items are those of the test's active
// signal path, in tree mode those of every signal path of the current test;
// receivers never give correction items.
//
// User-interface thread only.

#include "platform/String.h"
#include "vistal/ui/common/ProcessView.h"

#include <map>
#include <vector>

class CCustomDragListBox;
class CDevice;
class CReportInfo;
class CReportProcess;
class QListWidget;
class QListWidgetItem;

class CReportProcessView : public CProcessView
{
public:
    static constexpr unsigned int TEMPLATE = 161;
    // Control ids.
    static constexpr int IDC_TITLE_LABEL = 1397;
    static constexpr int IDC_TITLE = 1396;
    static constexpr int IDC_REPORTABLE_LABEL = 1267;
    static constexpr int IDC_REPORTABLE = 1044;
    static constexpr int IDC_SELECTED_LABEL = 1268;
    static constexpr int IDC_SELECTED = 1045;
    static constexpr int IDC_ADD = 1263;
    static constexpr int IDC_REMOVE = 1264;
    static constexpr int IDC_MOVE_UP = 1265;
    static constexpr int IDC_MOVE_DOWN = 1266;
    static constexpr int IDC_DESCRIPTION_LABEL = 1269;
    static constexpr int IDC_DESCRIPTION = 1270;
    static constexpr int IDC_REPORT_TO = 1272;
    static constexpr int IDC_PRINTER = 1133;
    static constexpr int IDC_FILE = 1273;
    static constexpr int IDC_FILE_NAME_LABEL = 1274;
    static constexpr int IDC_FILE_NAME = 1275;
    static constexpr int IDC_BROWSE = 1276;
    static constexpr int IDC_HEADER_LABEL = 1261;
    static constexpr int IDC_HEADER = 1243;
    static constexpr int IDC_FOOTER_LABEL = 1262;
    static constexpr int IDC_FOOTER = 1244;
    static constexpr int IDC_PAGE_BREAK = 1271;
    // The parent's buttons the view enables with its selection.
    static constexpr int IDC_PARENT_PRINT = 1341;
    static constexpr int IDC_PARENT_PREVIEW = 4;

    using DescriptionMap = std::map<CString, CString>;

    // Tree mode (made by class name).
    explicit CReportProcessView(QWidget* pParent = nullptr);
    // Dialog mode when bInDialog: embedded in pDialog above its Preview
    // button, over the process of the test.
    CReportProcessView(CSession* pSession, QWidget* pDialog, CReportProcess* pProcess,
                       int bInDialog);
    ~CReportProcessView() override;
    CReportProcessView(const CReportProcessView&) = delete;
    CReportProcessView& operator=(const CReportProcessView&) = delete;

    const CRuntimeClass* GetRuntimeClass() const override;
    using CProcessView::DisplayObject;
    void DisplayObject(CTreeNode* pNode, CSession* pSession) override;
    // Writes the view into the process; false only while an update runs.
    bool bUpdateObject() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The description edit's loss of focus stores its text.
    bool eventFilter(QObject* watched, QEvent* event) override;

    CReportProcess* pGetReportProcess() const { return m_pReportProcess; }

    void GetReportableItems();
    void AddCorrectionItemsToList();
    void PutCorrVectorItemsToList(const std::vector<CDevice*>& devices);
    // Moves the reportable entries matching the stored titles and types into
    // the selected list, in order; a stored item without one is dropped.
    void SetSelectedItems(const std::vector<CString>& titles,
                          const std::vector<CReportInfo*>& infos);
    // The selected titles with copies of their records (the caller owns
    // the copies).
    void GetSelectedItems(std::vector<CString>& titles, std::vector<CReportInfo*>& infos) const;
    static void VectorToMap(DescriptionMap& map, const std::vector<CString>& names,
                            const std::vector<CString>& texts);
    static void MapToVector(const DescriptionMap& map, std::vector<CString>& names,
                            std::vector<CString>& texts);
    // Stores the description edit's text for the remembered item
    // (bUseRemembered) or the selected one; 1 stored, 0 not.
    int PutDescriptionToMap(bool bUseRemembered);

    // Handlers.
    void OnButtonAddItems();
    void OnButtonRemoveItems();
    void OnButtonMoveUp();
    void OnButtonMoveDown();
    void OnButtonBrowse();
    void OnRadioButtonFile();
    void OnRadioButtonPrinter();
    void OnSelChangeReportable();
    void OnSelChangeSelected();
    void OnKillfocusDescription();
    LRESULT OnSelectedItemDropped();

    void SetState();
    void HideDlgs();
    void SetFormText();
    void LoadButtonIcons();

    const DescriptionMap& GetDescriptions() const { return m_mapDescriptions; }
    QListWidget& GetReportableList() const { return *m_pReportable; }
    CCustomDragListBox& GetSelectedList() const { return *m_pSelected; }

    CString m_strReportTitle;
    CString m_strFileName;
    CString m_strHeader;
    CString m_strFooter;
    int m_bPageBreak = 0;
    CString m_strDescription;
    int m_nReportTo = -1;

private:
    void MakeControls();
    void OnInitialUpdate();
    bool UpdateData(bool bSave);
    void ClearListBox(QListWidget& list);
    void EnableControls(std::initializer_list<int> ids, bool bEnable);
    void EnableParentButton(int id, bool bEnable);
    void SetDescriptionText(const CString& text);
    CString sGetDescriptionText() const;
    bool bDescriptionEnabled() const;
    // The record an entry owns.
    static CReportInfo* pInfoOf(const QListWidgetItem* item);
    static QListWidgetItem* pMakeItem(const CString& title, CReportInfo* info);
    bool bReportableHas(const CString& title) const;
    CSession* pGetItemSession() const;

    int m_bInDialog = 0;
    CReportProcess* m_pReportProcess = nullptr;
    DescriptionMap m_mapDescriptions;
    std::vector<CString> m_vecDescNames;
    std::vector<CString> m_vecDescTexts;
    int m_nDescItem = -1;
    QListWidget* m_pReportable = nullptr;
    CCustomDragListBox* m_pSelected = nullptr;
    QWidget* m_pDialog = nullptr;
};
