// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/DataModules.h"

#include "data/Clock.h"
#include "data/Database.h"
#include "data/Session.h"

#include <QDateTime>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Rows come back in the order the SQL gives them. A failed statement throws from exec(), so an
// empty vector means that nothing matched, not that the read went wrong.
template <typename Row>
std::vector<Row> readAll(const Database& db, const QString& sql, const QVariantList& binds = {}) {
    std::vector<Row> out;
    QSqlQuery q = db.exec(sql, binds);
    while (q.next()) {
        out.push_back(Row::fromRecord(q.record()));
    }
    return out;
}

// Looks at the first row only, so a query that can match several needs its own ORDER BY. No match
// gives nullopt, while a database error throws.
template <typename Row>
std::optional<Row> readOne(const Database& db, const QString& sql, const QVariantList& binds) {
    QSqlQuery q = db.exec(sql, binds);
    if (q.next()) {
        return Row::fromRecord(q.record());
    }
    return std::nullopt;
}

// Column names cannot be bound as values, so comboList() and setComboList() put them in the SQL
// text. This list is what keeps any other text out of those statements.
const char* const comboColumns[] = {"BankAccount_Misc01", "BankAccount_Misc02", "BankAccount_Misc03",
                                    "BankAccount_Misc04", "BankAccount_Misc05", "BankAccount_Misc06",
                                    "BankAccount_Misc07", "BankOperationType"};

// The match is exact, case included: "bankoperationtype" is refused although SQL would accept it
// as the same column.
bool isComboColumn(const QString& c) {
    for (const char* n : comboColumns) {
        if (c == QLatin1String(n)) {
            return true;
        }
    }
    return false;
}

// The operations the condition selects are recorded in the open transaction's change set (before a
// statement that changes or removes them with the same condition).
void recordOperations(Database& db, const QString& where, const QVariantList& binds,
                      void (ChangeSet::*kind)(qint64)) {
    // Ids are gathered before anything changes, because the caller's UPDATE or DELETE may leave no
    // row that still matches the condition. Without an open transaction, Database::record() would
    // tell the listeners at once, before that statement has run.
    std::vector<qint64> ids;
    QSqlQuery q = db.exec(QStringLiteral("SELECT Id FROM BANKOPERATION WHERE ") + where, binds);
    while (q.next()) {
        ids.push_back(q.value(0).toLongLong());
    }
    // The read ends here, so no cursor is still open on BANKOPERATION when the caller changes the
    // table.
    q.finish();
    db.record([&](ChangeSet& c) {
        for (const qint64 id : ids) {
            (c.*kind)(id);
        }
    });
}

} // namespace

// ---------------------------------------------------------------- TDataModule1

