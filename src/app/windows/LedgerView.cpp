// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/LedgerView.h"

#include "app/windows/LedgerGridDelegate.h"
#include "app/windows/LedgerGridModel.h"
#include "ui/windows/WindowContext.h"
#include "data/AttributeStore.h"
#include "ledger/Ledger.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>

#include <algorithm>

namespace {

// Widths of the columns until the user drags their borders: the date and the amounts as wide as what
// they show (0), the texts in these proportions when the grid is too narrow for them all; on a wide
// grid the title takes what is left.
constexpr int fixedWidths[LedgerGridModel::ColumnCount] = {0, 180, 100, 108, 0, 0, 0};

} // namespace

LedgerView::LedgerView(const WindowContext& ctx, Ledger& ledger, QWidget* parent)
    : QTableView(parent), ctx_(ctx), ledger_(ledger), model_(new LedgerGridModel(ledger, this)),
      delegate_(new LedgerGridDelegate(this)) {
    std::copy(std::begin(fixedWidths), std::end(fixedWidths), wanted_.begin());
    setObjectName(QStringLiteral("Grid_BankOperationList"));
    delegate_->setObjectName(QStringLiteral("LedgerGridDelegate"));
    setModel(model_);
    setItemDelegate(delegate_);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(LedgerGridDelegate::RowHeight);
    verticalHeader()->setMinimumSectionSize(LedgerGridDelegate::RowHeight);
    setShowGrid(false);
    setWordWrap(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The columns always fit the grid's width; the vertical bar shows only with rows to scroll.
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);

    connect(&ledger_.session(), &Session::folderChanged, this, &LedgerView::loadColumnWidths);
    // A sort or a filter shows or hides the running balance.
    connect(&ledger_, &Ledger::ledgerReset, this, &LedgerView::layoutColumns);
    connect(&ledger_, &Ledger::linesReordered, this, &LedgerView::layoutColumns);
    // The model has told its selection during its reset, before the grid had laid its rows out: once
    // the columns are laid out too, the selected row is brought into sight again.
    connect(&ledger_, &Ledger::ledgerReset, this, &LedgerView::showSelectedRow);
    connect(&ledger_, &Ledger::linesReordered, this, &LedgerView::showSelectedRow);
    // A line booked, changed or taken out may widen an amount column (the model measures first).
    connect(&ledger_, &Ledger::lineChanged, this, &LedgerView::followAmounts);
    connect(&ledger_, &Ledger::lineInserted, this, &LedgerView::followAmounts);
    connect(&ledger_, &Ledger::lineRemoved, this, &LedgerView::followAmounts);
    connect(model_, &LedgerGridModel::selectionChanged, this, [this] {
        showSelectedRow();
        viewport()->update();
    });
}

void LedgerView::showSelectedRow() {
    const int row = model_->selectedRow();
    if (row >= 0 && row < model_->rowCount()) {
        scrollTo(model_->index(row, 0));
    } else if (row >= model_->rowCount()) {
        scrollToBottom(); // a new line after the last one
    }
}

int LedgerView::contentWidth(int column) const {
    int w = delegate_->minimumColumnWidth(column);
    for (const QString& t : model_->widestTexts(column)) {
        w = std::max(w, delegate_->amountColumnWidth(column, t));
    }
    return w;
}

int LedgerView::leastWidth(int column) const {
    using M = LedgerGridModel;
    if (column < 0 || column >= M::ColumnCount) {
        return 0;
    }
    const auto c = static_cast<size_t>(column);
    switch (column) {
    case M::TitleColumn:
        return captionFull_[c];
    case M::ReferenceColumn:
    case M::TypeColumn:
        return std::max(contentWidth(column), captionShort_[c]);
    default:
        // A date or an amount is never cut, nor the caption over it.
        return std::max(contentWidth(column), captionFull_[c]);
    }
}

void LedgerView::setCaptionWidths(const ColumnWidths& full, const ColumnWidths& shortest) {
    if (full == captionFull_ && shortest == captionShort_) {
        return;
    }
    captionFull_ = full;
    captionShort_ = shortest;
    layoutColumns();
}

void LedgerView::followAmounts() {
    // Most commands leave the widest amounts as they were: the columns stay without being laid out.
    for (int c : {LedgerGridModel::DebitColumn, LedgerGridModel::CreditColumn, LedgerGridModel::BalanceColumn}) {
        if (model_->widestTexts(c) != laidOutWidest_[static_cast<size_t>(c)]) {
            layoutColumns();
            return;
        }
    }
}

