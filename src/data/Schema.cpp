// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/Schema.h"

#include "data/Database.h"
#include "data/Format.h"
#include "data/Rows.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace Schema {

namespace {

using T = ColType;

// The columns of a table that has a row struct, for its DDL.
template <class Row>
Table plain(const RowTable<Row>& t) {
    Table out{t.name, {}};
    for (const Field<Row>& f : t.fields) {
        out.columns.push_back(f.column);
    }
    return out;
}

template <class Row>
std::vector<Field<Row>> concat(std::vector<Field<Row>> a, const std::vector<Field<Row>>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The twelve free fields that accounts and schedule entries both carry: ten texts, then two memos.
template <class Row>
std::vector<Field<Row>> miscFields() {
    return {{"Misc01", T::Text, &Row::Misc01, 128}, {"Misc02", T::Text, &Row::Misc02, 128},
            {"Misc03", T::Text, &Row::Misc03, 128}, {"Misc04", T::Text, &Row::Misc04, 128},
            {"Misc05", T::Text, &Row::Misc05, 128}, {"Misc06", T::Text, &Row::Misc06, 128},
            {"Misc07", T::Text, &Row::Misc07, 128}, {"Misc08", T::Text, &Row::Misc08, 128},
            {"Misc09", T::Text, &Row::Misc09, 128}, {"Misc10", T::Text, &Row::Misc10, 128},
            {"Misc11", T::Memo, &Row::Misc11},      {"Misc12", T::Memo, &Row::Misc12}};
}

// A month of the budget row's array (month 1..12), under the name BankBudgetRow::monthColumn gives.
template <int Month>
Field<BankBudgetRow> monthField() {
    using Access = Field<BankBudgetRow>::Access;
    return {BankBudgetRow::monthColumn(Month), T::Real,
            Access{[](BankBudgetRow& r, const QVariant& v) { r.Months[Month - 1] = v.toDouble(); },
                   [](const BankBudgetRow& r) { return QVariant(r.Months[Month - 1]); }}};
}

template <int... Months>
std::vector<Field<BankBudgetRow>> monthFields(std::integer_sequence<int, Months...>) {
    return {monthField<Months + 1>()...};
}

std::vector<Column> valueTable(ColType valueType, int size = 0) {
    return {{"ID", T::AutoId}, {"ID_CLASS", T::Ref}, {"ID_ATTRIBUTE", T::Ref}, {"USERID", T::Ref},
            {"Value", valueType, size}};
}

// One bank statement file imported into a folder: when, which file (its name and a hash of its bytes,
// so that the same file coming again is recognised), its format and what became of its lines.
Table importTable() {
    return {"BANKIMPORT",
            {{"Id", T::AutoId},
             {"Id_File", T::Ref},
             {"ImportDate", T::DateTime},
             {"FileName", T::Text, 255},
             {"Format", T::Text, 32},
             {"FileHash", T::Text, 64},
             {"LineCount", T::Int},
             {"BookedCount", T::Int},
             {"PointedCount", T::Int},
             {"DuplicateCount", T::Int},
             {"Written", T::Blob}}};
}

// The undo journal: one row per step of a folder, the before and after images of the rows it wrote
// (SQLite's changeset format), Undone once undone and not yet redone.
Table journalTable() {
    return {"JOURNAL",
            {{"Id", T::AutoId},
             {"Id_File", T::Ref},
             {"Caption", T::Text, 255},
             {"StepDate", T::DateTime},
             {"Undone", T::Bool},
             {"Changes", T::Blob}}};
}

// The bank statements an account was reconciled with: State 0 while the reconciliation is under way,
// 1 once ended, 2 when an operation of it was changed since and it is to be checked again.
Table statementTable() {
    return {"BANKSTATEMENT",
            {{"Id", T::AutoId},
             {"Id_File", T::Ref},
             {"Id_Bank", T::Ref},
             {"Number", T::Int},
             {"StatementDate", T::Date},
             {"OpeningBalance", T::Real},
             {"ClosingBalance", T::Real},
             {"State", T::Int}}};
}

// The folder's assignment rules, in their order (Pos): the field and kind of match, the pattern, the
// optional amount bounds and account, what the rule gives. A suggestion the user dismissed is kept as a
// row marked Dismissed, never applied nor listed, so that it is not proposed again.
Table ruleTable() {
    return {"BANKRULE",
            {{"Id", T::AutoId},
             {"Id_File", T::Ref},
             {"Pos", T::Int},
             {"Field", T::Int},
             {"MatchKind", T::Int},
             {"Pattern", T::Text, 128},
             {"Id_Bank", T::Ref},
             {"UseAmountFrom", T::Bool},
             {"AmountFrom", T::Real},
             {"UseAmountTo", T::Bool},
             {"AmountTo", T::Real},
             {"Id_Category", T::Ref},
             {"Id_SubCategory", T::Ref},
             {"NewTitle", T::Text, 128},
             {"NewType", T::Text, 128},
             {"Dismissed", T::Bool}}};
}

std::vector<Table> build() {
    std::vector<Table> t;
    t.push_back(plain(rowTable<ProfileRow>()));
    t.push_back(plain(rowTable<BankAccountRow>()));
    t.push_back(plain(rowTable<BankOperationRow>()));
    t.push_back(plain(rowTable<BankCategoryRow>()));
    t.push_back(plain(rowTable<BankAutomaticRow>()));
    t.push_back(plain(rowTable<BankBudgetRow>()));
    t.push_back(plain(rowTable<BankScheduleRow>()));
    t.push_back({"COMBOITEMS",
                 {{"Id", T::AutoId},
                  {"Id_File", T::Ref},
                  {"BankAccount_Misc01", T::Memo},
                  {"BankAccount_Misc02", T::Memo},
                  {"BankAccount_Misc03", T::Memo},
                  {"BankAccount_Misc04", T::Memo},
                  {"BankAccount_Misc05", T::Memo},
                  {"BankAccount_Misc06", T::Memo},
                  {"BankAccount_Misc07", T::Memo},
                  {"BankOperationType", T::Memo}}});
    // The custom captions of the seven free account fields.
    t.push_back({"CUSTOMLAB",
                 {{"Id", T::AutoId},
                  {"Id_File", T::Ref},
                  {"BankAccount_Misc01", T::Text, 128},
                  {"BankAccount_Misc02", T::Text, 128},
                  {"BankAccount_Misc03", T::Text, 128},
                  {"BankAccount_Misc04", T::Text, 128},
                  {"BankAccount_Misc05", T::Text, 128},
                  {"BankAccount_Misc06", T::Text, 128},
                  {"BankAccount_Misc07", T::Text, 128}}});
    t.push_back(plain(rowTable<BackupRow>()));
    t.push_back(importTable());
    t.push_back({"OBJECT_CLASS", {{"ID", T::AutoId}, {"Name", T::Text, 128}}});
    t.push_back({"OBJECT_ATTRIBUTE", {{"ID", T::AutoId}, {"Name", T::Text, 128}, {"Type", T::Int}}});
    t.push_back({"OBJECT_VAL_INT", valueTable(T::Int)});
    t.push_back({"OBJECT_VAL_BIT", valueTable(T::Bool)});
    t.push_back({"OBJECT_VAL_OLE", valueTable(T::Blob)});
    t.push_back({"OBJECT_VAL_STR", valueTable(T::Text, 255)});
    t.push_back({"OBJECT_VAL_REAL", valueTable(T::Real)});
    t.push_back({"OBJECT_VAL_MEMO", valueTable(T::Memo)});
    t.push_back(journalTable());
    t.push_back(statementTable());
    t.push_back(ruleTable());
    return t;
}

const char* indexes[] = {
    "CREATE INDEX IF NOT EXISTS IX_BANKOPERATION_BANK_DATE ON BANKOPERATION(Id_Bank, OperationDate, Id)",
    "CREATE INDEX IF NOT EXISTS IX_BANKOPERATION_FILE_DATE ON BANKOPERATION(Id_File, OperationDate)",
    "CREATE INDEX IF NOT EXISTS IX_BANKOPERATION_CATEGORY ON BANKOPERATION(Id_Category)",
    "CREATE INDEX IF NOT EXISTS IX_BANKOPERATION_SUBCATEGORY ON BANKOPERATION(Id_SubCategory)",
    // The standing orders' look-up of what they booked already, at every folder opening.
    "CREATE INDEX IF NOT EXISTS IX_BANKOPERATION_AUTOMATIC ON BANKOPERATION(Id_Automatic, Id_Bank, OperationDate)",
    "CREATE INDEX IF NOT EXISTS IX_BANKACCOUNT_FILE ON BANKACCOUNT(Id_File, Pos)",
    "CREATE INDEX IF NOT EXISTS IX_BANKCATEGORY_FILE ON BANKCATEGORY(Id_File, CategoryType, Pos)",
    "CREATE INDEX IF NOT EXISTS IX_BANKBUDGET_CATEGORY ON BANKBUDGET(Id_Category, Id_SubCategory, Year)",
    "CREATE INDEX IF NOT EXISTS IX_BANKBUDGET_FILE ON BANKBUDGET(Id_File)",
    "CREATE INDEX IF NOT EXISTS IX_BANKAUTOMATIC_FILE ON BANKAUTOMATIC(Id_File)",
    "CREATE INDEX IF NOT EXISTS IX_BANKSCHEDULE_FILE ON BANKSCHEDULE(Id_File, OperationDate)",
    "CREATE INDEX IF NOT EXISTS IX_BANKIMPORT_HASH ON BANKIMPORT(Id_File, FileHash)",
    // The operations an import booked, a few among many: what taking the import back reads and deletes.
    "CREATE INDEX IF NOT EXISTS IX_BANKOPERATION_IMPORT ON BANKOPERATION(Id_Import) WHERE Id_Import<>-1",
    // The balance forecast reads an account's operations not checked yet, a few among many.
    // "NOT Checked" reads the same on a SQLite 0/1 and a server's boolean.
    "CREATE INDEX IF NOT EXISTS IX_BANKOPERATION_UNCHECKED ON BANKOPERATION(Id_Bank, OperationDate) WHERE NOT Checked",
    "CREATE INDEX IF NOT EXISTS IX_COMBOITEMS_FILE ON COMBOITEMS(Id_File)",
    "CREATE INDEX IF NOT EXISTS IX_CUSTOMLAB_FILE ON CUSTOMLAB(Id_File)",
    "CREATE INDEX IF NOT EXISTS IX_VAL_INT ON OBJECT_VAL_INT(USERID, ID_CLASS, ID_ATTRIBUTE)",
    "CREATE INDEX IF NOT EXISTS IX_VAL_BIT ON OBJECT_VAL_BIT(USERID, ID_CLASS, ID_ATTRIBUTE)",
    "CREATE INDEX IF NOT EXISTS IX_VAL_OLE ON OBJECT_VAL_OLE(USERID, ID_CLASS, ID_ATTRIBUTE)",
    "CREATE INDEX IF NOT EXISTS IX_VAL_STR ON OBJECT_VAL_STR(USERID, ID_CLASS, ID_ATTRIBUTE)",
    "CREATE INDEX IF NOT EXISTS IX_VAL_REAL ON OBJECT_VAL_REAL(USERID, ID_CLASS, ID_ATTRIBUTE)",
    "CREATE INDEX IF NOT EXISTS IX_VAL_MEMO ON OBJECT_VAL_MEMO(USERID, ID_CLASS, ID_ATTRIBUTE)",
    "CREATE INDEX IF NOT EXISTS IX_OBJECT_CLASS_NAME ON OBJECT_CLASS(Name)",
    "CREATE INDEX IF NOT EXISTS IX_OBJECT_ATTRIBUTE_NAME ON OBJECT_ATTRIBUTE(Name)",
    "CREATE INDEX IF NOT EXISTS IX_JOURNAL_FILE ON JOURNAL(Id_File, Undone, Id)",
    "CREATE INDEX IF NOT EXISTS IX_BANKSTATEMENT_BANK ON BANKSTATEMENT(Id_Bank, Number)",
    "CREATE INDEX IF NOT EXISTS IX_BANKOPERATION_STATEMENT ON BANKOPERATION(Id_Statement)",
    "CREATE INDEX IF NOT EXISTS IX_BANKRULE_FILE ON BANKRULE(Id_File, Pos)",
};

} // namespace

// The tables that have a row struct: each column with its type and the member that holds it, in the
// order of the table.

template <>
const RowTable<ProfileRow>& rowTable<ProfileRow>() {
    using R = ProfileRow;
    static const RowTable<R> t{"PROFILES",
                               {{"ID", T::AutoId, &R::ID},
                                {"FullName", T::Text, &R::FullName, 128},
                                {"LoginName", T::Text, &R::LoginName, 128},
                                {"LoginPassword", T::Text, &R::LoginPassword, 128},
                                {"Functions", T::Memo, &R::Functions},
                                {"Administrator", T::Bool, &R::Administrator}}};
    return t;
}

template <>
const RowTable<BankAccountRow>& rowTable<BankAccountRow>() {
    using R = BankAccountRow;
    static const RowTable<R> t{"BANKACCOUNT",
                               concat(concat<R>({{"Id", T::AutoId, &R::Id},
                                                 {"Id_File", T::Ref, &R::Id_File},
                                                 {"Title", T::Text, &R::Title, 128},
                                                 {"BankName", T::Text, &R::BankName, 128},
                                                 {"BankCode", T::Text, &R::BankCode, 128},
                                                 {"BankCounterNumber", T::Text, &R::BankCounterNumber, 128},
                                                 {"BankAccountNumber", T::Text, &R::BankAccountNumber, 128},
                                                 {"BankRibKey", T::Text, &R::BankRibKey, 128},
                                                 {"IBAN", T::Text, &R::IBAN, 128},
                                                 {"BIC", T::Text, &R::BIC, 128},
                                                 {"HolderName", T::Text, &R::HolderName, 128},
                                                 {"BankAddress", T::Memo, &R::BankAddress},
                                                 {"HolderAddress", T::Memo, &R::HolderAddress},
                                                 {"BeginDate", T::Date, &R::BeginDate},
                                                 {"EndDate", T::Date, &R::EndDate},
                                                 {"CBTermDay", T::Int, &R::CBTermDay},
                                                 {"RealBalance", T::Real, &R::RealBalance},
                                                 {"EstimatedBalance", T::Real, &R::EstimatedBalance},
                                                 {"CheckNumber", T::Text, &R::CheckNumber, 128},
                                                 {"Remark1", T::Memo, &R::Remark1},
                                                 {"Remark2", T::Memo, &R::Remark2},
                                                 {"Img1", T::Blob, &R::Img1},
                                                 {"ImgMini1", T::Blob, &R::ImgMini1}},
                                                miscFields<R>()),
                                      {{"Tag", T::Text, &R::Tag, 128},
                                       {"Pos", T::Int, &R::Pos},
                                       // The symbol every amount of the account is shown with; an
                                       // account is kept in one currency and its amounts are never
                                       // converted.
                                       {"CurrencySymbol", T::Text, &R::CurrencySymbol, 16, "€"},
                                       // "Découvert autorisé": how far below zero the bank lets the
                                       // balance go, as a positive amount (0: none).
                                       {"OverdraftLimit", T::Real, &R::OverdraftLimit},
                                       // A deferred-debit card's current account (-1: not a card).
                                       {"Id_SettlementBank", T::Ref, &R::Id_SettlementBank}})};
    return t;
}

template <>
const RowTable<BankOperationRow>& rowTable<BankOperationRow>() {
    using R = BankOperationRow;
    static const RowTable<R> t{"BANKOPERATION",
                               {{"Id", T::AutoId, &R::Id},
                                {"Id_File", T::Ref, &R::Id_File},
                                {"Id_Bank", T::Ref, &R::Id_Bank},
                                {"Title", T::Text, &R::Title, 128},
                                {"OperationDate", T::Date, &R::OperationDate},
                                {"OperationType", T::Text, &R::OperationType, 128},
                                {"Reference", T::Text, &R::Reference, 128},
                                {"Amount", T::Real, &R::Amount},
                                {"Checked", T::Bool, &R::Checked},
                                {"CheckedDate", T::Date, &R::CheckedDate},
                                {"Id_Category", T::Ref, &R::Id_Category},
                                {"Id_SubCategory", T::Ref, &R::Id_SubCategory},
                                {"Category", T::Text, &R::Category, 128},
                                {"Id_Automatic", T::Ref, &R::Id_Automatic},
                                {"Tag", T::Text, &R::Tag, 128},
                                {"Id_Statement", T::Ref, &R::Id_Statement},
                                {"BankReference", T::Text, &R::BankReference, 255},
                                {"Id_Import", T::Ref, &R::Id_Import},
                                {"RowVersion", T::Int, &R::RowVersion}}};
    return t;
}

template <>
const RowTable<BankCategoryRow>& rowTable<BankCategoryRow>() {
    using R = BankCategoryRow;
    static const RowTable<R> t{"BANKCATEGORY",
                               {{"Id", T::AutoId, &R::Id},
                                {"Id_File", T::Ref, &R::Id_File},
                                {"CategoryType", T::Int, &R::CategoryType},
                                {"Title", T::Text, &R::Title, 128},
                                {"Level", T::Int, &R::Level},
                                {"Pos", T::Int, &R::Pos},
                                {"Img", T::Blob, &R::Img}}};
    return t;
}

template <>
const RowTable<BankAutomaticRow>& rowTable<BankAutomaticRow>() {
    using R = BankAutomaticRow;
    static const RowTable<R> t{"BANKAUTOMATIC",
                               {{"Id", T::AutoId, &R::Id},
                                {"Id_File", T::Ref, &R::Id_File},
                                {"OperationType", T::Int, &R::OperationType},
                                {"Title", T::Text, &R::Title, 128},
                                {"Level", T::Int, &R::Level},
                                {"Pos", T::Int, &R::Pos},
                                {"Img", T::Blob, &R::Img},
                                {"Id_Bank", T::Ref, &R::Id_Bank},
                                {"Id_Category", T::Ref, &R::Id_Category},
                                {"Id_SubCategory", T::Ref, &R::Id_SubCategory},
                                {"Amount", T::Real, &R::Amount},
                                {"BeginDate", T::Date, &R::BeginDate},
                                {"EndDate", T::Date, &R::EndDate},
                                {"Frequency", T::Int, &R::Frequency},
                                {"Day", T::Int, &R::Day},
                                {"Reference", T::Text, &R::Reference, 128},
                                {"Remark1", T::Memo, &R::Remark1}}};
    return t;
}

template <>
const RowTable<BankBudgetRow>& rowTable<BankBudgetRow>() {
    using R = BankBudgetRow;
    static const RowTable<R> t{"BANKBUDGET",
                               concat(concat<R>({{"Id", T::AutoId, &R::Id},
                                                 {"Id_File", T::Ref, &R::Id_File},
                                                 {"Id_Category", T::Ref, &R::Id_Category},
                                                 {"Id_SubCategory", T::Ref, &R::Id_SubCategory},
                                                 {"Year", T::Int, &R::Year}},
                                                monthFields(std::make_integer_sequence<int, 12>())),
                                      {{"Tag", T::Text, &R::Tag, 128}})};
    return t;
}

template <>
const RowTable<BankScheduleRow>& rowTable<BankScheduleRow>() {
    using R = BankScheduleRow;
    static const RowTable<R> t{"BANKSCHEDULE",
                               concat(concat<R>({{"Id", T::AutoId, &R::Id},
                                                 {"Id_File", T::Ref, &R::Id_File},
                                                 {"Id_Bank", T::Ref, &R::Id_Bank},
                                                 {"Id_Category", T::Ref, &R::Id_Category},
                                                 {"Id_SubCategory", T::Ref, &R::Id_SubCategory},
                                                 {"OperationDate", T::Date, &R::OperationDate},
                                                 {"Title", T::Text, &R::Title, 128},
                                                 {"Reference", T::Text, &R::Reference, 128},
                                                 {"OperationType", T::Text, &R::OperationType, 128},
                                                 {"Amount", T::Real, &R::Amount},
                                                 {"Automatic", T::Bool, &R::Automatic},
                                                 {"Executed", T::Bool, &R::Executed},
                                                 {"AlarmDays", T::Int, &R::AlarmDays},
                                                 {"NextDate", T::Date, &R::NextDate},
                                                 {"CheckedDate", T::Date, &R::CheckedDate},
                                                 {"Remark1", T::Memo, &R::Remark1}},
                                                miscFields<R>()),
                                      {{"Tag", T::Text, &R::Tag, 128}})};
    return t;
}

template <>
const RowTable<BackupRow>& rowTable<BackupRow>() {
    using R = BackupRow;
    static const RowTable<R> t{"BACKUP",
                               {{"Id", T::AutoId, &R::Id},
                                {"DateSav", T::Date, &R::DateSav},
                                {"TimeSav", T::Text, &R::TimeSav, 5},
                                {"Description", T::Text, &R::Description, 128},
                                {"Path", T::Memo, &R::Path}}};
    return t;
}

const std::vector<Table>& tables() {
    static const std::vector<Table> all = build();
    return all;
}

const Table* table(const QString& name) {
    for (const Table& t : tables()) {
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0) {
            return &t;
        }
    }
    return nullptr;
}

