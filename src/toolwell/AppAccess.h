#pragma once
// Application access for the libraries: the application object, the open
// test, the options, the copy buffer, the result views and the requests to
// the main window. The requests are sent: a caller on another thread waits
// until the main window has handled them.

#include "platform/Messages.h"
#include "platform/String.h"
#include "toolwell/Application.h"
#include "toolwell/Separators.h"

#include <functional>
#include <list>
#include <optional>

class CCompositeTrace;

// Installs the application object (null removes it). The caller keeps it alive.
void SetApp(IApplication* app);
// The application object; null before one is installed.
IApplication* pGetApp();
// The open test; null when there is none (or no application).
CSession* pGetSession();

// Display units and options of the application (the defaults without one).
int eGetAppFreqUnit();
int eGetAppAmpUnit();
bool bGetAppUserPromptForDelete();
// The "Import/Export Separator" option (tab without an application).
SEPARATOR eGetAppSeparator();

// The copy buffer (an empty one without an application).
std::list<CSignal*>& GetCopyBuffer();
void ClearCopyBuffer();
void InsertInCopyBuffer(CSignal* pSignal);

CMessageTarget* pGetListView();
CMessageTarget* pGetGraphView();

// Requests to the main window; 0 without one.
LRESULT ChangeOutlookFolder(int nFolder);
LRESULT ShowTrace(CCompositeTrace* pTrace);
LRESULT SendLimitAndAmpCorrection();

// Asks the command logger whether it logs. The query is installed by whoever
// reaches the logger; it answers nothing when the logger is not running, else
// the logger's answer to WM_LOGGER_QUERY_ENABLED.
using LoggerQuery = std::function<std::optional<LRESULT>()>;
void SetLoggerQuery(LoggerQuery query);
bool bIsLoggerEnabled();

// The page-setup dialog over the application's margins and paper. A failure
// of the dialog or of the application's page settings is thrown to the
// caller, which reports it; the settings stored before it stay.
void DoPageSetup();
// DoPageSetup, a failure reported with the stop box of 10097 "Printer
// selection dialog caused an exception!".
void DoPageSetupReported();
// a x b / c rounded to the nearest integer, halves away from zero (0 for c = 0).
int nMulDiv(int a, int b, int c);

// The folder of the main program, with its trailing separator; empty when the
// running program is not the main program.
CString GetAppPath();
// The same for a given program file path.
CString sGetAppPathOf(const CString& programFile);

// Selects the language of the profile value "Language" of section "Options"
// ("ENU" when it is missing or empty); the result of LexSetLanguage.
bool LoadLanguageResources();
