#include "toolwell/ui/QtUserMessages.h"

#include "platform/MessageQueue.h"
#include "toolwell/ui/BreakableText.h"
#include "toolwell/ui/ErrorDialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

namespace
{
QString sQt(const CString& s)
{
    return QString::fromStdString(s.str());
}

QMessageBox::Icon eIcon(unsigned int nType)
{
    switch (nType & MB_ICONMASK)
    {
    case MB_ICONSTOP:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

struct Button
{
    QMessageBox::StandardButton qt;
    int answer;
};

std::vector<Button> Buttons(unsigned int nType)
{
    switch (nType & MB_TYPEMASK)
    {
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT},
                {QMessageBox::Retry, IDRETRY},
                {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {
            {QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
        return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default:
        return {{QMessageBox::Ok, IDOK}};
    }
}

// A box is a window of its own, never a child of the window it is shown
// over: that window may end while the box waits for its answer (a run's
// window closes when the run ends, a pane is replaced), and a child would be
// freed with it under the user. The box is kept above that window and placed
// over it while the window lasts.
void KeepAbove(QWidget& box, QWidget* pOver)
{
    QWidget* over = pOver ? pOver->window() : nullptr;
    QWindow* overHandle = over ? over->windowHandle() : nullptr;
    if (!overHandle)
        return;
    box.winId();
    if (QWindow* handle = box.windowHandle())
        handle->setTransientParent(overHandle);
}

// The answer when the box is closed without a button (Escape, window close).
int nEscapeAnswer(unsigned int nType)
{
    switch (nType & MB_TYPEMASK)
    {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
        return IDCANCEL;
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    case MB_YESNO:
        return IDNO;
    default:
        return IDOK;
    }
}

// A box's own label wraps at word boundaries only, so a name wider than the
// box (a long folder in a reason) would run past its edge and be cut. Such a
// text is shown by a label of the same cell over the box's own, which shows
// it breakable; the box's own label keeps the text as given: the box sizes
// itself by it, and its text and its copy are the text as given.
void ShowLongNamesWhole(QMessageBox& box)
{
    auto* own = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    const int index = own && grid ? grid->indexOf(own) : -1;
    if (index < 0)
        return;
    const QString shown = breakable_text::sOf(own->text(), own->fontMetrics(),
                                              breakable_text::nWidestPiece(own->fontMetrics()));
    if (shown == own->text())
        return;
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    auto* over = new QLabel(shown, &box);
    over->setTextFormat(Qt::PlainText);
    over->setWordWrap(true);
    over->setAlignment(own->alignment());
    over->setContentsMargins(own->contentsMargins());
    over->setTextInteractionFlags(own->textInteractionFlags());
    over->setAutoFillBackground(true);
    grid->addWidget(over, row, column, rows, columns);
}
} // namespace

CQtUserMessages::CQtUserMessages() : m_gui(CMessageQueue::Current()) {}

CQtUserMessages::~CQtUserMessages() = default;

int CQtUserMessages::nMessageBox(const CMessageBoxRequest& request)
{
    if (m_gui->bIsOwnerThread())
        return nShowBox(request, request.pParent ? request.pParent : QApplication::activeWindow());
    // From another thread: shown on the user-interface thread, without owner.
    return static_cast<int>(m_gui->Invoke([&] { return LRESULT(nShowBox(request, nullptr)); }));
}

bool CQtUserMessages::bErrorDialog(QWidget* pParent, const CString& text)
{
    auto show = [this, &text](QWidget* pOver)
    {
        CErrorDialog dialog(nullptr, text);
        dialog.setWindowModality(Qt::ApplicationModal);
        KeepAbove(dialog, pOver);
        return bRunErrorDialog(dialog);
    };
    if (m_gui->bIsOwnerThread())
        return show(pParent ? pParent : QApplication::activeWindow());
    return m_gui->Invoke([&] { return LRESULT(show(nullptr)); }) != 0;
}

void CQtUserMessages::BeginWaitCursor()
{
    m_gui->Invoke(
        []
        {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            return LRESULT(0);
        });
}

void CQtUserMessages::EndWaitCursor()
{
    m_gui->Invoke(
        []
        {
            QApplication::restoreOverrideCursor();
            return LRESULT(0);
        });
}

int CQtUserMessages::nShowBox(const CMessageBoxRequest& request, QWidget* pOver)
{
    QMessageBox box;
    box.setWindowModality(Qt::ApplicationModal);
    KeepAbove(box, pOver);
    box.setWindowTitle(sQt(request.sCaption));
    box.setTextFormat(Qt::PlainText);
    box.setText(sQt(request.sText));
    box.setIcon(eIcon(request.nType));
    const int defaultAnswer = nDefaultButton(request.nType);
    for (const Button& b : Buttons(request.nType))
    {
        QPushButton* button = box.addButton(b.qt);
        if (b.answer == defaultAnswer)
            box.setDefaultButton(button);
    }
    ShowLongNamesWhole(box);
    const QMessageBox::StandardButton pressed = eRunBox(box);
    for (const Button& b : Buttons(request.nType))
        if (b.qt == pressed)
            return b.answer;
    return nEscapeAnswer(request.nType);
}

QMessageBox::StandardButton CQtUserMessages::eRunBox(QMessageBox& box)
{
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    return clicked ? box.standardButton(clicked) : QMessageBox::NoButton;
}

bool CQtUserMessages::bRunErrorDialog(CErrorDialog& dialog)
{
    dialog.exec();
    return dialog.bGetAnswer();
}
