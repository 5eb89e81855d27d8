// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/Money.h"
#include "legacyimport/Readers.h"
#include "legacyimport/XmlInput.h"

#include <QHash>
#include <algorithm>

#include <cmath>

namespace legacy {

namespace {

// HomeBank counts days from 1 January of year 1 (day 1), as GLib does.
constexpr qint64 julianOffset = 1721425;
// Day numbers beyond this are not dates (the year 2200 is near day 803 500).
constexpr qint64 lastDay = 1000000;

// A chain of categories deeper than this is a damaged file: HomeBank itself keeps two levels.
constexpr int maxCategoryDepth = 16;
// Periods and counts beyond these are not a household's standing orders.
constexpr qint64 maxEvery = 1200, maxOccurrences = 100000;

// Transaction status and flags of the file format.
constexpr int statusCleared = 1, statusReconciled = 2;
// "Void" was 4 until HomeBank 5.9 (data version 50900) made it 3, which had been "remind".
constexpr int statusOldVoid = 4, statusVoid = 3;
constexpr qint64 dataVersionNewStatus = 50900;
constexpr int flagOldValid = 1;   // "reconciled" in files of HomeBank 4 and older
constexpr int flagScheduled = 4;  // a template that the scheduler runs, until HomeBank 5.9
constexpr int flagLimit = 128;    // its count of occurrences is kept, until HomeBank 5.9
// From HomeBank 5.9 a template says these in its own recurrence flags.
constexpr int recurs = 1, recurLimited = 2, recurRelative = 4;
constexpr int paymodeCheck = 2, paymodeOldInternalTransfer = 5;
constexpr int categoryIncome = 2; // the category's flag for income
constexpr int accountClosed = 2;  // the account's flag for a closed account

QString paymodeText(qint64 mode) {
    switch (mode) {
    case 1:
    case 6:
        return QStringLiteral("Carte bancaire");
    case paymodeCheck:
        return QStringLiteral("Chèque");
    case 3:
        return QStringLiteral("Espèces");
    case 4:
    case paymodeOldInternalTransfer:
        return QStringLiteral("Virement");
    case 7:
        return QStringLiteral("Ordre permanent");
    case 8:
        return QStringLiteral("Paiement électronique");
    case 9:
        return QStringLiteral("Dépôt");
    case 10:
        return QStringLiteral("Frais bancaires");
    case 11:
        return QStringLiteral("Prélèvement");
    case 12:
        return QStringLiteral("Paiement mobile");
    default:
        return {};
    }
}

QString accountKindText(qint64 type) {
    switch (type) {
    case 1:
        return QStringLiteral("Banque");
    case 2:
        return QStringLiteral("Espèces");
    case 3:
        return QStringLiteral("Actif");
    case 4:
        return QStringLiteral("Carte de crédit");
    case 5:
        return QStringLiteral("Passif");
    case 6:
        return QStringLiteral("Compte chèques");
    case 7:
        return QStringLiteral("Épargne");
    default:
        return {};
    }
}

QString unitText(qint64 unit) {
    switch (unit) {
    case 0:
        return QStringLiteral("jour");
    case 1:
        return QStringLiteral("semaine");
    case 3:
        return QStringLiteral("an");
    default:
        return QStringLiteral("mois");
    }
}

// An operation as the file states it, before its references are resolved.
struct RawOperation {
    qint64 line = 0;
    qint64 date = 0;
    double amount = 0;
    qint64 account = 0, dstAccount = 0, paymode = 0, status = 0, flags = 0, payee = 0, category = 0, kxfer = 0;
    QString memo, info, scat, samt, smem;
    bool hasStatus = false;
};

struct RawScheduled {
    qint64 line = 0;
    double amount = 0;
    qint64 account = 0, dstAccount = 0, paymode = 0, payee = 0, category = 0;
    qint64 nextDate = 0, every = 1, unit = 2, limit = 0;
    bool limited = false, relative = false;
    QString memo;
};

class HomeBankReader {
public:
    explicit HomeBankReader(const XmlDocument& document) : in_(document, QStringLiteral("HomeBank"), QStringLiteral(".xhb")) {}

