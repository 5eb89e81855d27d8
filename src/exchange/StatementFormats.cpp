// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exchange/StatementFormats.h"

#include "exchange/BankCsv.h"
#include "exchange/Camt.h"
#include "exchange/Cfonb.h"
#include "exchange/Mt940.h"
#include "exchange/Ofx.h"
#include "exchange/QifStatement.h"
#include "exchange/TextCodec.h"

namespace Statement {


// Chooses the reader of a statement file from its bytes, and gives import plans the same File
// structure. recognise and read walk the table of readers in order and stop at the first test that
// accepts, so the order of the entries decides for bytes that two tests would accept. fromPlan
// does not use the table: it throws on the plan's error, and otherwise puts all the rows in a
// single unnamed account, with the remarks after the caller's warnings.
File fromPlan(const Exchange::ImportPlan& plan, Format format, QStringList warnings) {
    if (!plan.error.isEmpty()) {
        throw StatementError(plan.error);
    }
    File file;
    file.format = format;
    file.warnings = std::move(warnings);
    for (const Exchange::Remark& r : plan.remarks) {
        file.warnings << QStringLiteral("Ligne %1 : %2").arg(r.line).arg(r.reason);
    }
    file.unreadable = plan.unreadable;
    Account& a = file.accounts.emplace_back();
    a.lines.reserve(plan.rows.size());
    for (const Exchange::ImportRow& r : plan.rows) {
        Line l;
        l.sourceLine = r.line;
        l.date = r.date;
        l.amount = r.amount;
        l.label = r.title;
        l.formerLabel = r.formerTitle;
        l.chequeNumber = r.reference;
        l.type = r.type;
        l.category = r.category;
        l.checked = r.checked;
        a.lines.push_back(std::move(l));
    }
    return file;
}

const std::vector<Reader>& readers() {
    // Built once, at the first call, so the reference handed out stays valid. A new entry is taken
    // up by recognise, read and unknownKindText together. The QIF entry needs its lambda because
    // readQif has default arguments, which a plain function pointer cannot supply.
    static const std::vector<Reader> table = {
        {Format::Ofx, "OFX / QFX (Money, Quicken)", Ofx::looksLikeOfx, Ofx::readOfx},
        {Format::Camt, "camt.053 / camt.052 (ISO 20022)", Camt::looksLikeCamt, Camt::readCamt},
        {Format::Cfonb, "CFONB 120 (relevé AFB)", looksLikeCfonb, readCfonb},
        {Format::Mt940, "MT940 (SWIFT)", looksLikeMt940, readMt940},
        {Format::Qif, "QIF (Quicken)", looksLikeQif, [](const QByteArray& b) { return readQif(b); }},
        // Last: a bank's CSV is told by its header words, which the other formats never start with.
        {Format::BankCsv, "CSV d'une banque", looksLikeBankCsv, [](const QByteArray& b) { return readBankCsv(b); }},
    };
    return table;
}

std::optional<Format> recognise(const QByteArray& bytes) {
    for (const Reader& r : readers()) {
        if (r.looksLike(bytes)) {
            return r.format;
        }
    }
    return std::nullopt;
}

QString formatName(Format format) {
    // These names are stored with each import, so a changed one would not match the records
    // already written. Without a default case, a compiler can warn of an enumerator left out.
    switch (format) {
    case Format::Ofx: return QStringLiteral("OFX");
    case Format::Camt: return QStringLiteral("camt");
    case Format::Cfonb: return QStringLiteral("CFONB 120");
    case Format::Mt940: return QStringLiteral("MT940");
    case Format::BankCsv: return QStringLiteral("CSV");
    case Format::Qif: return QStringLiteral("QIF");
    case Format::Text: return QStringLiteral("texte");
    }
    return {};
}

QString unknownKindText() {
    QStringList names;
    for (const Reader& r : readers()) {
        names << QString::fromUtf8(r.name);
    }
    return QStringLiteral("Ce fichier n'est pas un relevé bancaire d'un format connu. Les formats lus sont : %1.")
        .arg(names.join(QStringLiteral(", ")));
}

File read(const QByteArray& bytes) {
    for (const Reader& r : readers()) {
        if (r.looksLike(bytes)) {
            File file = r.read(bytes);
            // The table's format replaces the one the reader set, so read and recognise agree on
            // the same bytes.
            file.format = r.format;
            return file;
        }
    }
    throw StatementError(unknownKindText());
}

} // namespace Statement
