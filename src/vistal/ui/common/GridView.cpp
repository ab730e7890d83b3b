#include "vistal/ui/common/GridView.h"

#include "vistal/ui/common/NumericEditGX.h"

#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTextOption>
#include <QWhatsThis>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
bool bIsEnterKey(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}
} // namespace

// Makes each cell's editor from its column's style: a registered control's
// editor, a drop-down of the choices, or the plain text edit.
class CGridView::Delegate : public QStyledItemDelegate
{
public:
    explicit Delegate(CGridView& grid) : QStyledItemDelegate(&grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* pParent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        const CGridStyle& style = styleOf(index);
        QWidget* editor = nullptr;
        const CGridControl* control = m_grid.pGetControl(style.nControl);
        if (control)
            editor = control->CreateEditor(pParent);
        else if (!style.choices.isEmpty())
        {
            auto* box = new QComboBox(pParent);
            box->addItems(style.choices);
            editor = box;
        }
        else
            editor = QStyledItemDelegate::createEditor(pParent, option, index);
        m_grid.m_pEditor = editor;
        m_grid.m_editIndex = index;
        m_grid.m_pEditControl = control;
        return editor;
    }

    void setEditorData(QWidget* pEditor, const QModelIndex& index) const override
    {
        const QString value = index.data(Qt::EditRole).toString();
        if (auto* box = qobject_cast<QComboBox*>(pEditor))
            box->setCurrentIndex(std::max(0, box->findText(value)));
        else if (auto* edit = qobject_cast<QLineEdit*>(pEditor))
            edit->setText(control(index) ? control(index)->EditText(value) : value);
        else
            QStyledItemDelegate::setEditorData(pEditor, index);
    }

    void setModelData(QWidget* pEditor, QAbstractItemModel* pModel,
                      const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(pEditor))
            pModel->setData(index, box->currentText(), Qt::EditRole);
        else if (auto* edit = qobject_cast<QLineEdit*>(pEditor))
            pModel->setData(index,
                            control(index) ? control(index)->ValueText(edit->text()) : edit->text(),
                            Qt::EditRole);
        else
            QStyledItemDelegate::setModelData(pEditor, pModel, index);
    }

    // Notes that Enter or Return was pressed in the editor: the toolkit
    // takes its text and closes it a turn of the event loop later, and the
    // grid's Enter follows then. Any other key, or a click on the grid
    // (which closes the editor the same way, but is no Enter), drops the
    // note.
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::KeyRelease)
            m_grid.NoteEnterRelease(*static_cast<QKeyEvent*>(pEvent));
        if (pEvent->type() == QEvent::KeyPress)
        {
            const auto* key = static_cast<QKeyEvent*>(pEvent);
            // A held Enter is one Enter: its repeats neither take the
            // editor's text nor move.
            if (m_grid.bIsEnterRepeat(*key))
                return true;
            m_grid.m_pEnterEditor = bIsEnterKey(*key) ? qobject_cast<QWidget*>(pObject) : nullptr;
        }
        return QStyledItemDelegate::eventFilter(pObject, pEvent);
    }

    void paint(QPainter* pPainter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        if (!bPaintPlain(pPainter, option, index))
            QStyledItemDelegate::paint(pPainter, option, index);
    }

