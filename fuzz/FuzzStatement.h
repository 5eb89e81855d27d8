// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "FuzzInput.h"

#include "exchange/Statement.h"

#include <cmath>

// What every statement reader promises of what it read from any bytes: lines inside the file, dates
// that are calendar dates, finite amounts, and a text for each line it could not read. (A CFONB file
// written without line ends counts its 120-character records as its lines.)
inline void verifyStatement(const Statement::File& f, const QByteArray& bytes) {
    const qint64 lines = bytes.count('\n') + bytes.count('\r') + 1 + bytes.size() / 120;
    for (const Statement::Account& a : f.accounts) {
        for (const Statement::Line& l : a.lines) {
            FUZZ_CHECK(l.sourceLine >= 1 && l.sourceLine <= lines);
            FUZZ_CHECK(l.date.isValid());
            FUZZ_CHECK(std::isfinite(l.amount));
        }
        FUZZ_CHECK(!a.opening.known || std::isfinite(a.opening.amount));
        FUZZ_CHECK(!a.closing.known || std::isfinite(a.closing.amount));
    }
    for (const Exchange::Unreadable& u : f.unreadable) {
        FUZZ_CHECK(u.line >= 1 && u.line <= lines && !u.reason.isEmpty());
    }
    for (const QString& w : f.warnings) {
        FUZZ_CHECK(!w.isEmpty());
    }
}

// Runs a reader over the bytes: it reads them, or refuses them with a French text.
template <class Read> void fuzzStatement(const uint8_t* data, size_t size, Read read) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        verifyStatement(read(bytes), bytes);
    } catch (const Statement::StatementError& e) {
        FUZZ_CHECK(!e.text().isEmpty());
    }
}