void TDataModule1::openConnection(const ConnectionSource& source, const StepTrace& trace,
                                  const std::function<void()>& beforeOpen) {
    // The trace is optional, and calling an empty std::function would throw, hence the test.
    const auto step = [&trace](const char* s) {
        if (trace) {
            trace(QLatin1String(s));
        }
    };
    step("91");
    // Closing comes before the provider is examined, so a refused provider also leaves the program
    // without a connection rather than on the previous one.
    db_.close();
    step("92");
    // A failure is traced "95" then "96" like the end of a successful open, and reported by the caller.
    auto fail = [&step](const QString& text, DbError::Cause cause = DbError::Cause::Other, QString detail = {}) {
        // This helper always throws, so the checks below need no return after calling it. A
        // refusal is traced 91, 92, 93, 95, 96 and a success 91, 92, 93, 94, 96.
        step("95");
        step("96");
        throw DbError(text, cause, std::move(detail));
    };
    if (source.provider.compare(QLatin1String("ODBC"), Qt::CaseInsensitive) == 0) {
        step("93");
        fail(QStringLiteral("La source de données ODBC « %1 » n'est pas disponible : ce programme "
                            "n'utilise que son fichier de base de données (Provider=OLEDB dans db.ini).")
                 .arg(source.odbcName));
    }
    // Provider names are compared without regard to case. Whatever is neither ODBC, PostgreSQL nor
    // OLEDB, an empty name included, is refused by the next test.
    const bool server = source.provider.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0;
    if (!server && source.provider.compare(QLatin1String("OLEDB"), Qt::CaseInsensitive) != 0) {
        step("93");
        fail(QStringLiteral("Le fournisseur de données « %1 » est inconnu (OLEDB ou PostgreSQL attendu dans "
                            "db.ini).")
                 .arg(source.provider));
    }
    step("93");
    // Runs for a server as well as for a file, once the provider is accepted and before anything
    // is opened.
    if (beforeOpen) {
        try {
            beforeOpen();
        } catch (const DbError& e) {
            // Goes through fail() instead of letting the exception pass, so that steps 95 and 96
            // are traced. The cause and detail travel along unchanged.
            fail(e.text(), e.cause(), e.detail());
        } catch (const std::exception& e) {
            // Other exceptions become a DbError too, with cause Other and no detail, so the caller
            // has one type to catch for them.
            fail(QString::fromLocal8Bit(e.what()));
        }
    }
    if (server) {
        try {
            db_.openServer(source.server, source.password);
        } catch (const DbError& e) {
            // The server's own words stay in the detail: they never hold the password.
            fail(QStringLiteral("Impossible de joindre le serveur PostgreSQL « %1 » (base « %2 ») :\n%3")
                     .arg(source.server.host, source.server.database, e.text()),
                 e.cause(), e.detail());
        }
        step("94");
        step("96");
        return;
    }
    // Database::open() closes what it had begun before it throws, so only the message has to be
    // built here, with the path in front of the reason.
    try {
        db_.open(source.databasePath);
    } catch (const DbError& e) {
        fail(QStringLiteral("Impossible d'ouvrir la base de données %1 :\n%2").arg(source.databasePath, e.text()),
             e.cause(), e.detail());
    }
    step("94");
    step("96");
}

// Works on the detail, not on the text shown to the user, because openConnection() keeps the
// server's own words there. "password authentication failed for user" gives true; an unreachable
// host whose message names no password gives false, and so does an empty detail.
bool isPasswordRefusal(const DbError& e) {
    // libpq's words ("fe_sendauth: no password supplied", "password authentication failed for user"),
    // or the server's own in French when its messages are.
    const QString d = e.detail().toLower();
    return d.contains(QLatin1String("password")) || d.contains(QLatin1String("mot de passe"));
}

std::vector<ProfileRow> TDataModule1::profiles() const {
    return readAll<ProfileRow>(db_, QStringLiteral("SELECT * FROM PROFILES ORDER BY ID"));
}

std::optional<ProfileRow> TDataModule1::profile(qint64 id) const {
    return readOne<ProfileRow>(db_, QStringLiteral("SELECT * FROM PROFILES WHERE ID=?"), {id});
}

// Opens no transaction and names no undo step itself, unlike the inserts of TDataModuleBank.
qint64 TDataModule1::insertProfile(const ProfileRow& row) const {
    return insertRow(db_, QStringLiteral("PROFILES"), row.values());
}

void TDataModule1::updateProfile(const ProfileRow& row) const {
    updateRow(db_, QStringLiteral("PROFILES"), QStringLiteral("ID"), row.ID, row.values());
}

bool TDataModule1::hasProfiles() const {
    return db_.scalar(QStringLiteral("SELECT count(*) FROM PROFILES")) > 0;
}