    LegacyFile read() {
        const QString root = in_.readRoot();
        if (root != QLatin1String("homebank")) {
            in_.notThisFormat(root.isEmpty() ? QStringLiteral("il ne contient pas de XML lisible")
                                             : QStringLiteral("son élément principal est « %1 » au lieu de "
                                                              "« homebank »")
                                                   .arg(root));
        }
        file_.format = FileFormat::HomeBank;
        file_.programName = QStringLiteral("HomeBank");
        file_.version = in_.text("v");
        dataVersion_ = in_.integer("d");
        version_ = file_.version.toDouble();
        // HomeBank reads a missing version as 0.1 and "5.0", once written by mistake, as 1.0.
        if (version_ <= 0) {
            version_ = 0.1;
        } else if (version_ == 5.0) {
            version_ = 1.0;
        }
        // Files of HomeBank before 0.2 numbered their first account 0, which is written as no key.
        firstAccountKey_ = version_ <= 0.1 ? 0 : -1;
        while (in_.nextRecord()) {
            const QStringView n = in_.name();
            if (n == QLatin1String("properties")) {
                file_.title = in_.text("title");
                baseCurrencyKey_ = in_.integer("curr");
            } else if (n == QLatin1String("cur")) {
                readCurrency();
            } else if (n == QLatin1String("account")) {
                readAccount();
            } else if (n == QLatin1String("pay")) {
                payees_.insert(key(), in_.text("name"));
                file_.payees << in_.text("name");
            } else if (n == QLatin1String("cat")) {
                readCategory();
            } else if (n == QLatin1String("fav")) {
                readScheduled();
            } else if (n == QLatin1String("ope")) {
                readOperation();
            }
        }
        resolveCategories();
        file_.baseCurrency = currencies_.value(baseCurrencyKey_, -1);
        for (size_t i = 0; i < file_.accounts.size(); ++i) {
            file_.accounts[i].currency = currencies_.value(accountCurrencyKeys_[i], file_.baseCurrency);
        }
        for (const RawOperation& o : operations_) {
            addOperation(o);
        }
        for (const RawScheduled& s : scheduled_) {
            addScheduled(s);
        }
        return std::move(file_);
    }

private:
    qint64 key(qint64 otherwise = -1) const {
        const qint64 k = in_.integer("key", otherwise);
        if (k < 0) {
            in_.damaged(QStringLiteral("un élément « %1 » n'a pas de clé").arg(in_.name()));
        }
        return k;
    }

    void readCurrency() {
        const qint64 k = key();
        currencies_.insert(k, static_cast<int>(file_.currencies.size()));
        file_.currencies.push_back({in_.text("iso"), in_.text("name"), in_.text("symb")});
    }

    void readAccount() {
        const qint64 k = key(firstAccountKey_);
        if (accounts_.contains(k)) {
            in_.damaged(QStringLiteral("deux comptes portent la clé %1").arg(k));
        }
        Account a;
        a.name = in_.text("name").trimmed();
        if (a.name.isEmpty()) {
            a.name = QStringLiteral("Compte %1").arg(k);
        }
        a.number = in_.text("number");
        a.bankName = in_.text("bankname");
        a.notes = in_.text("notes");
        a.initial = in_.amount("initial");
        a.kind = accountKindText(in_.integer("type"));
        a.closed = (in_.integer("flags") & accountClosed) != 0;
        accounts_.insert(k, static_cast<int>(file_.accounts.size()));
        accountCurrencyKeys_.push_back(in_.integer("curr", -1));
        file_.accounts.push_back(a);
    }

    void readCategory() {
        const qint64 k = key();
        if (categories_.contains(k)) {
            in_.damaged(QStringLiteral("deux catégories portent la clé %1").arg(k));
        }
        Category c;
        c.name = in_.text("name");
        c.income = (in_.integer("flags") & categoryIncome) != 0;
        categories_.insert(k, static_cast<int>(file_.categories.size()));
        categoryParents_.push_back(in_.integer("parent"));
        file_.categories.push_back(c);
    }

