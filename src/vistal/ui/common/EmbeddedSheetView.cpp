/*
 * Fits a property sheet into a view as a plain child widget, with a name label above it and a
 * hidden group box. The sheet's own dialog buttons are hidden and its Escape key is swallowed.
 */
#include "vistal/ui/common/EmbeddedSheetView.h"

#include "toolwell/UserMessages.h"
#include "vistal/ui/common/FormTexts.h"
#include "vistal/ui/common/PropertySheet.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
// Keeps Escape from the sheet: as a dialog it would cancel and hide itself,
// leaving the view empty.
class CEscapeFilter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning true swallows the key press, so the sheet never receives it.
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            return true;
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

namespace embedded_sheet
{
QLabel* pLayOut(QWidget& view, CPropertySheet& sheet, int nNameLabelId,
                const QString& containerTitle)
{
    auto* layout = new QVBoxLayout(&view);
    // Names come from test files: never read as markup.
    auto* name = WithControlId(new QLabel(&view), nNameLabelId);
    name->setTextFormat(Qt::PlainText);
    layout->addWidget(name);
    auto* container = WithControlId(new QGroupBox(containerTitle, &view), IDC_CONTAINER);
    container->hide();

    // Qt::Widget turns the sheet from a top-level window into an ordinary child of the view.
    sheet.setParent(&view, Qt::Widget);
    // Buttons are looked up by an object name equal to their id, among the sheet's direct children
    // only; a missing one is skipped.
    for (int nButton : {IDOK, IDCANCEL, CPropertySheet::IDC_APPLY, CPropertySheet::IDC_HELP})
        if (auto* button =
                sheet.findChild<QPushButton*>(QString::number(nButton), Qt::FindDirectChildrenOnly))
            button->hide();
    sheet.installEventFilter(new CEscapeFilter(&sheet));
    sheet.Create();
    // A stretch of 1 gives the sheet all the spare height below the name.
    layout->addWidget(&sheet, 1);
    sheet.show();
    return name;
}
} // namespace embedded_sheet
