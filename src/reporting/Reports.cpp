// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reporting/Reports.h"

#include "app/AppPaths.h"
#include "categories/Dashboard.h"
#include "data/Clock.h"
#include "data/DataModules.h"
#include "data/Database.h"
#include "data/Format.h"
#include "data/Session.h"
#include "exchange/TextCodec.h"
#include "reporting/BankIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

// Builds the requests for the printed reports and carries them out. A request is plain data plus
// optional callbacks; run() turns it into rows, from the report's SQL or from the request's own
// callback, and render() joins those rows with the layout and the variables. Both the SQL and the
// layout are found through file(), which puts a shipped copy in the user's folder on first use.
// The rows have to be read before rendering, since the currency symbol may depend on them.
const QString Reports::emptyText = QStringLiteral("Il n'y a pas d'enregistrements dans cette liste.");

namespace {

// A definition written with a Windows editor may be Windows-1252 or carry a byte-order mark.
QString readText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return TextCodec::decode(f.readAll());
}

} // namespace

QString Reports::file(const QString& name, const QString& suffix) const {
    // Only a plain report name: a definition never comes from outside the Reports folder.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]+$"));
    if (!plain.match(name).hasMatch()) {
        throw ReportError(QStringLiteral("Nom d'état invalide : %1").arg(name));
    }
    // Name and suffix are appended with no separator, so the Reports path must already end with
    // one.
    const QString path = paths_.reports() + name + suffix;
    if (!QFile::exists(path)) {
        const QString shipped = QStringLiteral(":/install/Reports/") + name + suffix;
        if (QFile::exists(shipped)) {
            // QFile::copy() does not create missing folders, so the folder has to exist first.
            QDir().mkpath(paths_.reports());
            if (QFile::copy(shipped, path)) {
                // A resource copies read-only; the copy is the user's to change, and private as the
                // rest of the data root.
                QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
            } else {
                // When the copy fails, the report is still read straight from the resource.
                return shipped;
            }
        }
    }
    // Reached without a file only when the name has no shipped counterpart either.
    if (!QFile::exists(path)) {
        throw ReportError(QStringLiteral("Le fichier de l'état est introuvable : %1").arg(path));
    }
    return path;
}

QStringList Reports::definition(const QString& name) const {
    QString text = readText(file(name, QStringLiteral(".rpt")));
    // Windows line ends are reduced first, or each line would carry a carriage return into the
    // SQL.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.split(QLatin1Char('\n'));
}

ReportLayout Reports::layout(const QString& name) const {
    return ReportLayout::parse(readText(file(name, QStringLiteral(".layout"))), name);
}

// The definition is read again on each call, so an edit to the file counts from the next run.
QString Reports::sql(const ReportRequest& r) const {
    return buildReportSql(definition(r.name), r.clauses);
}

ReportData Reports::run(const ReportRequest& r) const {
    ReportData data;
    // Rows given by the callback replace the query altogether: neither the clauses nor the binds
    // are used then.
    if (r.rows) {
        data = r.rows();
    } else {
        const QString statement = sql(r);
        QSqlQuery q = bank_.db().prepare(statement);
        for (auto it = r.binds.cbegin(); it != r.binds.cend(); ++it) {
            // A user's definition may leave a parameter out: only those it names are bound.
            const QRegularExpression used(QRegularExpression::escape(it.key()) + QStringLiteral("\\b"));
            // The word boundary keeps a name from matching a longer one: ":end" is not found in
            // ":endDate". The search runs on the completed statement, so parameters brought in by
            // the request's clauses are seen too.
            if (used.match(statement).hasMatch()) {
                q.bindValue(it.key(), it.value());
            }
        }
        Database::run(q);
        // The record describes the result's columns even when no row follows, so an empty report
        // still has its column names.
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i) {
            data.columns << rec.fieldName(i);
        }
        while (q.next()) {
            QVariantList row;
            row.reserve(rec.count());
            for (int i = 0; i < rec.count(); ++i) {
                row << q.value(i);
            }
            data.rows.push_back(std::move(row));
        }
    }
    // The computed columns are added to rows of either origin, but an empty result stays without
    // them.
    if (r.complete && !data.rows.empty()) {
        r.complete(data);
    }
    return data;
}

ReportRenderer Reports::render(const ReportRequest& r, ReportData data) const {
    ReportVariables vars;
    vars.title = r.title;
    // The symbol has to be worked out here, before data is moved into the renderer below.
    vars.currencySymbol = currencySymbol(r, data);
    vars.var1 = r.var1;
    vars.date = bank_.clock().today();
    return ReportRenderer(layout(r.name), std::move(data), vars);
}

