#include "data/Rows.h"

#include "data/Database.h"
#include "data/Schema.h"

#include <QStringList>

namespace {

QVariant field(const QSqlRecord& r, const char* name) {
    const int i = r.indexOf(QLatin1String(name));
    return i < 0 ? QVariant() : r.value(i);
}
QString str(const QSqlRecord& r, const char* n) { return field(r, n).toString(); }
qint64 ref(const QSqlRecord& r, const char* n, qint64 def = -1) {
    const QVariant v = field(r, n);
    return v.isNull() ? def : v.toLongLong();
}
int integer(const QSqlRecord& r, const char* n, int def = 0) {
    const QVariant v = field(r, n);
    return v.isNull() ? def : v.toInt();
}
double real(const QSqlRecord& r, const char* n) { return field(r, n).toDouble(); }
bool boolean(const QSqlRecord& r, const char* n, bool def = false) {
    const QVariant v = field(r, n);
    return v.isNull() ? def : v.toInt() != 0;
}
QDate date(const QSqlRecord& r, const char* n) { return dateFrom(field(r, n)); }
QByteArray blob(const QSqlRecord& r, const char* n) { return field(r, n).toByteArray(); }

QVariant blobValue(const QByteArray& b) {
    return b.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(b);
}

// The twelve free fields that accounts and standing orders both carry.
template <class Row>
void readMisc(const QSqlRecord& r, Row& row) {
    row.Misc01 = str(r, "Misc01");
    row.Misc02 = str(r, "Misc02");
    row.Misc03 = str(r, "Misc03");
    row.Misc04 = str(r, "Misc04");
    row.Misc05 = str(r, "Misc05");
    row.Misc06 = str(r, "Misc06");
    row.Misc07 = str(r, "Misc07");
    row.Misc08 = str(r, "Misc08");
    row.Misc09 = str(r, "Misc09");
    row.Misc10 = str(r, "Misc10");
    row.Misc11 = str(r, "Misc11");
    row.Misc12 = str(r, "Misc12");
}

template <class Row>
void putMisc(const Row& row, QVariantMap& v) {
    v.insert(QStringLiteral("Misc01"), row.Misc01);
    v.insert(QStringLiteral("Misc02"), row.Misc02);
    v.insert(QStringLiteral("Misc03"), row.Misc03);
    v.insert(QStringLiteral("Misc04"), row.Misc04);
    v.insert(QStringLiteral("Misc05"), row.Misc05);
    v.insert(QStringLiteral("Misc06"), row.Misc06);
    v.insert(QStringLiteral("Misc07"), row.Misc07);
    v.insert(QStringLiteral("Misc08"), row.Misc08);
    v.insert(QStringLiteral("Misc09"), row.Misc09);
    v.insert(QStringLiteral("Misc10"), row.Misc10);
    v.insert(QStringLiteral("Misc11"), row.Misc11);
    v.insert(QStringLiteral("Misc12"), row.Misc12);
}

} // namespace

ProfileRow ProfileRow::fromRecord(const QSqlRecord& r) {
    ProfileRow p;
    p.ID = ref(r, "ID");
    p.FullName = str(r, "FullName");
    p.LoginName = str(r, "LoginName");
    p.LoginPassword = str(r, "LoginPassword");
    p.Functions = str(r, "Functions");
    p.Administrator = boolean(r, "Administrator");
    return p;
}

QVariantMap ProfileRow::values() const {
    return {{"FullName", FullName},
            {"LoginName", LoginName},
            {"LoginPassword", LoginPassword},
            {"Functions", Functions},
            {"Administrator", Administrator ? 1 : 0}};
}

BankAccountRow BankAccountRow::fromRecord(const QSqlRecord& r) {
    BankAccountRow a;
    a.Id = ref(r, "Id");
    a.Id_File = ref(r, "Id_File");
    a.Title = str(r, "Title");
    a.BankName = str(r, "BankName");
    a.BankCode = str(r, "BankCode");
    a.BankCounterNumber = str(r, "BankCounterNumber");
    a.BankAccountNumber = str(r, "BankAccountNumber");
    a.BankRibKey = str(r, "BankRibKey");
    a.IBAN = str(r, "IBAN");
    a.BIC = str(r, "BIC");
    a.HolderName = str(r, "HolderName");
    a.BankAddress = str(r, "BankAddress");
    a.HolderAddress = str(r, "HolderAddress");
    a.BeginDate = date(r, "BeginDate");
    a.EndDate = date(r, "EndDate");
    a.CBTermDay = integer(r, "CBTermDay");
    a.RealBalance = real(r, "RealBalance");
    a.EstimatedBalance = real(r, "EstimatedBalance");
    a.CheckNumber = str(r, "CheckNumber");
    a.Remark1 = str(r, "Remark1");
    a.Remark2 = str(r, "Remark2");
    a.Img1 = blob(r, "Img1");
    a.ImgMini1 = blob(r, "ImgMini1");
    readMisc(r, a);
    a.Tag = str(r, "Tag");
    a.Pos = integer(r, "Pos");
    if (const QVariant symbol = field(r, "CurrencySymbol"); !symbol.isNull()) {
        a.CurrencySymbol = symbol.toString();
    }
    return a;
}