int textSize(const QString& tableName, const QString& column) {
    if (const Table* t = table(tableName)) {
        for (const Column& c : t->columns) {
            if (column.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) {
                return c.type == ColType::Text ? c.size : 0;
            }
        }
    }
    return 0;
}

namespace {

QString sqliteType(const Column& c) {
    switch (c.type) {
    case T::AutoId: return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case T::Ref: return QStringLiteral("INTEGER DEFAULT -1");
    case T::Int:
    case T::Bool: return QStringLiteral("INTEGER DEFAULT 0");
    case T::Real: return QStringLiteral("REAL DEFAULT 0");
    case T::Text:
    case T::Memo: break;
    case T::Date:
    case T::DateTime: return QStringLiteral("TEXT");
    case T::Blob: return QStringLiteral("BLOB");
    }
    return QStringLiteral("TEXT DEFAULT '%1'").arg(QString::fromUtf8(c.type == T::Text && c.defaultText ? c.defaultText : ""));
}

// A sized text stays text on the server too: the size is cut at input, and a varchar would turn a
// longer value from an older file into a refused write rather than a kept one.
QString serverType(const Column& c) {
    switch (c.type) {
    case T::AutoId: return QStringLiteral("bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    case T::Ref: return QStringLiteral("bigint DEFAULT -1");
    case T::Int: return QStringLiteral("integer DEFAULT 0");
    case T::Bool: return QStringLiteral("boolean DEFAULT false");
    case T::Real: return QStringLiteral("double precision DEFAULT 0");
    case T::Text:
    case T::Memo: break;
    case T::Date: return QStringLiteral("date");
    case T::DateTime: return QStringLiteral("timestamp");
    case T::Blob: return QStringLiteral("bytea");
    }
    return QStringLiteral("text DEFAULT '%1'").arg(QString::fromUtf8(c.type == T::Text && c.defaultText ? c.defaultText : ""));
}

} // namespace

QString createStatement(const Table& t, SqlDialect dialect) {
    QStringList cols;
    for (const Column& c : t.columns) {
        cols << QString::fromLatin1(c.name) + QLatin1Char(' ') +
                    (dialect == SqlDialect::PostgreSQL ? serverType(c) : sqliteType(c));
    }
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(QLatin1String(t.name), cols.join(", "));
}

namespace {

void setVersion(Database& db, int v) {
    if (db.dialect() == SqlDialect::PostgreSQL) {
        db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS CARTOVANEL_SCHEMA (Version integer NOT NULL)"));
        db.execute(QStringLiteral("DELETE FROM CARTOVANEL_SCHEMA"));
        db.execute(QStringLiteral("INSERT INTO CARTOVANEL_SCHEMA (Version) VALUES (?)"), {v});
        return;
    }
    db.execute(QStringLiteral("PRAGMA user_version=%1").arg(v));
}

// Version 2: the standing orders look up what they booked at every folder opening.
void addAutomaticIndex(Database& db) {
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS IX_BANKOPERATION_AUTOMATIC ON "
                              "BANKOPERATION(Id_Automatic, Id_Bank, OperationDate)"));
}

