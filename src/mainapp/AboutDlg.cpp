/*
 * Builds the about box from ITEMS in their order. Each entry becomes a word-wrapped label stacked
 * in the layout, except control 1, which becomes the default accept button in the button box
 * placed last. Accepting ends the dialog through QDialog::accept.
 */
#include "mainapp/AboutDlg.h"

#include "lexicon/Lexicon.h"
#include "lexicon/ui/LexiconUi.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* pParent) : QDialog(pParent)
{
    setObjectName(QString::number(IDD));
    setWindowTitle(LexLoadQString(IDS_TITLE));
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QDialogButtonBox(this);
    for (const Item& item : ITEMS)
    {
        if (item.nControl == 1)
        {
            QPushButton* ok =
                buttons->addButton(LexLoadQString(item.nText), QDialogButtonBox::AcceptRole);
            ok->setObjectName(QString::number(item.nControl));
            ok->setDefault(true);
            continue;
        }
        auto* label = new QLabel(LexLoadQString(item.nText), this);
        label->setObjectName(QString::number(item.nControl));
        // Plain text, so a translated string is never read as rich-text markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}
