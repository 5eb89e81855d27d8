#include "automatic/Automatic.h"

#include "automatic/AutomaticDates.h"
#include "categories/Categories.h"
#include "data/Database.h"
#include "ledger/Ledger.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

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

class Pass {
public:
    Pass(Ledger& ledger, qint64 folder, const QDate& today)
        : ledger_(ledger), db_(ledger.db()), folder_(folder), today_(today), categories_(ledger.bank()) {
        QSqlQuery q = db_.exec(QStringLiteral("SELECT Id, Title FROM BANKACCOUNT WHERE Id_File=?"), {folder});
        while (q.next()) {
            accountTitles_.insert(q.value(0).toLongLong(), q.value(1).toString());
        }
    }

    void standingOrders() {
        // Read whole before booking: the insertions write to the same database.
        std::vector<BankAutomaticRow> due;
        QSqlQuery q =
            db_.exec(QStringLiteral("SELECT * FROM BANKAUTOMATIC WHERE Id_File=? ORDER BY Id"), {folder_});
        while (q.next()) {
            const QSqlRecord r = q.record();
            if (!readsAsDate(r.value(QStringLiteral("BeginDate"))) ||
                !readsAsDate(r.value(QStringLiteral("EndDate"))) ||
                !readsAsNumber(r.value(QStringLiteral("Day"))) ||
                !readsAsNumber(r.value(QStringLiteral("Frequency"))) ||
                !readsAsNumber(r.value(QStringLiteral("Amount")))) {
                continue;
            }
            BankAutomaticRow order = BankAutomaticRow::fromRecord(r);
            // Only a debit takes money out: a kind stored as anything else books a transfer.
            order.OperationType = r.value(QStringLiteral("OperationType")).toInt() == code(AutomaticKind::Debit)
                                      ? AutomaticKind::Debit
                                      : AutomaticKind::Transfer;
            due.push_back(order);
        }
        for (const BankAutomaticRow& order : due) {
            const StandingOrderTerms terms{order.BeginDate, order.EndDate, order.Day, order.Frequency};
            if (!terms.activeOn(today_) || !accountTitles_.contains(order.Id_Bank)) {
                continue;
            }
            const std::vector<QDate> dates = dueOccurrences(terms, today_);
            if (dates.empty()) {
                continue;
            }
            const QSet<QDate> booked = bookedDates(order);
            const QString category = categories_.CategoryText(order.Id_Category, order.Id_SubCategory);
            for (const QDate& d : dates) {
                if (!booked.contains(d)) {
                    ledger_.InsertBankOperation(automaticOperation(order, d, category));
                    counted(order.Id_Bank);
                    ++result_.standingOrders;
                }
            }
        }
    }

    void schedule() {
        std::vector<BankScheduleRow> due;
        QSqlQuery q = db_.exec(
            QStringLiteral("SELECT * FROM BANKSCHEDULE WHERE Id_File=? AND Automatic<>0 AND Executed=0 "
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
            // An operation of the same account, date, texts and amount is this entry booked already
            // (typed by hand, say): it is not booked twice.
            if (alreadyBooked(o)) {
                continue;
            }
            db_.execute(QStringLiteral("UPDATE BANKSCHEDULE SET Executed=1 WHERE Id=?"), {entry.Id});
            ledger_.InsertBankOperation(o);
            counted(entry.Id_Bank);
            ++result_.scheduleEntries;
        }
    }

    AutomaticTasksResult result() const { return result_; }

private:
    QSet<QDate> bookedDates(const BankAutomaticRow& order) const {
        QSet<QDate> dates;
        QSqlQuery q = db_.exec(
            QStringLiteral("SELECT OperationDate FROM BANKOPERATION WHERE Id_Automatic=? AND Id_Bank=?"),
            {order.Id, order.Id_Bank});
        while (q.next()) {
            dates.insert(dateFrom(q.value(0)));
        }
        return dates;
    }

    bool alreadyBooked(const BankOperationRow& o) const {
        // Amounts are compared to the cent: a stored double need not be the typed one bit for bit.
        QSqlQuery q = db_.exec(
            QStringLiteral("SELECT 1 FROM BANKOPERATION WHERE Id_Bank=? AND OperationDate=? AND "
                           "IFNULL(Title,'')=? AND IFNULL(Reference,'')=? AND IFNULL(OperationType,'')=? "
                           "AND ABS(Amount-?)<0.005 LIMIT 1"),
            {o.Id_Bank, dateValue(o.OperationDate), o.Title, o.Reference, o.OperationType, o.Amount});
        return q.next();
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
    QHash<qint64, QString> accountTitles_; // the folder's accounts: only they receive operations
    AutomaticTasksResult result_;
};

} // namespace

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

AutomaticTasksResult BankAutomaticTasks(Ledger& ledger, qint64 folder, const QDate& today) {
    if (folder < 0 || !ledger.db().isOpen()) {
        return {};
    }
    // One transaction: the ledger tells the balances once it has committed, so a pass that fails
    // leaves nothing to put back.
    Transaction tr(ledger.db());
    Pass pass(ledger, folder, today);
    pass.standingOrders();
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