private:
    // Draws a cell of plain text on one line, neither selected, current nor
    // edited, as the style draws it (the text laid out once, in the
    // cell's colour, at the place the style puts it) without the style's
    // three layouts of the text and its copy of the palette per cell; the
    // layout is kept for the next paint of the same text (LaidOutText): a
    // list following a measurement draws many such cells. False, drawing
    // nothing, for any other cell (a check box, a selected or current cell,
    // a text too long for its cell or of several lines), which the style
    // draws.
    bool bPaintPlain(QPainter* pPainter, const QStyleOptionViewItem& option,
                     const QModelIndex& index) const
    {
        constexpr QStyle::State drawnByStyle = QStyle::State_Selected | QStyle::State_HasFocus |
                                               QStyle::State_Editing | QStyle::State_MouseOver;
        if ((option.state & drawnByStyle) || !option.widget || !bPlainCellsBare(*option.widget))
            return false;
        const CGridModel& grid = m_grid.Grid();
        const auto nRow = static_cast<unsigned long>(index.row() + 1);
        const auto nCol = static_cast<unsigned long>(index.column() + 1);
        const bool bHeaderRow = nRow <= grid.GetHeaderRows();
        const CGridStyle& style = grid.GetColStyle(nCol);
        if (style.nControl == CGridStyle::CONTROL_CHECKBOX && !bHeaderRow)
            return false;
        const Qt::Alignment alignment =
            bHeaderRow ? Qt::Alignment(Qt::AlignCenter) : style.alignment;
        if (!(alignment & Qt::AlignVCenter))
            return false;
        const QString text = grid.GetShownText(nRow, nCol);
        if (text.isEmpty())
            return true;
        for (const QChar c : text)
            if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                return false;

        const QStyle* pStyle = option.widget->style();
        const int nMargin =
            pStyle->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
        const QRect textRect = option.rect.adjusted(nMargin, 0, -nMargin, 0);
        const LaidOut& laidOut =
            LaidOutText(LayoutKey{text, option.font, textRect.width(), option.direction,
                                  QStyle::visualAlignment(option.direction, alignment)});
        const QRectF& bounds = laidOut.bounds;
        if (laidOut.naturalWidth > textRect.width() || bounds.height() > textRect.height())
            return false;

        QPalette::ColorGroup group =
            option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
            group = QPalette::Inactive;
        const QColor own = grid.GetTextColor(nRow, nCol);
        const QRect place =
            QStyle::alignedRect(Qt::LeftToRight, alignment, bounds.size().toSize(), textRect);
        const QPen pen = pPainter->pen();
        pPainter->setPen(own.isValid() ? own : option.palette.color(group, QPalette::Text));
        laidOut.layout->draw(pPainter, QPointF(textRect.x(), place.top()));
        pPainter->setPen(pen);
        return true;
    }

    // What a plain cell's text is laid out for: the text, its font, the
    // width of the cell's text area, its direction and visual alignment.
    struct LayoutKey
    {
        QString text;
        QFont font;
        int nWidth = 0;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        Qt::Alignment alignment;
        bool operator==(const LayoutKey&) const = default;
    };
    struct LayoutKeyHash
    {
        std::size_t operator()(const LayoutKey& key) const noexcept
        {
            return qHashMulti(0, key.text, key.font, key.nWidth, static_cast<int>(key.direction),
                              key.alignment.toInt());
        }
    };
    // A text laid out on one line of the cell's width, with the width it
    // takes and its bounds.
    struct LaidOut
    {
        std::unique_ptr<QTextLayout> layout;
        qreal naturalWidth = 0;
        QRectF bounds;
    };

    // The text laid out once for its key and kept: a list redrawn after a
    // change draws mostly texts it drew before (the cells of the rows that
    // moved, the columns a change leaves alone). The layout is the one the
    // cell was always drawn with, so the cell looks the same.
    const LaidOut& LaidOutText(const LayoutKey& key) const
    {
        const auto found = m_layouts.find(key);
        if (found != m_layouts.end())
            return found->second;
        // Kept for the texts drawn lately: when too many are kept, all go.
        if (m_layouts.size() >= MAX_LAID_OUT)
            m_layouts.clear();
        LaidOut laidOut;
        laidOut.layout = std::make_unique<QTextLayout>(key.text, key.font);
        QTextOption textOption;
        textOption.setWrapMode(QTextOption::ManualWrap);
        textOption.setTextDirection(key.direction);
        textOption.setAlignment(key.alignment);
        laidOut.layout->setTextOption(textOption);
        // The shaped glyphs are kept with the layout: without them each draw
        // would shape the text again.
        laidOut.layout->setCacheEnabled(true);
        laidOut.layout->beginLayout();
        QTextLine line = laidOut.layout->createLine();
        line.setLineWidth(key.nWidth);
        line.setPosition(QPointF(0, 0));
        laidOut.layout->endLayout();
        laidOut.naturalWidth = line.naturalTextWidth();
        laidOut.bounds = laidOut.layout->boundingRect();
        return m_layouts.emplace(key, std::move(laidOut)).first->second;
    }

    // Whether the widget's style is the toolkit's own, which draws nothing
    // under the text of a plain cell. Another one (a desktop's theme) may
    // draw a background there, and draws every cell itself.
    static bool bPlainCellsBare(const QWidget& widget)
    {
        return widget.style()->name().compare(u"fusion", Qt::CaseInsensitive) == 0;
    }

    const CGridStyle& styleOf(const QModelIndex& index) const
    {
        return m_grid.Grid().GetColStyle(static_cast<unsigned long>(index.column() + 1));
    }
    const CGridControl* control(const QModelIndex& index) const
    {
        return m_grid.pGetControl(styleOf(index).nControl);
    }

    // The most laid-out texts kept: a few pages of a wide grid's cells.
    static constexpr std::size_t MAX_LAID_OUT = 4096;

    CGridView& m_grid;
    mutable std::unordered_map<LayoutKey, LaidOut, LayoutKeyHash> m_layouts;
};

