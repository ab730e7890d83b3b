/*
 * Gives the libraries one process-wide way to reach the installed application. Each accessor loads
 * the atomic application pointer and falls back to a default when none is installed: null, zero,
 * the option defaults or an empty buffer. Main-window requests are sent synchronously through that
 * pointer. Page setup converts twips to the dialog's unit and back with the rounded nMulDiv.
 */
#include "toolwell/AppAccess.h"

#include "lexicon/Lexicon.h"
#include "platform/MessageTarget.h"
#include "platform/ProfileStore.h"
#include "toolwell/AppOptions.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/Rounding.h"
#include "toolwell/UserMessages.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>

namespace
{
// Atomic, so any thread may read the pointer while SetApp replaces it.
std::atomic<IApplication*> g_app{nullptr};

std::mutex g_loggerMutex;
// Shared, so a query copied out by bIsLoggerEnabled stays valid even if SetLoggerQuery replaces it
// meanwhile.
std::shared_ptr<const LoggerQuery> g_loggerQuery;

LRESULT SendToMainWnd(UINT message, WPARAM wParam, LPARAM lParam)
{
    IApplication* app = pGetApp();
    CMessageTarget* mainWnd = app ? app->pGetMainWnd() : nullptr;
    return mainWnd ? mainWnd->SendMessage(message, wParam, lParam) : 0;
}

// The program file names of the main program.
const char* const PROGRAM_NAMES[] = {"Z3107K", "Z3107K.exe"};
} // namespace

void SetApp(IApplication* app)
{
    g_app.store(app);
}

IApplication* pGetApp()
{
    return g_app.load();
}

CSession* pGetSession()
{
    IApplication* app = pGetApp();
    return app ? app->pGetSession() : nullptr;
}

int eGetAppFreqUnit()
{
    IApplication* app = pGetApp();
    return app ? app->GetOptions().m_eFreqUnit : CAppOptions::DEFAULT_FREQ_UNIT;
}

int eGetAppAmpUnit()
{
    IApplication* app = pGetApp();
    return app ? app->GetOptions().m_eAmpUnit : CAppOptions::DEFAULT_AMP_UNIT;
}

bool bGetAppUserPromptForDelete()
{
    IApplication* app = pGetApp();
    return app && app->GetOptions().m_bConfirmDeletions != 0;
}

SEPARATOR eGetAppSeparator()
{
    IApplication* app = pGetApp();
    // A stored value outside comma..semicolon falls back to tab instead of being cast into the
    // enum.
    int separator = app ? app->GetOptions().m_eSeparator : SEPARATOR_TAB;
    return separator >= SEPARATOR_COMMA && separator <= SEPARATOR_SEMICOLON
               ? static_cast<SEPARATOR>(separator)
               : SEPARATOR_TAB;
}

std::list<CSignal*>& GetCopyBuffer()
{
    IApplication* app = pGetApp();
    if (app)
        return app->GetCopyBuffer();
    // Without an application the buffer stays empty.
    thread_local std::list<CSignal*> none;
    // Each thread has its own list, cleared on every call, so anything a caller pushed into it
    // earlier is dropped.
    none.clear();
    return none;
}

void ClearCopyBuffer()
{
    if (IApplication* app = pGetApp())
        app->GetCopyBuffer().clear();
}

void InsertInCopyBuffer(CSignal* pSignal)
{
    if (IApplication* app = pGetApp())
        app->GetCopyBuffer().push_back(pSignal);
}

CMessageTarget* pGetListView()
{
    IApplication* app = pGetApp();
    return app ? app->pGetListView() : nullptr;
}

CMessageTarget* pGetGraphView()
{
    IApplication* app = pGetApp();
    return app ? app->pGetGraphView() : nullptr;
}

LRESULT ChangeOutlookFolder(int nFolder)
{
    return SendToMainWnd(WM_CHANGE_OUTLOOK_FOLDER, 0, nFolder);
}

LRESULT ShowTrace(CCompositeTrace* pTrace)
{
    return SendToMainWnd(WM_SHOW_TRACE_SYNC, 0, reinterpret_cast<LPARAM>(pTrace));
}

LRESULT SendLimitAndAmpCorrection()
{
    return SendToMainWnd(WM_SEND_LIMIT_AND_AMP_CORRECTION, 0, 0);
}

void SetLoggerQuery(LoggerQuery query)
{
    // An empty function is stored as null, so bIsLoggerEnabled answers false without calling
    // anything.
    auto shared = query ? std::make_shared<const LoggerQuery>(std::move(query)) : nullptr;
    std::lock_guard lock(g_loggerMutex);
    g_loggerQuery = std::move(shared);
}

