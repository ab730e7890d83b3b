#pragma once
// The application started offscreen in a fresh current folder (its library
// made there on demand), with file, print and selection dialogs that answer
// from a script and record what they were asked, recorded user messages and
// the outlook bar's folder changes recorded.

#include "mainapp/GraphListView.h"
#include "mainapp/IFileDialogs.h"
#include "mainapp/MainAppApp.h"
#include "mainapp/MainFrame.h"
#include "mainapp/ShellSteps.h"
#include "ordovan/Session.h"
#include "persist/DB.h"
#include "testsupport/ConfigHome.h"
#include "testsupport/CurrentFolder.h"
#include "testsupport/QuietShellSteps.h"
#include "testsupport/RecordingUserMessages.h"
#include "testsupport/ScriptedFileDialogs.h"
#include "testsupport/TempFolder.h"
#include "toolwell/Application.h"
#include "vistal/ui/graph/CompositeTraceView.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPrinter>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

// The program's start-up steps without its questions, the outlook bar's
// folder changes recorded.
class FolderSteps : public QuietShellSteps
{
public:
    void SelectOutlookFolder(CMainAppApp&, int nFolder) override { m_folders.push_back(nFolder); }
    std::vector<int> m_folders;
};

class FilesFixture : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_app.InitInstance()); }
    void TearDown() override { m_app.ExitInstance(); }

    std::string File(const char* name) const { return (m_folder.Path() / name).string(); }
    CMainFrame& Frame() { return *m_app.pGetMainFrame(); }
    CSession& Test() { return *m_app.m_pSession; }
    CCompositeTraceView& Graph() { return *Frame().pGetGraphListView()->pGetGraphView(); }
    static std::string Bytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The names in the folder, sorted, without the logs of open databases.
    std::vector<std::string> FolderNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path()))
        {
            const std::string name = entry.path().filename().string();
            if (!name.ends_with("-wal") && !name.ends_with("-shm"))
                names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    ConfigHome m_config;
    TempFolder m_folder;
    CurrentFolder m_current{m_folder.Path()};
    CRecordingUserMessages m_messages;
    ScriptedFileDialogs m_dialogs;
    FolderSteps m_steps;
    CMainAppApp m_app{&m_steps};
};