// The column headers; a covered section is drawn as one with the sections
// it covers, carrying the first one's text.
class CGridView::CoveringHeader : public QHeaderView
{
public:
    explicit CoveringHeader(CGridView& grid) : QHeaderView(Qt::Horizontal, &grid), m_grid(grid) {}

protected:
    // The toolkit measures every column's header text again whenever the
    // view lays out its rows (rows that come or go, a row brought into
    // view); a text's size depends only on the text, the font, the style
    // and whether a sort indicator is shown, so each is measured once.
    QSize sectionSizeFromContents(int nLogical) const override
    {
        if (!model())
            return QHeaderView::sectionSizeFromContents(nLogical);
        const QString text =
            model()->headerData(nLogical, Qt::Horizontal, Qt::DisplayRole).toString();
        if (m_bSortShown != isSortIndicatorShown())
        {
            m_sizes.clear();
            m_bSortShown = isSortIndicatorShown();
        }
        const auto it = m_sizes.constFind(text);
        if (it != m_sizes.constEnd())
            return *it;
        const QSize size = QHeaderView::sectionSizeFromContents(nLogical);
        m_sizes.insert(text, size);
        return size;
    }

    void changeEvent(QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::FontChange || pEvent->type() == QEvent::StyleChange)
            m_sizes.clear();
        QHeaderView::changeEvent(pEvent);
    }

    void paintSection(QPainter* pPainter, const QRect& rect, int nLogical) const override
    {
        const auto nCol = static_cast<unsigned long>(nLogical + 1);
        for (const auto& [first, count] : m_grid.m_headerCovers)
        {
            if (nCol < first || nCol >= first + count)
                continue;
            const int left = sectionViewportPosition(static_cast<int>(first - 1));
            int width = 0;
            for (unsigned long c = first; c < first + count; ++c)
                width += sectionSize(static_cast<int>(c - 1));
            const QRect whole(left, rect.top(), width, rect.height());
            pPainter->save();
            pPainter->setClipRect(rect);
            QHeaderView::paintSection(pPainter, whole, static_cast<int>(first - 1));
            pPainter->restore();
            return;
        }
        QHeaderView::paintSection(pPainter, rect, nLogical);
    }

private:
    CGridView& m_grid;
    mutable QHash<QString, QSize> m_sizes;
    mutable bool m_bSortShown = false;
};

// The row headers: row numbers, whose size the header takes from the
// sections first and last in the grid whenever rows come or go. A number's
// size depends on the font and on its count of digits only (digits have one
// width), so the size of each length of label is measured once per font and
// style instead of once per section.
class CGridView::RowNumberHeader : public QHeaderView
{
public:
    explicit RowNumberHeader(QWidget* pParent) : QHeaderView(Qt::Vertical, pParent)
    {
        setSectionsClickable(true);
        setHighlightSections(true);
    }

