#pragma once
// The fixture of the property-view tests: English texts, the user's locale
// en-US, an application object, the file dialogs' state in a folder of the
// suite's own, a temporary folder for text files, and a resource library
// ("Library" with the folder "Items") saved into a database file that stays
// open for the test, so that a view's immediate save lands in it.

#include "devices/MeasurementResources.h"
#include "lexicon/Lexicon.h"
#include "persist/DB.h"
#include "support/Folder.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/TempDatabase.h"
#include "testsupport/TempFolder.h"
#include "widgery/ui/QtText.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ViewFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(LexSetLanguage("ENU"));
        static QTemporaryDir settings;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    }
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Adds the nodes to the folder "Items" of the library, then saves the
    // library into a new database file kept open.
    void SaveLibrary(const std::vector<CTreeNode*>& nodes)
    {
        m_library = std::make_unique<CMeasurementResources>();
        m_library->SetName("Library");
        m_items = new CFolder;
        m_items->SetName("Items");
        m_library->AddSubNode(m_items);
        for (CTreeNode* node : nodes)
            m_items->AddSubNode(node);
        m_db.Create(m_file.m_path, true);
        m_library->Save(&m_db, true, true);
        m_db.FinishCreate();
    }

    std::string Path(const char* name) const { return (m_folder.Path() / name).string(); }

    // Runs click, which opens a file dialog; while the dialog is open, its
    // title and name filters are kept and file is chosen.
    void ChooseInDialog(const std::function<void()>& click, const std::string& file)
    {
        QTimer::singleShot(0,
                           [&]
                           {
                               auto* dialog =
                                   qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                               ASSERT_NE(dialog, nullptr);
                               m_dialogTitle = dialog->windowTitle().toStdString();
                               m_dialogFilters = dialog->nameFilters();
                               dialog->selectFile(QString::fromStdString(file));
                               auto* box = dialog->findChild<QDialogButtonBox*>();
                               ASSERT_NE(box, nullptr);
                               for (QAbstractButton* button : box->buttons())
                                   if (box->buttonRole(button) == QDialogButtonBox::AcceptRole)
                                       button->click();
                               if (dialog->isVisible())
                                   dialog->reject();
                           });
        click();
    }

    CFakeApplication m_app;
    TempFolder m_folder;
    TempDatabase m_file{"Resources.rdb"};
    CDB m_db;
    std::unique_ptr<CMeasurementResources> m_library;
    CFolder* m_items = nullptr;
    std::string m_dialogTitle;
    QStringList m_dialogFilters;
};
