// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Synthetic.h"
#include "data/BankRows.h"

#include "data/Database.h"
#include "exchange/Exchange.h"

#include <QDate>

#include <random>

namespace {

// One top category with the titles of its subs. An empty subs list means operations are booked on
// the top category itself.
struct CategorySeed {
    int type; // 1 expenses, 2 income
    const char* title;
    std::vector<const char*> subs;
};

// Built once, on the first call, and shared afterwards. The order of the entries matters:
// makeSyntheticFolder numbers the categories in it.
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

// A category operations can be booked on; text is the path handed to the import, and sub is -1
// when the top category has no subs.
struct Cat {
    qint64 id, sub;
    QString text;
    int type;
};

} // namespace

// Works in stages, each needing the one before: open the data root, insert and select the profile,
// store the categories, create the accounts, then import generated rows into each account. The
// returned struct declares dir before core, so core is destroyed first and the database is let go
// before its temporary folder is removed.
std::unique_ptr<SyntheticFolder> makeSyntheticFolder(const SyntheticShape& shape) {
    auto out = std::make_unique<SyntheticFolder>();
    out->dir = std::make_unique<QTemporaryDir>();
    // Set before Core is built, and for the whole process: a later call points it at its own
    // folder.
    qputenv("CARTOVANEL_HOME", out->dir->path().toUtf8());
    out->core = std::make_unique<Core>(AppPaths::at(out->dir->path()));
    Core& core = *out->core;
    if (shape.server) {
        // As openAll() does, the connection on the server.
        core.paths.createFolders();
        core.dbIni = DbIni::load(core.paths.dbIni());
        core.ini = CompteIni::load(core.paths.compteIni());
        // Needs the ini loaded on the line above, since the number of steps comes from it.
        core.db.setJournalKept(core.ini.JournalSteps);
        core.createModule1();
        core.db.openServer(*shape.server);
        core.createModuleBank();
        core.createModuleObject();
    } else {
        core.openAll();
    }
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
        // Runs on across both levels: Alimentation gets 0, its four subs 1 to 4, and Logement 5.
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
                // Copying the top row keeps its folder and type; only title, level and position
                // change.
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

    // The seed alone does not fix the data: the dates hang on today's date, and so does the number
    // of draws (see checked below).
    std::mt19937 rng(shape.seed);
    const QDate end = QDate::currentDate();
    // Zero or negative years count as one, so the span is never empty.
    const QDate begin = end.addYears(-std::max(1, shape.years));
    const qint64 span = begin.daysTo(end);
    const QDate yearStart(end.year(), 1, 1);
    const qint64 yearSpan = yearStart.daysTo(end);
    const char* titles[] = {"Carte Leclerc", "Boulangerie Martin", "Station Total", "EDF",
                            "Loyer",         "Pharmacie",          "Cinéma Pathé",  "SNCF",
                            "Amazon",        "Restaurant Le Midi", "Retrait DAB",   "Free Mobile"};
    const char* types[] = {"Carte bleue", "Chèque", "Prélèvement", "Virement", "Retrait"};
    std::vector<QString> titleTexts, typeTexts;
    for (const char* t : titles) {
        titleTexts.push_back(QString::fromUtf8(t));
    }
    for (const char* t : types) {
        typeTexts.push_back(QString::fromUtf8(t));
    }

    {
        Transaction tr(core.db);
        for (size_t a = 0; a < shape.operationsPerAccount.size(); ++a) {
            BankAccountRow acc = core.bank->newBankAccount();
            acc.Title = QStringLiteral("Compte %1").arg(a + 1);
            acc.BankName = QStringLiteral("Banque Populaire");
            // Padded to eleven digits: the first account is 00010000000, the second 00010000001.
            acc.BankAccountNumber = QStringLiteral("%1").arg(10000000 + a, 11, 10, QLatin1Char('0'));
            acc.CheckNumber = QStringLiteral("0000001");
            out->accounts.push_back(BankRows(*core.bank).insertBankAccount(acc));
        }
        tr.commit();
    }

    // Each account's operations come in through the program's own import, as a user's statements do:
    // the import's booking, its categories and remembered types, its statistics. Nothing else (no
    // ANALYZE of the bench's own) touches the file.
    std::uniform_int_distribution<int> pick(0, 1 << 30);
    for (size_t a = 0; a < shape.operationsPerAccount.size(); ++a) {
        const int n = shape.operationsPerAccount[a];
        // Capped at n, so the index n - inYear below cannot go negative.
        const int inYear = a == 0 ? std::min(n, shape.thisYear) : 0;
        Exchange::ImportPlan plan;
        plan.rows.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            // Dates in order over the span, as an account is booked over the years; the first account's
            // last inYear operations fall in the current year.
            QDate d;
            if (i >= n - inYear) {
                const int k = i - (n - inYear);
                // Spread evenly from 1 January to today: with yearSpan 200 and inYear 5, the
                // offsets are 0, 50, 100, 150 and 200. A single row falls today, which also avoids
                // dividing by zero.
                d = yearStart.addDays(inYear > 1 ? yearSpan * k / (inYear - 1) : yearSpan);
            } else {
                const int m = n - inYear;
                // With rows set aside for this year, the older ones stop at 31 December, so the
                // two runs do not overlap.
                const QDate last = inYear > 0 ? yearStart.addDays(-1) : end;
                d = begin.addDays(m > 1 ? begin.daysTo(last) * i / (m - 1) : span);
            }
            const bool isIncome = pick(rng) % 10 == 0;
            const auto& side = isIncome ? income : expenses;
            // The modulo needs a non-empty side; the tree has entries of both types.
            const Cat& c = side[static_cast<size_t>(pick(rng)) % side.size()];
            // Income runs from 500.00 to 2999.99, expenses from 1.00 to 300.99 before the sign.
            const double cents = isIncome ? 50000 + pick(rng) % 250000 : 100 + pick(rng) % 30000;
            Exchange::ImportRow r;
            r.line = i + 1;
            r.date = d;
            r.amount = (isIncome ? 1 : -1) * cents / 100.0;
            // Older than 45 days is checked without a draw; newer rows are checked about one time
            // in three. Because || skips the draw for old rows, the boundary's place shifts every
            // later random value.
            r.checked = d.daysTo(end) > 45 || pick(rng) % 3 == 0;
            r.title = titleTexts[static_cast<size_t>(pick(rng)) % titleTexts.size()];
            r.type = typeTexts[static_cast<size_t>(pick(rng)) % typeTexts.size()];
            // Unique within the account, but text: "10" sorts before "2", so ordering on the
            // reference really moves lines.
            r.reference = QString::number(i);
            r.category = c.text;
            plan.rows.push_back(std::move(r));
        }
        // A first import into an empty account has no duplicates; saying so spares the bench the look-up.
        const std::vector<bool> none(plan.rows.size(), false);
        Exchange::applyImport(*core.dm1, *core.bank, out->accounts[a], plan, Exchange::Duplicates::Keep, {}, &none);
    }
    // Back on only after the last import, so commands run on the returned folder are journaled.
    core.db.setJournaling(true);
    return out;
}
