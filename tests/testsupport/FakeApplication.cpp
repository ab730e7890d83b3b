/*
 * Makes the fake the current application while it lives and scripts the page-setup dialog's
 * answer.
 */
#include "testsupport/FakeApplication.h"

#include "toolwell/AppAccess.h"

CFakeApplication::CFakeApplication()
{
    SetApp(this);
}

CFakeApplication::~CFakeApplication()
{
    // Clears only its own registration, so a newer fake stays installed.
    if (pGetApp() == this)
        SetApp(nullptr);
}

bool CFakeApplication::bRunPageSetupDialog(CPageSetupValues& values)
{
    m_pageSetupShown = values;
    if (!m_pageSetupAnswer)
        return false;
    values.margins = m_pageSetupAnswer->margins;
    values.paper = m_pageSetupAnswer->paper;
    return true;
}
