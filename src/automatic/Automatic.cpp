// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "automatic/Automatic.h"

#include "automatic/AutomaticDates.h"
#include "automatic/CardSettlement.h"
#include "categories/Categories.h"
#include "data/Database.h"
#include "data/Format.h"
#include "data/Money.h"
#include "ledger/Ledger.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <tuple>
#include <cmath>

namespace {

// A column that a standing order's calendar or amount is read from holds something numeric.
bool readsAsNumber(const QVariant& v) {
    if (v.isNull()) {
        return false;
    }
    bool ok = false;
    v.toString().toDouble(&ok);
    return ok;
}

bool readsAsDate(const QVariant& v) { return dateFrom(v).isValid(); }

// The folder's accounts: only they receive operations.
QHash<qint64, QString> accountTitles(const Database& db, qint64 folder) {
    QHash<qint64, QString> titles;
    QSqlQuery q = db.exec(QStringLiteral("SELECT Id, Title FROM BANKACCOUNT WHERE Id_File=?"), {folder});
    while (q.next()) {
        titles.insert(q.value(0).toLongLong(), q.value(1).toString());
    }
    return titles;
}

int monthKey(const QDate& d) { return d.year() * 12 + d.month(); }

// The months in which the order has booked an operation on its account.
QSet<int> bookedMonths(const Database& db, const BankAutomaticRow& order) {
    QSet<int> months;
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT OperationDate FROM BANKOPERATION WHERE Id_Automatic=? AND Id_Bank=?"),
        {order.Id, order.Id_Bank});
    while (q.next()) {
        if (const QDate d = dateFrom(q.value(0)); d.isValid()) {
            months.insert(monthKey(d));
        }
    }
    return months;
}

AutomaticPlan plan(const Database& db, qint64 folder, const QDate& today, const HeldOccurrences& held,
                   const QHash<qint64, QString>& accounts) {
    // Read whole before anything else: the bookings write to the same database.
    const std::vector<BankAutomaticRow> rows = readStandingOrders(db, folder);
    AutomaticPlan p;
    for (const BankAutomaticRow& order : rows) {
        if (!accounts.contains(order.Id_Bank)) {
            continue;
        }
        const std::vector<QDate> dates =
            dueOccurrences(StandingOrderTerms{order.BeginDate, order.EndDate, order.Day, order.Frequency}, today);
        if (dates.empty()) {
            continue;
        }
        const QSet<int> booked = bookedMonths(db, order);
        const QSet<QDate> putOff = held.value(order.Id);
        DueStandingOrder due{order, accounts.value(order.Id_Bank), {}};
        for (const QDate& d : dates) {
            if (!booked.contains(monthKey(d)) && !putOff.contains(d)) {
                due.dates.push_back(d);
            }
        }
        if (!due.dates.empty()) {
            p.orders.push_back(std::move(due));
        }
    }
    return p;
}

class Pass {
public:
    Pass(Ledger& ledger, qint64 folder, const QDate& today)
        : ledger_(ledger), db_(ledger.db()), folder_(folder), today_(today), categories_(ledger.bank()),
          accountTitles_(accountTitles(db_, folder)) {}

    void standingOrders(const HeldOccurrences& held) {
        const AutomaticPlan due = plan(db_, folder_, today_, held, accountTitles_);
        for (const DueStandingOrder& d : due.orders) {
            const BankAutomaticRow& order = d.order;
            const QString category = categories_.CategoryText(order.Id_Category, order.Id_SubCategory);
            for (const QDate& date : d.dates) {
                ledger_.InsertBankOperation(automaticOperation(order, date, category));
                counted(order.Id_Bank);
                ++result_.standingOrders;
            }
            result_.orders.push_back({order.Id, order.Title, d.accountTitle, static_cast<int>(d.dates.size())});
        }
    }

    // Each card's months whose term date has come, once: the current account pays the month's
    // purchases, the card gets them back.
    void cardSettlements() {
        for (const CardSettlement& s : dueCardSettlements(db_, folder_, today_)) {
            for (const auto& [account, amount, type] :
                 {std::tuple{s.account, s.amount, QStringLiteral("Prélèvement")},
                  std::tuple{s.card, -s.amount, QStringLiteral("Virement")}}) {
                BankOperationRow o;
                o.Id_File = folder_;
                o.Id_Bank = account;
                o.Title = s.title;
                o.OperationType = type;
                o.Amount = amount;
                o.OperationDate = s.date;
                o.CheckedDate = s.date;
                o.Checked = true;
                o.Id_Automatic = CardSettlementMarker;
                ledger_.InsertBankOperation(o);
                counted(account);
            }
            ++result_.cardSettlements;
        }
    }