    void readScheduled() {
        const qint64 flags = in_.integer("flags");
        const qint64 recurring = in_.integer("recflg");
        // Other entries of this list are templates for typing, not operations that come back.
        if ((flags & flagScheduled) == 0 && (recurring & recurs) == 0) {
            return;
        }
        RawScheduled s;
        s.line = in_.line();
        s.amount = in_.amount("amount");
        s.account = in_.integer("account");
        s.dstAccount = in_.integer("dst_account");
        s.paymode = in_.integer("paymode");
        s.payee = in_.integer("payee");
        s.category = in_.integer("category");
        s.nextDate = in_.integer("nextdate");
        s.every = in_.integer("every", 1);
        s.unit = in_.integer("unit", 2);
        s.limit = in_.integer("limit");
        s.limited = (flags & flagLimit) != 0 || (recurring & recurLimited) != 0;
        s.relative = (recurring & recurRelative) != 0;
        s.memo = memo();
        scheduled_.push_back(s);
    }

    void readOperation() {
        RawOperation o;
        o.line = in_.line();
        if (!in_.has("date") || (!in_.has("account") && firstAccountKey_ < 0)) {
            in_.damaged(QStringLiteral("une opération n'a pas de date ou pas de compte"));
        }
        o.date = in_.integer("date");
        o.amount = in_.amount("amount");
        o.account = in_.integer("account", firstAccountKey_);
        o.dstAccount = in_.integer("dst_account");
        o.paymode = in_.integer("paymode");
        o.status = in_.integer("st");
        o.hasStatus = in_.has("st");
        o.flags = in_.integer("flags");
        o.payee = in_.integer("payee");
        o.category = in_.integer("category");
        o.kxfer = in_.integer("kxfer");
        o.memo = memo();
        o.info = in_.text("info");
        o.scat = in_.text("scat");
        o.samt = in_.text("samt");
        o.smem = in_.text("smem");
        if (!date(o.date).isValid()) {
            in_.damaged(QStringLiteral("la date %1 d'une opération n'est pas une date").arg(o.date));
        }
        operations_.push_back(std::move(o));
    }

    // The memo is "wording" in every file HomeBank has written; "memo" is read too, its name inside
    // the program.
    QString memo() const { return in_.has("wording") ? in_.text("wording") : in_.text("memo"); }

    static QDate date(qint64 julian) {
        if (julian < 1 || julian > lastDay) {
            return {};
        }
        const QDate d = QDate::fromJulianDay(julian + julianOffset);
        return d.isValid() && d.year() >= 1800 && d.year() <= 2200 ? d : QDate();
    }

    void resolveCategories() {
        for (size_t i = 0; i < file_.categories.size(); ++i) {
            const qint64 p = categoryParents_[i];
            file_.categories[i].parent = p > 0 ? categories_.value(p, -1) : -1;
        }
        // A hostile file could make a category its own ancestor, or chain a million of them: each walk
        // up stops at a few levels, which keeps the check linear.
        for (size_t i = 0; i < file_.categories.size(); ++i) {
            int c = static_cast<int>(i);
            for (int depth = 0; c >= 0; ++depth) {
                c = file_.categories[static_cast<size_t>(c)].parent;
                if (c == static_cast<int>(i)) {
                    throw LegacyError(QStringLiteral("Le fichier HomeBank (.xhb) est endommagé : la catégorie "
                                                     "« %1 » est sa propre parente.")
                                          .arg(file_.categories[i].name));
                }
                if (depth >= maxCategoryDepth) {
                    throw LegacyError(QStringLiteral("Le fichier HomeBank (.xhb) est endommagé : la catégorie "
                                                     "« %1 » a plus de %2 niveaux de parents.")
                                          .arg(file_.categories[i].name)
                                          .arg(maxCategoryDepth));
                }
            }
        }
    }

    int category(qint64 k) const { return k > 0 ? categories_.value(k, -1) : -1; }

