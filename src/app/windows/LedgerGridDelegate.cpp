// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/LedgerGridDelegate.h"

#include "app/windows/LedgerGridModel.h"
#include "data/Format.h"
#include "ledger/Ledger.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QTableView>

#include <algorithm>
#include <cmath>

namespace {

// The lookup runs on the first call only and the result is kept for the rest of the run. An empty
// result means none of the three families is installed, and fontFor then leaves the application's
// default family in place.
QString gridFamily() {
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        for (const char* f : {"Arial", "Liberation Sans", "DejaVu Sans"}) {
            if (families.contains(QLatin1String(f))) {
                return QString::fromLatin1(f);
            }
        }
        return QString();
    }();
    return family;
}

// Offsets from a row's top: the lines take pixels 3 to 18 and 21 to 36 of the 40-pixel row. A
// change here has to keep secondLineTop + lineHeight within RowHeight.
constexpr int firstLineTop = 3;
constexpr int lineHeight = 16;
constexpr int secondLineTop = 21;

// A line's text box as high as the font really draws, centred on the line: drawText clips to its box,
// and a box of the nominal pixel size cuts the accent off a capital (É, À) in a bold 15-pixel font.
QRect fitted(const QRect& line, const QFontMetrics& fm) {
    // The result may be taller than the line and reach over its neighbours: with a font height of
    // 18, h is 20 and a line at 3 to 18 becomes a box at 0 to 19. The clip set in paint keeps this
    // inside the cell.
    const int h = std::max(line.height(), fm.height() + 2);
    return QRect(line.left(), line.center().y() - h / 2, line.width(), h);
}

// A text's width to the next whole pixel: the rounded advance can be a pixel short of what the text
// really takes, and a box of that width elides it.
int textWidth(const QFont& f, const QString& t) {
    return static_cast<int>(std::ceil(QFontMetricsF(f).horizontalAdvance(t)));
}

} // namespace

LedgerGridDelegate::LedgerGridDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QSize LedgerGridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(RowHeight);
    return s;
}

// which is a LedgerGridColors::Font value and indexes the bold flags directly, so it must stay
// below FontCount. The size is in pixels because the rows have a fixed pixel height.
QFont LedgerGridDelegate::fontFor(int which, int pixelSize) const {
    QFont f;
    const QString family = gridFamily();
    if (!family.isEmpty()) {
        f.setFamily(family);
    }
    f.setPixelSize(pixelSize);
    f.setBold(colors_.bold[which]);
    return f;
}

int LedgerGridDelegate::minimumColumnWidth(int column) const {
    const QString date = QStringLiteral("00/00/0000");
    switch (column) {
    case LedgerGridModel::DateColumn:
        // The constants follow the boxes in paint: the operation date's box is the cell less 6
        // pixels, so 8 leaves 2 to spare, and the checked date's box is the cell less 21, the room
        // the check picture takes included.
        return std::max(textWidth(fontFor(LedgerGridColors::DateOperation, 14), date) + 8,
                        textWidth(fontFor(LedgerGridColors::DateChecked, 12), date) + 21);
    case LedgerGridModel::DebitColumn:
    case LedgerGridModel::CreditColumn:
        return textWidth(fontFor(LedgerGridColors::Flow, 14), QStringLiteral("000,00 ") + QChar(0x20AC)) +
               AmountPadding;
    case LedgerGridModel::BalanceColumn:
        return textWidth(fontFor(LedgerGridColors::Credit, 14), QStringLiteral("-00000,00 ") + QChar(0x20AC)) +
               AmountPadding;
    case LedgerGridModel::TitleColumn:
        return 80;
    default:
        return 36; // a letter or two and the ellipsis
    }
}

// Has to choose as paint does, or columns would be measured in another font than the one drawn. A
// zero balance counts as a credit in both places, and negative matters for the balance column
// only.
QFont LedgerGridDelegate::amountFont(int column, bool negative) const {
    const bool debit =
        column == LedgerGridModel::DebitColumn || (column == LedgerGridModel::BalanceColumn && negative);
    return fontFor(debit ? LedgerGridColors::Flow : LedgerGridColors::Credit, 14);
}

