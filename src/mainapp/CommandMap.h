#pragma once
// CCommandMap: the commands of a window and their states, the layer that
// maps a command id to its handler and keeps whether the command is enabled
// and checked. Each command may have an update handler, its one rule, that
// decides its state; the handler starts from the state kept from its last
// evaluation, so a handler that leaves the state alone keeps the last one (a
// command never evaluated is enabled and unchecked). The window re-evaluates
// its commands when its run state changes and before a menu or a tool bar
// shows them; menu actions and tool-bar buttons carry their command id as
// their data. Whatever reaches a command (menu, tool bar, key, a control),
// its rule is asked again before it runs, and a command the rule disables
// does not run.
//
// Data: one entry a command id in an ordered map (handlers and kept state).
// No locking: user-interface thread only.

#include "platform/Messages.h"
#include "widgery/ui/WindowRecords.h"

#include <functional>
#include <map>
#include <stdexcept>

class QMenu;

class CCommandMap
{
public:
    using Handler = std::function<void()>;
    using UpdateHandler = std::function<void(CCmdUI&)>;

    // Adds the command with its handler and update handler (either may be
    // empty). A command has one rule: adding an id that is already there
    // throws std::logic_error and changes nothing.
    void Add(UINT nId, Handler onCommand, UpdateHandler onUpdate = {});
    // Takes the command out (nothing for an unknown id), so that its id can
    // be added anew.
    void Remove(UINT nId);
    // Re-evaluates the command and tells whether it is enabled now (a
    // command without an update handler always is).
    bool bEnabledNow(UINT nId);
    // Runs the command's handler when its rule enables it now; false when it
    // has no handler or its rule disables it.
    bool bRun(UINT nId);
    // Whether the command has a handler.
    bool bHandles(UINT nId) const;
    // Re-evaluates cmd.nID through its update handler and fills cmd with the
    // kept state; false (cmd untouched) when the command has no update
    // handler.
    bool bUpdate(CCmdUI& cmd);
    // Re-evaluates every command that has an update handler.
    void UpdateAll();
    // The kept state (enabled for a command never evaluated).
    bool bIsEnabled(UINT nId) const;
    bool bIsChecked(UINT nId) const;
    // Before the menu or one of its submenus shows, its commands are
    // re-evaluated and their actions take the kept states; choosing one of
    // its actions calls onChosen with the command id. The map must live as
    // long as the menu (both belong to one window).
    void Attach(QMenu* pMenu, const std::function<void(UINT)>& onChosen);
    // Re-evaluates the menu's commands (submenus included) and sets their
    // actions' states.
    void ApplyToMenu(QMenu* pMenu);

private:
    struct ENTRY
    {
        Handler onCommand;
        UpdateHandler onUpdate;
        bool bEnabled = true;
        bool bChecked = false;
    };
    std::map<UINT, ENTRY> m_entries;
};
