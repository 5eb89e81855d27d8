// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Bench.h"
#include "BenchWindows.h"
#include "Synthetic.h"

#include "app/windows/TMainForm.h"
#include "exchange/windows/TImportStatement.h"
#include "ledger/Ledger.h"
#include "ui/windows/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>

#include <sqlite3.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The file dialog answers the statement; the preview is answered " &Ok" by drivePreview.
class StatementDialogs : public Dialogs {
public:
    void information(QWidget*, const QString& text) override { informations << text; }
    void error(QWidget*, const QString& text) override { errors << text; }
    bool confirm(QWidget*, const QString&) override { return true; }
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return file; }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&) override { return file; }
    std::optional<QString> askText(QWidget*, const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    bool openUrl(const QUrl&) override { return false; }
    bool choosePrinter(QWidget*, QPrinter&) override { return false; }

    QString file;
    QStringList informations, errors;
};

// One transaction of the statement as the floor holds it.
struct Row {
    std::string date, title, reference;
    double amount;
};

// A bank's OFX 1.x export: n transactions from 2031 on (the month after the account's twenty years),
// a few per day, with their FITID and the RIB of the account.
QByteArray makeOfx(int n, std::vector<Row>& rows) {
    static const char* const names[] = {"CB CARREFOUR MARKET", "PRLV SEPA EDF", "VIR SALAIRE", "CB SNCF INTERNET",
                                        "RETRAIT DAB", "CHEQUE", "CB BOULANGERIE", "PRLV FREE MOBILE"};
    QByteArray out = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nCHARSET:1252\r\n\r\n<OFX><BANKMSGSRSV1><STMTTRNRS>"
                     "<STMTRS><CURDEF>EUR<BANKACCTFROM><BANKID>30004<BRANCHID>00123<ACCTID>00012345678"
                     "</BANKACCTFROM><BANKTRANLIST>\r\n";
    out.reserve(static_cast<qsizetype>(n) * 120);
    rows.clear();
    rows.reserve(static_cast<size_t>(n));
    const QDate first(2031, 1, 1);
    for (int i = 0; i < n; ++i) {
        const QDate d = first.addDays(i / 40);
        const double amount = (i % 7 == 0 ? 1 : -1) * ((i * 37) % 100000) / 100.0 - 0.01;
        const QByteArray date = d.toString(QStringLiteral("yyyyMMdd")).toLatin1();
        const QByteArray text = QByteArray(names[i % 8]) + ' ' + QByteArray::number(i % 997);
        const QByteArray fitid = "F" + QByteArray::number(i);
        out += "<STMTTRN><TRNTYPE>OTHER<DTPOSTED>" + date + "<TRNAMT>" + QByteArray::number(amount, 'f', 2) +
               "<FITID>" + fitid + "<NAME>" + text + "</STMTTRN>\r\n";
        rows.push_back({d.toString(Qt::ISODate).toStdString(), text.toStdString(), fitid.toStdString(), amount});
    }
    out += "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n";
    return out;
}

