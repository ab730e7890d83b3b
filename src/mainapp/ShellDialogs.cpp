#include "mainapp/ShellDialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

bool CShellDialogs::bSelectStrings(QWidget* pParent, const CString& caption, const CString& prompt,
                                   const std::vector<CString>& names, std::vector<bool>& checked)
{
    QDialog dialog(pParent);
    dialog.setObjectName("179");
    dialog.setWindowTitle(QString::fromStdString(caption.str()));
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(QString::fromStdString(prompt.str()), &dialog);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto* list = new QListWidget(&dialog);
    for (const CString& name : names)
    {
        auto* item = new QListWidgetItem(QString::fromStdString(name.str()), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    checked.assign(names.size(), false);
    for (int i = 0; i < list->count(); ++i)
        checked[i] = list->item(i)->checkState() == Qt::Checked;
    return true;
}