QVariantMap BankAccountRow::values() const {
    QVariantMap v{{"Id_File", Id_File},
                  {"Title", Title},
                  {"BankName", BankName},
                  {"BankCode", BankCode},
                  {"BankCounterNumber", BankCounterNumber},
                  {"BankAccountNumber", BankAccountNumber},
                  {"BankRibKey", BankRibKey},
                  {"IBAN", IBAN},
                  {"BIC", BIC},
                  {"HolderName", HolderName},
                  {"BankAddress", BankAddress},
                  {"HolderAddress", HolderAddress},
                  {"BeginDate", dateValue(BeginDate)},
                  {"EndDate", dateValue(EndDate)},
                  {"CBTermDay", CBTermDay},
                  {"RealBalance", RealBalance},
                  {"EstimatedBalance", EstimatedBalance},
                  {"CheckNumber", CheckNumber},
                  {"Remark1", Remark1},
                  {"Remark2", Remark2},
                  {"Img1", blobValue(Img1)},
                  {"ImgMini1", blobValue(ImgMini1)},
                  {"Tag", Tag},
                  {"Pos", Pos},
                  {"CurrencySymbol", CurrencySymbol}};
    putMisc(*this, v);
    return v;
}

BankOperationRow BankOperationRow::fromRecord(const QSqlRecord& r) {
    BankOperationRow o;
    o.Id = ref(r, "Id");
    o.Id_File = ref(r, "Id_File");
    o.Id_Bank = ref(r, "Id_Bank");
    o.Title = str(r, "Title");
    o.OperationDate = date(r, "OperationDate");
    o.OperationType = str(r, "OperationType");
    o.Reference = str(r, "Reference");
    o.Amount = real(r, "Amount");
    o.Checked = boolean(r, "Checked");
    o.CheckedDate = date(r, "CheckedDate");
    o.Id_Category = ref(r, "Id_Category");
    o.Id_SubCategory = ref(r, "Id_SubCategory");
    o.Category = str(r, "Category");
    o.Id_Automatic = ref(r, "Id_Automatic");
    o.Tag = str(r, "Tag");
    return o;
}

QVariantMap BankOperationRow::values() const {
    return {{"Id_File", Id_File},
            {"Id_Bank", Id_Bank},
            {"Title", Title},
            {"OperationDate", dateValue(OperationDate)},
            {"OperationType", OperationType},
            {"Reference", Reference},
            {"Amount", Amount},
            {"Checked", Checked ? 1 : 0},
            {"CheckedDate", dateValue(CheckedDate)},
            {"Id_Category", Id_Category},
            {"Id_SubCategory", Id_SubCategory},
            {"Category", Category},
            {"Id_Automatic", Id_Automatic},
            {"Tag", Tag}};
}

BankCategoryRow BankCategoryRow::fromRecord(const QSqlRecord& r) {
    BankCategoryRow c;
    c.Id = ref(r, "Id");
    c.Id_File = ref(r, "Id_File");
    c.CategoryType = categoryTypeFromCode(integer(r, "CategoryType", 1));
    c.Title = str(r, "Title");
    c.Level = integer(r, "Level");
    c.Pos = integer(r, "Pos");
    c.Img = blob(r, "Img");
    return c;
}

QVariantMap BankCategoryRow::values() const {
    return {{"Id_File", Id_File}, {"CategoryType", code(CategoryType)}, {"Title", Title},
            {"Level", Level},     {"Pos", Pos},                   {"Img", blobValue(Img)}};
}

BankAutomaticRow BankAutomaticRow::fromRecord(const QSqlRecord& r) {
    BankAutomaticRow a;
    a.Id = ref(r, "Id");
    a.Id_File = ref(r, "Id_File");
    a.OperationType = automaticKindFromCode(integer(r, "OperationType", 1));
    a.Title = str(r, "Title");
    a.Level = integer(r, "Level");
    a.Pos = integer(r, "Pos");
    a.Img = blob(r, "Img");
    a.Id_Bank = ref(r, "Id_Bank");
    a.Id_Category = ref(r, "Id_Category");
    a.Id_SubCategory = ref(r, "Id_SubCategory");
    a.Amount = real(r, "Amount");
    a.BeginDate = date(r, "BeginDate");
    a.EndDate = date(r, "EndDate");
    a.Frequency = integer(r, "Frequency", 1);
    a.Day = integer(r, "Day", 1);
    a.Reference = str(r, "Reference");
    a.Remark1 = str(r, "Remark1");
    return a;
}

QVariantMap BankAutomaticRow::values() const {
    return {{"Id_File", Id_File},
            {"OperationType", code(OperationType)},
            {"Title", Title},
            {"Level", Level},
            {"Pos", Pos},
            {"Img", blobValue(Img)},
            {"Id_Bank", Id_Bank},
            {"Id_Category", Id_Category},
            {"Id_SubCategory", Id_SubCategory},
            {"Amount", Amount},
            {"BeginDate", dateValue(BeginDate)},
            {"EndDate", dateValue(EndDate)},
            {"Frequency", Frequency},
            {"Day", Day},
            {"Reference", Reference},
            {"Remark1", Remark1}};
}