// Version 3: every account keeps the symbol of its own currency. Until then the program showed every
// account with its own symbol, and the import of other programs' files said an account's currency in a
// sentence of its remark; that sentence gives its place to the symbol, the rest of the remark stays.
void addCurrencySymbol(Database& db) {
    db.execute(QStringLiteral("ALTER TABLE BANKACCOUNT ADD COLUMN CurrencySymbol TEXT DEFAULT '€'"));
    const QString shown = Format::systemCurrencySymbol();
    if (shown != QStringLiteral("€")) {
        db.execute(QStringLiteral("UPDATE BANKACCOUNT SET CurrencySymbol=?"), {shown});
    }
    // "Devise du compte : Livre sterling (GBP). Les montants sont ceux de Grisbi, sans conversion."
    static const QRegularExpression sentence(
        QStringLiteral("(?:^|\\n)Devise du compte : (.+?)\\. Les montants sont ceux de [^\\n]*?, sans "
                       "conversion\\.(?=\\n|$)"));
    static const QRegularExpression named(QStringLiteral("\\(([A-Za-z]{3})\\)$"));
    static const QRegularExpression code(QStringLiteral("^[A-Za-z]{3}$"));
    std::vector<std::pair<qint64, QString>> remarks;
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT Id, Remark1 FROM BANKACCOUNT WHERE Remark1 LIKE ?"),
                              {QStringLiteral("%Devise du compte : %")});
        while (q.next()) {
            remarks.emplace_back(q.value(0).toLongLong(), q.value(1).toString());
        }
    }
    for (auto& [id, remark] : remarks) {
        const QRegularExpressionMatch m = sentence.match(remark);
        if (!m.hasMatch()) {
            continue;
        }
        // The import named the currency "Name (ISO)", "ISO", "Name" or, lacking both, by its symbol.
        const QString name = m.captured(1).trimmed();
        QString symbol;
        if (const QRegularExpressionMatch iso = named.match(name); iso.hasMatch()) {
            symbol = Format::currencySymbolOfCode(iso.captured(1));
        } else if (code.match(name).hasMatch()) {
            symbol = Format::currencySymbolOfCode(name);
        } else if (name.size() <= 16) {
            symbol = name;
        } else {
            continue; // nothing short enough to show beside an amount: the remark keeps saying it
        }
        QString rest = remark;
        rest.remove(m.capturedStart(), m.capturedLength());
        if (m.capturedStart() == 0 && rest.startsWith(QLatin1Char('\n'))) {
            rest.remove(0, 1);
        }
        db.execute(QStringLiteral("UPDATE BANKACCOUNT SET CurrencySymbol=?, Remark1=? WHERE Id=?"),
                   {symbol, rest, id});
    }
}

