#pragma once
// IApplication: what the libraries may ask of the application object and its
// main window. The main program implements it and installs it with
// SetApp (toolwell/AppAccess.h); tests install a fake. The libraries reach it
// only through the functions of toolwell/AppAccess.h.

#include "platform/String.h"

#include <list>

class CAppOptions;
class CMessageTarget;
class CSession;
class CSignal;
class CTreeNodePair;

// Page margins in twips.
struct CPageRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const CPageRect&, const CPageRect&) = default;
};

// Paper width and height in twips.
struct CPageSize
{
    int cx = 0;
    int cy = 0;
    friend bool operator==(const CPageSize&, const CPageSize&) = default;
};

// What the page-setup dialog shows and gives back, in the dialog's unit
// (hundredths of a millimetre when metric, else thousandths of an inch).
struct CPageSetupValues
{
    bool bMetric = false;
    CPageRect margins;
    CPageSize paper; // filled by the dialog on OK
};

class IApplication
{
public:
    virtual ~IApplication() = default;

    // The program's name, the caption of its message boxes.
    virtual CString sGetAppName() const = 0;
    // The open test, null while none is open.
    virtual CSession* pGetSession() = 0;
    // The top pair of the main tree (resource library first, open test second).
    virtual CTreeNodePair* pGetTreeNodePair() = 0;
    virtual CAppOptions& GetOptions() = 0;
    // Signals copied in the signal list for pasting; the list does not own them.
    virtual std::list<CSignal*>& GetCopyBuffer() = 0;
    // The main window; null before it exists.
    virtual CMessageTarget* pGetMainWnd() = 0;
    // The graph view and the signal-list view of the main window's
    // graph-and-list view; null while its splitter does not exist.
    virtual CMessageTarget* pGetGraphView() = 0;
    virtual CMessageTarget* pGetListView() = 0;
    // The profile value "Debug Messages" read at start-up.
    virtual bool bGetDebugMessages() const = 0;
    // The profile value "Coupling Message" read at start-up: when set, the
    // measurement processes do not warn of an AC-coupled input.
    virtual bool bGetCouplingMessage() const { return false; }
    // 1 when the user's locale measures in metric, else 0.
    virtual int nGetMetric() const = 0;
    // Page margins and paper size in twips.
    virtual CPageRect GetPageMargins() const = 0;
    virtual void SetPageMargins(const CPageRect& margins) = 0;
    virtual CPageSize GetPaperSize() const = 0;
    virtual void SetPaperSize(const CPageSize& paper) = 0;
    // Shows the page-setup dialog over the application's printer with the
    // given margins; on OK writes the dialog's margins and paper size into
    // values, keeps the printer chosen in it and returns true.
    virtual bool bRunPageSetupDialog(CPageSetupValues& values) = 0;
    // Makes the printer chosen in the last page-setup dialog the application's printer.
    virtual void SelectPageSetupPrinter() = 0;
};
