#pragma once
// CSelectSetup: the dialog (template 149) through which the user picks,
// stores and tidies the test setups of the resource library, in one of three
// modes: 0 to start a new test from a setup, 1 to save the test's settings
// as a setup, 2 to manage the setups. Setups (CTestSetup) live in setup
// folders, the sub-nodes of the library's "Test Setups" folder.
//
// The dialog changes the library directly: it creates setup folders and
// setups, sets descriptions, moves and deletes setups and deletes folders
// through the tree operations, which store each change at once when the
// library has its database open. Changes stay when the dialog is cancelled.
// Typed names reach the database only through those operations, which bind
// them as values.
//
// Data: the mode, the setups folder (the caller's), the folder name (in: the
// folder to preselect; out: the one selected at OK), the chosen setup (a
// node of the library; null after construction), the setup name and
// description exchanged with their edits. The folder combo box (editable,
// sorted without regard to case) holds each setup folder as item data, the
// setup list each sub-node of the folder shown, in folder order. Widgets
// carry their control ids as objectName. The handlers are public so that a
// test drives the dialog as the user would; while the dialog itself changes
// its controls the controls' signals are not handled.
//
// User-interface thread only; modal, on the caller's stack.

#include "platform/String.h"
#include "vistal/ui/setup/SetupChooser.h"

#include <QDialog>

class CTestSetup;
class CTreeNode;
class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class CSelectSetup : public QDialog, public ISetupChooser
{
public:
    static constexpr unsigned int TEMPLATE = 149;
    enum MODE
    {
        MODE_NEW = 0,
        MODE_SAVE = 1,
        MODE_MANAGE = 2
    };
    // Control ids.
    static constexpr int IDC_HELP = 9;
    static constexpr int IDC_DOWN = 1003;
    static constexpr int IDC_NAME = 1004;
    static constexpr int IDC_NAME_LABEL = 1002;
    static constexpr int IDC_UP = 1049;
    static constexpr int IDC_DELETE_SETUP = 1047;
    static constexpr int IDC_DELETE_FOLDER = 1048;
    static constexpr int IDC_DESCRIPTION = 1180;
    static constexpr int IDC_DESCRIPTION_LABEL = 1181;
    static constexpr int IDC_SETUPS = 1182;
    static constexpr int IDC_FOLDER_LABEL = 1186;
    static constexpr int IDC_FOLDERS = 1187;
    // The main window's command that opens the help contents.
    static constexpr unsigned int ID_HELP_CONTENTS = 32956;

    explicit CSelectSetup(QWidget* pParent = nullptr);
    ~CSelectSetup() override;

    // Mode 0: the chosen setup at OK (may be null), null at Cancel; the
    // folder name is updated only at OK.
    CTestSetup* pShowNew(CTreeNode* setupsFolder, CString& folderName) override;
    // Mode 1: the setup to save into (new or replaced) at OK, null at
    // Cancel; the folder name is updated only at OK.
    CTestSetup* pShowSave(CTreeNode* setupsFolder, CString& folderName) override;
    // Mode 2; the folder name is written back however the dialog ends.
    void ShowManage(CTreeNode* setupsFolder, CString& folderName) override;

    // Sets the mode, the setups folder and the folder name and fills the
    // dialog as it opens (texts, per-mode controls, folders); the Show
    // operations call it before they run the dialog.
    void Prepare(MODE mode, CTreeNode* setupsFolder, const CString& folderName);
    // Runs the prepared dialog; IDOK or IDCANCEL.
    int DoModal();

    // Handlers of the controls.
    void OnFolderSelChange();
    void OnFolderEditChange();
    void OnFolderKillFocus();
    void OnSetupSelChange();
    void OnSetupDblClk();
    void OnNameChange();
    void OnDescriptionKillFocus();
    void OnUp();
    void OnDown();
    void OnDeleteSetup();
    void OnDeleteFolder();
    void OnHelp();
    void OnOK();
    void OnCancel();

    MODE eGetMode() const { return m_eMode; }
    CTestSetup* pGetSetup() const { return m_pSetup; }
    const CString& sGetFolderName() const { return m_strFolderName; }
    const CString& sGetName() const { return m_strName; }
    const CString& sGetDescription() const { return m_strDescription; }

    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Refreshing;

    void SetFormText();
    void FillFolders();
    // Lists the folder's setups (null: none) and sets the buttons for it.
    void DisplaySetups(CTreeNode* folder);
    // The controls read into the members (true) or set from them (false).
    void UpdateData(bool save);
    // Up, Down and Delete setup for a chosen setup at row (modes 1 and 2).
    void EnableMoveButtons(int row);
    void DisableSetupButtons();
    bool bCanEdit() const { return m_eMode != MODE_NEW; }
    CTreeNode* pSelectedFolder() const;
    CTreeNode* pListNode(int row) const;
    // The combo row of that name (exact, case-insensitive); -1 when none.
    int nFindFolder(const CString& name) const;
    int nAddFolder(CTreeNode* folder);
    void Move(int step);

    MODE m_eMode = MODE_NEW;
    CTreeNode* m_pSetups = nullptr;
    CString m_strFolderName;
    CTestSetup* m_pSetup = nullptr;
    CString m_strName;
    CString m_strDescription;
    int m_nRefreshing = 0;

    QPushButton* m_pOK;
    QPushButton* m_pCancel;
    QPushButton* m_pHelp;
    QLabel* m_pFolderLabel;
    QLabel* m_pNameLabel;
    QLabel* m_pDescriptionLabel;
    QComboBox* m_pFolders;
    QListWidget* m_pSetupsList;
    QAbstractButton* m_pUp;
    QAbstractButton* m_pDown;
    QAbstractButton* m_pDeleteSetup;
    QAbstractButton* m_pDeleteFolder;
    QLineEdit* m_pName;
    QPlainTextEdit* m_pDescription;
};
