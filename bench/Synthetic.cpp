#include "Synthetic.h"
#include "data/BankRows.h"

#include "data/Database.h"

#include <QDate>

#include <random>
#include <sqlite3.h>

namespace {

struct CategorySeed {
    int type; // 1 expenses, 2 income
    const char* title;
    std::vector<const char*> subs;
};

const std::vector<CategorySeed>& frenchTree() {
    static const std::vector<CategorySeed> tree = {
        {1, "Alimentation", {"Supermarché", "Boulangerie", "Marché", "Restaurant"}},
        {1, "Logement", {"Loyer", "Électricité", "Eau", "Assurance habitation", "Travaux"}},
        {1, "Transport", {"Carburant", "Péage", "Entretien", "Assurance auto", "Train"}},
        {1, "Loisirs", {"Cinéma", "Sport", "Vacances", "Livres"}},
        {1, "Santé", {"Médecin", "Pharmacie", "Dentiste"}},
        {1, "Impôts", {"Impôt sur le revenu", "Taxe foncière"}},
        {1, "Habillement", {}},
        {1, "Cadeaux", {}},
        {2, "Salaire", {"Salaire net", "Prime"}},
        {2, "Revenus financiers", {"Intérêts", "Dividendes"}},
        {2, "Remboursements", {"Sécurité sociale", "Mutuelle"}},
        {2, "Ventes", {}},
    };
    return tree;
}

struct Cat {
    qint64 id, sub;
    QString text;
    int type;
};

void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        throw DbError(QString::fromUtf8(sqlite3_errmsg(db)));
    }
}

} // namespace

