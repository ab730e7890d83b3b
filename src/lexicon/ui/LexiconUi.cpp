/*
 * Turns the lexicon's texts, predefined lists, icon files, menu trees and accelerator tables into
 * Qt objects. Each function asks the lexicon for the data of an id and converts it: strings go
 * through toQString as UTF-8, menu trees go recursively through addEntries, and icons are drawn by
 * rendering the SVG bytes into a transparent image of the asked size. An unknown id gives an empty
 * result (an empty string, a null icon, a null menu or an empty vector) rather than an error.
 */
#include "lexicon/ui/LexiconUi.h"

#include "lexicon/LexFile.h"
#include "lexicon/Lexicon.h"

#include <QComboBox>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace
{
// Icon drawings are small; a larger file is not read.
constexpr std::size_t MAX_ICON_BYTES = 256 * 1024;
constexpr int MAX_ICON_SIZE = 256;

QString toQString(const CString& s)
{
    // The length comes from the string, so the conversion does not stop at the first zero byte.
    return QString::fromUtf8(s.c_str(), s.GetLength());
}

// Recursive: a POPUP item's own items become the entries of its sub-menu, so the nesting depth
// follows the data. Sub-menus are named by their text id and actions by their command number.
void addEntries(QMenu& menu, const LEXMENUITEM& popup)
{
    for (const LEXMENUITEM& item : popup.items)
    {
        switch (item.eKind)
        {
        case LEXMENUITEM::SEPARATOR:
            menu.addSeparator();
            break;
        case LEXMENUITEM::POPUP:
        {
            QMenu* sub = menu.addMenu(toQString(LexLoadString(item.nText)));
            sub->setObjectName(QString::number(item.nText));
            addEntries(*sub, item);
            break;
        }
        case LEXMENUITEM::COMMAND:
        {
            QAction* action = menu.addAction(toQString(LexLoadString(item.nText)));
            // CCommandMap::Attach and ApplyToMenu read this data back as the command id; they skip
            // an action that has no data.
            action->setData(item.nCommand);
            action->setObjectName(QString::number(item.nCommand));
            break;
        }
        }
    }
}
} // namespace

QString LexLoadQString(unsigned int id)
{
    return toQString(LexLoadString(id));
}

int LexFillComboBox(QComboBox* pCombo, int nList)
{
    if (!pCombo)
        return 0;
    const std::vector<LEXLISTITEM> items = LexGetPredefinedList(nList);
    for (const LEXLISTITEM& item : items)
        pCombo->addItem(toQString(item.sText), item.nValue);
    return static_cast<int>(items.size());
}

QIcon LexLoadIcon(unsigned int nIcon, int nWidth, int nHeight)
{
    if (nWidth < 1 || nHeight < 1 || nWidth > MAX_ICON_SIZE || nHeight > MAX_ICON_SIZE)
        return QIcon();
    const auto bytes = lexfile::ReadFile(LexGetIconFile(nIcon));
    // A missing file and a file over MAX_ICON_BYTES both give a null icon before any parsing.
    if (!bytes || bytes->size() > MAX_ICON_BYTES)
        return QIcon();
    QSvgRenderer drawing(QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size())));
    if (!drawing.isValid())
        return QIcon();
    QImage image(nWidth, nHeight, QImage::Format_ARGB32_Premultiplied);
    // The image starts transparent, so parts the drawing does not cover stay clear; render then
    // scales the drawing to fill the whole image.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawing.render(&painter);
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

QMenu* LexLoadMenu(unsigned int nMenu, QWidget* pParent)
{
    const std::optional<LEXMENUITEM> menu = LexGetMenu(nMenu);
    if (!menu)
        return nullptr;
    auto* result = new QMenu(pParent);
    result->setObjectName(QString::number(nMenu));
    addEntries(*result, *menu);
    return result;
}

std::vector<std::pair<QKeySequence, unsigned int>> LexLoadAccelerators(unsigned int nTable)
{
    std::vector<std::pair<QKeySequence, unsigned int>> keys;
    for (const LEXACCEL& accel : LexGetAccelerators(nTable))
    {
        const QKeySequence sequence =
            QKeySequence::fromString(toQString(accel.sKeys), QKeySequence::PortableText);
        // An empty or unreadable key text gives an empty sequence or Qt::Key_unknown as its first
        // key. Both are dropped, so the result can be shorter than the table.
        if (!sequence.isEmpty() && sequence[0] != QKeyCombination(Qt::Key_unknown))
            keys.emplace_back(sequence, accel.nCommand);
    }
    return keys;
}