    void schedule() {
        std::vector<BankScheduleRow> due;
        QSqlQuery q = db_.exec(
            QStringLiteral("SELECT * FROM BANKSCHEDULE WHERE Id_File=? AND Automatic<>FALSE AND Executed=FALSE "
                           "ORDER BY OperationDate, Id"),
            {folder_});
        while (q.next()) {
            BankScheduleRow s = BankScheduleRow::fromRecord(q.record());
            if (s.OperationDate.isValid() && s.OperationDate <= today_ && accountTitles_.contains(s.Id_Bank)) {
                due.push_back(std::move(s));
            }
        }
        for (const BankScheduleRow& entry : due) {
            const QString category = categories_.CategoryText(entry.Id_Category, entry.Id_SubCategory);
            const BankOperationRow o = scheduleOperation(entry, category);
            db_.execute(QStringLiteral("UPDATE BANKSCHEDULE SET Executed=TRUE WHERE Id=?"), {entry.Id});
            // An operation of the same account, date and amount is this entry, typed by the user when
            // the bank showed it: the entry is done, and booking it would count the money twice. Each
            // operation stands for one entry only, so two like entries need two operations.
            if (const qint64 found = unclaimedOperation(o); found >= 0) {
                claimed_.insert(found);
                ++result_.scheduleFoundBooked;
                continue;
            }
            claimed_.insert(ledger_.InsertBankOperation(o));
            counted(entry.Id_Bank);
            ++result_.scheduleEntries;
        }
    }

    AutomaticTasksResult result() const { return result_; }

private:
    qint64 unclaimedOperation(const BankOperationRow& o) const {
        // Amounts are compared in cents: a stored double need not be the typed one bit for bit. SQL's
        // ROUND rounds half away from zero, as toCents does.
        QSqlQuery q =
            db_.exec(QStringLiteral("SELECT Id FROM BANKOPERATION WHERE Id_Bank=? AND OperationDate=? "
                                    "AND ROUND(Amount*100)=? ORDER BY Id"),
                     {o.Id_Bank, dateValue(o.OperationDate), toCents(o.Amount)});
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            if (!claimed_.contains(id)) {
                return id;
            }
        }
        return -1;
    }

    void counted(qint64 account) {
        for (AutomaticTasksResult::AccountCount& a : result_.accounts) {
            if (a.account == account) {
                ++a.count;
                return;
            }
        }
        result_.accounts.push_back({account, accountTitles_.value(account), 1});
    }

    Ledger& ledger_;
    Database& db_;
    qint64 folder_;
    QDate today_;
    Categories categories_;
    QHash<qint64, QString> accountTitles_;
    QSet<qint64> claimed_; // operations that stand for an entry of this pass
    AutomaticTasksResult result_;
};

} // namespace

std::vector<BankAutomaticRow> readStandingOrders(const Database& db, qint64 folder) {
    std::vector<BankAutomaticRow> rows;
    QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM BANKAUTOMATIC WHERE Id_File=? ORDER BY Id"), {folder});
    while (q.next()) {
        const QSqlRecord r = q.record();
        if (!readsAsDate(r.value(QStringLiteral("BeginDate"))) || !readsAsDate(r.value(QStringLiteral("EndDate"))) ||
            !readsAsNumber(r.value(QStringLiteral("Day"))) || !readsAsNumber(r.value(QStringLiteral("Frequency"))) ||
            !readsAsNumber(r.value(QStringLiteral("Amount")))) {
            continue;
        }
        BankAutomaticRow order = BankAutomaticRow::fromRecord(r);
        // Only a debit takes money out: a kind stored as anything else books a transfer.
        order.OperationType = r.value(QStringLiteral("OperationType")).toInt() == code(AutomaticKind::Debit)
                                  ? AutomaticKind::Debit
                                  : AutomaticKind::Transfer;
        rows.push_back(order);
    }
    return rows;
}

QString automaticOperationType(AutomaticKind kind) {
    return kind == AutomaticKind::Debit ? QStringLiteral("Prélèvement") : QStringLiteral("Virement");
}

int automaticSign(AutomaticKind kind) { return kind == AutomaticKind::Debit ? -1 : 1; }

BankOperationRow automaticOperation(const BankAutomaticRow& order, const QDate& occurrence,
                                    const QString& categoryText) {
    BankOperationRow o;
    o.Id_File = order.Id_File;
    o.Id_Bank = order.Id_Bank;
    o.Id_Category = order.Id_Category;
    o.Id_SubCategory = order.Id_SubCategory;
    o.Category = categoryText;
    o.OperationType = automaticOperationType(order.OperationType);
    // The kind alone gives the direction: a debit never brings money in, whatever sign was stored.
    o.Amount = automaticSign(order.OperationType) * std::abs(order.Amount);
    o.Title = order.Title;
    o.Reference = order.Reference;
    o.OperationDate = occurrence;
    o.CheckedDate = occurrence;
    o.Checked = true;
    o.Id_Automatic = order.Id;
    return o;
}