// Version 6: the undo journal. A file upgraded starts with an empty one: nothing done before can be
// undone.
void addJournal(Database& db) {
    db.execute(createStatement(journalTable(), db.dialect()));
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS IX_JOURNAL_FILE ON JOURNAL(Id_File, Undone, Id)"));
}

// Version 7: reconciliation with bank statements.
void addStatements(Database& db) {
    db.execute(createStatement(statementTable(), db.dialect()));
    // A file that has the column already (made by a build of this version before its number) keeps it.
    if (db.exec(QStringLiteral("SELECT * FROM BANKOPERATION WHERE 1=0")).record().indexOf(QStringLiteral("Id_Statement")) < 0) {
        db.execute(QStringLiteral("ALTER TABLE BANKOPERATION ADD COLUMN Id_Statement INTEGER DEFAULT -1"));
    }
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS IX_BANKSTATEMENT_BANK ON BANKSTATEMENT(Id_Bank, Number)"));
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS IX_BANKOPERATION_STATEMENT ON BANKOPERATION(Id_Statement)"));
}

// Version 4: the dashboards, the charts, the reports and the folder search read a folder's operations
// of a period; on the folder alone they walked every row of the folder. The folder and date index
// serves whatever the folder index served.
void addFolderDateIndex(Database& db) {
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS IX_BANKOPERATION_FILE_DATE ON "
                              "BANKOPERATION(Id_File, OperationDate)"));
    db.execute(QStringLiteral("DROP INDEX IF EXISTS IX_BANKOPERATION_FILE"));
}

