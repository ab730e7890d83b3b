#pragma once
// The start of the report view and dialog tests: the default test
// installed as the application's, a report process of its own, and a
// parent with the report dialog's Print (1341) and Preview (4) buttons for
// a view in dialog mode. AddPaths gives the test the signal paths "Path 1"
// (active: the simulated receiver "Rx", the cable "Cable 1" and the antenna
// "Bilog") and "Path 2" (a second "Cable 1" and "LISN 1"). Header-only, for binaries that link
// vistal_ui_report and testsupport_qt.

#include "devices/Device.h"
#include "devices/EMIReceiver.h"
#include "devices/SignalPath.h"
#include "devices/TestResourceFolder.h"
#include "korbelhost/SimulatorDriver.h"
#include "lexicon/Lexicon.h"
#include "ordovan/Session.h"
#include "processes/quillet/ReportProcess.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/QtTestSupport.h"
#include "vistal/DefaultTrees.h"
#include "vistal/ui/report/ReportProcessView.h"
#include "widgery/ui/QtText.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

class ReportViewFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    ReportViewFixture()
    {
        auto* buttons = new QHBoxLayout(&m_dialog);
        for (int id :
             {CReportProcessView::IDC_PARENT_PRINT, CReportProcessView::IDC_PARENT_PREVIEW})
        {
            auto* button = new QPushButton(&m_dialog);
            button->setObjectName(QString::number(id));
            buttons->addWidget(button);
        }
    }

    void SetUp() override
    {
        m_pSession.reset(pCreateDefaultTestSetup());
        m_app.m_pSession = m_pSession.get();
    }

    void TearDown() override
    {
        m_app.m_pSession = nullptr;
        m_pSession.reset();
    }

    void AddPaths()
    {
        auto* paths = new CTestResourceFolder;
        paths->SetName("Signal Paths");
        m_pSession->SetPaths(paths);
        auto* receiver = new CEMIReceiver;
        receiver->SetName("Rx");
        receiver->SetType(CDevice::TYPE_RECEIVER);
        receiver->SetModel(simulator_driver::NAME);
        receiver->SetDriverID(simulator_driver::CLSID);
        receiver->SetDriverFileName(simulator_driver::FILE_NAME);
        paths->AddSubNode(Path("Path 1", {receiver, Device("Cable 1", CDevice::TYPE_CABLE),
                                          Device("Bilog", CDevice::TYPE_ANTENNA)}));
        paths->AddSubNode(Path("Path 2", {Device("Cable 1", CDevice::TYPE_CABLE),
                                          Device("LISN 1", CDevice::TYPE_LISN)}));
        m_pSession->SetActivePath("Path 1", false);
    }
    static CDevice* Device(const char* name, unsigned int type)
    {
        auto* device = new CDevice;
        device->SetName(name);
        device->SetType(type);
        return device;
    }
    static CSignalPath* Path(const char* name, std::initializer_list<CDevice*> devices)
    {
        auto* path = new CSignalPath;
        path->SetName(name);
        path->SetType(368);
        for (CDevice* device : devices)
            path->CFolder::AddSubNode(device);
        return path;
    }

    // A view in tree mode showing the process.
    std::unique_ptr<CReportProcessView> TreeView()
    {
        auto view = std::make_unique<CReportProcessView>();
        view->DisplayObject(&m_process, m_pSession.get());
        return view;
    }

    // The entries of a list in order, "|" between them.
    static std::string Entries(const QListWidget& list)
    {
        std::string text;
        for (int row = 0; row < list.count(); ++row)
            text += (row ? "|" : "") + list.item(row)->text().toStdString();
        return text;
    }

    bool bEnabled(int id) const
    {
        const auto* button = ui_test::pFindControl<QPushButton>(&m_dialog, id);
        return button && button->isEnabled();
    }

    CFakeApplication m_app;
    std::unique_ptr<CSession> m_pSession;
    CReportProcess m_process;
    QWidget m_dialog;
};