BankOperationRow scheduleOperation(const BankScheduleRow& entry, const QString& categoryText) {
    BankOperationRow o;
    o.Id_File = entry.Id_File;
    o.Id_Bank = entry.Id_Bank;
    o.Id_Category = entry.Id_Category;
    o.Id_SubCategory = entry.Id_SubCategory;
    o.Category = categoryText;
    o.OperationType = entry.OperationType;
    o.Reference = entry.Reference;
    o.Title = entry.Title;
    o.Amount = entry.Amount;
    o.OperationDate = entry.OperationDate;
    o.CheckedDate = entry.OperationDate;
    o.Checked = true;
    o.Id_Automatic = -1;
    return o;
}

int AutomaticPlan::occurrences() const {
    int n = 0;
    for (const DueStandingOrder& d : orders) {
        n += static_cast<int>(d.dates.size());
    }
    return n;
}

bool AutomaticPlan::needsConsent(const QDate& today) const {
    if (occurrences() > quietCatchUp) {
        return true;
    }
    const QDate yearAgo = today.addYears(-1);
    return std::any_of(orders.begin(), orders.end(),
                       [&](const DueStandingOrder& d) { return d.dates.front() < yearAgo; });
}

HeldOccurrences AutomaticPlan::heldExcept(const std::vector<bool>& taken) const {
    HeldOccurrences held;
    for (size_t i = 0; i < orders.size(); ++i) {
        if (i >= taken.size() || !taken[i]) {
            QSet<QDate>& dates = held[orders[i].order.Id];
            for (const QDate& d : orders[i].dates) {
                dates.insert(d);
            }
        }
    }
    return held;
}

AutomaticPlan planStandingOrders(const Database& db, qint64 folder, const QDate& today, const HeldOccurrences& held) {
    if (folder < 0 || !db.isOpen()) {
        return {};
    }
    return plan(db, folder, today, held, accountTitles(db, folder));
}

AutomaticTasksResult BankAutomaticTasks(Ledger& ledger, qint64 folder, const QDate& today, const HeldOccurrences& held) {
    if (folder < 0 || !ledger.db().isOpen()) {
        return {};
    }
    // One transaction: the ledger tells the balances once it has committed, so a pass that fails
    // leaves nothing to put back. The occurrences are planned again inside it, so what it books is
    // what the database holds now, whatever a plan read before.
    Transaction tr(ledger.db());
    if (ledger.db().dialect() == SqlDialect::PostgreSQL) {
        // Two programs opening the folder at once pass it one after the other: the second plans once
        // the first has committed, and finds its bookings. The lock goes with the transaction. A file
        // has one writer at a time already.
        constexpr qint64 passLocks = qint64(0x43415254) << 32; // the folder's pass among this database's locks
        ledger.db().exec(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {passLocks | (folder & 0xffffffff)});
    }
    ledger.db().nameStep(QStringLiteral("passage des opérations automatiques et des échéances"));
    Pass pass(ledger, folder, today);
    pass.standingOrders(held);
    pass.cardSettlements();
    pass.schedule();
    tr.commit();
    return pass.result();
}

QString bookedText(const AutomaticTasksResult& result) {
    const int n = result.booked();
    if (n == 0) {
        return {};
    }
    QString text = n == 1 ? QStringLiteral("1 opération automatique passée sur ")
                          : QStringLiteral("%1 opérations automatiques passées sur ").arg(n);
    if (result.accounts.size() == 1) {
        return text + result.accounts.front().title;
    }
    QStringList parts;
    for (const AutomaticTasksResult::AccountCount& a : result.accounts) {
        parts << QStringLiteral("%1 (%2)").arg(a.title).arg(a.count);
    }
    return text + parts.join(QStringLiteral(", "));
}

QString catchUpLine(const DueStandingOrder& due) {
    const QString head = QStringLiteral("%1 (%2) : ").arg(due.order.Title, due.accountTitle);
    if (due.dates.size() == 1) {
        return head + QStringLiteral("1 opération le %1").arg(Format::date(due.dates.front()));
    }
    return head + QStringLiteral("%1 opérations depuis le %2").arg(due.dates.size()).arg(Format::date(due.dates.front()));
}

QString catchUpQuestion(const AutomaticPlan& plan) {
    const int n = plan.occurrences();
    QString text = n == 1 ? QStringLiteral("Passer l'opération en retard ?")
                          : QStringLiteral("Passer les %1 opérations en retard ?").arg(n);
    text += QStringLiteral("{CR}");
    // A long list would push the buttons off the screen: the first orders, then how many more.
    constexpr size_t shown = 12;
    for (size_t i = 0; i < plan.orders.size() && i < shown; ++i) {
        text += QStringLiteral("{CR}") + catchUpLine(plan.orders[i]);
    }
    if (plan.orders.size() > shown) {
        text += QStringLiteral("{CR}… et %1 autre(s)").arg(plan.orders.size() - shown);
    }
    return text + (n == 1 ? QStringLiteral("{CR}{CR}Non : elle sera proposée à nouveau à la prochaine ouverture du dossier.")
                          : QStringLiteral("{CR}{CR}Non : elles seront proposées à nouveau à la prochaine ouverture du "
                                           "dossier."));
}