void LedgerView::layoutColumns() {
    using M = LedgerGridModel;
    for (int c = 0; c < M::ColumnCount; ++c) {
        laidOutWidest_[static_cast<size_t>(c)] = model_->widestTexts(c);
    }
    const int vw = viewport()->width();
    std::array<int, M::ColumnCount> least{};
    std::array<int, M::ColumnCount> whole{}; // with the caption written out in full
    for (int i = 0; i < M::ColumnCount; ++i) {
        const auto c = static_cast<size_t>(i);
        least[c] = leastWidth(i);
        whole[c] = std::max(least[c], captionFull_[c]);
    }
    // A title of a few letters still reads; below that it gives way before any caption is shortened.
    const int titleRoom = std::max(delegate_->minimumColumnWidth(M::TitleColumn), whole[M::TitleColumn]);
    // The running balance comes last: a grid too narrow for it with every other column whole goes
    // without it.
    bool balance = ledger_.runningBalanceShown();
    if (balance) {
        int needed = titleRoom;
        for (int i = 0; i < M::ColumnCount; ++i) {
            needed += i == M::TitleColumn ? 0 : whole[static_cast<size_t>(i)];
        }
        balance = needed <= vw;
    }
    setColumnHidden(M::BalanceColumn, !balance);
    int widths[M::ColumnCount];
    int total = 0;
    for (int i = 0; i < M::ColumnCount; ++i) {
        const auto c = static_cast<size_t>(i);
        widths[i] = i == M::BalanceColumn && !balance ? 0
                    : i == M::TitleColumn             ? wanted_[c]
                                                      : std::max(wanted_[c], least[c]);
        total += widths[i];
    }
    // A narrow grid takes its room first from the texts, in proportion to their widths: the title down
    // to a few letters, the reference and the type down to their captions; then from the date and the
    // amounts, down to what they show; then the reference takes its short caption, and last the title
    // keeps only its own. Whatever is left goes to the title.
    const auto shrink = [&](std::initializer_list<int> columns, const auto& floorOf) {
        while (total > vw) {
            int sum = 0;
            for (int c : columns) {
                sum += widths[c] > floorOf(c) ? widths[c] : 0;
            }
            if (sum == 0) {
                return;
            }
            const int excess = total - vw;
            for (int c : columns) {
                const int give = std::min({widths[c] - floorOf(c), std::max(1, excess * widths[c] / sum), total - vw});
                if (give > 0) {
                    widths[c] -= give;
                    total -= give;
                }
            }
        }
    };
    const auto wholeWidth = [&](int c) { return whole[static_cast<size_t>(c)]; };
    shrink({M::TitleColumn, M::ReferenceColumn, M::TypeColumn},
           [&](int c) { return c == M::TitleColumn ? titleRoom : wholeWidth(c); });
    shrink({M::DateColumn, M::DebitColumn, M::CreditColumn, M::BalanceColumn}, wholeWidth);
    if (total > vw && widths[M::ReferenceColumn] > least[M::ReferenceColumn]) {
        // A reference too narrow for its caption takes the short one at once: the title gains the rest.
        total -= widths[M::ReferenceColumn] - least[M::ReferenceColumn];
        widths[M::ReferenceColumn] = least[M::ReferenceColumn];
    }
    shrink({M::TitleColumn}, [&](int) { return least[M::TitleColumn]; });
    // Nothing else can give: the texts are cut rather than the amounts.
    shrink({M::TitleColumn, M::ReferenceColumn, M::TypeColumn}, [](int) { return 20; });
    widths[M::TitleColumn] = std::max(20, widths[M::TitleColumn] + vw - total);
    for (int i = 0; i < M::ColumnCount; ++i) {
        if (isColumnHidden(i)) {
            continue;
        }
        if (columnWidth(i) != widths[i]) {
            setColumnWidth(i, widths[i]);
        }
    }
    Q_EMIT columnsLaidOut();
}

void LedgerView::resizeColumn(int column, int width) {
    using M = LedgerGridModel;
    if (column < 0 || column >= M::ColumnCount) {
        return;
    }
    if (column == M::TitleColumn) {
        // The title fills the grid: its border gives its room to, or takes it from, the reference.
        const int delta = width - columnWidth(M::TitleColumn);
        auto& ref = wanted_[M::ReferenceColumn];
        ref = std::max(leastWidth(M::ReferenceColumn), columnWidth(M::ReferenceColumn) - delta);
    } else {
        wanted_[static_cast<size_t>(column)] = std::clamp(width, leastWidth(column), 2000);
    }
    layoutColumns();
}

