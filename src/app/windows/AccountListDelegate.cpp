// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/AccountListDelegate.h"

#include "app/windows/PartWidgets.h"
#include "data/Format.h"
#include "ledger/Ledger.h"

#include <QPainter>
#include <QPainterPath>

// Serves the ledger's account lines as list rows and paints them. The model copies no line: it
// reads the ledger on demand and keeps just one decoded thumbnail per line, in the same order, so
// that a row number serves for both. A changed list rebuilds the thumbnails, whereas a changed
// header merely announces new data, since the selected state is worked out at each request. The
// delegate gets its texts, picture and selected state through the model's roles.
AccountListModel::AccountListModel(Ledger& ledger, QObject* parent)
    : QAbstractListModel(parent), ledger_(ledger) {
    connect(&ledger_, &Ledger::accountListChanged, this, &AccountListModel::reset);
    connect(&ledger_, &Ledger::accountHeaderChanged, this, [this] {
        // An empty list has no valid first or last index to announce. Otherwise all rows are
        // named, as both the old and the new current row change shade.
        if (rowCount() > 0) {
            Q_EMIT dataChanged(index(0), index(rowCount() - 1));
        }
    });
    reset();
}

// Runs between beginResetModel and endResetModel so that attached views drop their old indexes and
// read the rows again.
void AccountListModel::reset() {
    beginResetModel();
    pictures_.clear();
    for (const AccountLine& a : ledger_.accounts()) {
        QPixmap px;
        if (!a.ImgMini1.isEmpty()) {
            px.loadFromData(a.ImgMini1);
        }
        // Each line adds exactly one picture, the default included; skipping one would shift the
        // thumbnails of the rows after it. The aspect ratio is given up to fill the square: 100 x
        // 50 is squeezed to 50 x 50.
        pictures_.push_back(px.isNull() ? AccountListDelegate::defaultBankPicture()
                                        : px.scaled(50, 50, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    endResetModel();
}

int AccountListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(ledger_.accounts().size());
}

// The row is not checked here; data() has done so before calling, and any other caller must do the
// same.
QString AccountListModel::balanceText(int row) const {
    const AccountLine& a = ledger_.accounts()[static_cast<size_t>(row)];
    return Format::amount(a.RealBalance) + QStringLiteral(" (") + Format::amount(a.EstimatedBalance) +
           QStringLiteral(") ") + a.CurrencySymbol;
}

QVariant AccountListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const AccountLine& a = ledger_.accounts()[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return a.Title;
    case Qt::ToolTipRole:
        // paint() cuts this text at the line breaks to get the bank name and the number, so their
        // order and the separator must stay as they are.
        return a.Title + QStringLiteral("\n") + a.BankName + QStringLiteral("\n") + a.BankAccountNumber;
    case IdRole:
        return a.Id;
    case SelectedRole:
        // The current account, whichever way it became current.
        return a.Id == ledger_.session().accountId();
    case PictureRole:
        return pictures_[static_cast<size_t>(index.row())];
    case BalanceRole:
        return balanceText(index.row());
    default:
        return {};
    }
}

AccountListDelegate::AccountListDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QSize AccountListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(RowHeight);
    return s;
}

// Each call paints a new pixmap, so it needs a running GUI application. The drawing is laid out on
// a 50-unit square and scaled: a size of 64 applies a factor of 1.28.
QPixmap AccountListDelegate::defaultBankPicture(int size) {
    QPixmap px(size, size);
    px.fill(QColor(0xF4, 0xF1, 0xEA));
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 50.0, size / 50.0);
    const QColor stone(0x5B, 0x6B, 0x82);
    p.setPen(Qt::NoPen);
    p.setBrush(stone);
    QPainterPath roof;
    roof.moveTo(6, 17);
    roof.lineTo(25, 6);
    roof.lineTo(44, 17);
    roof.closeSubpath();
    p.drawPath(roof);
    p.drawRect(QRectF(8, 18, 34, 3));
    // The columns start at 11, 19.3, 27.6 and 35.9; the last ends at 39.9, inside the beam that
    // runs from 8 to 42.
    for (int i = 0; i < 4; ++i) {
        p.drawRect(QRectF(11 + i * 8.3, 23, 4, 15));
    }
    p.drawRect(QRectF(7, 39, 36, 3));
    p.drawRect(QRectF(5, 43, 40, 3));
    p.setBrush(QColor(0xE0, 0xB0, 0x30));
    p.drawEllipse(QPointF(25, 13), 2.4, 2.4);
    return px;
}

void AccountListDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const QRect r = option.rect;
    // The state comes from the model and not from option.state, because the view runs without a Qt
    // selection.
    const bool selected = index.data(AccountListModel::SelectedRole).toBool();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->fillRect(r, selected ? background_.darker(125) : background_);
    p->setPen(QPen(background_.darker(140), 1));
    p->drawLine(r.bottomLeft(), r.bottomRight());

    // 6 above, 50 of picture and 6 below make up the RowHeight of 62.
    const QRect thumb(r.left() + 4, r.top() + 6, 50, 50);
    const QPixmap px = index.data(AccountListModel::PictureRole).value<QPixmap>();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(thumb), 5, 5);
    // This inner save and restore confines the clip to the picture; without it the texts would be
    // clipped away.
    p->save();
    p->setClipPath(clip);
    p->drawPixmap(thumb, px);
    p->restore();
    // A light text colour also serves for the frame; with dark text the frame is dark grey.
    p->setPen(QPen(text_.lightness() > 128 ? text_ : QColor(0x40, 0x40, 0x40), 1));
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(QRectF(thumb).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);

    const int x = thumb.right() + 8;
    // For a row 226 wide starting at 0, the thumbnail ends at 53, x is 61 and w is 225 - 61 - 4 =
    // 160.
    const int w = r.right() - x - 4;
    const auto* model = qobject_cast<const AccountListModel*>(index.model());
    const QString lines[4] = {
        index.data(Qt::DisplayRole).toString(),
        model ? index.data(Qt::ToolTipRole).toString().section(QLatin1Char('\n'), 1, 1) : QString(),
        model ? index.data(Qt::ToolTipRole).toString().section(QLatin1Char('\n'), 2, 2) : QString(),
        index.data(AccountListModel::BalanceRole).toString()};
    QFont f = option.font;
    for (int i = 0; i < 4; ++i) {
        f.setPixelSize(i == 0 ? 13 : 12);
        f.setBold(i == 0 || i == 3);
        // The balances are never cut: on a narrow column they take a smaller size instead.
        p->setFont(i == 3 ? parts::fittedFont(f, lines[i], w) : f);
        p->setPen(text_);
        // Four lines of 14 from an offset of 4 end at 60, within the row's 62.
        const QRect line(x, r.top() + 4 + i * 14, w, 14);
        p->drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    p->fontMetrics().elidedText(lines[i], Qt::ElideRight, w));
    }
    p->restore();
}
