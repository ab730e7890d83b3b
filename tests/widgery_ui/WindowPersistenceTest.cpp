/*
 * Tests CWindowPersistence saving a widget's placement to the application profile and reading it
 * back. It also has small tests for CEditEx::Append and UpdateData. SetUp points XDG_CONFIG_HOME
 * at a fresh temporary folder, and TearDown puts back the old value. Each test writes or reads the
 * profile through m_placement. It then checks the stored entries with value() and the file's raw
 * text with profileText(), or checks the widget's resulting geometry and state.
 */
#include "widgery/ui/WindowPersistence.h"

#include "platform/ProfileStore.h"
#include "testsupport/QtTestSupport.h"
#include "widgery/ui/DataExchange.h"
#include "widgery/ui/EditEx.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cstdlib>
#include <optional>

namespace
{
// Profiles in a temporary folder of their own.
class WindowPersistenceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // setenv may invalidate the pointer that getenv returned, so the old value is copied into
        // a string first.
        const char* old = std::getenv("XDG_CONFIG_HOME");
        if (old)
            m_oldConfig = old;
        ::setenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit().constData(), 1);
    }
    void TearDown() override
    {
        // Restores or removes the variable so that later tests see the environment as it was.
        if (m_oldConfig)
            ::setenv("XDG_CONFIG_HOME", m_oldConfig->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }
    static QString profileText()
    {
        QFile file(
            QString::fromStdString(CProfileStore(profile_keys::APPLICATION).sGetPath().str()));
        // Returns an empty string when the file cannot be opened, for example when nothing has
        // been written yet.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    static int value(const char* entry)
    {
        // -999 marks an entry that is missing from the section.
        return CProfileStore(profile_keys::APPLICATION)
            .GetProfileInt("GraphSettingsDlg", entry, -999);
    }

    QTemporaryDir m_dir;
    std::optional<std::string> m_oldConfig;
    CWindowPersistence m_placement;
};
} // namespace

TEST_F(WindowPersistenceTest, ANormalWindowWritesItsRectangleUnderLiteralNames)
{
    QWidget window;
    window.setGeometry(100, 50, 400, 300);
    window.show();
    ASSERT_EQ(window.geometry(), QRect(100, 50, 400, 300));
    // The window is 400x300 at (100, 50), so it is stored as Right 100+400=500 and Bottom
    // 50+300=350, with ShowCmd 1 for a normal window.
    ASSERT_TRUE(m_placement.bWriteDisplayToRegistry(&window, "GraphSettingsDlg"));
    EXPECT_EQ(value("Left"), 100);
    EXPECT_EQ(value("Top"), 50);
    EXPECT_EQ(value("Right"), 500);
    EXPECT_EQ(value("Bottom"), 350);
    EXPECT_EQ(value("ShowCmd"), 1);
    EXPECT_EQ(value("Flags"), 0);
    const QString text = profileText();
    // The exact text also fixes the order of the keys and the -1 minimum and maximum positions.
    EXPECT_TRUE(text.contains("[GraphSettingsDlg]\nFlags=0\nShowCmd=1\nMin x=-1\nMin y=-1\n"
                              "Max x=-1\nMax y=-1\nBottom=350\nLeft=100\nRight=500\nTop=50\n"))
        << text.toStdString();

    QWidget other;
    other.setGeometry(10, 10, 50, 50);
    ASSERT_TRUE(m_placement.bReadDisplayFromRegistry(&other, "GraphSettingsDlg", 0));
    EXPECT_EQ(other.geometry(), QRect(100, 50, 400, 300));
    EXPECT_FALSE(other.isMaximized());
}

TEST_F(WindowPersistenceTest, MinimisedWritesNothingAndAMissingSectionChangesNothing)
{
    QWidget window;
    window.setGeometry(100, 50, 400, 300);
    window.showMinimized();
    ASSERT_TRUE(window.isMinimized());
    // The write reports success even though nothing reaches the file.
    EXPECT_TRUE(m_placement.bWriteDisplayToRegistry(&window, "GraphSettingsDlg"));
    EXPECT_EQ(profileText(), "");

    QWidget stays;
    stays.setGeometry(30, 40, 200, 100);
    // A missing section counts as success and leaves the geometry as it was.
    EXPECT_TRUE(m_placement.bReadDisplayFromRegistry(&stays, "NoSuchDlg"));
    EXPECT_EQ(stays.geometry(), QRect(30, 40, 200, 100));

    EXPECT_FALSE(m_placement.bReadDisplayFromRegistry(nullptr, "GraphSettingsDlg"));
    EXPECT_FALSE(m_placement.bWriteDisplayToRegistry(nullptr, "GraphSettingsDlg"));
}

