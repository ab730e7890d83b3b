#pragma once
// The start of the signal-list view tests: the default test installed as
// the application's, and (from ShowView on) the list view showing it
// offscreen at 900 by 300. The view goes before the test. Header-only, for
// the binaries that link vistal_ui_signallist and testsupport_qt.

#include "lexicon/Lexicon.h"
#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "support/ListSettings.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/ListSettle.h"
#include "vistal/DefaultTrees.h"
#include "vistal/ui/signallist/SignalListView.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class SignalListViewFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    void SetUp() override
    {
        m_pSession.reset(pCreateDefaultTestSetup());
        m_app.m_pSession = m_pSession.get();
    }

    void TearDown() override
    {
        m_pView.reset();
        m_app.m_pSession = nullptr;
        m_pSession.reset();
    }

    // Makes the view, shows the test in it and shows it.
    void ShowView()
    {
        m_pView = std::make_unique<CSignalListView>();
        m_pView->resize(900, 300);
        m_pView->AttachTest(m_pSession.get());
        m_pView->show();
    }

    // Lets the event loop turn until the view has followed the list's
    // notices taken so far (it does so on a later turn, in one pass).
    void Settle() { ASSERT_TRUE(bListSettled(*m_pView)) << "the view did not follow the notices"; }

    CSignalList& List() { return *m_pSession->pGetSignalList(); }

    // Each row's signal and the texts its cells show, by column, then one
    // entry more: the colours the cells' texts are drawn in ("-" for the
    // default), by column.
    using Rows = std::vector<std::pair<CSignal*, std::vector<std::string>>>;
    static Rows Table(const CSignalListView& view)
    {
        Rows rows;
        const CGridModel& grid = view.Grid();
        for (unsigned long row = 1; row <= grid.GetRowCount(); ++row)
        {
            std::vector<std::string> cells;
            std::string colours = "colours:";
            for (unsigned long col = 1; col <= grid.GetColCount(); ++col)
            {
                cells.push_back(grid.GetShownText(row, col).toStdString());
                const QColor colour = grid.GetTextColor(row, col);
                colours += " " + (colour.isValid() ? colour.name().toStdString() : "-");
            }
            cells.push_back(colours);
            rows.emplace_back(static_cast<CSignal*>(grid.GetItemDataPtr(row)), std::move(cells));
        }
        return rows;
    }
    // The rows and cells of a view made now over the test, as Open makes it.
    Rows RebuiltTable()
    {
        CSignalListView fresh;
        fresh.AttachTest(m_pSession.get());
        return Table(fresh);
    }
    CListSettings& Settings() { return const_cast<CListSettings&>(*m_pView->pGetSettings()); }

    CFakeApplication m_app;
    std::unique_ptr<CSession> m_pSession;
    std::unique_ptr<CSignalListView> m_pView;
};