    void addOperation(const RawOperation& o) {
        const int account = accounts_.value(o.account, -1);
        if (account < 0) {
            file_.warnings << QStringLiteral("Ligne %1 : opération sur un compte inconnu (clé %2), non reprise.")
                                  .arg(o.line)
                                  .arg(o.account);
            ++file_.unknownAccount;
            return;
        }
        if (o.status == (dataVersion_ >= dataVersionNewStatus ? statusVoid : statusOldVoid)) {
            ++file_.voidSkipped;
            return;
        }
        Operation op;
        op.account = account;
        op.date = date(o.date);
        op.amount = o.amount;
        op.payee = payees_.value(o.payee);
        op.memo = o.memo;
        op.number = o.info;
        op.type = paymodeText(o.paymode);
        // Before the status of HomeBank 5, a flag said "reconciled".
        op.checked = o.status == statusCleared || o.status == statusReconciled ||
                     (version_ < 1.0 && !o.hasStatus && (o.flags & flagOldValid));
        op.category = category(o.category);
        // Only a transfer names another account; the oldest files number their first account 0.
        const int other = accounts_.value(o.dstAccount, -1);
        if (other >= 0 && other != account && (o.kxfer > 0 || o.paymode == paymodeOldInternalTransfer)) {
            op.transferAccount = other;
            op.type = QStringLiteral("Virement");
        }
        if (o.scat.isEmpty() && o.samt.isEmpty()) {
            file_.operations.push_back(op);
            return;
        }
        addSplit(o, op);
    }

    // A split becomes one operation per line with the line's category and memo; if the lines do not add
    // up to the operation, the rest is booked without a category so the account keeps its balance.
    void addSplit(const RawOperation& o, const Operation& whole) {
        const QString separator = QStringLiteral("||");
        const QStringList cats = o.scat.split(separator);
        const QStringList amounts = o.samt.split(separator);
        const QStringList memos = o.smem.split(separator);
        if (cats.size() != amounts.size()) {
            throw LegacyError(QStringLiteral("Le fichier HomeBank (.xhb) est endommagé, ligne %1 : une opération "
                                             "ventilée a %2 catégories pour %3 montants.")
                                  .arg(o.line)
                                  .arg(cats.size())
                                  .arg(amounts.size()));
        }
        MoneySum sum;
        for (qsizetype i = 0; i < amounts.size(); ++i) {
            Operation line = whole;
            if (!parseAmount(amounts[i], &line.amount)) {
                throw LegacyError(QStringLiteral("Le fichier HomeBank (.xhb) est endommagé, ligne %1 : le "
                                                 "montant « %2 » d'une ventilation est illisible.")
                                      .arg(o.line)
                                      .arg(amounts[i]));
            }
            bool ok = false;
            const qint64 k = cats[i].trimmed().toLongLong(&ok);
            line.category = ok ? category(k) : -1;
            const QString memo = i < memos.size() ? memos[i] : QString();
            line.memo = memo.isEmpty() || memo == QLatin1String("(null)") ? whole.memo : memo;
            sum += line.amount;
            file_.operations.push_back(line);
        }
        addSplitRest(file_, whole, sum.value(), o.line);
    }

    void addScheduled(const RawScheduled& r) {
        Scheduled s;
        s.account = accounts_.value(r.account, -1);
        // A transfer names the other account, or, in the oldest files where the first account is 0, says
        // it by its payment mode.
        const bool named = r.dstAccount > 0 || r.paymode == paymodeOldInternalTransfer;
        const int other = named ? accounts_.value(r.dstAccount, -1) : -1;
        s.transferAccount = other != s.account ? other : -1;
        s.payee = payees_.value(r.payee);
        s.memo = r.memo;
        s.type = s.transferAccount >= 0 ? QStringLiteral("Virement") : paymodeText(r.paymode);
        s.amount = r.amount;
        s.category = category(r.category);
        s.next = date(r.nextDate);
        s.every = static_cast<int>(std::clamp<qint64>(r.every, 1, maxEvery));
        s.unit = unitText(r.unit);
        // HomeBank counts the remaining occurrences when its "limit" flag is on.
        s.remaining = r.limited ? static_cast<int>(std::clamp<qint64>(r.limit, 0, maxOccurrences)) : -1;
        s.weekdayOfMonth = r.relative;
        file_.scheduled.push_back(s);
    }

    XmlInput in_;
    LegacyFile file_;
    double version_ = 0;
    qint64 dataVersion_ = 0;
    qint64 firstAccountKey_ = -1;
    qint64 baseCurrencyKey_ = -1;
    QHash<qint64, int> currencies_, accounts_, categories_;
    QHash<qint64, QString> payees_;
    std::vector<qint64> accountCurrencyKeys_, categoryParents_;
    std::vector<RawOperation> operations_;
    std::vector<RawScheduled> scheduled_;
};

} // namespace

LegacyFile readHomeBank(const XmlDocument& document) {
    return HomeBankReader(document).read();
}

} // namespace legacy
