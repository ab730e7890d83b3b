#pragma once
// reported_handler::Run: how a handler of the main window ends when
// something fails in it, whatever reached it (a command from the menus, the
// tool bars, a key or a control; a message of a run or of a library; the
// receiver's hand-back made later from a timer). A failing receiver call has
// been told where it failed (the receiver's status it throws, or
// CUserException, whose user has been told or needs no box: a connection
// or a wait that failed, settings changed under a run), so it ends the
// handler without another word. A framework exception (CException) ends it
// and is told as the frame tells it, once: 4825 "Error:" with its text; any
// other failure ends it and is told once with 4826 "An error occurred."
// and its reason (none for one that is no std::exception). Nothing leaves
// the handler: no failure reaches the toolkit's event loop, and the program
// goes on. User-interface thread only (message boxes).

#include "mainapp/MainAppTexts.h"
#include "persist/Exception.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"

#include <exception>

class QWidget;

namespace reported_handler
{
// Runs handler; pWindow is the parent of the failure's box (null: the
// application's).
template <class Handler> void Run(QWidget* pWindow, Handler&& handler)
{
    try
    {
        handler();
    }
    catch (int) // a failing receiver call, told by the receiver
    {
    }
    catch (const CUserException&) // told where it was thrown, or needing no box
    {
    }
    catch (const CException& e)
    {
        user_messages::Get().EndWaitCursor();
        ExceptionMessage(mainapp_texts::IDS_ERROR, &e, pWindow);
    }
    catch (const std::exception& e)
    {
        user_messages::Get().EndWaitCursor();
        ExceptionMessage(mainapp_texts::IDS_ERROR_OCCURRED, &e, pWindow);
    }
    catch (...) // any other failure: told without a reason, which it does not carry
    {
        user_messages::Get().EndWaitCursor();
        ExceptionMessage(mainapp_texts::IDS_ERROR_OCCURRED, nullptr, pWindow);
    }
}
} // namespace reported_handler