std::unique_ptr<SyntheticFolder> makeSyntheticFolder(const SyntheticShape& shape) {
    auto out = std::make_unique<SyntheticFolder>();
    out->dir = std::make_unique<QTemporaryDir>();
    qputenv("CARTOVANEL_HOME", out->dir->path().toUtf8());
    out->core = std::make_unique<Core>(AppPaths::at(out->dir->path()));
    Core& core = *out->core;
    core.openAll();
    // The folder is years of a user's commands, not one of them: it starts with an empty journal, as a
    // user's keeps its last steps only.
    core.db.setJournaling(false);

    ProfileRow p;
    p.LoginName = QStringLiteral("Banc d'essai");
    out->folder = core.dm1->insertProfile(p);
    core.session.setFolder(out->folder, p.LoginName);

    std::vector<Cat> expenses, income;
    {
        Transaction tr(core.db);
        int pos = 0;
        for (const CategorySeed& c : frenchTree()) {
            BankCategoryRow top;
            top.Id_File = out->folder;
            top.CategoryType = categoryTypeFromCode(c.type);
            top.Title = QString::fromUtf8(c.title);
            top.Level = 0;
            top.Pos = pos++;
            const qint64 topId = core.bank->insertBankCategory(top);
            out->categories.push_back(topId);
            auto& side = c.type == 1 ? expenses : income;
            if (c.subs.empty()) {
                side.push_back({topId, -1, top.Title, c.type});
            }
            for (const char* s : c.subs) {
                BankCategoryRow sub = top;
                sub.Title = QString::fromUtf8(s);
                sub.Level = 1;
                sub.Pos = pos++;
                const qint64 subId = core.bank->insertBankCategory(sub);
                out->categories.push_back(subId);
                side.push_back({topId, subId, top.Title + '/' + sub.Title, c.type});
            }
        }
        tr.commit();
    }

    std::mt19937 rng(shape.seed);
    const QDate end = QDate::currentDate();
    const QDate begin = end.addYears(-std::max(1, shape.years));
    const qint64 span = begin.daysTo(end);
    const char* titles[] = {"Carte Leclerc", "Boulangerie Martin", "Station Total", "EDF",
                            "Loyer",         "Pharmacie",          "Cinéma Pathé",  "SNCF",
                            "Amazon",        "Restaurant Le Midi", "Retrait DAB",   "Free Mobile"};
    const char* types[] = {"Carte bleue", "Chèque", "Prélèvement", "Virement", "Retrait"};

    {
        Transaction tr(core.db);
        for (size_t a = 0; a < shape.operationsPerAccount.size(); ++a) {
            BankAccountRow acc = core.bank->newBankAccount();
            acc.Title = QStringLiteral("Compte %1").arg(a + 1);
            acc.BankName = QStringLiteral("Banque Populaire");
            acc.BankAccountNumber = QStringLiteral("%1").arg(10000000 + a, 11, 10, QLatin1Char('0'));
            acc.CheckNumber = QStringLiteral("0000001");
            out->accounts.push_back(BankRows(*core.bank).insertBankAccount(acc));
        }

        // The raw handle of the same connection: Qt SQL's per-value bind is the bulk insert's main cost.
        sqlite3* raw = core.db.raw();
        sqlite3_stmt* st = nullptr;
        check(sqlite3_prepare_v2(
                  raw,
                  "INSERT INTO BANKOPERATION (Id_File, Id_Bank, Title, OperationDate, OperationType, "
                  "Reference, Amount, Checked, CheckedDate, Id_Category, Id_SubCategory, Category, "
                  "Id_Automatic) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
                  -1, &st, nullptr),
              raw);
        std::uniform_int_distribution<int> pick(0, 1 << 30);
        for (size_t a = 0; a < shape.operationsPerAccount.size(); ++a) {
            const int n = shape.operationsPerAccount[a];
            for (int i = 0; i < n; ++i) {
                // Dates in order over the span, as an account is booked over the years.
                const QDate d = begin.addDays(n > 1 ? span * i / (n - 1) : span);
                const bool isIncome = pick(rng) % 10 == 0;
                const auto& side = isIncome ? income : expenses;
                const Cat& c = side[static_cast<size_t>(pick(rng)) % side.size()];
                const double cents = isIncome ? 50000 + pick(rng) % 250000 : 100 + pick(rng) % 30000;
                const double amount = (isIncome ? 1 : -1) * cents / 100.0;
                const bool checked = d.daysTo(end) > 45 || pick(rng) % 3 == 0;
                const QByteArray date = d.toString(Qt::ISODate).toUtf8();
                const QByteArray title =
                    QByteArray(titles[static_cast<size_t>(pick(rng)) % std::size(titles)]);
                const QByteArray type = QByteArray(types[static_cast<size_t>(pick(rng)) % std::size(types)]);
                const QByteArray ref = QByteArray::number(i);
                const QByteArray category = c.text.toUtf8();
                sqlite3_bind_int64(st, 1, out->folder);
                sqlite3_bind_int64(st, 2, out->accounts[a]);
                sqlite3_bind_text(st, 3, title.constData(), static_cast<int>(title.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 4, date.constData(), static_cast<int>(date.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 5, type.constData(), static_cast<int>(type.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 6, ref.constData(), static_cast<int>(ref.size()), SQLITE_TRANSIENT);
                sqlite3_bind_double(st, 7, amount);
                sqlite3_bind_int(st, 8, checked ? 1 : 0);
                if (checked) {
                    sqlite3_bind_text(st, 9, date.constData(), static_cast<int>(date.size()),
                                      SQLITE_TRANSIENT);
                } else {
                    sqlite3_bind_null(st, 9);
                }
                sqlite3_bind_int64(st, 10, c.id);
                sqlite3_bind_int64(st, 11, c.sub);
                sqlite3_bind_text(st, 12, category.constData(), static_cast<int>(category.size()),
                                  SQLITE_TRANSIENT);
                sqlite3_bind_int64(st, 13, -1);
                const int rc = sqlite3_step(st);
                if (rc != SQLITE_DONE) {
                    sqlite3_finalize(st);
                    check(rc, raw);
                }
                sqlite3_reset(st);
            }
        }
        sqlite3_finalize(st);
        core.db.execute(
            QStringLiteral(
                "UPDATE BANKACCOUNT SET "
                "RealBalance=(SELECT TOTAL(Amount) FROM BANKOPERATION o WHERE o.Id_Bank=BANKACCOUNT.Id AND "
                "o.Checked<>0), "
                "EstimatedBalance=(SELECT TOTAL(Amount) FROM BANKOPERATION o WHERE o.Id_Bank=BANKACCOUNT.Id) "
                "WHERE Id_File=?"),
            {out->folder});
        tr.commit();
    }
    core.db.execute(QStringLiteral("ANALYZE"));
    core.db.setJournaling(true);
    return out;
}