bool bIsLoggerEnabled()
{
    std::shared_ptr<const LoggerQuery> query;
    {
        std::lock_guard lock(g_loggerMutex);
        // The query is copied out under the lock and run after it is released, so a slow logger
        // cannot block SetLoggerQuery.
        query = g_loggerQuery;
    }
    if (!query)
        return false;
    std::optional<LRESULT> answer = (*query)();
    return answer && *answer != 0;
}

int nMulDiv(int a, int b, int c)
{
    if (c == 0)
        return 0;
    // The product is formed in 64 bits, so 1440 x 2540 or any two ints cannot overflow before the
    // division.
    long long n = static_cast<long long>(a) * b;
    long long q = n / c;
    // Division truncates, and the remainder decides the rounding. For 7/2, q is 3, r is 1 and 2x1
    // >= 2 lifts q to 4. For -7/2, q is -3, r is -1, and the opposite signs push q to -4.
    long long r = n % c;
    // Round half away from zero.
    if (2 * std::llabs(r) >= std::llabs(static_cast<long long>(c)))
        q += ((n < 0) != (c < 0)) ? -1 : 1;
    // Quotients beyond the int range are clamped, not wrapped.
    if (q > INT_MAX)
        return INT_MAX;
    if (q < INT_MIN)
        return INT_MIN;
    return static_cast<int>(q);
}

void DoPageSetup()
{
    IApplication* app = pGetApp();
    if (!app)
        return;
    CPageSetupValues values;
    values.bMetric = app->nGetMetric() != 0;
    // Twips are 1/1440 inch. The dialog works in hundredths of a millimetre (2540 per inch) or
    // thousandths of an inch (1000 per inch), so a 1440-twip margin becomes 2540 metric units
    // before nRoundToTen.
    const int perInch = values.bMetric ? 2540 : 1000;
    auto toDialog = [perInch](int twips) { return nRoundToTen(nMulDiv(twips, perInch, 1440)); };
    auto toTwips = [perInch](int units) { return nMulDiv(nRoundToTen(units), 1440, perInch); };

    const CPageRect twips = app->GetPageMargins();
    values.margins = {toDialog(twips.left), toDialog(twips.top), toDialog(twips.right),
                      toDialog(twips.bottom)};
    // Cancelling leaves margins, printer and paper untouched.
    if (!app->bRunPageSetupDialog(values))
        return;

    app->SetPageMargins({toTwips(values.margins.left), toTwips(values.margins.top),
                         toTwips(values.margins.right), toTwips(values.margins.bottom)});
    CString text("After MulDivRect");
    DoExtraDbgMsg(text);
    app->SelectPageSetupPrinter();
    text = "AFter pgetapp()->selectprinter";
    DoExtraDbgMsg(text);
    // Unlike the margins, the paper size is converted without nRoundToTen.
    CPageSize paper{nMulDiv(values.paper.cx, 1440, perInch),
                    nMulDiv(values.paper.cy, 1440, perInch)};
    text = "After Muldiv";
    DoExtraDbgMsg(text);
    app->SetPaperSize(paper);
    text = "After setting pgetApp()->m_sizePaper";
    DoExtraDbgMsg(text);
}

CString sGetAppPathOf(const CString& programFile)
{
    // Only the file name is compared, ignoring case, with the two main-program names: /a/b/Z3107K
    // gives /a/b/.
    std::filesystem::path path(programFile.str());
    CString name(path.filename().string());
    for (const char* programName : PROGRAM_NAMES)
    {
        if (name.CompareNoCase(programName) == 0)
        {
            std::string folder = path.parent_path().string();
            // A bare program name has no folder and gives an empty result.
            if (folder.empty())
                return CString();
            if (folder.back() != '/')
                folder += '/';
            return CString(folder);
        }
    }
    return CString();
}

CString GetAppPath()
{
    std::error_code error;
    // The running program's path is read from the /proc link; if it cannot be read, the result is
    // empty.
    auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return CString();
    return sGetAppPathOf(CString(program.string()));
}

bool LoadLanguageResources()
{
    CString code = CProfileStore(profile_keys::APPLICATION)
                       .GetProfileString(CAppOptions::SECTION, CAppOptions::LANGUAGE);
    code = utf8::FitBytes(code, 9); // the value is read into ten bytes
    if (code.IsEmpty())
        code = "ENU";
    return LexSetLanguage(code);
}

void DoPageSetupReported()
{
    // "Printer selection dialog caused an exception!"
    constexpr unsigned int IDS_PAGE_SETUP_FAILED = 10097;
    try
    {
        // Only std::exception failures are reported; anything else thrown passes to the caller.
        DoPageSetup();
    }
    catch (const std::exception&)
    {
        CMessageBoxRequest box;
        box.sText = LexLoadString(IDS_PAGE_SETUP_FAILED);
        box.nType = MB_OK | MB_ICONSTOP;
        box.nId = IDS_PAGE_SETUP_FAILED;
        user_messages::Get().nMessageBox(box);
    }
}
