// The report dialog and its preview window: Print and Preview follow the
// selection, the view is written back on every way out, Preview shows the
// composed report and never writes the report file, and a report file that
// cannot be written is reported and answered false. Run with --png=<folder>
// to draw the dialog and the preview into PNG files.

#include "vistal/ui/report/ReportDlg.h"

#include "processes/quillet/ReportInfo.h"
#include "testsupport/RecordingUserMessages.h"
#include "testsupport/ReportViewFixture.h"
#include "testsupport/TempFolder.h"
#include "vistal/ui/common/CustomDragListBox.h"
#include "vistal/ui/report/ReportGen.h"
#include "widgery/ui/EMCRichEditView.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>

#include <algorithm>
#include <filesystem>

namespace
{
// The dialog prepared as DoModal prepares it, without running it.
class OpenReportDlg : public CReportDlg
{
public:
    using CReportDlg::CReportDlg;
    using CReportDlg::OnInitDialog;
};
} // namespace

class ReportDlgTest : public ReportViewFixture
{
protected:
    void SetUp() override
    {
        ReportViewFixture::SetUp();
        m_pDlg = std::make_unique<OpenReportDlg>(m_pSession.get(), &m_process, nullptr);
        m_pDlg->OnInitDialog();
    }
    void TearDown() override
    {
        m_pDlg.reset();
        ReportViewFixture::TearDown();
    }

    bool bButton(int id) const
    {
        auto* button = ui_test::pFindControl<QPushButton>(m_pDlg.get(), id);
        return button && button->isEnabled();
    }
    // Selects the test header for the report, to be written to file.
    void SelectHeader(const std::string& file)
    {
        CReportProcessView& view = *m_pDlg->pGetView();
        QListWidget& left = view.GetReportableList();
        left.findItems("Test Header", Qt::MatchExactly).front()->setSelected(true);
        view.OnButtonAddItems();
        ui_test::pFindControl<QRadioButton>(&view, CReportProcessView::IDC_FILE)->click();
        ui_test::pFindControl<QLineEdit>(&view, CReportProcessView::IDC_FILE_NAME)
            ->setText(QString::fromStdString(file));
    }

    TempFolder m_folder;
    std::unique_ptr<OpenReportDlg> m_pDlg;
};

TEST_F(ReportDlgTest, PrintAndPreviewNeedAnItem)
{
    EXPECT_FALSE(bButton(CReportDlg::ID_PRINT));
    EXPECT_FALSE(bButton(CReportDlg::ID_PREVIEW));
    SelectHeader("");
    EXPECT_TRUE(bButton(CReportDlg::ID_PRINT));
    EXPECT_TRUE(bButton(CReportDlg::ID_PREVIEW));
}

TEST_F(ReportDlgTest, EveryWayOutWritesTheViewBack)
{
    using Close = void (*)(CReportDlg&);
    const std::pair<const char*, Close> ways[] = {
        {"Close", [](CReportDlg& dlg) { dlg.OnButtonDone(); }},
        {"Escape", [](CReportDlg& dlg) { dlg.reject(); }},
        {"close box", [](CReportDlg& dlg) { dlg.OnClose(); }},
    };
    for (const auto& [name, close] : ways)
    {
        m_process.SetReportTitle("");
        m_process.SetReportedItems({}, {});
        m_pDlg = std::make_unique<OpenReportDlg>(m_pSession.get(), &m_process, nullptr);
        m_pDlg->OnInitDialog();
        SelectHeader("/tmp/x.rtf");
        ui_test::pFindControl<QLineEdit>(m_pDlg->pGetView(), CReportProcessView::IDC_TITLE)
            ->setText("Emissions");
        close(*m_pDlg);
        EXPECT_EQ(m_pDlg->pGetView(), nullptr) << name;
        EXPECT_EQ(m_process.sGetReportTitle().str(), "Emissions") << name;
        EXPECT_EQ(m_process.sGetFileName().str(), "/tmp/x.rtf") << name;
        EXPECT_EQ(m_process.eGetReportTarget(), CReportProcess::REPORT_TO_FILE) << name;
    }
}

TEST_F(ReportDlgTest, PreviewShowsTheReportAndWritesNoFile)
{
    const std::filesystem::path file = m_folder.Path() / "report.rtf";
    SelectHeader(file.string());
    EXPECT_TRUE(ui_test::SavePng(*m_pDlg, "report_dialog"));
    std::string shown;
    m_pDlg->SetPreviewHook(
        [&shown](CReportGen& preview)
        {
            preview.OnInitDialog();
            shown = preview.pGetView()->toPlainText().toStdString();
            // The preview opens at the report's start, also where the
            // report is longer than the window.
            preview.resize(preview.width(), 200);
            preview.show();
            QApplication::processEvents();
            EXPECT_EQ(preview.pGetView()->textCursor().position(), 0);
            EXPECT_EQ(preview.pGetView()->verticalScrollBar()->value(), 0);
            EXPECT_TRUE(ui_test::SavePng(preview, "report_preview"));
        });
    EXPECT_TRUE(m_pDlg->OnButtonPrintPreview());
    EXPECT_NE(shown.find("Test Header"), std::string::npos) << shown;
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(ui_test::Messages().GetIds().empty());

    EXPECT_TRUE(m_pDlg->OnButtonPrint());
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(ReportDlgTest, AReportFileThatCannotBeWrittenIsReported)
{
    for (const std::string& file :
         {(m_folder.Path() / "missing" / "report.rtf").string(), std::string()})
    {
        ui_test::ResetMessages();
        SelectHeader(file);
        EXPECT_FALSE(m_pDlg->OnButtonPrint()) << file;
        EXPECT_FALSE(ui_test::Messages().GetIds().empty()) << file;
        m_pDlg->pGetView()->GetSelectedList().setCurrentRow(0);
        m_pDlg->pGetView()->OnButtonRemoveItems();
    }
}