// The accounts' rows go first, then what hangs on the folder itself, and the PROFILES row last.
// Each account is deleted in a nested transaction, a savepoint whose recorded changes merge into
// this one, so listeners hear of the whole deletion once, after the outer commit.
void TDataModule1::deleteFolder(TDataModuleBank& bank, qint64 id, const Progress& progress) const {
    // The wait window shows 9 steps; the first one is done when it opens.
    const int total = 9;
    // The count must end at total: 1 at the start, 2 for the accounts with the operations and
    // imports, then 1 for each of the six tables in the loop, which makes 9. A table added to that
    // loop needs total raised as well.
    int done = 1;
    auto step = [&](int n) {
        done += n;
        if (progress) {
            progress(done, total);
        }
    };
    Transaction tr(db_);
    std::vector<qint64> accounts;
    // bankAccounts() returns a complete list, so deleting accounts inside the loop does not
    // disturb the reading of it.
    for (const BankAccountRow& a : bank.bankAccounts(id)) {
        bank.deleteBankAccountRows(a.Id);
        accounts.push_back(a.Id);
    }
    // Operations booked on no account belong to the folder too.
    recordOperations(db_, QStringLiteral("Id_File=?"), {id}, &ChangeSet::operationRemoved);
    // Operations of the folder's accounts are already gone at this point, so the recording above
    // and this DELETE deal only with the remaining ones.
    db_.execute(QStringLiteral("DELETE FROM BANKOPERATION WHERE Id_File=?"), {id});
    db_.execute(QStringLiteral("DELETE FROM BANKIMPORT WHERE Id_File=?"), {id});
    step(2);
    for (const char* t : {"BANKSCHEDULE", "BANKAUTOMATIC", "BANKCATEGORY", "BANKBUDGET", "CUSTOMLAB",
                          "COMBOITEMS"}) {
        // One arg() call fills both %1 marks. Table names cannot be bound, so they come from the
        // literal list above.
        db_.execute(QStringLiteral("DELETE FROM %1 WHERE %1.Id_File=?").arg(QLatin1String(t)), {id});
        step(1);
    }
    // The statements go with the accounts they were read for, and the rules with the folder (few rows:
    // no step of their own).
    db_.execute(QStringLiteral("DELETE FROM BANKSTATEMENT WHERE Id_File=?"), {id});
    db_.execute(QStringLiteral("DELETE FROM BANKRULE WHERE Id_File=?"), {id});
    for (const char* t : {"OBJECT_VAL_BIT", "OBJECT_VAL_INT", "OBJECT_VAL_MEMO", "OBJECT_VAL_OLE",
                          "OBJECT_VAL_REAL", "OBJECT_VAL_STR"}) {
        // These tables hold the folder's id in USERID, not in Id_File.
        db_.execute(QStringLiteral("DELETE FROM %1 WHERE %1.USERID=?").arg(QLatin1String(t)), {id});
    }
    db_.execute(QStringLiteral("DELETE FROM PROFILES WHERE ID=?"), {id});
    tr.commit();
    // Pictures go once every row is gone, so a failed deletion keeps them with their accounts.
    for (const qint64 a : accounts) {
        bank.removeAccountPicture(a);
    }
}

// An unknown column, a missing row and an empty memo all give an empty list. A stored "A\r\nB\r\n"
// becomes "A", "B" and an empty piece, and the loop drops that last one; empty items between two
// others are kept.
QStringList TDataModule1::comboList(qint64 folder, const QString& column) const {
    if (!isComboColumn(column)) {
        return {};
    }
    const QVariant v =
        db_.value(QStringLiteral("SELECT %1 FROM COMBOITEMS WHERE Id_File=? ORDER BY Id LIMIT 1").arg(column),
                  {folder});
    QString text = v.toString();
    // Texts separated by a lone LF are read as well, since both forms are brought to LF before the
    // split.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList items = text.split('\n');
    while (!items.isEmpty() && items.last().isEmpty()) {
        items.removeLast();
    }
    return items;
}

// Writes one column and leaves the folder's other lists alone. An item must hold no line break, or
// comboList() would read it back as two.
void TDataModule1::setComboList(qint64 folder, const QString& column, const QStringList& items) const {
    if (!isComboColumn(column)) {
        return;
    }
    const QString text = items.join(QLatin1String("\r\n"));
    Transaction tr(db_);
    // Same choice of row as in comboList(), the lowest Id, so what is written here is what is read
    // there. scalar() answers -1 when the folder has no row yet.
    const qint64 row = db_.scalar(QStringLiteral("SELECT Id FROM COMBOITEMS WHERE Id_File=? ORDER BY Id LIMIT 1"),
                                  {folder});
    if (row < 0) {
        db_.execute(QStringLiteral("INSERT INTO COMBOITEMS (Id_File, %1) VALUES (?, ?)").arg(column), {folder, text});
    } else {
        db_.execute(QStringLiteral("UPDATE COMBOITEMS SET %1=? WHERE Id=?").arg(column), {text, row});
    }
    tr.commit();
}