// The floor: the same rows, already in memory, bulk-inserted in one transaction with their bank
// reference, and the balance moved once.
void rawInsert(sqlite3* db, qint64 folder, qint64 account, const std::vector<Row>& rows) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO BANKOPERATION (Id_File, Id_Bank, Title, OperationDate, OperationType, Reference, "
                       "Amount, Checked, Id_Category, Id_SubCategory, Category, Id_Automatic, BankReference, Id_Import) "
                       "VALUES (?, ?, ?, ?, '', '', ?, 0, -1, -1, '', -1, ?, 1)",
                       -1, &st, nullptr);
    double sum = 0;
    for (const Row& r : rows) {
        sqlite3_bind_int64(st, 1, folder);
        sqlite3_bind_int64(st, 2, account);
        sqlite3_bind_text(st, 3, r.title.data(), static_cast<int>(r.title.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 4, r.date.data(), static_cast<int>(r.date.size()), SQLITE_STATIC);
        sqlite3_bind_double(st, 5, r.amount);
        sqlite3_bind_text(st, 6, r.reference.data(), static_cast<int>(r.reference.size()), SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_reset(st);
        sum += r.amount;
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "UPDATE BANKACCOUNT SET EstimatedBalance=EstimatedBalance+? WHERE Id=?", -1, &st, nullptr);
    sqlite3_bind_double(st, 1, sum);
    sqlite3_bind_int64(st, 2, account);
    sqlite3_step(st);
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// Presses " &Ok" in the preview once it is up; *shown tells how many lines it showed.
void drivePreview(qint64* shown) {
    *shown = -1;
    bench::whenModal<TImportStatement>([shown](TImportStatement* w) {
        *shown = static_cast<qint64>(w->plan().targets.at(0).lines.size());
        w->Btn_Ok->click();
    });
}

qint64 rowsOf(Core& core, qint64 account, const char* where) {
    return core.db.scalar(QStringLiteral("SELECT COUNT(*) FROM BANKOPERATION WHERE Id_Bank=? AND %1").arg(QLatin1String(where)),
                          {account});
}

QString ms(double seconds) { return QString::number(seconds * 1000, 'f', 0); }

// ---- import_ofx: "Importer un relevé bancaire..." with a generated statement of n transactions into
// the account that holds n operations already: reading, matching against the account, the preview,
// the booking and the ledger's reload; the floor bulk-inserts the same rows into an empty account.
void statement(const bench::Options& o) {
    const int n = o.quick ? 20000 : 1000000;
    SyntheticShape shape;
    shape.operationsPerAccount = {n, 0};
    auto f = makeSyntheticFolder(shape);
    Core& core = *f->core;
    const qint64 account = f->accounts[0], floorAccount = f->accounts[1];

    StatementDialogs dialogs;
    WindowContext ctx = makeWindowContext(core, dialogs);
    const auto window = bench::openMainForm(core, ctx, f->folder);
    TMainForm& form = *window;
    Ledger& ledger = form.ledger();
    BankAccountRow row = *core.bank->bankAccount(account);
    row.BankCode = QStringLiteral("30004");
    row.BankCounterNumber = QStringLiteral("00123");
    row.BankAccountNumber = QStringLiteral("00012345678");
    ledger.saveBankAccount(row, false);
    core.session.setAccount(account);
    ledger.RefreshBankAccount(account);

    std::vector<Row> rows;
    const QByteArray bytes = makeOfx(n, rows);
    dialogs.file = f->dir->filePath(QStringLiteral("releve.ofx"));
    {
        QFile out(dialogs.file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
            bench::report(QStringLiteral("import_ofx"), 0, QStringLiteral("FAIL the statement cannot be written"));
            return;
        }
    }
    const qint64 before = rowsOf(core, account, "Id_Automatic<>-99");
    double expected = 0;
    for (const Row& r : rows) {
        expected += r.amount;
    }
    const double balanceBefore = core.bank->bankAccount(account)->EstimatedBalance;

    qint64 shown = -1;
    drivePreview(&shown);
    const double ours = bench::median(1, [&] { form.action(QStringLiteral("Popup_Tools_ImportStatement"))->trigger(); });
    const double floor = bench::median(1, [&] { rawInsert(core.db.raw(), f->folder, floorAccount, rows); });

    const auto [real, estimated] = ledger.recomputeBalances(account);
    const BankAccountRow after = *core.bank->bankAccount(account);
    const bool ok = dialogs.errors.isEmpty() && shown == n &&
                    rowsOf(core, account, "Id_Automatic<>-99") == before + n &&
                    rowsOf(core, account, "Id_Import>=0 AND BankReference<>''") == n &&
                    std::abs(after.EstimatedBalance - estimated) < 0.005 && std::abs(after.RealBalance - real) < 0.005 &&
                    std::abs(after.EstimatedBalance - balanceBefore - expected) < 0.005 &&
                    core.db.scalar(QStringLiteral("SELECT COUNT(*) FROM BANKIMPORT")) == 1 &&
                    rowsOf(core, floorAccount, "Id_Automatic<>-99") == n;
    bench::report(QStringLiteral("import_ofx"), floor > 0 ? ours / floor : 0,
                  QStringLiteral("%1%2 OFX transactions (%3 MB) into an account of %4 operations, preview and "
                                 "ledger reload included: %5 ms vs raw bulk insert %6 ms")
                      .arg(ok ? QString() : QStringLiteral("FAIL "))
                      .arg(n)
                      .arg(static_cast<double>(bytes.size()) / 1e6, 0, 'f', 1)
                      .arg(before)
                      .arg(ms(ours), ms(floor)));
}

const int registered = bench::add("statement", [](const bench::Options& o) { statement(o); });

} // namespace
