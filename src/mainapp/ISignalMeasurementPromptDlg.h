#pragma once
// ISignalMeasurementPromptDlg: the modeless per-signal measurement prompt as
// the main window holds it. The window makes it on the first per-signal
// question of a measurement run, keeps one pointer to it (null while there is
// none) and reuses it for every later signal; a message for the prompt while
// there is none does nothing.
//
// Ending. The window ends the prompt with delete (its destructor destroys its
// window) when a run status other than paused arrives. A prompt that ends
// itself first sends WM_PARENTNOTIFY to the window, wParam WM_DESTROY and
// lParam its window (pGetWindow), and the window then only forgets it.
//
// User-interface thread only.

#include "platform/String.h"

class CMeasureProcess;
class CMessageTarget;
class QWidget;

class ISignalMeasurementPromptDlg
{
public:
    virtual ~ISignalMeasurementPromptDlg() = default;
    // Shows the prompt text (as plain text) for the process's next signal;
    // pFrame is the main window, to which the prompt's buttons post.
    virtual void Display(const CString& sText, CMeasureProcess* pProcess,
                         CMessageTarget* pFrame) = 0;
    virtual void InitButtons() = 0;
    // The prompt's window: the lParam of its WM_PARENTNOTIFY.
    virtual QWidget* pGetWindow() = 0;
};