// Reading may write: a folder without a row gets one here. Either way the list has seven entries,
// so callers can index 0 to 6 without checking its size.
QStringList TDataModule1::customLabels(qint64 folder) const {
    QSqlQuery q = db_.exec(QStringLiteral("SELECT * FROM CUSTOMLAB WHERE Id_File=? ORDER BY Id LIMIT 1"), {folder});
    QStringList out;
    if (q.next()) {
        for (int i = 1; i <= 7; ++i) {
            // The number is padded to two digits: 3 gives BankAccount_Misc03, which lands at index
            // 2 of the list.
            out << q.record().value(QStringLiteral("BankAccount_Misc%1").arg(i, 2, 10, QLatin1Char('0'))).toString();
        }
        return out;
    }
    Transaction tr(db_);
    db_.execute(QStringLiteral("INSERT INTO CUSTOMLAB (Id_File) VALUES (?)"), {folder});
    tr.commit();
    for (int i = 0; i < 7; ++i) {
        out << QString();
    }
    return out;
}

void TDataModule1::setCustomLabel(qint64 folder, int number, const QString& caption) const {
    // The number becomes part of a column name below, so anything outside the seven existing
    // columns is ignored.
    if (number < 1 || number > 7) {
        return;
    }
    customLabels(folder); // makes sure the row exists
    Transaction tr(db_);
    // An UPDATE alone would silently change nothing for a folder without a row, which is why
    // customLabels() is called first. Captions longer than 128 characters are cut.
    db_.execute(QStringLiteral("UPDATE CUSTOMLAB SET BankAccount_Misc%1=? WHERE Id_File=?")
                    .arg(number, 2, 10, QLatin1Char('0')),
                {caption.left(128), folder});
    tr.commit();
}

// The moment is split over two columns and its seconds are dropped: 14:05:37 is kept as "14:05".
// It comes from the caller, as this class holds no clock.
qint64 TDataModule1::addBackupRow(const QString& description, const QString& path, const QDateTime& when) const {
    BackupRow r;
    r.DateSav = when.date();
    r.TimeSav = when.time().toString(QStringLiteral("hh:mm"));
    r.Description = description;
    r.Path = path;
    Transaction tr(db_);
    const qint64 id = insertRow(db_, QStringLiteral("BACKUP"), r.values());
    tr.commit();
    return id;
}

std::vector<BackupRow> TDataModule1::backupRows() const {
    return readAll<BackupRow>(db_, QStringLiteral("SELECT * FROM BACKUP ORDER BY Id"));
}

// Clears the history only; the files named in its Path column are not touched.
void TDataModule1::purgeBackup() const {
    Transaction tr(db_);
    db_.execute(QStringLiteral("DELETE FROM BACKUP"));
    tr.commit();
}

// ---------------------------------------------------------------- TDataModuleBank

QString TDataModuleBank::accountPicturePath(qint64 accountId) const {
    // The folder is joined as it stands, so it must end with a separator: "Images/" and account 12
    // give "Images/BankAccount12.jpg".
    return imagesFolder_ + QStringLiteral("BankAccount%1.jpg").arg(accountId);
}

// Fills a row in memory and stores nothing.
BankAccountRow TDataModuleBank::newBankAccount() const {
    BankAccountRow a;
    a.Id_File = session_.folderId();
    a.RealBalance = 0;
    a.EstimatedBalance = 0;
    a.CurrencySymbol = session_.currencySymbol;
    // The highest position is taken over all folders, not just the current one. Gaps within a
    // folder do no harm because Pos serves only to sort in bankAccounts(). An empty table gives
    // NULL, which scalar() turns into -1, so the first account gets 1; after a highest position of
    // 7 the next gets 8.
    const qint64 maxPos = db_.scalar(QStringLiteral("SELECT MAX(Pos) AS MaxValue FROM BANKACCOUNT"));
    a.Pos = maxPos < 0 ? 1 : static_cast<int>(maxPos) + 1;
    return a;
}