    // The toolkit's hint is the largest size of the first and the last
    // hundred sections, asked for again whenever rows come or go. Labels are
    // row numbers, longer down the rows, and a section's size follows from
    // its label's length: the hint stays while the first and the last label
    // keep theirs.
    QSize sizeHint() const override
    {
        if (!model() || count() == 0 || hiddenSectionCount() > 0)
            return QHeaderView::sizeHint();
        const std::pair<std::size_t, std::size_t> key{nLabelLength(0), nLabelLength(count() - 1)};
        if (!m_hint || m_hintKey != key)
        {
            m_hint = QHeaderView::sizeHint();
            m_hintKey = key;
        }
        return *m_hint;
    }

protected:
    QSize sectionSizeFromContents(int nLogical) const override
    {
        if (!model())
            return QHeaderView::sectionSizeFromContents(nLogical);
        const std::size_t length = nLabelLength(nLogical);
        if (length >= m_sizes.size())
            m_sizes.resize(length + 1);
        if (!m_sizes[length])
            m_sizes[length] = QHeaderView::sectionSizeFromContents(nLogical);
        return *m_sizes[length];
    }

    void changeEvent(QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::FontChange || pEvent->type() == QEvent::StyleChange)
        {
            m_sizes.clear();
            m_hint.reset();
        }
        QHeaderView::changeEvent(pEvent);
    }

private:
    std::size_t nLabelLength(int nLogical) const
    {
        return static_cast<std::size_t>(
            model()->headerData(nLogical, Qt::Vertical, Qt::DisplayRole).toString().size());
    }

    mutable std::vector<std::optional<QSize>> m_sizes;
    mutable std::optional<QSize> m_hint;
    mutable std::pair<std::size_t, std::size_t> m_hintKey;
};

