// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

// The QIF reader over any file: the checks an import makes first, then every record and split read
// and their categories turned into this program's form, without a crash and with lines inside the file.
#include "FuzzInput.h"

#include "exchange/Qif.h"
#include "exchange/Values.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QStringList lines;
    try {
        lines =
            TextCodec::linesOf(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    } catch (const TextCodec::FileRefused& e) {
        FUZZ_CHECK(!e.text().isEmpty());
        return 0;
    }
    const Qif::File file = Qif::read(lines);
    const int count = static_cast<int>(lines.size());
    for (const Qif::Record& r : file.records) {
        FUZZ_CHECK(r.line >= 1 && r.line <= count);
        QString transfer;
        Qif::categoryText(r.category, !file.colonCategories && file.ownHeader, &transfer);
        if (const auto parts = Values::dateParts(r.date)) {
            Values::toDate(*parts, Values::DateOrder::Auto);
        }
        Values::readAmount(r.amount);
        for (const Qif::Split& s : r.splits) {
            FUZZ_CHECK(s.line >= r.line && s.line <= count);
            Qif::categoryText(s.category, !file.colonCategories && file.ownHeader, &transfer);
            Values::readAmount(s.amount);
        }
    }
    for (const Qif::Problem& p : file.problems) {
        FUZZ_CHECK(p.line >= 1 && p.line <= count && !p.text.isEmpty());
    }
    return 0;
}
