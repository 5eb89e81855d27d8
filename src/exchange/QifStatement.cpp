// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exchange/QifStatement.h"

#include "exchange/Exchange.h"
#include "exchange/Qif.h"
#include "exchange/StatementText.h"
#include "exchange/TextCodec.h"

#include <QHash>

#include <algorithm>

namespace Statement {

// Turns the lines of a QIF file into a bank statement with one account for each "!Account" block.
// Qif::read gives the records with their block, Exchange::planQif turns the same records into
// rows, and readQifLines then puts each row back in its block. The only link between a row and its
// block is the line number the record begins on, so the plan must keep it unchanged in row.line.
// readQif is the short way in, from raw bytes; looksLikeQif answers from the headers alone and
// parses no record.
Line qifLine(const Exchange::ImportRow& row) {
    Line l;
    l.sourceLine = row.line;
    l.date = row.date;
    l.amount = row.amount;
    l.label = row.title;
    l.formerLabel = row.formerTitle;
    l.category = row.category;
    l.checked = row.checked;
    l.type = row.type;
    // planQif gives a transfer's other account as its reference.
    if (row.type == QLatin1String("Virement")) {
        l.counterparty = row.reference;
    } else {
        l.chequeNumber = row.reference;
    }
    return l;
}

bool looksLikeQif(const QByteArray& head) {
    const QStringList lines = TextCodec::splitLines(headText(head));
    int seen = 0;
    for (const QString& l : lines) {
        const QString t = l.trimmed();
        if (t.isEmpty()) {
            // Blank lines do not use up the count below.
            continue;
        }
        if (t.startsWith(QLatin1String("!type"), Qt::CaseInsensitive) ||
            t.startsWith(QLatin1String("!account"), Qt::CaseInsensitive) ||
            t.startsWith(QLatin1String("!option"), Qt::CaseInsensitive)) {
            return true;
        }
        // The header test comes before the count, so a header on the fifth non-blank line is still
        // recognised and one on the sixth is not.
        if (++seen >= 5) {
            break;
        }
    }
    return false;
}

File readQif(const QByteArray& bytes, Values::DateOrder order, const QString& onlyAccount) {
    // No sub-categories are known on this path and no ambiguous pointer is passed, so an undecided
    // day and month order ends up among the file's warnings.
    return readQifLines(textLines(bytes), order, onlyAccount, {});
}

File readQifLines(const QStringList& lines, Values::DateOrder order, const QString& onlyAccount,
                  const QSet<QString>& knownSubCategories, bool* ambiguous) {
    const Qif::File qif = Qif::read(lines);
    const Exchange::ImportPlan plan = Exchange::planQif(qif, order, knownSubCategories);
    if (ambiguous) {
        *ambiguous = plan.dateOrderAmbiguous;
    }

    File file;
    file.format = Format::Qif;
    file.unreadable = plan.unreadable;
    // The block of each record, by the line it begins on (the rows of a split share it).
    QHash<int, QString> blockOf;
    QStringList names;
    for (const Qif::Record& r : qif.records) {
        blockOf.insert(r.line, r.account);
        // Each block name is listed once, in the order the file first uses it, which becomes the
        // order of the accounts.
        if (!names.contains(r.account)) {
            names << r.account;
        }
    }
    if (!onlyAccount.isEmpty()) {
        const auto named = std::find_if(names.cbegin(), names.cend(), [&](const QString& n) {
            return n.compare(onlyAccount.trimmed(), Qt::CaseInsensitive) == 0;
        });
        if (named == names.cend()) {
            QStringList shown;
            for (const QString& n : names) {
                if (!n.isEmpty()) {
                    shown << QStringLiteral("« %1 »").arg(n);
                }
            }
            throw StatementError(shown.isEmpty()
                                     ? QStringLiteral("Ce fichier QIF ne nomme aucun compte (pas de bloc !Account).")
                                     : QStringLiteral("Aucun compte « %1 » dans ce fichier QIF ; ses comptes sont %2.")
                                           .arg(onlyAccount, shown.join(QStringLiteral(", "))));
        }
        // The file's own spelling replaces the caller's, because the index below is searched by
        // exact name: "courant" asked for a block "Courant" has to become "Courant" or no row
        // would be found.
        names = QStringList{*named};
    }
    QHash<QString, std::size_t> index;
    for (const QString& n : names) {
        Account a;
        a.name = n;
        index.insert(n, file.accounts.size());
        file.accounts.push_back(std::move(a));
    }
    for (const Exchange::ImportRow& row : plan.rows) {
        const auto it = index.constFind(blockOf.value(row.line));
        if (it == index.cend()) {
            continue; // another block than the one asked for
        }
        Line l = qifLine(row);
        file.accounts[*it].lines.push_back(std::move(l));
    }
    for (const Exchange::Remark& r : plan.remarks) {
        file.warnings << QStringLiteral("Ligne %1 : %2").arg(r.line).arg(r.reason);
    }
    // The warning is added only when the caller gave no pointer for the flag; otherwise the flag
    // set above carries the news.
    if (plan.dateOrderAmbiguous && !ambiguous) {
        file.warnings << QStringLiteral("Les dates de ce fichier se lisent jour puis mois comme mois puis jour : "
                                        "elles ont été lues jour puis mois.");
    }
    // A file without any record still gives one account, unnamed and without lines.
    if (file.accounts.empty()) {
        file.accounts.emplace_back();
    }
    return file;
}

} // namespace Statement