// Version 5: an account's overdraft limit ("Découvert autorisé") and the current account a
// deferred-debit card is settled on, and the index of the operations not checked yet that the balance
// forecast reads.
void addOverdraftLimit(Database& db) {
    for (const Column& c : {Column{"OverdraftLimit", T::Real}, Column{"Id_SettlementBank", T::Ref}}) {
        const QString name = QString::fromLatin1(c.name);
        if (db.dialect() == SqlDialect::PostgreSQL) {
            db.execute(QStringLiteral("ALTER TABLE BANKACCOUNT ADD COLUMN IF NOT EXISTS %1 %2").arg(name, serverType(c)));
            continue;
        }
        bool has = false;
        QSqlQuery q = db.exec(QStringLiteral("PRAGMA table_info(BANKACCOUNT)"));
        while (q.next()) {
            has = has || q.value(1).toString() == name;
        }
        if (!has) {
            db.execute(QStringLiteral("ALTER TABLE BANKACCOUNT ADD COLUMN %1 %2").arg(name, sqliteType(c)));
        }
    }
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS IX_BANKOPERATION_UNCHECKED ON "
                              "BANKOPERATION(Id_Bank, OperationDate) WHERE NOT Checked"));
}

// Version 8: bank statement imports are recorded, and each imported operation keeps the bank's
// reference of its line and the import that booked it.
void addImports(Database& db) {
    const bool server = db.dialect() == SqlDialect::PostgreSQL;
    // A file that already has a column (made by a program that declared it) keeps it as it is.
    const QSqlRecord columns = db.exec(QStringLiteral("SELECT * FROM BANKOPERATION WHERE 1=0")).record();
    if (columns.indexOf(QStringLiteral("BankReference")) < 0) {
        db.execute(QStringLiteral("ALTER TABLE BANKOPERATION ADD COLUMN BankReference TEXT DEFAULT ''"));
    }
    if (columns.indexOf(QStringLiteral("Id_Import")) < 0) {
        db.execute(server ? QStringLiteral("ALTER TABLE BANKOPERATION ADD COLUMN Id_Import BIGINT DEFAULT -1")
                          : QStringLiteral("ALTER TABLE BANKOPERATION ADD COLUMN Id_Import INTEGER DEFAULT -1"));
    }
    db.execute(createStatement(importTable(), db.dialect()));
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS IX_BANKIMPORT_HASH ON BANKIMPORT(Id_File, FileHash)"));
}

