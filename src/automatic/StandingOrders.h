// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/Rows.h"
#include "data/Values.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <vector>

class TDataModuleBank;

// The standing orders of one kind (automatic debits or transfers) of a folder, as the editor shows them:
// a flat list in Pos order. Every add, change and deletion is written at once; the display order is
// written back to Pos only by savePositions(), so an editor left without saving keeps the former order.
class StandingOrders {
public:
    StandingOrders(TDataModuleBank& bank, qint64 folder, AutomaticKind kind);

    AutomaticKind kind() const { return kind_; }
    // "  Prélèvements automatiques" for debits, "  Virements automatiques" for transfers.
    static QString caption(AutomaticKind kind);
    // "prélèvement automatique" or "virement automatique".
    static QString kindName(AutomaticKind kind);

    // Reads the folder's rows of the kind in Pos order, and how many operations each has booked.
    void load();
    const std::vector<BankAutomaticRow>& rows() const { return rows_; }
    int size() const { return static_cast<int>(rows_.size()); }
    int indexOf(qint64 id) const;

    // A new row with the defaults of the kind: begins today, ends a year later, on the 1st, every month.
    BankAutomaticRow newRow(const QDate& today) const;

    // What "Ok" refuses, and the field that takes the focus then.
    enum class Field { None, EndDate, Bank, Amount };
    struct Refusal {
        QString message;
        Field field = Field::None;
        bool refused() const { return field != Field::None; }
    };
    // Checks a row before it is written. A period that does not run forward is refused with its end
    // date moved a year after its beginning, as a proposal the user may keep.
    static Refusal check(BankAutomaticRow& row);

    // Writes a new row at the end of the list; its index.
    int add(BankAutomaticRow row);
    void update(int index, const BankAutomaticRow& row);
    // Deletes the row; the operations it booked stay in the ledger.
    void remove(int index);
    // Moves a row to stand before another (after the last one for to == size()); its new index.
    int move(int from, int to);
    void sortAlphabetically();
    // Writes the display order into Pos (from 0), for the rows whose Pos differs.
    void savePositions();

    // How many operations a standing order has booked so far.
    int bookedCount(qint64 id) const { return booked_.value(id); }
    // The date of its next booking after today; invalid when it will book no more.
    static QDate nextBooking(const BankAutomaticRow& row, const QDate& today);

private:
    TDataModuleBank& bank_;
    qint64 folder_;
    AutomaticKind kind_;
    std::vector<BankAutomaticRow> rows_;
    QHash<qint64, int> booked_;
};