std::optional<BankAccountRow> TDataModuleBank::bankAccount(qint64 id) const {
    return readOne<BankAccountRow>(db_, QStringLiteral("SELECT * FROM BANKACCOUNT WHERE Id=?"), {id});
}

std::vector<BankAccountRow> TDataModuleBank::bankAccounts(qint64 folder) const {
    return readAll<BankAccountRow>(db_, QStringLiteral("SELECT * FROM BANKACCOUNT WHERE Id_File=? ORDER BY Pos, Id"),
                                   {folder});
}

// Automatic operations and schedule entries outlive the account with Id_Bank set to -1, while its
// operations and statements are deleted. Called within another transaction, as deleteFolder()
// does, this is a savepoint and becomes final only with the outer commit.
void TDataModuleBank::deleteBankAccountRows(qint64 id) const {
    Transaction tr(db_);
    // A step can be named only while a transaction is open; nameStep() does nothing otherwise.
    // When nested, the caption passes to the outer level if that one has none.
    db_.nameStep(QStringLiteral("suppression d'un compte"));
    recordOperations(db_, QStringLiteral("Id_Bank=?"), {id}, &ChangeSet::operationRemoved);
    db_.execute(QStringLiteral("DELETE FROM BANKOPERATION WHERE BANKOPERATION.Id_Bank=?"), {id});
    db_.record([id](ChangeSet& c) { c.accountWritten(id); });
    db_.execute(QStringLiteral("UPDATE BANKAUTOMATIC SET Id_Bank=-1 WHERE Id_Bank=?"), {id});
    db_.execute(QStringLiteral("UPDATE BANKSCHEDULE SET Id_Bank=-1 WHERE Id_Bank=?"), {id});
    db_.execute(QStringLiteral("DELETE FROM BANKSTATEMENT WHERE Id_Bank=?"), {id});
    db_.execute(QStringLiteral("DELETE FROM BANKACCOUNT WHERE Id=?"), {id});
    tr.commit();
}

void TDataModuleBank::removeAccountPicture(qint64 id) const {
    // With no folder set, the path would be a bare file name resolved against the current
    // directory, so nothing is removed then. A picture that does not exist is no error: the result
    // of the removal is not looked at.
    if (!imagesFolder_.isEmpty()) {
        QFile::remove(accountPicturePath(id));
    }
}

void TDataModuleBank::deleteBankAccount(qint64 id) const {
    deleteBankAccountRows(id);
    // The picture goes once the rows are gone, so a failed delete keeps it.
    removeAccountPicture(id);
}

BankOperationRow TDataModuleBank::newBankOperation() const {
    BankOperationRow o;
    o.Id_File = session_.folderId();
    o.Id_Bank = session_.accountId();
    // -1 stands for no reference, the same value the delete cascades write back.
    o.Id_Category = o.Id_SubCategory = o.Id_Automatic = -1;
    o.Amount = 0;
    // The date comes from the injected clock rather than the system, so a test with a fixed clock
    // gets a fixed date.
    o.OperationDate = clock_.today();
    o.Checked = false;
    return o;
}

std::optional<BankOperationRow> TDataModuleBank::bankOperation(qint64 id) const {
    return readOne<BankOperationRow>(db_, QStringLiteral("SELECT * FROM BANKOPERATION WHERE Id=?"), {id});
}

BankCategoryRow TDataModuleBank::newBankCategory() const {
    BankCategoryRow c;
    c.Id_File = session_.folderId();
    return c;
}

std::optional<BankCategoryRow> TDataModuleBank::bankCategory(qint64 id) const {
    return readOne<BankCategoryRow>(db_, QStringLiteral("SELECT * FROM BANKCATEGORY WHERE Id=?"), {id});
}