// On a server several programs book the same folder's standing orders: besides the pass's lock, each
// occurrence (order, account, date) is one row at most. A file keeps its one writer's lock and its rows
// as they are (a booked operation moved onto another's date stays possible there).
void addOccurrenceKey(Database& db) {
    if (db.dialect() != SqlDialect::PostgreSQL) {
        return;
    }
    // A database whose rows already hold such a pair (copied from a file) keeps them: the lock alone
    // then serves.
    if (db.scalar(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM BANKOPERATION WHERE Id_Automatic > 0 "
                                 "GROUP BY Id_Automatic, Id_Bank, OperationDate HAVING count(*) > 1) AS twice")) > 0) {
        return;
    }
    db.execute(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS IX_BANKOPERATION_OCCURRENCE ON "
                              "BANKOPERATION(Id_Automatic, Id_Bank, OperationDate) WHERE Id_Automatic > 0"));
}

// Version 9: several programs write the same database. Each operation counts its changes, so an edit
// or a deletion based on an older read is refused rather than written over another program's.
void addRowVersion(Database& db) {
    if (db.exec(QStringLiteral("SELECT * FROM BANKOPERATION WHERE 1=0")).record().indexOf(QStringLiteral("RowVersion")) < 0) {
        db.execute(db.dialect() == SqlDialect::PostgreSQL
                       ? QStringLiteral("ALTER TABLE BANKOPERATION ADD COLUMN RowVersion integer DEFAULT 0")
                       : QStringLiteral("ALTER TABLE BANKOPERATION ADD COLUMN RowVersion INTEGER DEFAULT 0"));
    }
    addOccurrenceKey(db);
}