QString Reports::currencySymbol(const ReportRequest& r, const ReportData& data) const {
    const Database& db = bank_.db();
    // Goes from the most specific source to the most general. An account whose lookup gives no
    // valid value falls through to the rows.
    if (r.account >= 0) {
        const QVariant v =
            db.value(QStringLiteral("SELECT CurrencySymbol FROM BANKACCOUNT WHERE Id=?"), {r.account});
        if (v.isValid()) {
            return Format::accountSymbol(v.toString());
        }
    }
    // Symbols are compared after Format::accountSymbol(), so stored values it turns into the same
    // symbol count as one.
    QSet<QString> symbols;
    // When the column is there, only the rows decide, even if there are none; the folder's
    // accounts are asked only when it is missing.
    if (const int c = data.column(QStringLiteral("CurrencySymbol")); c >= 0) {
        for (const QVariantList& row : data.rows) {
            symbols.insert(Format::accountSymbol(row.value(c).toString()));
        }
    } else {
        // The folder is the one the request binds as ":folder"; a request without that bind, such
        // as a dashboard, uses the session's.
        QSqlQuery q =
            db.exec(QStringLiteral("SELECT DISTINCT CurrencySymbol FROM BANKACCOUNT WHERE Id_File=?"),
                    {r.binds.value(QStringLiteral(":folder"), bank_.session().folderId())});
        while (q.next()) {
            symbols.insert(Format::accountSymbol(q.value(0).toString()));
        }
    }
    // Rows in € and € leave one symbol, which is used; € and $ leave two, and an empty set none,
    // so both cases take the session's symbol.
    return symbols.size() == 1 ? *symbols.cbegin() : bank_.session().currencySymbol;
}

// The keys in binds must match the parameter names in the clauses exactly, colon included; this
// holds for the other requests with clauses too.
ReportRequest Reports::statement(qint64 account, const QDate& begin, const QDate& end) {
    ReportRequest r;
    r.name = QStringLiteral("BankAcount");
    r.account = account;
    r.title = QStringLiteral("Relevé de compte du ") + Format::date(begin) + QStringLiteral(" au ") +
              Format::date(end);
    r.clauses.where = QStringLiteral("BANKACCOUNT.Id=:account AND BANKOPERATION.OperationDate>=:begin AND "
                                     "BANKOPERATION.OperationDate<=:end");
    // The id settles the order of operations booked on the same day.
    r.clauses.orderBy = QStringLiteral("BANKOPERATION.OperationDate, BANKOPERATION.Id ");
    r.binds = {{QStringLiteral(":account"), account},
               {QStringLiteral(":begin"), begin.toString(Qt::ISODate)},
               {QStringLiteral(":end"), end.toString(Qt::ISODate)}};
    return r;
}

// The kind sets the title, the filter and var1 together, so they cannot disagree. The account
// stays at -1, so the currency comes from the rows or the accounts of the bound folder.
ReportRequest Reports::automatic(qint64 folder, AutomaticKind kind) {
    ReportRequest r;
    r.name = QStringLiteral("BankAutomatic");
    r.title = kind == AutomaticKind::Debit ? QStringLiteral("Prélèvements automatiques") : QStringLiteral("Virements automatiques");
    r.clauses.where = QStringLiteral("BANKAUTOMATIC.Id_File=:folder AND BANKAUTOMATIC.OperationType=:kind");
    // FRENCH is not one of SQLite's built-in collations, so the connection must have it registered
    // before this statement is prepared.
    r.clauses.orderBy = QStringLiteral("BANKAUTOMATIC.Title COLLATE FRENCH");
    r.binds = {{QStringLiteral(":folder"), folder}, {QStringLiteral(":kind"), code(kind)}};
    r.var1 = code(kind);
    return r;
}

ReportRequest Reports::schedule(qint64 folder) {
    ReportRequest r;
    r.name = QStringLiteral("BankSchedule");
    r.clauses.where = QStringLiteral("BANKSCHEDULE.Id_File=:folder");
    // Entries are grouped by their Executed value first; dates run in order only within each
    // group.
    r.clauses.orderBy = QStringLiteral("BANKSCHEDULE.Executed, BANKSCHEDULE.OperationDate");
    r.binds = {{QStringLiteral(":folder"), folder}};
    return r;
}

ReportRequest Reports::chequeNote(qint64 account) {
    ReportRequest r;
    r.name = QStringLiteral("BankChequeNote");
    r.account = account;
    r.title = QStringLiteral("Bordereau de remise de chèques");
    // Keeps the account's incoming cheques that are not yet checked. The type is bound as text, so
    // it must equal the stored value, accent included.
    r.clauses.where = QStringLiteral("BANKACCOUNT.Id=:account AND BANKOPERATION.OperationType=:type AND "
                                     "BANKOPERATION.Amount>0 AND BANKOPERATION.Checked=0");
    r.clauses.orderBy = QStringLiteral("BANKOPERATION.OperationDate");
    r.binds = {{QStringLiteral(":account"), account}, {QStringLiteral(":type"), QStringLiteral("Chèque")}};
    return r;
}