const char* BankBudgetRow::monthColumn(int month) {
    static const char* names[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
    return month >= 1 && month <= 12 ? names[month - 1] : "";
}

BankBudgetRow BankBudgetRow::fromRecord(const QSqlRecord& r) {
    BankBudgetRow b;
    b.Id = ref(r, "Id");
    b.Id_File = ref(r, "Id_File");
    b.Id_Category = ref(r, "Id_Category");
    b.Id_SubCategory = ref(r, "Id_SubCategory");
    b.Year = integer(r, "Year");
    for (int m = 1; m <= 12; ++m) {
        b.Months[m - 1] = real(r, monthColumn(m));
    }
    b.Tag = str(r, "Tag");
    return b;
}

QVariantMap BankBudgetRow::values() const {
    QVariantMap v{{"Id_File", Id_File},
                  {"Id_Category", Id_Category},
                  {"Id_SubCategory", Id_SubCategory},
                  {"Year", Year},
                  {"Tag", Tag}};
    for (int m = 1; m <= 12; ++m) {
        v.insert(QLatin1String(monthColumn(m)), Months[m - 1]);
    }
    return v;
}

BankScheduleRow BankScheduleRow::fromRecord(const QSqlRecord& r) {
    BankScheduleRow s;
    s.Id = ref(r, "Id");
    s.Id_File = ref(r, "Id_File");
    s.Id_Bank = ref(r, "Id_Bank");
    s.Id_Category = ref(r, "Id_Category");
    s.Id_SubCategory = ref(r, "Id_SubCategory");
    s.OperationDate = date(r, "OperationDate");
    s.Title = str(r, "Title");
    s.Reference = str(r, "Reference");
    s.OperationType = str(r, "OperationType");
    s.Amount = real(r, "Amount");
    s.Automatic = boolean(r, "Automatic", true);
    s.Executed = boolean(r, "Executed");
    s.AlarmDays = integer(r, "AlarmDays");
    s.NextDate = date(r, "NextDate");
    s.CheckedDate = date(r, "CheckedDate");
    s.Remark1 = str(r, "Remark1");
    readMisc(r, s);
    s.Tag = str(r, "Tag");
    return s;
}

QVariantMap BankScheduleRow::values() const {
    QVariantMap v{{"Id_File", Id_File},
                  {"Id_Bank", Id_Bank},
                  {"Id_Category", Id_Category},
                  {"Id_SubCategory", Id_SubCategory},
                  {"OperationDate", dateValue(OperationDate)},
                  {"Title", Title},
                  {"Reference", Reference},
                  {"OperationType", OperationType},
                  {"Amount", Amount},
                  {"Automatic", Automatic ? 1 : 0},
                  {"Executed", Executed ? 1 : 0},
                  {"AlarmDays", AlarmDays},
                  {"NextDate", dateValue(NextDate)},
                  {"CheckedDate", dateValue(CheckedDate)},
                  {"Remark1", Remark1},
                  {"Tag", Tag}};
    putMisc(*this, v);
    return v;
}

BackupRow BackupRow::fromRecord(const QSqlRecord& r) {
    BackupRow b;
    b.Id = ref(r, "Id");
    b.DateSav = date(r, "DateSav");
    b.TimeSav = str(r, "TimeSav");
    b.Description = str(r, "Description");
    b.Path = str(r, "Path");
    return b;
}

QVariantMap BackupRow::values() const {
    return {{"DateSav", dateValue(DateSav)}, {"TimeSav", TimeSav}, {"Description", Description}, {"Path", Path}};
}

namespace {

QVariant cut(const QString& table, const QString& column, const QVariant& v) {
    if (v.typeId() == QMetaType::QString && v.toString().isNull()) {
        return QString(QLatin1String("")); // an empty text, not NULL
    }
    const int size = Schema::textSize(table, column);
    if (size > 0 && v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        if (s.size() > size) {
            return s.left(size);
        }
    }
    return v;
}

} // namespace

qint64 insertRow(const Database& db, const QString& table, const QVariantMap& values) {
    QStringList cols, marks;
    QVariantList binds;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        cols << it.key();
        marks << QStringLiteral("?");
        binds << cut(table, it.key(), it.value());
    }
    if (cols.isEmpty()) {
        return db.insert(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table));
    }
    return db.insert(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(','), marks.join(',')), binds);
}

void updateRow(const Database& db, const QString& table, const QString& idColumn, qint64 id,
               const QVariantMap& values) {
    QStringList sets;
    QVariantList binds;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        sets << it.key() + QStringLiteral("=?");
        binds << cut(table, it.key(), it.value());
    }
    binds << id;
    db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3=?").arg(table, sets.join(','), idColumn), binds);
}
