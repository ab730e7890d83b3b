/*
 * On first display, puts the prompt under the frame's widget, then shows it.
 */
#include "mainapp/SignalMeasurementPromptWindow.h"

#include "platform/MessageTarget.h"

void CSignalMeasurementPromptWindow::Display(const CString& sText, CMeasureProcess* pProcess,
                                             CMessageTarget* pFrame)
{
    // Only an unparented prompt is moved, and it stays a dialog window.
    if (!parentWidget())
        if (auto* window = dynamic_cast<QWidget*>(pFrame))
            setParent(window, windowFlags() | Qt::Dialog);
    CSignalMeasurementPromptDlg::Display(sText, pProcess, pFrame);
}