ReportRequest Reports::rib(qint64 account) {
    ReportRequest r;
    r.name = QStringLiteral("BankRib");
    r.account = account;
    r.title = QStringLiteral("Relevé d'identité bancaire");
    r.clauses.where = QStringLiteral("BANKACCOUNT.Id=:account");
    r.binds = {{QStringLiteral(":account"), account}};
    // A wrong key or IBAN is printed with a warning in place of being handed over as it stands.
    r.complete = [](ReportData& d) {
        // Both computed columns read fields by name, so the report's SQL has to select IBAN and
        // the four bank code fields under these names.
        d.addColumn(QStringLiteral("IbanGrouped"),
                    [&](int i) { return BankIdentity::groupIban(d.value(i, QStringLiteral("IBAN")).toString()); });
        d.addColumn(QStringLiteral("RibWarning"), [&](int i) {
            const QString bank = d.value(i, QStringLiteral("BankCode")).toString();
            const QString counter = d.value(i, QStringLiteral("BankCounterNumber")).toString();
            const QString number = d.value(i, QStringLiteral("BankAccountNumber")).toString();
            const QString key = d.value(i, QStringLiteral("BankRibKey")).toString();
            const QString iban = d.value(i, QStringLiteral("IBAN")).toString();
            QStringList warnings;
            // Four blank fields mean no RIB was entered and give no warning; as soon as one is
            // filled, all four are checked together.
            if (!(bank + counter + number + key).trimmed().isEmpty() &&
                !BankIdentity::ribKeyValid(bank, counter, number, key)) {
                warnings << QStringLiteral("la clé RIB ne correspond pas aux codes et au numéro de compte");
            }
            if (!iban.trimmed().isEmpty() && !BankIdentity::ibanValid(iban)) {
                warnings << QStringLiteral("l'IBAN est invalide (clé de contrôle incorrecte)");
            }
            // If both checks fail, the two messages are joined by " ; " behind a single "ATTENTION
            // : ". With no warning the column is still there, holding an empty string.
            return warnings.isEmpty() ? QString()
                                      : QStringLiteral("ATTENTION : ") + warnings.join(QStringLiteral(" ; ")) +
                                            QStringLiteral(". Vérifiez ces coordonnées auprès de votre banque.");
        });
    };
    return r;
}

ReportRequest Reports::dashboard(const DashboardParams& p) const {
    ReportRequest r;
    r.name = QStringLiteral("BankBudget");
    r.account = p.account;
    r.title = Dashboard::title(p.categoryType);
    r.var1 = p.year;
    // The parameters are captured by value, but bank and paths by reference to the objects Reports
    // was given. The request may therefore outlive this Reports, but not those two. The query runs
    // when the callback is called, not when the request is built.
    r.rows = [&bank = bank_, &paths = paths_, p] {
        const std::vector<DashboardRow> rows = Dashboard(bank, paths).query(p);
        const DashboardFigures f = Dashboard::figures(rows, p.categoryType);
        QString account = QStringLiteral("Tous les comptes");
        if (p.account >= 0) {
            if (const auto a = bank.bankAccount(p.account)) {
                account = a->Title;
            }
        }
        ReportData d;
        // The names follow the order of the values pushed for each row below; changing one list
        // means changing the other.
        d.columns = {QStringLiteral("Title"),    QStringLiteral("EstimatedValue"), QStringLiteral("EstimatedShare"),
                     QStringLiteral("RealValue"), QStringLiteral("RealShare"),      QStringLiteral("Difference"),
                     QStringLiteral("Period"),   QStringLiteral("Account")};
        for (const DashboardRow& row : rows) {
            // Any level other than 0 gets the same four spaces, however deep it is.
            const QString indent = row.Level != 0 ? QStringLiteral("    ") : QString();
            d.rows.push_back({indent + row.Title, row.EstimatedValue, f.estimatedShare(row), row.RealValue,
                              f.realShare(row), f.difference(row), Dashboard::period(p), account});
        }
        return d;
    };
    // Gets the parameters, not the rows of an earlier run(), so it can be called without one; the
    // same lifetime rule applies to bank and paths.
    r.csv = [&bank = bank_, &paths = paths_, p](const QString& path) { return Dashboard(bank, paths).writeCsv(p, path); };
    return r;
}