QString LedgerView::columnWidthsText() const {
    QStringList parts;
    for (const int w : wanted_) {
        parts << QString::number(w);
    }
    return parts.join(QLatin1Char(','));
}

void LedgerView::setColumnWidthsText(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != LedgerGridModel::ColumnCount) {
        return;
    }
    decltype(wanted_) read{};
    for (int i = 0; i < LedgerGridModel::ColumnCount; ++i) {
        bool ok = false;
        read[static_cast<size_t>(i)] = parts[i].trimmed().toInt(&ok);
        if (!ok || read[static_cast<size_t>(i)] < 0 || read[static_cast<size_t>(i)] > 2000) {
            return;
        }
    }
    // A kept width below what the column needs today is raised when the columns are laid out.
    wanted_ = read;
    layoutColumns();
}

namespace {
const QString widthsClass = QStringLiteral("LedgerColumnWidths");
const QString widthsAttribute = QStringLiteral("Text");
} // namespace

void LedgerView::keepColumnWidths() {
    if (ctx_.session.hasFolder() && ctx_.obj) {
        ctx_.obj->setText(ctx_.session.folderId(), widthsClass, widthsAttribute, columnWidthsText());
    }
}

void LedgerView::loadColumnWidths() {
    std::copy(std::begin(fixedWidths), std::end(fixedWidths), wanted_.begin());
    if (ctx_.session.hasFolder() && ctx_.obj) {
        setColumnWidthsText(ctx_.obj->getText(ctx_.session.folderId(), widthsClass, widthsAttribute, QString()));
    }
    layoutColumns();
}

void LedgerView::resizeEvent(QResizeEvent* e) {
    QTableView::resizeEvent(e);
    // The model keeps filler rows down to the grid's bottom edge.
    model_->setGridHeight(viewport()->height());
    layoutColumns();
}

void LedgerView::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    Q_EMIT columnsLaidOut();
}

void LedgerView::mousePressEvent(QMouseEvent* e) {
    const int row = rowAt(e->position().toPoint().y());
    if (row >= 0 && row != model_->selectedRow()) {
        model_->setSelectedRow(row);
    }
    setFocus();
    if (e->button() != Qt::LeftButton) {
        QTableView::mousePressEvent(e); // the right button goes on to the context menu
    }
}

void LedgerView::mouseDoubleClickEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    const int row = rowAt(pos.y());
    if (row < 0) {
        return;
    }
    if (row != model_->selectedRow()) {
        model_->setSelectedRow(row);
    }
    const bool inCheckArea = columnAt(pos.x()) == LedgerGridModel::DateColumn &&
                             pos.y() - rowViewportPosition(row) > LedgerGridDelegate::CheckAreaTop;
    if (inCheckArea) {
        const LedgerLine* l = model_->line(row);
        if (l && !l->isInitialBalance()) {
            Q_EMIT checkRequested();
        }
        return;
    }
    Q_EMIT modifyRequested();
}

void LedgerView::keyPressEvent(QKeyEvent* e) {
    const int rows = model_->rowCount();
    if (rows == 0) {
        QTableView::keyPressEvent(e);
        return;
    }
    const int page = std::max(1, viewport()->height() / LedgerGridDelegate::RowHeight);
    const int lines = static_cast<int>(ledger_.lines().size());
    const int current = model_->selectedRow();
    int target = current;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Q_EMIT modifyRequested();
        return;
    case Qt::Key_Up:
        target = current - 1;
        break;
    case Qt::Key_Down:
        target = current + 1;
        break;
    case Qt::Key_PageUp:
        target = current - page;
        break;
    case Qt::Key_PageDown:
        target = current + page;
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = std::max(0, lines - 1);
        break;
    default:
        QTableView::keyPressEvent(e);
        return;
    }
    target = std::clamp(target, 0, rows - 1);
    if (target != current) {
        model_->setSelectedRow(target);
    }
}

void LedgerView::contextMenuEvent(QContextMenuEvent* e) {
    const int row = rowAt(e->pos().y());
    if (row >= 0) {
        model_->setSelectedRow(row);
    }
    Q_EMIT contextMenuRequested(row, e->globalPos());
}