std::vector<BankCategoryRow> TDataModuleBank::bankCategories(qint64 folder, CategoryType categoryType) const {
    return readAll<BankCategoryRow>(
        db_, QStringLiteral("SELECT * FROM BANKCATEGORY WHERE Id_File=? AND CategoryType=? ORDER BY Pos, Id"),
        {folder, code(categoryType)});
}

// The change is recorded inside the transaction, so listeners are told after the commit and hear
// nothing if it fails. The id is likewise returned only once the commit has succeeded.
qint64 TDataModuleBank::insertBankCategory(const BankCategoryRow& row) const {
    Transaction tr(db_);
    db_.nameStep(QStringLiteral("modification des catégories"));
    const qint64 id = insertRow(db_, QStringLiteral("BANKCATEGORY"), row.values());
    db_.record([](ChangeSet& c) { c.categoryWritten(); });
    tr.commit();
    return id;
}

void TDataModuleBank::updateBankCategory(const BankCategoryRow& row) const {
    Transaction tr(db_);
    db_.nameStep(QStringLiteral("modification des catégories"));
    updateRow(db_, QStringLiteral("BANKCATEGORY"), QStringLiteral("Id"), row.Id, row.values());
    db_.record([](ChangeSet& c) { c.categoryWritten(); });
    tr.commit();
}

// Opens no transaction: the caller must hold one, so that the recorded changes and the UPDATE
// stand or fall together and listeners are told afterwards.
void TDataModuleBank::moveOperationsToCategory(qint64 folder, qint64 oldCategory, qint64 oldSubCategory,
                                               qint64 newCategory, qint64 newSubCategory, const QString& text) const {
    // Recording comes first because the UPDATE rewrites the very columns this condition tests.
    recordOperations(db_, QStringLiteral("Id_File=? AND Id_Category=? AND Id_SubCategory=?"),
                     {folder, oldCategory, oldSubCategory}, &ChangeSet::operationChanged);
    db_.record([](ChangeSet& c) { c.categoryWritten(); });
    db_.execute(QStringLiteral("UPDATE BANKOPERATION SET Id_Category=?, Id_SubCategory=?, Category=? "
                               "WHERE Id_File=? AND Id_Category=? AND Id_SubCategory=?"),
                {newCategory, newSubCategory, text, folder, oldCategory, oldSubCategory});
}

// Only operations whose text really differs are recorded as changed, though the UPDATE writes the
// text on the whole pair. Like moveOperationsToCategory(), it relies on the caller's transaction.
void TDataModuleBank::setOperationsCategoryText(qint64 category, qint64 subCategory, const QString& text) const {
    recordOperations(db_, QStringLiteral("Id_Category=? AND Id_SubCategory=? AND Category IS NOT ?"),
                     {category, subCategory, text}, &ChangeSet::operationChanged);
    db_.record([](ChangeSet& c) { c.categoryWritten(); });
    db_.execute(QStringLiteral("UPDATE BANKOPERATION SET Category=? WHERE Id_Category=? AND Id_SubCategory=?"),
                {text, category, subCategory});
}