CGridView::CGridView(QWidget* pParent) : QTableView(pParent), m_pModel(new CGridModel(this))
{
    setModel(m_pModel);
    setItemDelegate(new Delegate(*this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSortingEnabled(false);
    setVerticalHeader(new RowNumberHeader(this));
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    auto* header = new CoveringHeader(*this);
    header->setSectionsClickable(horizontalHeader()->sectionsClickable());
    header->setHighlightSections(horizontalHeader()->highlightSections());
    setHorizontalHeader(header);
    verticalScrollBar()->setAttribute(Qt::WA_OpaquePaintEvent);
    horizontalScrollBar()->setAttribute(Qt::WA_OpaquePaintEvent);
    // A filled width must not stay with a column once the columns change.
    const auto unfill = [this] { UnfillColumn(); };
    QObject::connect(m_pModel, &QAbstractItemModel::columnsAboutToBeInserted, this, unfill);
    QObject::connect(m_pModel, &QAbstractItemModel::columnsAboutToBeRemoved, this, unfill);
    QObject::connect(m_pModel, &QAbstractItemModel::columnsAboutToBeMoved, this, unfill);
    QObject::connect(m_pModel, &QAbstractItemModel::modelAboutToBeReset, this, unfill);
}

CGridView::~CGridView()
{
    // An editor still open (on a text its cell refused) goes before the cell
    // controls that judge its typing: closing the window moves the focus, and
    // the editor would ask a control already destroyed.
    delete m_pEditor.data();
}

void CGridView::RegisterControl(std::unique_ptr<CGridControl> pControl)
{
    if (pControl)
    {
        const int id = pControl->nGetID();
        m_controls[id] = std::move(pControl);
    }
}

const CGridControl* CGridView::pGetControl(int nID) const
{
    const auto it = m_controls.find(nID);
    return it == m_controls.end() ? nullptr : it->second.get();
}

CGridView::RedrawLock::RedrawLock(CGridView& grid) : m_grid(grid)
{
    if (m_grid.m_nRedrawLocks++ == 0)
        m_grid.setUpdatesEnabled(false);
}

CGridView::RedrawLock::~RedrawLock()
{
    if (--m_grid.m_nRedrawLocks == 0)
    {
        m_grid.setUpdatesEnabled(true);
        m_grid.viewport()->update();
    }
}

std::vector<unsigned long> CGridView::GetSelectedRows() const
{
    std::vector<unsigned long> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(static_cast<unsigned long>(index.row() + 1));
    std::sort(rows.begin(), rows.end());
    return rows;
}

QString CGridView::SelectedCellsText() const
{
    if (!selectionModel())
        return QString();
    std::map<int, std::map<int, QString>> cells;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        cells[index.row()][index.column()] =
            m_pModel->GetShownText(static_cast<unsigned long>(index.row()) + 1,
                                   static_cast<unsigned long>(index.column()) + 1);
    QString text;
    for (const auto& [row, columns] : cells)
    {
        QStringList texts;
        for (const auto& [col, cell] : columns)
            texts << cell;
        text += texts.join(u'\t') + QStringLiteral("\r\n");
    }
    return text;
}

unsigned long CGridView::GetEditRow() const
{
    return m_editIndex.isValid() ? static_cast<unsigned long>(m_editIndex.row() + 1) : 0;
}

unsigned long CGridView::GetEditCol() const
{
    return m_editIndex.isValid() ? static_cast<unsigned long>(m_editIndex.column() + 1) : 0;
}

bool CGridView::bEditorAccepted(QWidget* pEditor) const
{
    if (pEditor != m_pEditor || !m_pEditControl)
        return true;
    const auto* edit = qobject_cast<QLineEdit*>(pEditor);
    return !edit || m_pEditControl->OnValidate(edit->text());
}

void CGridView::KeepInEdit(QWidget* pEditor)
{
    if (m_editIndex.isValid())
    {
        if (currentIndex() != m_editIndex)
            selectionModel()->setCurrentIndex(m_editIndex, QItemSelectionModel::NoUpdate);
        scrollTo(m_editIndex);
    }
    pEditor->setFocus();
}

void CGridView::commitData(QWidget* pEditor)
{
    if (bEditorAccepted(pEditor))
        QTableView::commitData(pEditor);
    else if (m_refusedText == RefusedText::KeepInEdit)
        KeepInEdit(pEditor);
}

void CGridView::closeEditor(QWidget* pEditor, QAbstractItemDelegate::EndEditHint hint)
{
    const bool bRefused =
        hint != QAbstractItemDelegate::RevertModelCache && !bEditorAccepted(pEditor);
    // A refused text was not committed; by default the editor stays open on
    // it.
    if (bRefused && m_refusedText == RefusedText::KeepInEdit)
    {
        KeepInEdit(pEditor);
        return;
    }
    const unsigned long row = pEditor == m_pEditor ? GetEditRow() : 0;
    const unsigned long col = pEditor == m_pEditor ? GetEditCol() : 0;
    const bool bEnter = pEditor == std::exchange(m_pEnterEditor, nullptr);
    if (pEditor == m_pEditor)
    {
        m_pEditor = nullptr;
        m_editIndex = QPersistentModelIndex();
        m_pEditControl = nullptr;
    }
    if (bRefused)
    {
        // Dropped: the cell shows its value again.
        QTableView::closeEditor(pEditor, QAbstractItemDelegate::NoHint);
        OnTextRefused(row, col);
        return;
    }
    if (m_bRowKeys && (hint == QAbstractItemDelegate::EditNextItem ||
                       hint == QAbstractItemDelegate::EditPreviousItem))
    {
        // Tab and Shift+Tab in an editor walk the cells by the row keys'
        // rules and open the next cell.
        QTableView::closeEditor(pEditor, QAbstractItemDelegate::NoHint);
        if (hint == QAbstractItemDelegate::EditNextItem)
            MoveNext();
        else
            MovePrevious();
        OpenCurrentControl();
    }
    else if (hint == QAbstractItemDelegate::EditNextItem &&
             moveCursor(QAbstractItemView::MoveNext, Qt::NoModifier) == currentIndex())
        // Tab in the last cell: the editor closes and the cell stays.
        QTableView::closeEditor(pEditor, QAbstractItemDelegate::NoHint);
    else if (hint == QAbstractItemDelegate::SubmitModelCache && bEnter)
    {
        // Enter in the editor took its text: Enter's move follows at once.
        QTableView::closeEditor(pEditor, hint);
        RedrawLock lock(*this);
        OnEnterKey();
    }
    else
        QTableView::closeEditor(pEditor, hint);
}

void CGridView::SetCovered(unsigned long nRow, unsigned long nCol, unsigned long nRows,
                           unsigned long nCols)
{
    if (nCol < 1 || nRows < 1 || nCols < 1)
        return;
    if (nRow == 0)
    {
        m_headerCovers.emplace_back(nCol, nCols);
        horizontalHeader()->viewport()->update();
        return;
    }
    setSpan(static_cast<int>(nRow - 1), static_cast<int>(nCol - 1), static_cast<int>(nRows),
            static_cast<int>(nCols));
}

void CGridView::FillColumn(unsigned long nCol, int nWidth)
{
    if (nCol < 1 || nCol > m_pModel->GetColCount())
        return;
    if (nCol != m_nFilledCol)
    {
        UnfillColumn();
        m_nFilledCol = nCol;
        m_nFilledOwnWidth = columnWidth(static_cast<int>(nCol - 1));
    }
    setColumnWidth(static_cast<int>(nCol - 1), nWidth);
}

void CGridView::UnfillColumn()
{
    const unsigned long col = std::exchange(m_nFilledCol, 0);
    if (col >= 1 && col <= m_pModel->GetColCount())
        setColumnWidth(static_cast<int>(col - 1), m_nFilledOwnWidth);
}

unsigned long CGridView::GetCurrentRow() const
{
    const QModelIndex at = currentIndex();
    return at.isValid() ? static_cast<unsigned long>(at.row() + 1) : 0;
}

unsigned long CGridView::GetCurrentCol() const
{
    const QModelIndex at = currentIndex();
    return at.isValid() ? static_cast<unsigned long>(at.column() + 1) : 0;
}

void CGridView::SetCurrentCell(unsigned long nRow, unsigned long nCol)
{
    const QModelIndex at = m_pModel->index(static_cast<int>(nRow) - 1, static_cast<int>(nCol) - 1);
    if (!at.isValid())
        return;
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
    scrollTo(at);
}

void CGridView::EnableRowKeys(EnterMove enterMove)
{
    m_bRowKeys = true;
    m_enterMove = enterMove;
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);
}

void CGridView::UseNumericEdit(int nControl)
{
    RegisterControl(std::make_unique<CNumericEditGX>(nControl, true, true));
    for (unsigned long col = 1; col <= m_pModel->GetColCount(); ++col)
        m_pModel->SetColStyle(col, CGridStyle::Numeric(nControl, 6));
}

void CGridView::AppendRow()
{
    m_pModel->InsertRows(m_pModel->GetRowCount() + 1, 1);
}

void CGridView::ResetDataRows()
{
    m_pModel->RemoveRows(FirstDataRow(), m_pModel->GetRowCount());
    AppendRow();
}

void CGridView::MoveNext()
{
    const unsigned long rows = m_pModel->GetRowCount();
    const unsigned long cols = m_pModel->GetColCount();
    const unsigned long row = GetCurrentRow();
    const unsigned long col = GetCurrentCol();
    if (row < FirstDataRow())
        SetCurrentCell(FirstDataRow(), 1);
    else if (col < cols)
        SetCurrentCell(row, col + 1);
    else
    {
        if (row >= rows)
            AppendRow();
        SetCurrentCell(row + 1, 1);
    }
}

void CGridView::MovePrevious()
{
    const unsigned long row = GetCurrentRow();
    const unsigned long col = GetCurrentCol();
    if (row >= FirstDataRow() && col > 1)
        SetCurrentCell(row, col - 1);
    else if (row > FirstDataRow())
        SetCurrentCell(row - 1, m_pModel->GetColCount());
    else
        SetCurrentCell(m_pModel->GetRowCount(), m_pModel->GetColCount());
}

void CGridView::MoveDown()
{
    const unsigned long row = GetCurrentRow();
    if (row == 0)
        return;
    if (row >= m_pModel->GetRowCount())
    {
        AppendRow();
        SetCurrentCell(row + 1, 1);
    }
    else
        SetCurrentCell(row + 1, m_enterMove == EnterMove::SameColumn ? GetCurrentCol() : 1);
}

void CGridView::InsertRowAtSelection()
{
    unsigned long top = GetCurrentRow();
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        top = std::min(top == 0 ? ULONG_MAX : top, static_cast<unsigned long>(index.row() + 1));
    if (top == 0)
        AppendRow();
    else
        m_pModel->InsertRows(std::max(top, FirstDataRow()), 1);
}

void CGridView::DeleteSelectedRows()
{
    const std::vector<unsigned long> rows = GetSelectedRows();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (*it >= FirstDataRow())
            m_pModel->RemoveRows(*it, *it);
}

void CGridView::OpenCurrentControl()
{
    const QModelIndex at = currentIndex();
    if (at.isValid() && (at.flags() & Qt::ItemIsEditable) &&
        pGetControl(m_pModel->GetColStyle(static_cast<unsigned long>(at.column() + 1)).nControl))
        edit(at);
}

bool CGridView::OnEnterKey()
{
    if (!m_bRowKeys)
        return false;
    MoveDown();
    return true;
}

void CGridView::OnTextRefused(unsigned long /*nRow*/, unsigned long /*nCol*/) {}

QModelIndex CGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex at = currentIndex();
    const QModelIndex next = QTableView::moveCursor(action, modifiers);
    // From the last cell the toolkit goes round to the first; the user's
    // next keys would then go into a filled row.
    if (action == QAbstractItemView::MoveNext && at.isValid() && next.isValid() &&
        (next.row() < at.row() || (next.row() == at.row() && next.column() < at.column())))
        return at;
    return next;
}

