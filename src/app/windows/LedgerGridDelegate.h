// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QPixmap>
#include <QStyledItemDelegate>

// Colours and bold flags of the ledger grid, taken from the folder's colour theme.
struct LedgerGridColors {
    enum Font {
        DateOperation,
        DateChecked,
        Title,
        Reference,
        TypeOperation,
        Flow,
        Credit,
        Category,
        FontCount
    };
    QColor col1{0xC0, 0xD1, 0xF5}, col2{0xED, 0xF1, 0xFC}, sel{0x8A, 0xAA, 0xEC};
    QColor font[FontCount] = {
        Qt::black, QColor(0x80, 0x80, 0x80), Qt::black, Qt::black, Qt::black, Qt::black, Qt::black,
        Qt::black};
    bool bold[FontCount] = {true, false, true, true, true, true, true, false};
};

// Draws the two-line, 40-pixel rows of the ledger: the date with the check picture and the checked
// date below it, the title with its category below (running under the reference column too), the
// reference, the type and the amount in the debit or the credit column.
class LedgerGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int RowHeight = 40;
    // A double-click this far below a row's top, in the date column, hits the check picture's line.
    static constexpr int CheckAreaTop = 15;
    // An amount cell keeps this much of its width around the text: 3 pixels on the left, 6 on the right.
    static constexpr int AmountPadding = 9;

    explicit LedgerGridDelegate(QObject* parent = nullptr);

    void setColors(const LedgerGridColors& c) { colors_ = c; }
    const LedgerGridColors& colors() const { return colors_; }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The narrowest width at which a column still shows its usual content at its own size: a date with
    // the checked date below it, an amount of three digits (larger ones take a smaller size); a few
    // letters of the other texts.
    int minimumColumnWidth(int column) const;
    // The width an amount column needs to draw a text of it at its own size (the running balance in
    // the wider of its two fonts, the one of a debit and the one of a credit).
    int amountColumnWidth(int column, const QString& text) const;
    // The font an amount column draws its text in at its own size; the running balance takes the debit's
    // for a negative figure.
    QFont amountFont(int column, bool negative = false) const;

    // The 16 x 16 check pictures, drawn once.
    static QPixmap checkPicture(bool checked);

private:
    QFont fontFor(int which, int pixelSize) const;
    LedgerGridColors colors_;
};
