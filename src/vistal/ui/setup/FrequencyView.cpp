/*
 * Builds the start and stop frequency form and registers it with the view factory under its class,
 * so the form can be made by that class name. Each control is named by its control number.
 */
#include "vistal/ui/setup/FrequencyView.h"

#include "toolwell/ui/NumericEdit.h"
#include "vistal/ViewClasses.h"
#include "vistal/ui/common/ViewFactory.h"

#include <QGridLayout>
#include <QLabel>

namespace
{
const view_factory::Binding frequencyViewBinding(VIEW_CLASS(CFrequencyView), [](QWidget* parent)
                                                 { return new CFrequencyView(parent); });

QLabel* placeholder(unsigned int id, QWidget* parent)
{
    auto* label = new QLabel(QStringLiteral("Static"), parent);
    label->setObjectName(QString::number(id));
    return label;
}
} // namespace

CFrequencyView::CFrequencyView(QWidget* pParent) : CTreeNodeView(TEMPLATE, pParent)
{
    auto* layout = new QGridLayout(this);
    // Each row holds a label number, an edit box number and a unit label number.
    const unsigned int rows[2][3] = {{1316, 1243, 1388}, {1317, 1244, 1389}};
    for (int row = 0; row < 2; ++row)
    {
        layout->addWidget(placeholder(rows[row][0], this), row, 0);
        auto* edit = new CNumericEdit(this);
        edit->setObjectName(QString::number(rows[row][1]));
        layout->addWidget(edit, row, 1);
        layout->addWidget(placeholder(rows[row][2], this), row, 2);
    }
    // An empty third row takes the spare height and keeps both rows at the top.
    layout->setRowStretch(2, 1);
    SetFormText();
}

const CRuntimeClass* CFrequencyView::GetRuntimeClass() const
{
    return VIEW_CLASS(CFrequencyView);
}
