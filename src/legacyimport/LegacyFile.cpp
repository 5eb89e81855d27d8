// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "legacyimport/LegacyFile.h"
#include "data/Money.h"
#include "legacyimport/Readers.h"
#include "legacyimport/XmlInput.h"

#include <QDir>
#include <QSet>

#include <cmath>

namespace legacy {

// Decodes another finance program's file, picks the reader by its root element, and derives views
// of the resulting LegacyFile: category chains, totals per account, titles. The structures are
// tied by vector indexes, which the functions here follow into the vectors, so a reader must fill
// them consistently before the result is used.
QStringList LegacyFile::categoryPath(int index) const {
    QStringList path;
    // Guards against a parent chain that loops: with 0 under 1 and 1 under 0, starting at 0 gives
    // the names of 1 and 0, then stops. An index of -1 or past the end gives an empty list.
    QSet<int> seen;
    for (int c = index; c >= 0 && c < static_cast<int>(categories.size()) && !seen.contains(c);
         c = categories[static_cast<size_t>(c)].parent) {
        seen.insert(c);
        path.prepend(categories[static_cast<size_t>(c)].name);
    }
    return path;
}

std::vector<AccountOverview> overview(const LegacyFile& file) {
    std::vector<AccountOverview> out(file.accounts.size());
    for (size_t i = 0; i < out.size(); ++i) {
        out[i].index = static_cast<int>(i);
    }
    std::vector<MoneySum> balances(out.size());
    for (size_t i = 0; i < out.size(); ++i) {
        balances[i] += file.accounts[i].initial;
    }
    for (const Operation& op : file.operations) {
        // Used as an index without a check, so each operation must already carry a valid account.
        AccountOverview& a = out[static_cast<size_t>(op.account)];
        ++a.operations;
        balances[static_cast<size_t>(op.account)] += op.amount;
        if (!a.first.isValid() || op.date < a.first) {
            a.first = op.date;
        }
        if (!a.last.isValid() || op.date > a.last) {
            a.last = op.date;
        }
    }
    for (size_t i = 0; i < out.size(); ++i) {
        out[i].balance = balances[i].value();
    }
    return out;
}

QString joinTitle(const QString& payee, const QString& memo) {
    const QString p = payee.simplified(), m = memo.simplified();
    if (p.isEmpty()) {
        return m;
    }
    // A memo that only repeats the payee is dropped; both were simplified first, so spacing
    // differences do not count.
    if (m.isEmpty() || m == p) {
        return p;
    }
    return p + QStringLiteral(" - ") + m;
}

void addSplitRest(LegacyFile& file, const Operation& whole, double linesSum, qint64 line) {
    // Compared in whole cents, so rounding noise in the doubles makes no rest. A total of 100.00
    // with lines summing to 90.00 books 10.00 more; lines above the total give a rest of the
    // opposite sign.
    const qint64 rest = toCents(whole.amount) - toCents(linesSum);
    if (rest == 0) {
        return;
    }
    // The rest keeps the account, date, payee and transfer side of the whole operation; only the
    // amount and the category change.
    Operation op = whole;
    op.amount = fromCents(rest);
    op.category = -1;
    file.operations.push_back(op);
    file.warnings << QStringLiteral("Ligne %1 : les ventilations ne font pas le total de l'opération ; le reste "
                                   "est repris sans catégorie.")
                         .arg(line);
}

LegacyFile readLegacyFile(const QString& path) {
    const XmlDocument document = decodeXml(readFileBytes(path));
    const QString root = rootElementName(document);
    LegacyFile file;
    if (root == QLatin1String("homebank")) {
        file = readHomeBank(document);
    } else if (root == QLatin1String("Grisbi") || document.startsWith("Grisbi encrypt")) {
        file = readGrisbi(document);
    } else {
        throw LegacyError(QStringLiteral("Le fichier « %1 » n'est ni un fichier HomeBank (.xhb) ni un fichier "
                                         "Grisbi (.gsb)%2.")
                              .arg(QDir::toNativeSeparators(path),
                                   root.isEmpty() ? QStringLiteral(" : il ne contient pas de XML lisible")
                                                  : QStringLiteral(" : son élément principal est « %1 »").arg(root)));
    }
    file.path = path;
    return file;
}

} // namespace legacy
