#pragma once
// The sweep views' tests: a test (installed as the application's) with the
// signal path "Path 1" holding the simulated receiver "Rx" of an in-process
// asset server, and a sequence whose sweep "Sweep" writes "Scan" and has the
// band "Band 1" on "Path 1" over 30 to 300 MHz. Display units MHz and dBuV.
// The simulator's control is held for recordings and fault injections; the
// view a test makes goes before the test.

#include "processes/rangor/CompositeSweepProcess.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/SimulatedReceiverFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include <memory>

template <class View> class SweepViewsFixture : public SimulatedReceiverFixture
{
protected:
    void SetUp() override
    {
        m_app.m_options.m_eFreqUnit = FREQ_MHZ;
        m_app.m_options.m_eAmpUnit = AMP_DBUV;
        SimulatedReceiverFixture::SetUp();
        m_pBand = simulated_sweep::AddBand(*m_parts.pSweep, 30e6, 300e6);
        m_pControl = Simulator();
        ASSERT_NE(m_pControl, nullptr);
    }

    void TearDown() override
    {
        m_pView.reset();
        SimulatedReceiverFixture::TearDown();
    }

    // A new view showing the node.
    View& Show(CTreeNode& node)
    {
        m_pView = std::make_unique<View>();
        m_pView->DisplayObject(&node, m_pSession.get());
        return *m_pView;
    }

    template <class T = QWidget> T* Control(int id)
    {
        T* control = ui_test::pFindControl<T>(m_pView.get(), id);
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    // Types text into an edit box, as the user does before leaving it.
    void Type(int id, const char* text) { Control<QLineEdit>(id)->setText(text); }
    QString Text(int id) { return Control<QLineEdit>(id)->text(); }
    QAbstractButton* Button(int id) { return Control<QAbstractButton>(id); }

    CBand* m_pBand = nullptr;
    ISimulatorControl* m_pControl = nullptr;
    std::unique_ptr<View> m_pView;
};