void CGridView::NoteEnterRelease(const QKeyEvent& key)
{
    // Only a key of the keyboard (with its scan code) counts: keys made up
    // in the program may share a time.
    if (bIsEnterKey(key))
        m_nEnterReleasedAt = key.nativeScanCode() != 0 ? key.timestamp() : 0;
}

bool CGridView::bIsEnterRepeat(const QKeyEvent& key) const
{
    // The window system sends a held key's repeats as a release and a press
    // of one time. The toolkit marks both as repeats, except when the press
    // had not come in yet as it took the release: the press's time tells
    // then.
    return bIsEnterKey(key) &&
           (key.isAutoRepeat() || (m_nEnterReleasedAt != 0 && key.nativeScanCode() != 0 &&
                                   key.timestamp() == m_nEnterReleasedAt));
}

void CGridView::keyPressEvent(QKeyEvent* pEvent)
{
    const int key = pEvent->key();
    if (bIsEnterRepeat(*pEvent))
    {
        // A held Enter is one Enter: the repeats the window system sends
        // while it stays down add no rows and move nothing.
        pEvent->accept();
        return;
    }
    if (bIsEnterKey(*pEvent) && state() != EditingState)
    {
        RedrawLock lock(*this);
        if (OnEnterKey())
            return;
    }
    if (!m_bRowKeys)
    {
        // Tab in the last cell: the cell stays (the toolkit would open it on
        // the key, or pass the focus on).
        const bool bTabAtEnd =
            key == Qt::Key_Tab && pEvent->modifiers() == Qt::NoModifier &&
            currentIndex().isValid() &&
            moveCursor(QAbstractItemView::MoveNext, Qt::NoModifier) == currentIndex();
        if (!bTabAtEnd)
            QTableView::keyPressEvent(pEvent);
        return;
    }
    const bool bShift = pEvent->modifiers() & Qt::ShiftModifier;
    switch (key)
    {
    case Qt::Key_Tab:
        MoveNext();
        return;
    case Qt::Key_Backtab:
        MovePrevious();
        return;
    case Qt::Key_Help:
        if (bShift)
            QWhatsThis::enterWhatsThisMode();
        else
            MoveNext();
        return;
    case Qt::Key_Insert:
        InsertRowAtSelection();
        break;
    default:
        break;
    }
    QTableView::keyPressEvent(pEvent);
}

void CGridView::keyReleaseEvent(QKeyEvent* pEvent)
{
    NoteEnterRelease(*pEvent);
    if (m_bRowKeys && !pEvent->isAutoRepeat() && pEvent->key() == Qt::Key_Delete)
    {
        RedrawLock lock(*this);
        DeleteSelectedRows();
    }
    QTableView::keyReleaseEvent(pEvent);
}

void CGridView::mousePressEvent(QMouseEvent* pEvent)
{
    m_pEnterEditor = nullptr;
    QTableView::mousePressEvent(pEvent);
    if (m_bRowKeys && pEvent->button() == Qt::LeftButton && pEvent->modifiers() == Qt::NoModifier &&
        state() != EditingState)
        OpenCurrentControl();
}
