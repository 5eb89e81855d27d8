// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

// The bank CSV reader over any bytes: the layout found by itself, then a mapping made from the first
// bytes (as a user's columns and lines to skip would be), and the content test.
#include "FuzzStatement.h"

#include "exchange/BankCsv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Statement::looksLikeBankCsv(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(std::min<size_t>(size, 4096))));
    fuzzStatement(data, size, [](const QByteArray& b) { return Statement::readBankCsv(b); });
    if (size >= 4) {
        Statement::CsvMapping m;
        m.date = data[0] % 8;
        m.amount = data[1] % 2 ? data[1] % 8 : -1;
        m.debit = m.amount < 0 ? data[2] % 8 : -1;
        m.credit = m.amount < 0 ? data[3] % 8 : -1;
        m.label = data[2] % 8;
        m.skip = data[3] % 4;
        m.order = Values::DateOrder(data[0] % 3);
        fuzzStatement(data + 4, size - 4, [&m](const QByteArray& b) { return Statement::readBankCsv(b, &m); });
    }
    return 0;
}
