#include "vistal/ui/common/CommandMenu.h"

#include "lexicon/ui/LexiconUi.h"
#include "platform/MessageTarget.h"
#include "toolwell/AppAccess.h"
#include "widgery/ui/WindowRecords.h"

#include <QAction>
#include <QMenu>

#include <memory>

void TrackCommandMenu(unsigned int nMenu, QWidget* pParent, const QPoint& at,
                      const std::function<bool(CCmdUI&)>& update,
                      const std::function<bool(UINT)>& run)
{
    std::unique_ptr<QMenu> menu(LexLoadMenu(nMenu, pParent));
    if (!menu || menu->actions().isEmpty() || !menu->actions().front()->menu())
        return;
    QMenu* popup = menu->actions().front()->menu();
    for (QAction* action : popup->actions())
    {
        if (action->isSeparator())
            continue;
        CCmdUI cmd;
        cmd.nID = action->data().toUInt();
        if (update(cmd))
            action->setEnabled(cmd.bEnabled);
    }
    QAction* chosen = popup->exec(at);
    if (!chosen)
        return;
    const UINT nId = chosen->data().toUInt();
    if (run(nId))
        return;
    IApplication* app = pGetApp();
    if (CMessageTarget* main = app ? app->pGetMainWnd() : nullptr)
        main->SendMessage(WM_COMMAND, nId, 0);
}
