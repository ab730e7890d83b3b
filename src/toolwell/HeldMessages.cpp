/*
 * Answers OK-only boxes with OK at once and keeps them, while every other box goes to the next
 * layer. Show later replays the kept boxes through the thread's layers as they stand at that
 * moment.
 */
#include "toolwell/HeldMessages.h"

#include <algorithm>
#include <utility>

int CHeldMessages::nMessageBox(const CMessageBoxRequest& request)
{
    if ((request.nType & MB_TYPEMASK) != MB_OK)
        return Next().nMessageBox(request);
    // A box counts as held only when both id and text match, so the same text under another id is
    // kept twice.
    const bool bHeldAlready =
        std::any_of(m_held.begin(), m_held.end(),
                    [&](const CMessageBoxRequest& held)
                    { return held.nId == request.nId && held.sText == request.sText; });
    if (!bHeldAlready)
    {
        m_held.push_back(request);
        m_held.back().pParent = nullptr;
    }
    return IDOK;
}

std::vector<CMessageBoxRequest> CHeldMessages::TakeHeld()
{
    return std::exchange(m_held, {});
}

void CHeldMessages::Show(const std::vector<CMessageBoxRequest>& boxes)
{
    for (const CMessageBoxRequest& box : boxes)
        user_messages::Get().nMessageBox(box);
}
