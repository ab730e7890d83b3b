// The file and folder dialogs driven offscreen, and the drag list box's
// drops.

#include "vistal/ui/common/CustomDragListBox.h"
#include "vistal/ui/common/CustomFileDialog.h"
#include "vistal/ui/common/DirDialog.h"
#include "vistal/ui/common/SelectDlg.h"

#include "lexicon/Lexicon.h"
#include "platform/Messages.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/RecordingTarget.h"
#include "testsupport/TempFolder.h"
#include "toolwell/UserMessages.h"
#include "widgery/ui/QtText.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{
// The file dialogs keep their state (places, history) in a folder of the
// suite's own, not in the user's configuration.
class FileDialogSettings : public ::testing::Environment
{
public:
    void SetUp() override
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
    }

private:
    QTemporaryDir m_folder;
};
const auto* const g_settings = ::testing::AddGlobalTestEnvironment(new FileDialogSettings);

QString qpath(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

QAbstractButton* Button(QFileDialog& dialog, QDialogButtonBox::ButtonRole role)
{
    auto* box = dialog.findChild<QDialogButtonBox*>();
    for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == role)
            return button;
    return nullptr;
}

// The texts of the file dialog's accept and reject buttons as shown.
std::pair<QString, QString> ButtonTexts(QFileDialog& dialog)
{
    return {Button(dialog, QDialogButtonBox::AcceptRole)->text(),
            Button(dialog, QDialogButtonBox::RejectRole)->text()};
}

// Runs the dialog, choosing the file while it is open.
int Choose(CFileDialog& dialog, const QString& file, std::pair<QString, QString>& texts)
{
    QTimer::singleShot(0, &dialog,
                       [&]
                       {
                           texts = ButtonTexts(dialog);
                           dialog.selectFile(file);
                           Button(dialog, QDialogButtonBox::AcceptRole)->click();
                           if (dialog.isVisible())
                               dialog.reject();
                       });
    return dialog.DoModal();
}
} // namespace

TEST(FileDialogTest, FiltersAreConvertedToQtNameFilters)
{
    const std::vector<std::pair<const char*, QStringList>> cases = {
        {"Rich Text Files (*.rtf)|*.rtf|All Files (*.*)|*.*||",
         {"Rich Text Files (*.rtf)", "All Files (*)"}},
        {"Text (*.txt)|*.txt;*.log||", {"Text (*.txt *.log)"}},
        {"Databases|*.rdb; *.tdb", {"Databases (*.rdb *.tdb)"}},
        {"Anything||", {"Anything (*)"}},
        {"", {}},
        {"||", {}},
    };
    for (const auto& [filter, expected] : cases)
        EXPECT_EQ(CFileDialog::ConvertFilter(filter), expected) << filter;
}

TEST(FileDialogTest, SelectAndCustomDialogsShowTheirButtonTextsAndReturnThePath)
{
    ASSERT_TRUE(LexSetLanguage("ENU"));
    TempFolder folder;
    const QString existing = qpath(folder.Path() / "library.rdb");
    std::ofstream(existing.toStdString()) << "x";

    CSelectDlg select(true, "rdb", "", CFileDialog::OFN_FILEMUSTEXIST,
                      "Resource Files (*.rdb)|*.rdb||");
    std::pair<QString, QString> texts;
    EXPECT_EQ(Choose(select, existing, texts), IDOK);
    EXPECT_EQ(texts.first, "Select");
    EXPECT_EQ(ToQString(select.GetPathName()), existing);

    // A typed name without extension takes the default one.
    CCustomFileDialog report(false, "Write", "Leave", "rtf", "", CFileDialog::OFN_HIDEREADONLY,
                             "Rich Text Files (*.rtf)|*.rtf||");
    EXPECT_EQ(Choose(report, qpath(folder.Path() / "report"), texts), IDOK);
    EXPECT_EQ(texts, std::make_pair(QString("Write"), QString("Leave")));
    EXPECT_EQ(ToQString(report.GetPathName()), qpath(folder.Path() / "report.rtf"));
}

