// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/BankRows.h"
#include "data/Schema.h"
#include "folders/Password.h"
#include "ledger/Ledger.h"
#include "support/Fixture.h"
#include "support/TestMain.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QTest>
#include <QThread>

namespace {

// What one run of the tool gave back. The status is -1 until a run has ended normally, so a crash
// cannot pass for an exit code.
struct Run {
    int status = -1;
    QString out, err;
};

// A data root, empty or with a folder "Famille", and compte-cli run over it as a script would.
struct SetupFixture : Fixture {
    // Runs the tool as a separate process over the fixture's data root. The fixture keeps its own
    // connection to the same database, through which the tests prepare data and look at what the
    // tool wrote.
    Run run(const QStringList& args) const {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CARTOVANEL_HOME"), root());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(COMPTE_CLI), args);
        p.waitForFinished(120000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    // Writes a file in the fixture's directory and returns its path, ready to be passed as an
    // argument. The file is closed on return, so the tool reads it whole. qFatal is used because
    // QVERIFY returns nothing and cannot leave a function that has a value to give.
    QString write(const QString& name, const QByteArray& bytes) const {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly)) {
            qFatal("cannot write %s", qPrintable(name));
        }
        f.write(bytes);
        return f.fileName();
    }
    // Asks the database again at each call, so a folder just made by the tool's process is found.
    // Gives nullopt when no name matches, and the first match otherwise.
    std::optional<ProfileRow> folderNamed(const QString& name) const {
        for (const ProfileRow& p : dm1().profiles()) {
            if (p.LoginName == name) {
                return p;
            }
        }
        return std::nullopt;
    }
    // Books through the Ledger rather than with a bare insert, so the account's balances move with
    // the operation: a checked one counts in both the real and the estimated balance, an unchecked
    // one in the estimated balance alone.
    qint64 book(qint64 account, double amount, bool checked) const {
        Ledger ledger(bank(), &dm1());
        BankOperationRow o = bank().newBankOperation();
        // The folder is taken from the account, which must exist: the result is used without a
        // test.
        o.Id_File = bank().bankAccount(account)->Id_File;
        o.Id_Bank = account;
        o.Amount = amount;
        o.Checked = checked;
        o.Title = QStringLiteral("Op");
        o.OperationDate = QDate(2026, 3, 1);
        return ledger.InsertBankOperation(o);
    }
    qint64 addAccount(qint64 folder, const QString& title, const QString& currency = {}) const {
        // The row is given no folder of its own, so the session has to be on the right one before
        // the account is created. The folder's title is of no account here.
        session().setFolder(folder, QStringLiteral("x"));
        Ledger ledger(bank(), &dm1());
        BankAccountRow r = bank().newBankAccount();
        r.Title = title;
        // Without a currency the new row keeps its default, which the JSON test reads back as €.
        if (!currency.isEmpty()) {
            r.CurrencySymbol = currency;
        }
        return ledger.createBankAccount(r, false);
    }
};

// Parses output that should hold one object per line. A single bad line empties the whole result,
// so the caller's check on the number of lines fails instead of going on with part of the output;
// the warning shows the line at fault.
QList<QJsonObject> jsonLines(const QString& out) {
    QList<QJsonObject> lines;
    for (const QString& l : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QJsonParseError e{};
        const QJsonDocument d = QJsonDocument::fromJson(l.toUtf8(), &e);
        if (e.error != QJsonParseError::NoError || !d.isObject()) {
            qWarning("not a JSON object: %s", qPrintable(l));
            return {};
        }
        lines << d.object();
    }
    return lines;
}

} // namespace