TEST_F(WindowPersistenceTest, AMaximisedWindowsScreenRectangleBecomesTheRestoredOne)
{
    QWidget window;
    window.setGeometry(100, 50, 400, 300);
    window.showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(window.isMaximized());
    // The maximised rectangle is its global top-left corner plus its size. It is stored the same
    // way as a normal one, with ShowCmd 3.
    const QRect maximised(window.mapToGlobal(QPoint(0, 0)), window.size());
    ASSERT_NE(maximised, QRect(100, 50, 400, 300));
    ASSERT_TRUE(m_placement.bWriteDisplayToRegistry(&window, "GraphSettingsDlg"));
    EXPECT_EQ(value("ShowCmd"), 3);
    EXPECT_EQ(value("Left"), maximised.left());
    EXPECT_EQ(value("Bottom"), maximised.top() + maximised.height());

    QWidget reopened;
    reopened.setGeometry(10, 10, 50, 50);
    ASSERT_TRUE(m_placement.bReadDisplayFromRegistry(&reopened, "GraphSettingsDlg"));
    EXPECT_TRUE(reopened.windowState() & Qt::WindowMaximized);
    // Reading marks the window maximised and makes the stored rectangle its normal geometry.
    EXPECT_EQ(reopened.normalGeometry(), maximised);
}

TEST_F(WindowPersistenceTest, StoredValuesAreReadSafely)
{
    struct Case
    {
        const char* name;
        const char* values;
        QRect expected;
        bool maximised;
    };
    const QRect primary = QGuiApplication::primaryScreen()->availableGeometry();
    // Missing values keep the window's own: Left 200 with Right 300 gives width 100, while top 40
    // and height 100 stay. An empty or reversed area is ignored. A rectangle off every screen
    // moves to the primary screen's top-left corner and keeps its 100x100 size. An unknown ShowCmd
    // leaves the window unmaximised.
    const Case cases[] = {
        {"only some values", "Left=200\nRight=300\n", QRect(200, 40, 100, 100), false},
        {"no area", "Left=500\nRight=400\n", QRect(30, 40, 100, 100), false},
        {"off every screen", "Left=90000\nTop=90000\nRight=90100\nBottom=90100\n",
         QRect(primary.topLeft(), QSize(100, 100)), false},
        {"unknown show state", "ShowCmd=0\n", QRect(30, 40, 100, 100), false},
        {"maximised", "ShowCmd=3\n", QRect(30, 40, 100, 100), true},
    };
    const QString file =
        QString::fromStdString(CProfileStore(profile_keys::APPLICATION).sGetPath().str());
    for (const Case& c : cases)
    {
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        // Truncate starts each case from a file that holds only its own section.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(QByteArray("[Dlg]\n") + c.values);
        out.close();
        QWidget window;
        window.setGeometry(30, 40, 100, 100);
        ASSERT_TRUE(m_placement.bReadDisplayFromRegistry(&window, "Dlg")) << c.name;
        // A widget that was never shown may have no valid normal geometry, so its plain geometry
        // is compared then.
        EXPECT_EQ(window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry(),
                  c.expected)
            << c.name;
        EXPECT_EQ(bool(window.windowState() & Qt::WindowMaximized), c.maximised) << c.name;
        EXPECT_TRUE(window.isHidden()) << c.name << ": reading does not show the window";
    }
}

TEST(EditEx, AppendAddsAtTheEndAndShowsIt)
{
    CEditEx edit;
    edit.resize(200, 60);
    edit.setPlainText("first");
    edit.moveCursor(QTextCursor::Start);
    for (int k = 0; k < 20; ++k)
        edit.Append(CString::Formatted("\r\nline %d", k));
    EXPECT_TRUE(edit.toPlainText().startsWith("first\nline 0\nline 1"));
    EXPECT_TRUE(edit.toPlainText().endsWith("line 19"));
    // The view ends at the bottom even though the cursor was moved to the start.
    EXPECT_EQ(edit.verticalScrollBar()->value(), edit.verticalScrollBar()->maximum());
}

TEST(DataExchange, AFailedExchangeReturnsToTheFieldWithItsTextSelected)
{
    QWidget dialog;
    auto* first = new QLineEdit(&dialog);
    // The object names match the ids that the exchange callbacks pass below.
    first->setObjectName("1001");
    auto* second = new QLineEdit(&dialog);
    second->setObjectName("1002");
    second->setText("bad");
    second->move(0, 30);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    first->setFocus();
    QApplication::processEvents();

    // After a failure, focus moves to the last edit that was prepared, with all its text selected,
    // and UpdateData returns false.
    EXPECT_FALSE(UpdateData(&dialog, true,
                            [](CDataExchange* pDX)
                            {
                                pDX->PrepareEditCtrl(1001);
                                pDX->PrepareEditCtrl(1002);
                                pDX->Fail();
                            }));
    QApplication::processEvents();
    EXPECT_TRUE(second->hasFocus());
    EXPECT_EQ(second->selectedText(), "bad");
    EXPECT_TRUE(UpdateData(&dialog, false, [](CDataExchange* pDX) { pDX->PrepareCtrl(1001); }));
    // An id that matches no child makes UpdateData throw std::invalid_argument.
    EXPECT_THROW(UpdateData(&dialog, true, [](CDataExchange* pDX) { pDX->PrepareCtrl(9); }),
                 std::invalid_argument);
}