int LedgerGridDelegate::amountColumnWidth(int column, const QString& text) const {
    int w = textWidth(amountFont(column), text);
    if (column == LedgerGridModel::BalanceColumn) {
        // The caller gives only the text, not its sign, so both fonts are measured and the wider
        // one counts.
        w = std::max(w, textWidth(amountFont(column, true), text));
    }
    // paint takes the same padding off again: a text of 70 pixels gives a column of 79 and an
    // amount box of 70, so it is drawn without shrinking.
    return w + AmountPadding;
}

namespace {

QPixmap drawCheckPicture(bool checked) {
    QPixmap px(16, 16);
    // A new pixmap's content is undefined; the transparent fill also lets the row's colour show
    // round the box's corners.
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor edge = checked ? QColor(0x2E, 0x7D, 0x32) : QColor(0x8A, 0x8A, 0x8A);
    p.setPen(QPen(edge, 1.2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2.5, 2.5);
    if (checked) {
        QPainterPath tick;
        tick.moveTo(4, 8.5);
        tick.lineTo(7, 11.5);
        tick.lineTo(12.5, 4.5);
        p.setPen(QPen(edge, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // With the white brush still set, drawPath would also fill the area the open tick
        // encloses.
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    }
    return px;
}

} // namespace

QPixmap LedgerGridDelegate::checkPicture(bool checked) {
    // Made on the first call and not at program start, because a QPixmap needs the GUI application
    // to exist.
    static const QPixmap on = drawCheckPicture(true);
    static const QPixmap off = drawCheckPicture(false);
    return checked ? on : off;
}

void LedgerGridDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    // The cast works only when the view shows the ledger model directly; with a proxy model
    // between them, the cells would get the standard drawing.
    const auto* model = qobject_cast<const LedgerGridModel*>(index.model());
    if (!model) {
        QStyledItemDelegate::paint(p, option, index);
        return;
    }
    const QRect r = option.rect;
    const bool selected = index.data(LedgerGridModel::SelectedRole).toBool();
    p->save();
    // Background and frame come before the check for a line, so filler rows are striped too and a
    // selected entry row is framed.
    p->fillRect(r, selected ? colors_.sel : (index.row() % 2 == 0 ? colors_.col1 : colors_.col2));
    if (selected) {
        // The selection colour alone is close to the stripes' colours: a dark frame round the whole row
        // shows it at a glance, with or without the focus.
        const int w = 2;
        const QColor edge = colors_.sel.darker(190);
        p->fillRect(QRect(r.left(), r.top(), r.width(), w), edge);
        // bottom() is the last pixel inside the rectangle: in a row from 0 to 39 the edge starts
        // at 39 - 2 + 1 = 38 and covers 38 and 39.
        p->fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w), edge);
        // Each cell is painted by itself, so only the first and the last column draw the frame's
        // sides.
        if (index.column() == 0) {
            p->fillRect(QRect(r.left(), r.top(), w, r.height()), edge);
        }
        if (index.column() == index.model()->columnCount() - 1) {
            p->fillRect(QRect(r.right() - w + 1, r.top(), w, r.height()), edge);
        }
    }
    const LedgerLine* l = model->line(index.row());
    if (!l) {
        p->restore();
        return; // filler rows stay empty
    }
    p->setClipRect(r);
    const QRect first(r.left() + 3, r.top() + firstLineTop, r.width() - 6, lineHeight);
    const QRect second(r.left() + 3, r.top() + secondLineTop, r.width() - 6, lineHeight);
    const QRect amountBox(r.left() + 3, r.top() + firstLineTop, r.width() - AmountPadding, lineHeight);
    // Draws one text in a box, in the font and colour of which. With whole set, a 14-pixel text
    // that is too wide tries 13, 12, 11 and 10 and stops at the first size that fits.
    const auto text = [&](int which, int px, const QRect& box, const QString& t, int align = Qt::AlignLeft,
                          bool whole = false) {
        p->setFont(fontFor(which, px));
        // A date or an amount is never cut: in a narrow column it takes a smaller size instead.
        for (int smaller = px - 1; whole && smaller >= 10 && textWidth(p->font(), t) > box.width(); --smaller) {
            p->setFont(fontFor(which, smaller));
        }
        p->setPen(colors_.font[which]);
        // A whole text that fits skips the elision, so a difference in rounding cannot shorten it.
        // One still too wide at 10 pixels is elided like the others.
        const QString shown = whole && textWidth(p->font(), t) <= box.width()
                                  ? t
                                  : p->fontMetrics().elidedText(t, Qt::ElideRight, box.width());
        p->drawText(fitted(box, p->fontMetrics()), align | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    };

    switch (index.column()) {
    case LedgerGridModel::DateColumn:
        text(LedgerGridColors::DateOperation, 14, first, Format::date(l->OperationDate), Qt::AlignLeft, true);
        // The opening balance line shows its date alone, with neither check picture nor checked
        // date.
        if (!l->isInitialBalance()) {
            p->drawPixmap(r.left() + 1, r.top() + secondLineTop, checkPicture(l->Checked));
            if (l->Checked) {
                text(LedgerGridColors::DateChecked, 12,
                     QRect(r.left() + 19, r.top() + secondLineTop, r.width() - 21, lineHeight),
                     Format::date(l->CheckedDate), Qt::AlignLeft, true);
            }
        }
        break;
    case LedgerGridModel::TitleColumn:
    case LedgerGridModel::ReferenceColumn: {
        const bool isTitle = index.column() == LedgerGridModel::TitleColumn;
        if (isTitle) {
            text(LedgerGridColors::Title, 15, first, l->Title);
        } else {
            text(LedgerGridColors::Reference, 14, first, l->Reference);
        }
        if (!l->Category.isEmpty()) {
            // The category runs under the title and the reference: the reference cell draws the part
            // of the same text that falls in its own box.
            int titleWidth = r.width();
            int referenceWidth = 0;
            if (const auto* view = qobject_cast<const QTableView*>(option.widget)) {
                titleWidth = view->columnWidth(LedgerGridModel::TitleColumn);
                referenceWidth = view->columnWidth(LedgerGridModel::ReferenceColumn);
            }
            // Both cells must arrive at the same span, so that their parts join. With a title of
            // 200 pixels at x = 100 and a reference of 80 at x = 300, each gets a left edge of 100
            // and a width of 280. This relies on the reference column standing directly right of
            // the title.
            const int spanLeft = isTitle ? r.left() : r.left() - titleWidth;
            const int spanWidth = titleWidth + referenceWidth;
            p->setFont(fontFor(LedgerGridColors::Category, 13));
            p->setPen(colors_.font[LedgerGridColors::Category]);
            const QRect span(spanLeft + 3, r.top() + secondLineTop, spanWidth - 6, lineHeight);
            // Elided against the full span, not the cell, so both cells draw the same string; the
            // clip leaves each its own part.
            const QString shown = p->fontMetrics().elidedText(l->Category, Qt::ElideRight, span.width());
            p->drawText(fitted(span, p->fontMetrics()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        }
        break;
    }
    case LedgerGridModel::TypeColumn:
        text(LedgerGridColors::TypeOperation, 14, first, l->OperationType);
        break;
    case LedgerGridModel::DebitColumn:
    case LedgerGridModel::CreditColumn: {
        // Empty for a zero amount and for the column of the other sign: -12.50 appears in the
        // debit column, without its minus, and leaves the credit cell blank.
        const QString amount = model->amountText(*l, index.column());
        if (!amount.isEmpty()) {
            const int which = index.column() == LedgerGridModel::DebitColumn ? LedgerGridColors::Flow
                                                                             : LedgerGridColors::Credit;
            text(which, 14, amountBox, amount, Qt::AlignRight, true);
        }
        break;
    }
    case LedgerGridModel::BalanceColumn: {
        const QString balance = model->balanceText(index.row());
        if (!balance.isEmpty()) {
            // The sign is read from the figure itself, not from the formatted text.
            const int which = model->ledger().runningBalance(index.row()) < 0 ? LedgerGridColors::Flow
                                                                              : LedgerGridColors::Credit;
            text(which, 14, amountBox, balance, Qt::AlignRight, true);
        }
        break;
    }
    default:
        break;
    }
    // The view uses one painter for many cells, so the clip, font and pen set here must not reach
    // the next one. The early return for filler rows restores it as well.
    p->restore();
}