// Tests of the tool from outside: each builds its own data root, runs compte-cli on it as a
// process, then checks exit code, text and database rows. The exit codes are told apart: 2 for a
// wrong command line, 1 for a sound command that could not be carried out.
class CliSetupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A first scripted import on an empty data root: the folder and the account come from the tool,
    // made as the windows make them.
    void folderAndAccountFromScratch() {
        SetupFixture f;
        Run r = f.run({"folder-create", "Famille", "--default-categories"});
        QCOMPARE(r.status, 0);
        const std::optional<ProfileRow> folder = f.folderNamed(QStringLiteral("Famille"));
        QVERIFY(folder);
        QVERIFY(folder->LoginPassword.isEmpty());
        // The starting categories come from --default-categories; the exact number is left open so
        // that the list can grow.
        QVERIFY(f.count("BANKCATEGORY", "Id_File=?", {folder->ID}) > 10);
        QVERIFY(f.dm1().comboList(folder->ID, QStringLiteral("BankOperationType")).contains(QStringLiteral("Chèque")));

        // Values are given as a French user types them: "1 234,56" with a space and a comma must
        // be read as 1234.56, and 01/02/2026 day first, as 1 February.
        r = f.run({"account-create", "--folder", "Famille", "--title", "Compte courant", "--bank", "La Banque",
                   "--iban", "FR76 3000 6000 0112 3456 7890 189", "--opening-balance", "1 234,56", "--opening-date",
                   "01/02/2026"});
        QCOMPARE(r.status, 0);
        const std::vector<BankAccountRow> accounts = f.bank().bankAccounts(folder->ID);
        QCOMPARE(accounts.size(), size_t(1));
        const BankAccountRow& a = accounts.front();
        QCOMPARE(a.Title, QStringLiteral("Compte courant"));
        QCOMPARE(a.BankName, QStringLiteral("La Banque"));
        QCOMPARE(a.IBAN, QStringLiteral("FR76 3000 6000 0112 3456 7890 189"));
        QCOMPARE(a.BeginDate, QDate(2026, 2, 1));
        QCOMPARE(a.RealBalance, 1234.56);
        QCOMPARE(a.EstimatedBalance, 1234.56);
        // The opening balance is the account's one "SOLDE INITIAL" operation, on its opening day.
        QCOMPARE(f.count("BANKOPERATION", "Id_Bank=?", {a.Id}), 1);
        // With the count of 1 above, this shows that the account's only operation meets every
        // condition at once: the mark -99, the title, checked, the day and the amount.
        QCOMPARE(f.count("BANKOPERATION", "Id_Bank=? AND Id_Automatic=-99 AND Title='SOLDE INITIAL' AND Checked=TRUE "
                                          "AND OperationDate='2026-02-01' AND Amount=1234.56",
                         {a.Id}),
                 1);

        // Then what the user does next: a statement goes into the account made.
        r = f.run({"import", QFINDTESTDATA("exchange/fixtures/own.qif"), "--folder", "Famille", "--account",
                   "Compte courant"});
        QCOMPARE(r.status, 0);
        // The opening operation is left out, otherwise this would hold even if the import had
        // added nothing.
        QVERIFY(f.count("BANKOPERATION", "Id_Bank=? AND Id_Automatic<>-99", {a.Id}) > 0);

        // Names are how the commands find folders and accounts: the same name twice is refused.
        r = f.run({"folder-create", "Famille"});
        // The command line is well formed, so the refusal exits with 1, not 2.
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("déjà")), qPrintable(r.err));
        r = f.run({"account-create", "--folder", "Famille", "--title", "Compte courant"});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("déjà")), qPrintable(r.err));
        // The counts show that neither refused command left a second row behind.
        QCOMPARE(f.count("PROFILES"), 1);
        QCOMPARE(f.count("BANKACCOUNT"), 1);
    }

    // A folder made with a password opens only with it, to the tool as to the window.
    void protectedFolder() {
        SetupFixture f;
        // The newline ends the line in the file and is not part of the password: the check below
        // passes without it. The é makes sure the file is read as UTF-8.
        const QString right = f.write("right", "s3cret é\n");
        Run r = f.run({"folder-create", "Privé", "--password-file", right});
        QCOMPARE(r.status, 0);
        const std::optional<ProfileRow> folder = f.folderNamed(QStringLiteral("Privé"));
        QVERIFY(folder);
        // The stored value is a hash, so it is compared through Password::check and not with the
        // text.
        QVERIFY(Password::isHash(folder->LoginPassword));
        QCOMPARE(Password::check(folder->LoginPassword, QStringLiteral("s3cret é")), Password::Match::Yes);
        QVERIFY(!r.out.contains(QStringLiteral("s3cret")) && !r.err.contains(QStringLiteral("s3cret")));

        // Three tries at the same account: no password, a wrong one, then the right one. The count
        // of 0 before the last try shows that the first two wrote nothing.
        r = f.run({"account-create", "--folder", "Privé", "--title", "Livret"});
        QCOMPARE(r.status, 1);
        r = f.run({"account-create", "--folder", "Privé", "--title", "Livret", "--password-file",
                   f.write("wrong", "faux\n")});
        QCOMPARE(r.status, 1);
        QCOMPARE(f.count("BANKACCOUNT"), 0);
        r = f.run({"account-create", "--folder", "Privé", "--title", "Livret", "--password-file", right});
        QCOMPARE(r.status, 0);
        QCOMPARE(f.count("BANKACCOUNT", "Id_File=?", {folder->ID}), 1);
    }

    // A wrong command line says why, exits with 2 and writes nothing.
    void setupRefusals_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("said");
        QTest::newRow("no folder name") << QStringList{"folder-create"} << "nom du dossier";
        // Two spaces: the argument is there but holds no name, so it gets another message than the
        // missing one above.
        QTest::newRow("blank folder name") << QStringList{"folder-create", "  "} << "vide";
        QTest::newRow("no title") << QStringList{"account-create", "--folder", "Famille"} << "--title";
        QTest::newRow("no folder") << QStringList{"account-create", "--title", "Livret"} << "--folder";
        QTest::newRow("opening balance unreadable")
            << QStringList{"account-create", "--folder", "Famille", "--title", "Livret", "--opening-balance", "12a"}
            << "--opening-balance";
        // The date has the right form but February has no 31st, so checking the pattern alone
        // would let it through.
        QTest::newRow("opening date not a day")
            << QStringList{"account-create", "--folder", "Famille", "--title", "Livret", "--opening-date", "31/02/2026"}
            << "jj/mm/aaaa";
        QTest::newRow("json on a command that writes")
            << QStringList{"account-create", "--folder", "Famille", "--title", "Livret", "--json"} << "--json";
    }
    // The folder "Famille" exists beforehand, so the rows that name it fail for their own reason
    // and not for want of a folder. It also accounts for the single PROFILES row expected at the
    // end.
    void setupRefusals() {
        QFETCH(QStringList, args);
        QFETCH(QString, said);
        SetupFixture f;
        f.addFolder(QStringLiteral("Famille"));
        const Run r = f.run(args);
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(said), qPrintable(r.err));
        QCOMPARE(f.count("PROFILES"), 1);
        QCOMPARE(f.count("BANKACCOUNT"), 0);
    }

    // --json: one object per line, the same keys every time, amounts as numbers on the cent.
    void jsonLines() {
        SetupFixture f;
        const qint64 famille = f.addFolder(QStringLiteral("Famille"));
        f.addFolder(QStringLiteral("Privé"), false, QStringLiteral("secret"));
        const qint64 courant = f.addAccount(famille, QStringLiteral("Courant"));
        const qint64 londres = f.addAccount(famille, QStringLiteral("Londres"), QStringLiteral("£"));
        // 0.1 + 0.2 is 0.30000000000000004 as a double: a script must read 0.3.
        f.book(courant, 0.1, true);
        // Unchecked, so the account ends with 0.1 real, 0.1 + 0.2 = 0.3 estimated and 0.2 still to
        // check.
        f.book(courant, 0.2, false);
        f.book(londres, -12.5, true);

        Run r = f.run({"folders", "--json"});
        QCOMPARE(r.status, 0);
        // The leading :: is needed because this test has the same name as the helper and hides it
        // inside the class.
        QList<QJsonObject> lines = ::jsonLines(r.out);
        QCOMPARE(lines.size(), 2);
        // QJsonObject gives its keys sorted, so the expected list is in alphabetical order
        // whatever order the tool prints them in.
        QCOMPARE(lines[0].keys(), (QStringList{"accounts", "id", "name", "password"}));
        QCOMPARE(lines[0].value("name").toString(), QStringLiteral("Famille"));
        // Checked apart from the value: toInt gives 0 for a string, which would hide the cause of
        // a failure.
        QVERIFY(lines[0].value("accounts").isDouble());
        QCOMPARE(lines[0].value("accounts").toInt(), 2);
        QCOMPARE(lines[0].value("password"), QJsonValue(false));
        QCOMPARE(lines[1].value("password"), QJsonValue(true));

        r = f.run({"accounts", "--folder", "Famille", "--json"});
        QCOMPARE(r.status, 0);
        lines = ::jsonLines(r.out);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].keys(), (QStringList{"bank", "currency", "estimated", "id", "real", "title", "toCheck"}));
        QCOMPARE(lines[0].value("id").toInteger(), courant);
        QVERIFY(lines[0].value("real").isDouble());
        // The raw text is searched because a parsed value would not tell: QCOMPARE allows doubles
        // a small relative difference and would accept 0.30000000000000004 as 0.3. The comma after
        // it proves that the digits stop there.
        QVERIFY2(r.out.contains(QStringLiteral("\"estimated\":0.3,")), qPrintable(r.out));
        QCOMPARE(lines[0].value("real").toDouble(), 0.1);
        QCOMPARE(lines[0].value("toCheck").toDouble(), 0.2);
        QCOMPARE(lines[1].value("currency").toString(), QStringLiteral("£"));
        QCOMPARE(lines[1].value("real").toDouble(), -12.5);

        // Every folder without a password; a total per currency, never a sum of two currencies.
        r = f.run({"balances", "--json"});
        QCOMPARE(r.status, 0);
        lines = ::jsonLines(r.out);
        // Two account lines, then two totals. The accounts of the protected folder are not among
        // them, and the folder is named on the error stream instead.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0].value("kind").toString(), QStringLiteral("account"));
        QCOMPARE(lines[0].keys(),
                 (QStringList{"currency", "estimated", "folder", "id", "kind", "real", "title", "toCheck"}));
        // A total belongs to no single account, so it has neither id nor title; "kind" lets a
        // script tell the two sorts of line apart.
        QCOMPARE(lines[2].keys(), (QStringList{"currency", "estimated", "folder", "kind", "real", "toCheck"}));
        QCOMPARE(lines[2].value("kind").toString(), QStringLiteral("total"));
        QCOMPARE(lines[2].value("currency").toString(), QStringLiteral("€"));
        QCOMPARE(lines[2].value("estimated").toDouble(), 0.3);
        QCOMPARE(lines[3].value("currency").toString(), QStringLiteral("£"));
        QCOMPARE(lines[3].value("real").toDouble(), -12.5);
        QVERIFY(r.err.contains(QStringLiteral("Privé")));
    }

    // The reading commands work while the program holds the database, and see what it has committed;
    // the writing ones still refuse and change nothing.
    void readingWhileTheProgramHoldsTheDatabase() {
        SetupFixture f;
        const qint64 famille = f.addFolder(QStringLiteral("Famille"));
        const qint64 courant = f.addAccount(famille, QStringLiteral("Courant"));
        // The first of two bookings; the second is made once the program is running.
        f.book(courant, 100, true);

        QProcess compte;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CARTOVANEL_HOME"), f.root());
        // Lets the windowed program run on a machine without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        compte.setProcessEnvironment(env);
        compte.start(QStringLiteral(COMPTE));
        QVERIFY(compte.waitForStarted());
        // The lock stands beside the database file under its name with ".lock" added; the absolute
        // path makes it the same file for both processes.
        const QString lockPath = QFileInfo(f.core->databasePath()).absoluteFilePath() + QStringLiteral(".lock");
        QDeadlineTimer deadline(120000);
        qint64 holder = 0;
        QLockFile lock(lockPath);
        // A started process does not hold the database yet, so the lock is polled until it names
        // that process as holder. The loop also ends when the program stops or two minutes have
        // gone by, and the check after it tells which case it was.
        while (!deadline.hasExpired() && compte.state() == QProcess::Running &&
               !(QFileInfo::exists(lockPath) && lock.getLockInfo(&holder, nullptr, nullptr) &&
                 holder == compte.processId())) {
            QThread::msleep(50);
        }
        QVERIFY2(holder == compte.processId(), qPrintable(QString::fromUtf8(compte.readAllStandardError())));

        // What the window books after the tool started reading is there at the next command.
        f.book(courant, -30.25, false);
        Run r = f.run({"accounts", "--folder", "Famille"});
        QCOMPARE(r.status, 0);
        // The checked 100 is the real balance, 100 - 30.25 = 69.75 the estimated one, and the
        // unchecked -30.25 is what remains to check.
        QCOMPARE(r.out, QStringLiteral("Courant\t100,00\t69,75\t-30,25\n"));
        // The export is among the reading commands: it writes a file of its own but takes nothing
        // but rows from the database.
        for (const QStringList& args : {QStringList{"folders", "--json"}, QStringList{"balances"}, QStringList{"check"},
                                        QStringList{"export", f.dir.filePath("out.csv"), "--folder", "Famille",
                                                    "--account", "Courant"}}) {
            r = f.run(args);
            QVERIFY2(r.status == 0, qPrintable(args.join(' ') + ": " + r.err));
        }
        QVERIFY(QFileInfo(f.dir.filePath("out.csv")).size() > 0);

        // A write left open in the program is neither waited for nor seen.
        f.db().begin();
        f.db().execute(QStringLiteral("UPDATE BANKACCOUNT SET Title='Pas encore' WHERE Id=?"), {courant});
        r = f.run({"accounts", "--folder", "Famille"});
        // The transaction stays open for the whole run, so the answer had to come without waiting
        // for it. It is rolled back before any check, since a failed check returns at once and
        // would leave it open.
        f.db().rollback();
        QCOMPARE(r.status, 0);
        // The old title is shown, not "Pas encore", which was not committed.
        QVERIFY(r.out.startsWith(QStringLiteral("Courant\t")));

        // These commands are valid, and folder, account and statement all exist, so the database
        // being in use is the one reason left to refuse them.
        for (const QStringList& args :
             {QStringList{"account-create", "--folder", "Famille", "--title", "Livret"}, QStringList{"folder-create", "Autre"},
              QStringList{"import", QFINDTESTDATA("exchange/fixtures/own.qif"), "--folder", "Famille", "--account",
                          "Courant"}}) {
            r = f.run(args);
            QCOMPARE(r.status, 1);
            QVERIFY2(r.err.contains(QStringLiteral("déjà utilisée")), qPrintable(r.err));
        }
        QCOMPARE(f.count("PROFILES"), 1);
        QCOMPARE(f.count("BANKACCOUNT"), 1);
        // The two operations booked above and the one that came with the account; the refused
        // import added none.
        QCOMPARE(f.count("BANKOPERATION", "Id_Bank=?", {courant}), 3);

        compte.terminate();
        // Waited for, so that the program has let go of the data root before the fixture is taken
        // down.
        QVERIFY(compte.waitForFinished(60000));
    }

    // A file of an older schema cannot be read without its upgrade: with nothing else holding it, a
    // reading command opens it the writing way, upgrades it (its backup first) and answers.
    void readingAnOlderFileUpgradesIt() {
        SetupFixture f;
        // The fixture's own connection goes first: the file under it is about to be replaced, and
        // the tool must find nobody else holding it.
        f.db().close();
        const QString live = f.core->databasePath();
        // The -wal and -shm files belong to the database being removed. Left in place, SQLite
        // would take them for those of the file copied in under the same name.
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            QFile::remove(live + suffix);
        }
        QVERIFY(QFile::copy(QFINDTESTDATA("data/fixtures/version1.db"), live));
        // QFile::copy carries the permissions over, and a source tree may be read-only. The
        // upgrade has to write to the file.
        QFile::setPermissions(live, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const Run r = f.run({"folders", "--json"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        f.db().open(live);
        // SQLite keeps this number in the file itself, so the current version read here shows that
        // the upgrade was saved and not just applied in memory.
        QCOMPARE(f.db().scalar(QStringLiteral("PRAGMA user_version")), qint64(Schema::version));
        // The number of folders is taken from the upgraded file rather than written here, so the
        // test does not depend on what the old file holds.
        QCOMPARE(::jsonLines(r.out).size(), int(f.count("PROFILES")));
    }

    // The bash completion proposes the commands, a command's options, and the folder and account
    // names as the data root holds them, quoted for the shell.
    void bashCompletion_data() {
        // The last entry of words is the one being completed. An empty one asks for everything
        // that fits there, such as both folders after --folder.
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QStringList>("proposed");
        QTest::newRow("commands") << QStringList{"acc"} << QStringList{"accounts", "account-create"};
        QTest::newRow("options") << QStringList{"folder-create", "--"}
                                 << QStringList{"--default-categories", "--password-file", "--help"};
        QTest::newRow("folders") << QStringList{"import", "x.qif", "--folder", ""}
                                 << QStringList{"Famille", "Les\\ Martin"};
        // The account names come from the folder given earlier on the line, which is itself
        // escaped and has to be unescaped before it is looked up.
        QTest::newRow("accounts of the folder named")
            << QStringList{"import", "x.qif", "--folder", "Les\\ Martin", "--account", ""}
            << QStringList{"Compte\\ joint", "Livret"};
        // The same folder written in double quotes. The "L" already typed keeps "Livret" and drops
        // "Compte joint".
        QTest::newRow("a folder named in quotes")
            << QStringList{"export", "x.csv", "--folder", "\"Les Martin\"", "--account", "L"} << QStringList{"Livret"};
        // The word is looked up as a name, never run: nothing is proposed and no file appears.
        QTest::newRow("a command substitution")
            << QStringList{"export", "x.csv", "--folder", "$(touch ran)", "--account", ""} << QStringList{};
    }
    void bashCompletion() {
        QFETCH(QStringList, words);
        QFETCH(QStringList, proposed);
        SetupFixture f;
        f.addFolder(QStringLiteral("Famille"));
        const qint64 martin = f.addFolder(QStringLiteral("Les Martin"));
        f.addAccount(martin, QStringLiteral("Compte joint"));
        f.addAccount(martin, QStringLiteral("Livret"));
        const QString script = QFINDTESTDATA("../resources/completion/compte-cli");
        QVERIFY(!script.isEmpty());
        // The first entry stands for the command itself, as in bash's COMP_WORDS. COMPTE_CLI is a
        // string literal, joined to its quotes at compile time.
        QStringList quoted{QStringLiteral("'" COMPTE_CLI "'")};
        for (const QString& w : words) {
            // Single quotes keep bash from touching the words while the array is built: $(touch
            // ran) reaches the completion as typed, and an empty word remains an entry. A test
            // word may therefore hold no single quote itself.
            quoted << QLatin1Char('\'') + w + QLatin1Char('\'');
        }
        QProcess bash;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CARTOVANEL_HOME"), f.root());
        // Turns off AddressSanitizer's leak check in the processes started from here, so its
        // report cannot disturb a sanitized build's answer.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        bash.setProcessEnvironment(env);
        // A "touch ran" that was run would leave its file in this directory, where the last check
        // looks for it.
        bash.setWorkingDirectory(f.dir.path());
        // Plays the part of bash: fills the completion variables, calls the function and prints
        // COMPREPLY one entry per line. Entry 0 is the command, so the last word's index equals
        // words.size(): with "acc" alone, COMP_CWORD is 1. The first arg call fills %1 and %2, the
        // second %3, so a test word must not contain a marker such as %3.
        bash.start(QStringLiteral("bash"),
                   {QStringLiteral("-c"), QStringLiteral("source '%1'; COMP_WORDS=(%2); COMP_CWORD=%3; _compte_cli; "
                                                         "printf '%s\\n' \"${COMPREPLY[@]}\"")
                                              .arg(script, quoted.join(QLatin1Char(' ')))
                                              .arg(words.size())});
        QVERIFY(bash.waitForFinished(60000));
        QCOMPARE(bash.exitCode(), 0);
        // With nothing proposed, printf still prints one blank line. Skipping empty parts turns it
        // into the empty list that the last row expects.
        const QStringList got = QString::fromUtf8(bash.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // The order counts as well as the names, since the lists are compared entry by entry.
        QCOMPARE(got, proposed);
        QVERIFY(!QFile::exists(f.dir.filePath(QStringLiteral("ran"))));
    }
};

CARTOVANEL_TEST(CliSetupTest)
#include "CliSetupTest.moc"
