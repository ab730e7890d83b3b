// The dialog base: which ways of ending a dialog delete it, and that a
// refused value keeps it open.

#include "vistal/ui/common/BaseDialog.h"

#include "testsupport/QtTestSupport.h"
#include "toolwell/UserMessages.h"
#include "widgery/ui/DataExchange.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace
{
// A dialog whose data exchange refuses while told to.
class RefusingDialog : public CBaseDialog
{
public:
    // While true, every save-and-validate exchange fails; loading values into the controls never
    // does.
    bool m_bRefuse = false;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        if (pDX->m_bSaveAndValidate && m_bRefuse)
            pDX->Fail();
    }
};

// Runs the pending deleteLater requests at once, so a dialog that scheduled its own deletion is
// gone and its QPointer reads null at the next check.
void DeliverDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct Ending
{
    const char* name;
    std::function<void(CBaseDialog&)> end;
    int modalResult;
};

// Closing through the window's close box must end with IDCANCEL, as Cancel does.
const Ending ENDINGS[] = {
    {"OK", [](CBaseDialog& d) { d.OnOK(); }, IDOK},
    {"Cancel", [](CBaseDialog& d) { d.OnCancel(); }, IDCANCEL},
    {"close box", [](CBaseDialog& d) { d.close(); }, IDCANCEL},
};
} // namespace

TEST(BaseDialogTest, ModelessDeletesItselfOnEveryEndingAndModalNever)
{
    for (const Ending& ending : ENDINGS)
    {
        SCOPED_TRACE(ending.name);
        QPointer<CBaseDialog> modeless = new RefusingDialog;
        modeless->SetModelessFlag(true);
        ASSERT_TRUE(modeless->Create(185));
        // A second Create on the same dialog fails, and the object name becomes the id as text.
        EXPECT_FALSE(modeless->Create(185));
        EXPECT_EQ(modeless->objectName(), "185");
        modeless->show();
        ending.end(*modeless);
        DeliverDeletes();
        EXPECT_TRUE(modeless.isNull());

        RefusingDialog modal;
        // The ending is queued so it runs inside DoModal's loop; the modal dialog lives on the
        // stack and is afterwards checked to be hidden, not deleted.
        QTimer::singleShot(0, &modal, [&] { ending.end(modal); });
        EXPECT_EQ(modal.DoModal(), ending.modalResult);
        DeliverDeletes();
        EXPECT_FALSE(modal.isVisible());
    }
}

TEST(BaseDialogTest, RefusedValueKeepsEitherKindOpen)
{
    for (bool modeless : {false, true})
    {
        SCOPED_TRACE(modeless);
        QPointer<RefusingDialog> dialog = new RefusingDialog;
        dialog->SetModelessFlag(modeless);
        dialog->Create(0);
        dialog->show();
        dialog->m_bRefuse = true;
        dialog->OnOK();
        DeliverDeletes();
        ASSERT_FALSE(dialog.isNull());
        EXPECT_TRUE(dialog->isVisible());
        dialog->m_bRefuse = false;
        dialog->OnOK();
        DeliverDeletes();
        // A refused OK leaves both kinds open; once accepted, only the modeless one has deleted
        // itself, so the delete below is a no-op for it (delete of null) and frees the modal one.
        EXPECT_EQ(dialog.isNull(), modeless);
        delete dialog.data();
    }
}

TEST(BaseDialogTest, BackgroundColourIsPaintedBehindTheControlsOnly)
{
    CBaseDialog dialog;
    EXPECT_EQ(dialog.GetBackgroundColor(), FromQColor(dialog.palette().color(QPalette::Button)));
    dialog.SetBackgroundColor(RGB(10, 200, 30));
    dialog.resize(60, 40);
    const QImage image = dialog.grab().toImage();
    EXPECT_EQ(image.pixelColor(30, 20), QColor(10, 200, 30));
    // The chosen colour is painted behind the controls, as the centre pixel shows, without being
    // written into the palette's Button colour.
    EXPECT_NE(dialog.palette().color(QPalette::Button), QColor(10, 200, 30));
}
