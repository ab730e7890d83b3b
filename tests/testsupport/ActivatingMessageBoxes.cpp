/*
 * Each message box shows and activates a bare widget, gets the recorder's answer, then hides the
 * widget and reactivates the earlier window if that still exists; error dialogs go straight to the
 * recorder.
 */
#include "testsupport/ActivatingMessageBoxes.h"

#include "testsupport/QtTestSupport.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

CActivatingMessageBoxes::CActivatingMessageBoxes()
{
    user_messages::Install(this);
}

CActivatingMessageBoxes::~CActivatingMessageBoxes()
{
    // The recorder is reinstalled only while this object is still the one installed.
    if (&user_messages::Get() == this)
        user_messages::Install(&ui_test::Messages());
}

int CActivatingMessageBoxes::nMessageBox(const CMessageBoxRequest& request)
{
    const QPointer<QWidget> before = QApplication::activeWindow();
    QWidget box;
    box.show();
    QApplication::setActiveWindow(&box);
    const int answer = ui_test::Messages().nMessageBox(request);
    box.hide();
    if (before)
        QApplication::setActiveWindow(before);
    return answer;
}

bool CActivatingMessageBoxes::bErrorDialog(QWidget* pParent, const CString& text)
{
    return ui_test::Messages().bErrorDialog(pParent, text);
}
