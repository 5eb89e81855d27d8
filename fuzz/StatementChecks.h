// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "FuzzInput.h"

#include "exchange/Statement.h"

#include <cmath>

// What every bank statement reader promises of any bytes: a statement whose lines are dated, priced
// and placed inside the file, or a refusal with a text.
template <class Read>
void checkStatement(const uint8_t* data, size_t size, Read read) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const int lines = static_cast<int>(bytes.count('\n')) + 1;
    try {
        const Statement::File f = read(bytes);
        for (const Statement::Account& a : f.accounts) {
            for (const Statement::Line& l : a.lines) {
                FUZZ_CHECK(l.date.isValid());
                FUZZ_CHECK(std::isfinite(l.amount));
                FUZZ_CHECK(l.sourceLine >= 1 && l.sourceLine <= lines);
            }
            FUZZ_CHECK(!a.closing.known || std::isfinite(a.closing.amount));
        }
        for (const Exchange::Unreadable& u : f.unreadable) {
            FUZZ_CHECK(u.line >= 1 && u.line <= lines && !u.reason.isEmpty());
        }
    } catch (const Statement::StatementError& e) {
        FUZZ_CHECK(!e.text().isEmpty());
    }
}
