// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

// The HomeBank and Grisbi readers over any bytes, compressed or not: each document is read or refused
// with a text, and what is read refers only inside itself, with dates a ledger takes.
#include "FuzzInput.h"

#include "legacyimport/LegacyFile.h"
#include "legacyimport/Readers.h"
#include "legacyimport/XmlInput.h"

namespace {

bool inside(int index, size_t size) {
    return index >= -1 && index < static_cast<int>(size);
}

void verify(const legacy::LegacyFile& f) {
    const size_t accounts = f.accounts.size(), categories = f.categories.size();
    for (const legacy::Account& a : f.accounts) {
        FUZZ_CHECK(inside(a.currency, f.currencies.size()));
        FUZZ_CHECK(!a.name.isEmpty());
    }
    for (size_t i = 0; i < categories; ++i) {
        FUZZ_CHECK(inside(f.categories[i].parent, categories));
        FUZZ_CHECK(!f.categoryPath(static_cast<int>(i)).isEmpty());
    }
    for (const legacy::Operation& op : f.operations) {
        FUZZ_CHECK(op.account >= 0 && op.account < static_cast<int>(accounts));
        FUZZ_CHECK(inside(op.transferAccount, accounts) && op.transferAccount != op.account);
        FUZZ_CHECK(inside(op.category, categories));
        FUZZ_CHECK(op.date.isValid());
    }
    for (const legacy::Scheduled& s : f.scheduled) {
        FUZZ_CHECK(inside(s.account, accounts) && inside(s.transferAccount, accounts));
        FUZZ_CHECK(inside(s.category, categories));
        FUZZ_CHECK(s.every >= 0 && s.every <= 1200);
    }
    FUZZ_CHECK(legacy::overview(f).size() == accounts);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        if (bytes.startsWith("\x1F\x8B")) {
            bytes = legacy::inflateGzip(bytes, 1 << 22);
        }
    } catch (const legacy::LegacyError& e) {
        FUZZ_CHECK(!e.text().isEmpty());
        return 0;
    }
    for (auto read : {legacy::readHomeBank, legacy::readGrisbi}) {
        try {
            verify(read(legacy::decodeXml(bytes)));
        } catch (const legacy::LegacyError& e) {
            FUZZ_CHECK(!e.text().isEmpty());
        }
    }
    return 0;
}
