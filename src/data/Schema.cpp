#include "data/Schema.h"

#include "data/Database.h"
#include "data/Format.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>

namespace Schema {

namespace {

using C = Column;
using T = ColType;

std::vector<Column> miscColumns(int textCount, int memoFrom, int memoTo) {
    static const char* names[] = {"Misc01", "Misc02", "Misc03", "Misc04", "Misc05", "Misc06",
                                  "Misc07", "Misc08", "Misc09", "Misc10", "Misc11", "Misc12"};
    std::vector<Column> out;
    for (int i = 0; i < textCount; ++i) {
        out.push_back({names[i], T::Text, 128});
    }
    for (int i = memoFrom; i <= memoTo; ++i) {
        out.push_back({names[i - 1], T::Memo});
    }
    return out;
}

std::vector<Column> concat(std::vector<Column> a, const std::vector<Column>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<Column> valueTable(ColType valueType, int size = 0) {
    return {{"ID", T::AutoId}, {"ID_CLASS", T::Ref}, {"ID_ATTRIBUTE", T::Ref}, {"USERID", T::Ref},
            {"Value", valueType, size}};
}

std::vector<Table> build() {
    std::vector<Table> t;
    t.push_back({"PROFILES",
                 {{"ID", T::AutoId},
                  {"FullName", T::Text, 128},
                  {"LoginName", T::Text, 128},
                  {"LoginPassword", T::Text, 128},
                  {"Functions", T::Memo},
                  {"Administrator", T::Bool}}});
    t.push_back({"BANKACCOUNT",
                 concat(concat({{"Id", T::AutoId},
                                {"Id_File", T::Ref},
                                {"Title", T::Text, 128},
                                {"BankName", T::Text, 128},
                                {"BankCode", T::Text, 128},
                                {"BankCounterNumber", T::Text, 128},
                                {"BankAccountNumber", T::Text, 128},
                                {"BankRibKey", T::Text, 128},
                                {"IBAN", T::Text, 128},
                                {"BIC", T::Text, 128},
                                {"HolderName", T::Text, 128},
                                {"BankAddress", T::Memo},
                                {"HolderAddress", T::Memo},
                                {"BeginDate", T::Date},
                                {"EndDate", T::Date},
                                {"CBTermDay", T::Int},
                                {"RealBalance", T::Real},
                                {"EstimatedBalance", T::Real},
                                {"CheckNumber", T::Text, 128},
                                {"Remark1", T::Memo},
                                {"Remark2", T::Memo},
                                {"Img1", T::Blob},
                                {"ImgMini1", T::Blob}},
                               miscColumns(10, 11, 12)),
                        {{"Tag", T::Text, 128},
                         {"Pos", T::Int},
                         // The symbol every amount of the account is shown with; an account is kept
                         // in one currency and its amounts are never converted.
                         {"CurrencySymbol", T::Text, 16, "€"}})});
    t.push_back({"BANKOPERATION",
                 {{"Id", T::AutoId},
                  {"Id_File", T::Ref},
                  {"Id_Bank", T::Ref},
                  {"Title", T::Text, 128},
                  {"OperationDate", T::Date},
                  {"OperationType", T::Text, 128},
                  {"Reference", T::Text, 128},
                  {"Amount", T::Real},
                  {"Checked", T::Bool},
                  {"CheckedDate", T::Date},
                  {"Id_Category", T::Ref},
                  {"Id_SubCategory", T::Ref},
                  {"Category", T::Text, 128},
                  {"Id_Automatic", T::Ref},
                  {"Tag", T::Text, 128}}});
    t.push_back({"BANKCATEGORY",
                 {{"Id", T::AutoId},
                  {"Id_File", T::Ref},
                  {"CategoryType", T::Int},
                  {"Title", T::Text, 128},
                  {"Level", T::Int},
                  {"Pos", T::Int},
                  {"Img", T::Blob}}});
    t.push_back({"BANKAUTOMATIC",
                 {{"Id", T::AutoId},
                  {"Id_File", T::Ref},
                  {"OperationType", T::Int},
                  {"Title", T::Text, 128},
                  {"Level", T::Int},
                  {"Pos", T::Int},
                  {"Img", T::Blob},
                  {"Id_Bank", T::Ref},
                  {"Id_Category", T::Ref},
                  {"Id_SubCategory", T::Ref},
                  {"Amount", T::Real},
                  {"BeginDate", T::Date},
                  {"EndDate", T::Date},
                  {"Frequency", T::Int},
                  {"Day", T::Int},
                  {"Reference", T::Text, 128},
                  {"Remark1", T::Memo}}});
    t.push_back({"BANKBUDGET",
                 {{"Id", T::AutoId},
                  {"Id_File", T::Ref},
                  {"Id_Category", T::Ref},
                  {"Id_SubCategory", T::Ref},
                  {"Year", T::Int},
                  {"January", T::Real},
                  {"February", T::Real},
                  {"March", T::Real},
                  {"April", T::Real},
                  {"May", T::Real},
                  {"June", T::Real},
                  {"July", T::Real},
                  {"August", T::Real},
                  {"September", T::Real},
                  {"October", T::Real},
                  {"November", T::Real},
                  {"December", T::Real},
                  {"Tag", T::Text, 128}}});
    t.push_back({"BANKSCHEDULE",
                 concat(concat({{"Id", T::AutoId},
                                {"Id_File", T::Ref},
                                {"Id_Bank", T::Ref},
                                {"Id_Category", T::Ref},
                                {"Id_SubCategory", T::Ref},
                                {"OperationDate", T::Date},
                                {"Title", T::Text, 128},
                                {"Reference", T::Text, 128},
                                {"OperationType", T::Text, 128},
                                {"Amount", T::Real},
                                {"Automatic", T::Bool},
                                {"Executed", T::Bool},
                                {"AlarmDays", T::Int},
                                {"NextDate", T::Date},
                                {"CheckedDate", T::Date},
                                {"Remark1", T::Memo}},
                               miscColumns(10, 11, 12)),
                        {{"Tag", T::Text, 128}})});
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
    t.push_back({"BACKUP",
                 {{"Id", T::AutoId},
                  {"DateSav", T::Date},
                  {"TimeSav", T::Text, 5},
                  {"Description", T::Text, 128},
                  {"Path", T::Memo}}});
    t.push_back({"OBJECT_CLASS", {{"ID", T::AutoId}, {"Name", T::Text, 128}}});
    t.push_back({"OBJECT_ATTRIBUTE", {{"ID", T::AutoId}, {"Name", T::Text, 128}, {"Type", T::Int}}});
    t.push_back({"OBJECT_VAL_INT", valueTable(T::Int)});
    t.push_back({"OBJECT_VAL_BIT", valueTable(T::Bool)});
    t.push_back({"OBJECT_VAL_OLE", valueTable(T::Blob)});
    t.push_back({"OBJECT_VAL_STR", valueTable(T::Text, 255)});
    t.push_back({"OBJECT_VAL_REAL", valueTable(T::Real)});
    t.push_back({"OBJECT_VAL_MEMO", valueTable(T::Memo)});
    return t;
}

const char* indexes[] = {
    "CREATE INDEX IF NOT EXISTS IX_BANKOPERATION_BANK_DATE ON BANKOPERATION(Id_Bank, OperationDate, Id)",
    "CREATE INDEX IF NOT EXISTS IX_BANKOPERATION_FILE ON BANKOPERATION(Id_File)",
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
};

} // namespace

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

QString createStatement(const Table& t) {
    QStringList cols;
    for (const Column& c : t.columns) {
        QString def = QString::fromLatin1(c.name) + ' ';
        switch (c.type) {
        case T::AutoId: def += "INTEGER PRIMARY KEY AUTOINCREMENT"; break;
        case T::Ref: def += "INTEGER DEFAULT -1"; break;
        case T::Int: def += "INTEGER DEFAULT 0"; break;
        case T::Bool: def += "INTEGER DEFAULT 0"; break;
        case T::Real: def += "REAL DEFAULT 0"; break;
        case T::Text:
            def += c.defaultText ? QStringLiteral("TEXT DEFAULT '%1'").arg(QString::fromUtf8(c.defaultText))
                                 : QStringLiteral("TEXT DEFAULT ''");
            break;
        case T::Memo: def += "TEXT DEFAULT ''"; break;
        case T::Date: def += "TEXT"; break;
        case T::DateTime: def += "TEXT"; break;
        case T::Blob: def += "BLOB"; break;
        }
        cols << def;
    }
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(QLatin1String(t.name), cols.join(", "));
}

namespace {

void setVersion(Database& db, int v) {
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

} // namespace

const std::vector<Step>& steps() {
    static const std::vector<Step> s = {
        {2, addAutomaticIndex},
        {3, addCurrencySymbol},
    };
    return s;
}

void refuseNewer(Database& db) {
    const qint64 current = db.scalar(QStringLiteral("PRAGMA user_version"));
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
    const qint64 current = db.scalar(QStringLiteral("PRAGMA user_version"));
    if (current <= 0) {
        // A new file gets the declared schema at once, which is what every step up to now makes.
        Transaction tr(db);
        for (const Table& t : tables()) {
            db.execute(createStatement(t));
        }
        for (const char* ix : indexes) {
            db.execute(QLatin1String(ix));
        }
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
