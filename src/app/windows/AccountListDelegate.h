// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

class Ledger;

// The account list's rows over the ledger's in-memory account lines, with their thumbnails decoded
// once per refresh.
class AccountListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, SelectedRole, PictureRole, BalanceRole };

    explicit AccountListModel(Ledger& ledger, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // "1234,56 (1200,00) €": the real balance, the estimated one in brackets, the currency.
    QString balanceText(int row) const;

private:
    void reset();
    Ledger& ledger_;
    std::vector<QPixmap> pictures_;
};

// Draws one account per row: the 50 x 50 thumbnail in a thin rounded frame, then the title, the bank
// name, the account number and the balances on successive lines; the selected row a shade darker.
class AccountListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int RowHeight = 62;
    explicit AccountListDelegate(QObject* parent = nullptr);

    void setColors(const QColor& background, const QColor& text) {
        background_ = background;
        text_ = text;
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The picture of an account without one: a small bank front, drawn once.
    static QPixmap defaultBankPicture(int size = 50);

private:
    QColor background_{0x72, 0x95, 0xE7};
    QColor text_{Qt::black};
};