// Version 10: an import keeps what it wrote to each operation it booked or pointed, so that taking it
// back can tell the operations edited since from the others and give the pointed ones back their
// state before it.
void addImportWrites(Database& db) {
    const QSqlRecord columns = db.exec(QStringLiteral("SELECT * FROM BANKIMPORT WHERE 1=0")).record();
    if (columns.indexOf(QStringLiteral("Written")) < 0) {
        db.execute(db.dialect() == SqlDialect::PostgreSQL ? QStringLiteral("ALTER TABLE BANKIMPORT ADD COLUMN Written BYTEA")
                                                          : QStringLiteral("ALTER TABLE BANKIMPORT ADD COLUMN Written BLOB"));
    }
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS IX_BANKOPERATION_IMPORT ON BANKOPERATION(Id_Import) "
                              "WHERE Id_Import<>-1"));
}

// Version 11: the charts over every account leave out the transfers between two of them, a debit and a
// credit of the same size on the same day. The credits of a period are few: with an index of the
// credits and one of the debits by day and cents, a chart takes the credits and looks up a debit of
// the same day and size for each, instead of reading every row of the period. The day is the date's
// first ten characters (a time of day may follow). A server stores a date without a time and reads
// the rows as before.
void addTransferIndexes(Database& db) {
    if (db.dialect() != SqlDialect::SQLite) {
        return;
    }
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS IX_BANKOPERATION_CREDIT_DAY ON "
                              "BANKOPERATION(Id_File, substr(OperationDate,1,10), round(Amount*100)) WHERE Amount>0"));
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS IX_BANKOPERATION_DEBIT_DAY ON "
                              "BANKOPERATION(Id_File, substr(OperationDate,1,10), round(Amount*100)) WHERE Amount<0"));
}

