// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exchange/Camt.h"

#include "data/Money.h"
#include "exchange/XmlBounds.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>

namespace Camt {

namespace {

using Statement::StatementError;

// Turns an XML bank statement into accounts and lines in one pass over the token stream, without
// building a tree. Reader keeps the path of open elements and the text gathered since the last
// tag; when an element closes, its text goes to the entry, balance or statement being read, chosen
// by its name and its place in the path. Values stay raw text until their entry or statement
// closes, and are converted and checked then. A malformed document throws and yields nothing,
// while an unreadable entry is listed in the file's unreadable lines and reading goes on.
constexpr int maxValueLength = 65536;

[[noreturn]] void refuse(qint64 line, const QString& what) {
    // The exception leaves readCamt before its File is returned, so entries already read are
    // dropped too, as the message says. The text goes in last: it can quote the file, and a "%1"
    // in it would be filled by a later arg().
    throw StatementError(QStringLiteral("Le fichier camt est refusé à la ligne %1 : %2. Rien n'a été importé.")
                             .arg(line)
                             .arg(what));
}

// "2027-01-03", "2027-01-03T10:15:00+01:00": the date written, whatever the zone.
QDate isoDate(const QString& v) {
    // Both forms begin with the same ten characters, so cutting there keeps the day as written. A
    // year outside 1900 to 2099 gives the same null date as unreadable text, so callers need one
    // isValid() test.
    const QDate d = QDate::fromString(v.left(10), Qt::ISODate);
    return d.isValid() && d.year() >= 1900 && d.year() <= 2099 ? d : QDate();
}

// Accepts an unsigned decimal with a point: "1250.5" gives 1250.5, while "-3.00", "1,250.50" and
// an empty text give nullopt. The sign comes from CdtDbtInd and is applied by the caller.
std::optional<double> camtAmount(const QString& v) {
    static const QRegularExpression form(QStringLiteral("^\\d{1,15}(\\.\\d{1,5})?$"));
    if (!form.match(v).hasMatch()) {
        return std::nullopt;
    }
    return v.toDouble();
}

// Amounts for the French warnings: 1234.5 is written "1234,50".
QString money(double v) {
    return QString::number(v, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

// One entry (Ntry) as it is read.
struct Entry {
    qint64 line = 0;
    QString amount, sign, reversal, bookingDate, valueDate, reference, txReference, additional;
    QStringList remittance;
    QString debtor, creditor;
};

// One balance (Bal) as it is read.
struct Bal {
    // Raw text as the elements gave it; balance() converts it once the statement closes.
    QString code, amount, sign, date;
};

// One statement (Stmt, or Rpt in camt.052).
struct Stmt {
    qint64 line = 0;
    QString iban, otherId, currency;
    std::vector<Bal> balances;
    // Collects the finished entries as they close; the identity, currency and balances are filled
    // in by finishStatement().
    Statement::Account account;
};

// A small state machine: start() opens a statement, entry or balance, end() files each closed
// element's text and finishes what closes. The File is held by reference and must outlive the
// reader.
class Reader {
public:
    Reader(const QByteArray& bytes, Statement::File& file) : xml_(bytes), file_(file) {}

    void run() {
        bool rootSeen = false;
        while (!xml_.atEnd()) {
            const auto token = xml_.readNext();
            // Refused as soon as it is met, before any element of the document is read.
            if (token == QXmlStreamReader::DTD) {
                refuse(xml_.lineNumber(), QStringLiteral("déclaration de type de document (refusée)"));
            }
            if (token == QXmlStreamReader::EntityReference) {
                refuse(xml_.lineNumber(), QStringLiteral("référence d'entité « %1 » (refusée)").arg(xml_.name()));
            }
            if (token == QXmlStreamReader::StartElement) {
                if (!rootSeen) {
                    rootSeen = true;
                    if (xml_.name() != u"Document" && !xml_.namespaceUri().contains(u"camt.05")) {
                        refuse(xml_.lineNumber(), QStringLiteral("ce n'est pas un relevé camt (élément « %1 »)").arg(xml_.name()));
                    }
                }
                start();
            } else if (token == QXmlStreamReader::EndElement) {
                end();
            } else if (token == QXmlStreamReader::Characters && !path_.empty()) {
                // One value can arrive as several Characters tokens, hence the appending. The size
                // is tested before the append, so text_ never grows past the limit.
                if (text_.size() + xml_.text().size() > maxValueLength) {
                    refuse(xml_.lineNumber(), QStringLiteral("une valeur dépasse %1 caractères").arg(maxValueLength));
                }
                text_ += xml_.text();
            }
        }
        // atEnd() is also true after a parse error, so the loop ends the same way for a broken or
        // truncated document. The error has to be tested here, before the absence of a statement
        // is blamed.
        if (xml_.hasError()) {
            refuse(xml_.lineNumber(), QStringLiteral("XML mal formé (%1)").arg(xml_.errorString()));
        }
        if (!sawStatement_) {
            refuse(xml_.lineNumber(), QStringLiteral("aucun relevé (Stmt ou Rpt) dans le document"));
        }
    }

private:
    // The current element is the last of the path: its parent is the one before.
    bool parentIs(const char16_t* name) const { return path_.size() > 1 && path_[path_.size() - 2] == name; }
    // Looks at the whole path, the current element included, and compares full names: "Dbtr"
    // matches neither "UltmtDbtr" nor "DbtrAcct".
    bool within(const char16_t* name) const { return std::find(path_.begin(), path_.end(), name) != path_.end(); }

    void start() {
        const QString name = xml_.name().toString();
        path_.push_back(name);
        // Drops the white space between the parent's tag and this one, so that a value holds the
        // text of its own element.
        text_.clear();
        if ((name == u"Stmt" || name == u"Rpt") && (parentIs(u"BkToCstmrStmt") || parentIs(u"BkToCstmrAcctRpt"))) {
            sawStatement_ = true;
            stmt_ = Stmt{};
            stmt_.line = xml_.lineNumber();
            inStmt_ = true;
            // A statement opened inside an unclosed entry or balance of the one before starts afresh.
            inEntry_ = inBal_ = false;
        } else if (inStmt_ && name == u"Ntry" && (parentIs(u"Stmt") || parentIs(u"Rpt"))) {
            entry_ = Entry{};
            entry_.line = xml_.lineNumber();
            inEntry_ = true;
        } else if (inStmt_ && name == u"Bal" && !inEntry_) {
            stmt_.balances.emplace_back();
            inBal_ = true;
        }
    }

    // Files the text first, then closes what the element ends. The path is popped last because
    // parentIs() and within() still need the closing element at its end.
    void end() {
        const QString name = path_.back();
        const QString value = text_.trimmed();
        text_.clear();
        if (inEntry_) {
            entryValue(name, value);
        } else if (inBal_ && !stmt_.balances.empty()) {
            Bal& b = stmt_.balances.back();
            // For Bal/Dt/Dt the inner Dt closes first and sets the date; the outer one then closes
            // with empty text and is kept out by the isEmpty() test.
            if (name == u"Cd" && within(u"Tp")) b.code = value;
            else if (name == u"Amt" && parentIs(u"Bal")) b.amount = value;
            else if (name == u"CdtDbtInd" && parentIs(u"Bal")) b.sign = value;
            else if ((name == u"Dt" || name == u"DtTm") && within(u"Dt") && b.date.isEmpty()) b.date = value;
        } else if (inStmt_) {
            // Svcr, the bank holding the account, can carry an Othr/Id of its own inside Acct;
            // without the exclusion it would replace the account's number.
            if (name == u"IBAN" && within(u"Acct")) stmt_.iban = value;
            else if (name == u"Id" && parentIs(u"Othr") && within(u"Acct") && !within(u"Svcr")) stmt_.otherId = value;
            else if (name == u"Ccy" && parentIs(u"Acct")) stmt_.currency = value;
        }
        if (name == u"Ntry" && inEntry_) {
            inEntry_ = false;
            finishEntry();
        } else if (name == u"Bal" && inBal_) {
            inBal_ = false;
        } else if ((name == u"Stmt" || name == u"Rpt") && inStmt_ && !inEntry_) {
            inStmt_ = false;
            finishStatement();
        }
        path_.pop_back();
    }

    // Amt, CdtDbtInd and the like occur again in the transaction details below an entry, so those
    // of the entry are taken when their parent is Ntry itself. For an entry grouping several
    // transactions, the party names and the transaction reference keep the first value found,
    // while the remittance texts accumulate.
    void entryValue(const QString& name, const QString& value) {
        Entry& e = entry_;
        const bool direct = parentIs(u"Ntry");
        if (name == u"Amt" && direct) e.amount = value;
        else if (name == u"CdtDbtInd" && direct) e.sign = value;
        else if (name == u"RvslInd" && direct) e.reversal = value;
        else if ((name == u"Dt" || name == u"DtTm") && parentIs(u"BookgDt") && e.bookingDate.isEmpty()) e.bookingDate = value;
        else if ((name == u"Dt" || name == u"DtTm") && parentIs(u"ValDt") && e.valueDate.isEmpty()) e.valueDate = value;
        else if (name == u"AcctSvcrRef" && direct) e.reference = value;
        else if (name == u"AcctSvcrRef" && e.txReference.isEmpty()) e.txReference = value;
        else if (name == u"AddtlNtryInf" && direct) e.additional = value;
        else if (name == u"Ustrd" && within(u"RmtInf") && !value.isEmpty()) e.remittance << value;
        else if (name == u"Ref" && within(u"CdtrRefInf") && !value.isEmpty()) e.remittance << value;
        else if (name == u"Nm" && within(u"RltdPties")) {
            // 001.02 to 001.07 write Dbtr/Nm, 001.08 Dbtr/Pty/Nm; the ultimate parties come second.
            if (within(u"Dbtr") && e.debtor.isEmpty()) e.debtor = value;
            else if (within(u"Cdtr") && e.creditor.isEmpty()) e.creditor = value;
        }
    }

    // Checks amount, direction and date in that order and reports the first that fails. A rejected
    // entry is not in the account's lines, so the sum in finishStatement() lacks it and a balance
    // warning can follow.
    void finishEntry() {
        const Entry& e = entry_;
        const int line = static_cast<int>(std::min<qint64>(e.line, INT_MAX));
        const auto amount = camtAmount(e.amount);
        // The value date stands in when there is no booking date. A booking date that is present
        // but unreadable is not replaced: the entry is rejected.
        const QDate date = isoDate(e.bookingDate.isEmpty() ? e.valueDate : e.bookingDate);
        if (!amount) {
            file_.unreadable.push_back({line, QStringLiteral("montant illisible « %1 »").arg(e.amount)});
            return;
        }
        if (e.sign != u"CRDT" && e.sign != u"DBIT") {
            file_.unreadable.push_back({line, QStringLiteral("sens illisible « %1 » (CdtDbtInd)").arg(e.sign)});
            return;
        }
        if (!date.isValid()) {
            file_.unreadable.push_back({line, QStringLiteral("date illisible « %1 »").arg(e.bookingDate)});
            return;
        }
        Statement::Line l;
        l.sourceLine = line;
        l.date = date;
        l.valueDate = isoDate(e.valueDate);
        // The direction is CdtDbtInd's, a reversal's too: its original went the other way, and the
        // statement's balances count it as it stands.
        const bool credit = e.sign == u"CRDT";
        l.amount = credit ? *amount : -*amount;
        l.reversal = e.reversal.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        l.bankReference = !e.reference.isEmpty() ? e.reference : e.txReference;
        // The other party: who paid a credit, who was paid by a debit.
        l.counterparty = credit ? e.debtor : e.creditor;
        // With one party named, that name is used whichever side it was written on.
        if (l.counterparty.isEmpty()) {
            l.counterparty = credit ? e.creditor : e.debtor;
        }
        const QString remittance = e.remittance.join(QLatin1Char(' ')).simplified();
        if (!l.counterparty.isEmpty()) {
            l.label = l.counterparty;
            l.memo = !remittance.isEmpty() ? remittance : e.additional;
        } else if (!e.additional.isEmpty()) {
            l.label = e.additional;
            l.memo = remittance;
        } else {
            l.label = remittance;
        }
        // Happens without a counterparty when the additional information and the remittance say
        // the same thing. The test comes before the "Annulation" prefix is added, which would make
        // the two texts differ.
        if (l.memo == l.label) {
            l.memo.clear();
        }
        if (l.reversal) {
            l.label = QStringLiteral("Annulation : ") + l.label;
        }
        stmt_.account.lines.push_back(std::move(l));
    }

    // An unreadable amount leaves the balance unknown, which turns off the check in
    // finishStatement(). An unreadable date leaves it known with a null date.
    static Statement::Balance balance(const Bal& b) {
        Statement::Balance out;
        const auto amount = camtAmount(b.amount);
        if (amount) {
            out.known = true;
            out.amount = b.sign == u"DBIT" ? -*amount : *amount;
            out.date = isoDate(b.date);
        }
        return out;
    }

    // Settles the account's identity and balances, checks them, then joins the account to the
    // file. The check comes before the joining because it concerns this statement's own lines: an
    // opening of 100 with entries of +50 and -20 must close at 130.
    void finishStatement() {
        Statement::Account& a = stmt_.account;
        a.iban = stmt_.iban.remove(QLatin1Char(' ')).toUpper();
        if (a.iban.isEmpty()) {
            a.accountNumber = stmt_.otherId;
        }
        a.currency = stmt_.currency;
        // OPBD and CLBD on camt.053; a camt.052 report states the previous day's closing (PRCD) and an
        // interim balance (ITBD, ITAV) instead.
        for (const Bal& b : stmt_.balances) {
            // The order of the balances in the file does not matter: OPBD replaces a PRCD read
            // earlier, and a PRCD coming after a known OPBD is ignored. CLBD and ITBD work the
            // same way for the closing.
            if (b.code == u"OPBD" || (b.code == u"PRCD" && !a.opening.known)) a.opening = balance(b);
            else if (b.code == u"CLBD" || (b.code == u"ITBD" && !a.closing.known)) a.closing = balance(b);
        }
        if (a.opening.known && a.closing.known) {
            MoneySum sum;
            sum += a.opening.amount;
            for (const Statement::Line& l : a.lines) {
                sum += l.amount;
            }
            if (!sameMoney(sum.value(), a.closing.amount)) {
                file_.warnings << QStringLiteral("Le relevé du compte %1 (ligne %2) annonce un solde final de %3, mais son "
                                                 "solde initial et ses opérations donnent %4.")
                                      .arg(a.iban.isEmpty() ? a.accountNumber : a.iban)
                                      .arg(stmt_.line)
                                      .arg(money(a.closing.amount), money(sum.value()));
            }
        }
        // Statements of one account (a file of several days) join into one account of the file.
        for (Statement::Account& known : file_.accounts) {
            if (known.iban == a.iban && known.accountNumber == a.accountNumber) {
                for (Statement::Line& l : a.lines) {
                    known.lines.push_back(std::move(l));
                }
                if (!known.opening.known) {
                    known.opening = a.opening;
                }
                // The closing with the latest date wins, and on equal dates the one read last. A
                // null date sorts before the valid ones.
                if (a.closing.known && (!known.closing.known || a.closing.date >= known.closing.date)) {
                    known.closing = a.closing;
                }
                return;
            }
        }
        file_.accounts.push_back(std::move(a));
    }

    QXmlStreamReader xml_;
    Statement::File& file_;
    // Names of the open elements, root first; pushed by start() and popped by end().
    std::vector<QString> path_;
    QString text_;
    bool sawStatement_ = false, inStmt_ = false, inEntry_ = false, inBal_ = false;
    Stmt stmt_;
    Entry entry_;
};

} // namespace

// Looks for an XML or Document marker and for a camt name, both within the first 4096 bytes. The
// || operators bind tighter than the ?:, so the three markers together form the condition.
bool looksLikeCamt(const QByteArray& bytes) {
    const QByteArray head = bytes.left(4096);
    return head.contains("<?xml") || head.contains("<Document") || head.contains(":Document")
               ? head.contains("camt.053") || head.contains("camt.052") || head.contains("BkToCstmrStmt") ||
                     head.contains("BkToCstmrAcctRpt")
               : false;
}

Statement::File readCamt(const QByteArray& bytes) {
    // Runs before the parser is created, so a refusal here happens before any XML is read.
    XmlBounds::check(bytes, QStringLiteral("camt"));
    Statement::File file;
    file.format = Statement::Format::Camt;
    Reader reader(bytes, file);
    reader.run();
    return file;
}

} // namespace Camt