// The row is read first because its level and folder steer all that follows; an unknown id changes
// nothing. Texts are corrected before references are reset, since the operations are found through
// those references.
void TDataModuleBank::deleteBankCategory(qint64 id) const {
    const std::optional<BankCategoryRow> row = bankCategory(id);
    if (!row) {
        return;
    }
    const bool sub = row->Level == 1;
    // Level 1 is a sub-category, referenced through Id_SubCategory; any other level is referenced
    // through Id_Category. The name chosen here goes into the statements below.
    const QString column = sub ? QStringLiteral("Id_SubCategory") : QStringLiteral("Id_Category");
    Transaction tr(db_);
    db_.nameStep(QStringLiteral("modification des catégories"));
    recordOperations(db_, QStringLiteral("Id_File=? AND %1=?").arg(column), {row->Id_File, id},
                     &ChangeSet::operationChanged);
    db_.record([](ChangeSet& c) { c.categoryWritten(); });
    if (!sub) {
        db_.execute(QStringLiteral("UPDATE BANKOPERATION SET Category='' WHERE Id_Category=?"), {id});
    } else {
        // The operations of a sub-category fall back to their parent's name.
        const QString text =
            db_.value(QStringLiteral("SELECT Category FROM BANKOPERATION WHERE Id_SubCategory=? LIMIT 1"), {id})
                .toString();
        // Keeps what precedes the first slash: "Maison/Loyer" gives "Maison", and a text without a
        // slash stays whole. If no operation uses the sub-category the text is empty, but then the
        // UPDATE below matches no row either.
        const QString parent = text.section('/', 0, 0);
        db_.execute(QStringLiteral("UPDATE BANKOPERATION SET Category=? WHERE Id_SubCategory=?"), {parent, id});
    }
    // From here on the id can no longer be found in these tables, so any new step that looks
    // operations up by this category belongs above the loop.
    for (const char* t : {"BANKOPERATION", "BANKAUTOMATIC", "BANKSCHEDULE"}) {
        db_.execute(QStringLiteral("UPDATE %1 SET %2=-1 WHERE Id_File=? AND %2=?").arg(QLatin1String(t), column),
                    {row->Id_File, id});
    }
    // Budget lines are removed rather than set to -1 like the references above.
    db_.execute(QStringLiteral("DELETE FROM BANKBUDGET WHERE %1=?").arg(column), {id});
    db_.execute(QStringLiteral("DELETE FROM BANKCATEGORY WHERE Id=?"), {id});
    tr.commit();
}

BankAutomaticRow TDataModuleBank::newBankAutomatic() const {
    BankAutomaticRow a;
    a.Id_File = session_.folderId();
    a.Id_Bank = a.Id_Category = a.Id_SubCategory = -1;
    a.BeginDate = clock_.today();
    // Derived from BeginDate rather than from a second reading of the clock, so the two cannot
    // straddle midnight. A start on 29 February ends on 28 February of the next year.
    a.EndDate = a.BeginDate.addYears(1);
    a.Amount = 0;
    a.Frequency = 1;
    a.Day = 1;
    return a;
}

qint64 TDataModuleBank::insertBankAutomatic(const BankAutomaticRow& row) const {
    Transaction tr(db_);
    db_.nameStep(QStringLiteral("modification des opérations automatiques"));
    const qint64 id = insertRow(db_, QStringLiteral("BANKAUTOMATIC"), row.values());
    tr.commit();
    return id;
}

// Only the folder is set; the other fields keep the defaults of the row type.
BankBudgetRow TDataModuleBank::newBankBudget() const {
    BankBudgetRow b;
    b.Id_File = session_.folderId();
    return b;
}

qint64 TDataModuleBank::insertBankBudget(const BankBudgetRow& row) const {
    Transaction tr(db_);
    db_.nameStep(QStringLiteral("modification du budget"));
    const qint64 id = insertRow(db_, QStringLiteral("BANKBUDGET"), row.values());
    tr.commit();
    return id;
}

// Prepares an entry dated today and not yet executed; it reaches the table only through
// insertBankSchedule().
BankScheduleRow TDataModuleBank::newBankSchedule() const {
    BankScheduleRow s;
    s.Id_File = session_.folderId();
    s.Id_Category = s.Id_SubCategory = -1;
    s.OperationDate = clock_.today();
    s.Automatic = true;
    s.Executed = false;
    s.AlarmDays = 0;
    s.Amount = 0;
    return s;
}

// Called inside a larger transaction, the returned id is provisional until that outer one commits.
qint64 TDataModuleBank::insertBankSchedule(const BankScheduleRow& row) const {
    Transaction tr(db_);
    db_.nameStep(QStringLiteral("modification de l'échéancier"));
    const qint64 id = insertRow(db_, QStringLiteral("BANKSCHEDULE"), row.values());
    tr.commit();
    return id;
}
