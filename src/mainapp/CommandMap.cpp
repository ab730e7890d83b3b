/*
 * Keeps each command's handler, update rule and last state in m_entries, and ties Qt menus to
 * them. bUpdate seeds a CCmdUI with the kept state, lets the rule change it and stores the result
 * back. bRun, bEnabledNow, UpdateAll and ApplyToMenu all go through bUpdate, so the kept state is
 * whatever the last evaluation left. Attach hooks a menu tree so that its commands are evaluated
 * each time it shows.
 */
#include "mainapp/CommandMap.h"

#include <QAction>
#include <QMenu>

#include <string>

void CCommandMap::Add(UINT nId, Handler onCommand, UpdateHandler onUpdate)
{
    // The check comes before operator[], which would create the entry. A duplicate id therefore
    // leaves the existing entry unchanged.
    if (m_entries.contains(nId))
        throw std::logic_error("command " + std::to_string(nId) + " is added twice");
    ENTRY& entry = m_entries[nId];
    entry.onCommand = std::move(onCommand);
    entry.onUpdate = std::move(onUpdate);
}

void CCommandMap::Remove(UINT nId)
{
    m_entries.erase(nId);
}

bool CCommandMap::bEnabledNow(UINT nId)
{
    CCmdUI cmd;
    cmd.nID = nId;
    // A command without an update rule counts as enabled. For example, for an id that was never
    // added, bUpdate returns false and the result is true.
    return !bUpdate(cmd) || cmd.bEnabled;
}

bool CCommandMap::bHandles(UINT nId) const
{
    const auto it = m_entries.find(nId);
    return it != m_entries.end() && it->second.onCommand;
}

bool CCommandMap::bRun(UINT nId)
{
    const auto it = m_entries.find(nId);
    if (it == m_entries.end() || !it->second.onCommand || !bEnabledNow(nId))
        return false;
    // A copy, so a handler that replaces its own entry runs to its end.
    const Handler handler = it->second.onCommand;
    handler();
    return true;
}

bool CCommandMap::bUpdate(CCmdUI& cmd)
{
    const auto it = m_entries.find(cmd.nID);
    if (it == m_entries.end() || !it->second.onUpdate)
        return false;
    ENTRY& entry = it->second;
    // The rule starts from the kept state, so a rule that sets only bChecked keeps the last
    // enabled value.
    cmd.bEnabled = entry.bEnabled;
    cmd.bChecked = entry.bChecked;
    entry.onUpdate(cmd);
    entry.bEnabled = cmd.bEnabled;
    entry.bChecked = cmd.bChecked;
    return true;
}

void CCommandMap::UpdateAll()
{
    for (auto& [nId, entry] : m_entries)
    {
        CCmdUI cmd;
        cmd.nID = nId;
        bUpdate(cmd);
    }
}

bool CCommandMap::bIsEnabled(UINT nId) const
{
    const auto it = m_entries.find(nId);
    // An unknown id counts as enabled and unchecked, the same as a new ENTRY.
    return it == m_entries.end() || it->second.bEnabled;
}

bool CCommandMap::bIsChecked(UINT nId) const
{
    const auto it = m_entries.find(nId);
    return it != m_entries.end() && it->second.bChecked;
}

void CCommandMap::Attach(QMenu* pMenu, const std::function<void(UINT)>& onChosen)
{
    if (!pMenu)
        return;
    // The connection belongs to pMenu and ends with it; the captured this must stay alive as long
    // as the menu.
    QObject::connect(pMenu, &QMenu::aboutToShow, pMenu, [this, pMenu] { ApplyToMenu(pMenu); });
    for (QAction* action : pMenu->actions())
    {
        if (QMenu* sub = action->menu())
            Attach(sub, onChosen);
        else if (!action->isSeparator() && action->data().isValid())
            QObject::connect(action, &QAction::triggered, pMenu,
                             [onChosen, action] { onChosen(action->data().toUInt()); });
    }
}

void CCommandMap::ApplyToMenu(QMenu* pMenu)
{
    for (QAction* action : pMenu->actions())
    {
        if (QMenu* sub = action->menu())
        {
            ApplyToMenu(sub);
            continue;
        }
        if (action->isSeparator() || !action->data().isValid())
            continue;
        CCmdUI cmd;
        cmd.nID = action->data().toUInt();
        if (!bUpdate(cmd))
            continue;
        action->setEnabled(cmd.bEnabled);
        // An action becomes checkable only once its rule checks it. After that it stays checkable,
        // so it can show as unchecked again.
        if (cmd.bChecked || action->isCheckable())
        {
            action->setCheckable(true);
            action->setChecked(cmd.bChecked);
        }
    }
}