// Version 12: the assignment rules.
void addRules(Database& db) {
    db.execute(createStatement(ruleTable(), db.dialect()));
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS IX_BANKRULE_FILE ON BANKRULE(Id_File, Pos)"));
}

} // namespace

const std::vector<Step>& steps() {
    static const std::vector<Step> s = {
        {2, addAutomaticIndex},
        {3, addCurrencySymbol},
        {4, addFolderDateIndex},
        {5, addOverdraftLimit},
        {6, addJournal},
        {7, addStatements},
        {8, addImports},
        {9, addRowVersion},
        {10, addImportWrites},
        {11, addTransferIndexes},
        {12, addRules},
    };
    return s;
}

int storedVersion(Database& db) {
    if (db.dialect() == SqlDialect::PostgreSQL) {
        if (db.value(QStringLiteral("SELECT to_regclass('cartovanel_schema')::text")).isNull()) {
            return 0;
        }
        return int(std::max<qint64>(0, db.scalar(QStringLiteral("SELECT max(Version) FROM CARTOVANEL_SCHEMA"))));
    }
    return int(std::max<qint64>(0, db.scalar(QStringLiteral("PRAGMA user_version"))));
}

void refuseNewer(Database& db) {
    const qint64 current = storedVersion(db);
    if (current > version) {
        throw DbError(QStringLiteral("La base de données %1 a été faite par une version plus récente du "
                                     "programme (version %2 de la base, %3 au plus pour celle-ci). Elle "
                                     "n'a pas été ouverte et reste telle quelle : installez la version "
                                     "récente du programme pour l'utiliser.")
                          .arg(db.path())
                          .arg(current)
                          .arg(version),
                      DbError::Cause::Other, QStringLiteral("PRAGMA user_version=%1").arg(current));
    }
}

void upgrade(Database& db) {
    refuseNewer(db);
    const qint64 current = storedVersion(db);
    if (current <= 0) {
        // A new file gets the declared schema at once, which is what every step up to now makes.
        Transaction tr(db);
        for (const Table& t : tables()) {
            db.execute(createStatement(t, db.dialect()));
        }
        for (const char* ix : indexes) {
            db.execute(QLatin1String(ix));
        }
        addOccurrenceKey(db);
        addTransferIndexes(db);
        setVersion(db, version);
        tr.commit();
        return;
    }
    for (const Step& step : steps()) {
        if (step.to <= current) {
            continue;
        }
        Transaction tr(db);
        step.run(db);
        setVersion(db, step.to);
        tr.commit();
    }
}

} // namespace Schema
