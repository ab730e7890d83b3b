#include "vistal/ui/common/CommandMenu.h"

#include "lexicon/ui/LexiconUi.h"
#include "platform/MessageTarget.h"
#include "toolwell/AppAccess.h"
#include "widgery/ui/QtText.h"
#include "widgery/ui/WindowRecords.h"

#include <QAction>
#include <QMenu>

#include <memory>

void TrackCommandMenu(unsigned int nMenu, QWidget* pParent, const QPoint& at,
                      const std::function<bool(CCmdUI&)>& update,
                      const std::function<bool(UINT)>& run,
                      const std::function<UINT(UINT)>& keyCommand)
{
    std::unique_ptr<QMenu> menu(LexLoadMenu(nMenu, pParent));
    if (!menu || menu->actions().isEmpty() || !menu->actions().front()->menu())
        return;
    QMenu* popup = menu->actions().front()->menu();
    const auto mainWindow = []
    {
        IApplication* app = pGetApp();
        return app ? app->pGetMainWnd() : nullptr;
    };
    for (QAction* action : popup->actions())
    {
        if (action->isSeparator())
            continue;
        CCmdUI cmd;
        cmd.nID = action->data().toUInt();
        if (update(cmd))
            action->setEnabled(cmd.bEnabled);
        // The key that runs the command in the main window is shown after a
        // tab, as the window's menus show it; the window's key runs it, so
        // the entry does not hold the key too.
        const UINT nKeyId = keyCommand ? keyCommand(cmd.nID) : 0;
        CString key;
        if (CMessageTarget* main = mainWindow())
            main->SendMessage(WM_GET_COMMAND_KEY, nKeyId ? nKeyId : cmd.nID,
                              reinterpret_cast<LPARAM>(&key));
        if (!key.IsEmpty())
            action->setText(action->text() + '\t' + ToQString(key));
    }
    QAction* chosen = popup->exec(at);
    if (!chosen)
        return;
    const UINT nId = chosen->data().toUInt();
    if (run(nId))
        return;
    if (CMessageTarget* main = mainWindow())
        main->SendMessage(WM_COMMAND, nId, 0);
}