namespace
{
// A folder dialog whose browser runs the script instead of waiting for the
// user; the script's answer is the browser's.
class ScriptedDirDialog : public CDirDialog
{
public:
    std::function<bool(QFileDialog&)> m_script;
    int m_nShown = 0;

protected:
    bool bRunBrowser(QFileDialog& browser) override
    {
        ++m_nShown;
        return m_script(browser);
    }
};

void GoUp(QFileDialog& browser)
{
    browser.findChild<QAbstractButton*>("toParentButton")->click();
}
} // namespace

TEST(DirDialogTest, StaysBelowItsRootAndAnswersFalseForAMissingOne)
{
    TempFolder folder;
    const auto root = folder.Path() / "data";
    std::filesystem::create_directories(root / "tests" / "old");
    const QString rootPath = QDir(qpath(root)).canonicalPath();

    struct Case
    {
        const char* name;
        std::filesystem::path root;
        std::function<bool(QFileDialog&)> script;
        bool answer;
        std::filesystem::path path;
        int shown;
    };
    const std::vector<Case> cases = {
        {"missing root", folder.Path() / "gone", [](QFileDialog&) { return true; }, false, {}, 0},
        {"cancel", root, [](QFileDialog&) { return false; }, false, {}, 1},
        {"up from the root stays at the root", root,
         [&](QFileDialog& browser)
         {
             // Opened at the initial selection; up once reaches the root,
             // and up again stays there.
             EXPECT_EQ(browser.directory().absolutePath(), rootPath + "/tests");
             GoUp(browser);
             EXPECT_EQ(browser.directory().absolutePath(), rootPath);
             GoUp(browser);
             EXPECT_EQ(browser.directory().absolutePath(), rootPath);
             browser.selectFile(qpath(root / "tests"));
             return true;
         },
         true, root / "tests", 1},
        {"a folder outside the root is no answer",
         root,
         [&](QFileDialog& browser)
         {
             browser.selectFile(qpath(folder.Path()));
             return true;
         },
         false,
         {},
         1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptedDirDialog dialog;
        dialog.m_strInitialDir = c.root.string();
        dialog.m_strSelDir = (root / "tests" / "old").string();
        dialog.m_script = c.script;
        EXPECT_EQ(dialog.bBrowse(), c.answer);
        EXPECT_EQ(dialog.m_nShown, c.shown);
        if (c.answer)
        {
            EXPECT_EQ(ToQString(dialog.m_strPath), QDir(qpath(c.path)).canonicalPath());
        }
    }
    // The root does not stay as the next file dialog's only place.
    QFileDialog later;
    later.setOption(QFileDialog::DontUseNativeDialog, true);
    EXPECT_FALSE(later.sidebarUrls().contains(QUrl::fromLocalFile(rootPath)));
}

namespace
{
// A page that owns a drag list box and records what it is told.
class OwnerPage : public QWidget, public CRecordingTarget
{
};
} // namespace

TEST(CustomDragListBoxTest, DropMovesTheItemAndTellsTheOwner)
{
    struct Case
    {
        int source;
        int targetRow;  // the item the drop point is on; -1 below the last
        bool lowerHalf; // in the lower half of that item
        std::vector<std::string> order;
    };
    const std::vector<Case> cases = {
        {0, 2, false, {"B", "A", "C", "D"}}, {0, -1, false, {"B", "C", "D", "A"}},
        {3, 0, false, {"D", "A", "B", "C"}}, {1, 2, true, {"A", "C", "B", "D"}},
        {1, 1, true, {"A", "B", "C", "D"}},  {2, 2, false, {"A", "B", "C", "D"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source * 10 + c.targetRow);
        OwnerPage page;
        auto* list = new CCustomDragListBox(&page);
        list->resize(200, 200);
        for (const char* text : {"A", "B", "C", "D"})
            list->addItem(text);
        page.show();
        QPoint point(10, list->visualRect(list->model()->index(3, 0)).bottom() + 20);
        if (c.targetRow >= 0)
        {
            const QRect rect = list->visualRect(list->model()->index(c.targetRow, 0));
            point = QPoint(10, c.lowerHalf ? rect.bottom() - 1 : rect.top() + 1);
        }
        list->Dropped(c.source, point);
        std::vector<std::string> order;
        for (int row = 0; row < list->count(); ++row)
            order.push_back(list->item(row)->text().toStdString());
        EXPECT_EQ(order, c.order);
        if (order != std::vector<std::string>{"A", "B", "C", "D"})
        {
            ASSERT_NE(list->currentItem(), nullptr);
            EXPECT_EQ(list->currentItem()->text(), QString(QChar('A' + c.source)));
        }
        EXPECT_EQ(page.GetMessages(), (std::vector<UINT>{WM_SELECTED_ITEM_DROPPED}));
    }
}

// The file and folder dialogs list a folder without reading its files: a
// file's type comes from its name alone. (Guessing it from the first bytes
// read each listed file on the window's thread, and a file whose read waits,
// /proc/kmsg as the dialog lists /proc, held the window for good.)
TEST(FileDialogTest, ListingReadsNoFile)
{
    // A file without extension whose bytes alone say that it is a PDF.
    const QByteArray pdf = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<< >>\nendobj\n";
    const QMimeDatabase mimes;
    if (mimes.mimeTypeForData(pdf).name() != QLatin1String("application/pdf"))
        GTEST_SKIP() << "the system's content types do not know a PDF by its bytes";
    TempFolder folder;
    const QString file = qpath(folder.Path() / "document");
    folder.WriteFile("document", pdf.toStdString());
    const QString byName = mimes.mimeTypeForFile(file, QMimeDatabase::MatchExtension).comment();
    ASSERT_NE(byName, mimes.mimeTypeForFile(file).comment());

    // The open dialog as the import commands show it, listing the folder.
    CFileDialog dialog(true, "txt", CString(), CFileDialog::OFN_FILEMUSTEXIST,
                       "All Files (*.*)|*.*||");
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    QEventLoop loop;
    bool loaded = false;
    QObject::connect(model, &QFileSystemModel::directoryLoaded, &loop,
                     [&](const QString& path)
                     {
                         if (QFileInfo(path) == QFileInfo(qpath(folder.Path())))
                         {
                             loaded = true;
                             loop.quit();
                         }
                     });
    // A bound that only a broken listing reaches.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    dialog.setDirectory(qpath(folder.Path()));
    if (!loaded)
        loop.exec();
    ASSERT_TRUE(loaded) << "the folder was not listed";
    EXPECT_EQ(model->type(model->index(file)).toStdString(), byName.toStdString());

    // The folder dialog's browser names its entries the same way.
    ScriptedDirDialog folders;
    folders.m_strInitialDir = folder.Path().string();
    QString browserType;
    folders.m_script = [&](QFileDialog& browser)
    {
        if (browser.iconProvider())
            browserType = browser.iconProvider()->type(QFileInfo(file));
        return false;
    };
    folders.bBrowse();
    EXPECT_EQ(browserType.toStdString(), byName.toStdString());
}

// A folder typed into an open dialog and confirmed (as "/proc/" and Return)
// is entered, never handed back: the command asking gets no path.
TEST(FileDialogTest, ATypedFolderIsEnteredNotChosen)
{
    TempFolder folder;
    std::filesystem::create_directories(folder.Path() / "sub");
    // As Import Signal List asks (the file must exist) and as Open asks.
    for (const unsigned long flags : {CFileDialog::OFN_FILEMUSTEXIST, 0ul})
    {
        SCOPED_TRACE(flags);
        CFileDialog dialog(true, "txt", CString(), flags, "Signal List Files (*.txt)|*.txt||");
        bool stayed = false;
        QString entered;
        QTimer::singleShot(0, &dialog,
                           [&]
                           {
                               if (auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit"))
                               {
                                   edit->setText(qpath(folder.Path() / "sub") + "/");
                                   QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return,
                                                   Qt::NoModifier);
                                   QApplication::sendEvent(edit, &enter);
                                   stayed = dialog.isVisible();
                                   entered = dialog.directory().absolutePath();
                               }
                               dialog.reject();
                           });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(stayed);
        EXPECT_EQ(entered.toStdString(), (folder.Path() / "sub").string());
        EXPECT_TRUE(dialog.GetPathName().IsEmpty());
    }
}
