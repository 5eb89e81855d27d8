// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

// The camt.053 / camt.052 reader over any bytes, its XML bounds included.
#include "StatementChecks.h"

#include "exchange/Camt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    checkStatement(data, size, [](const QByteArray& b) {
        Camt::looksLikeCamt(b);
        return Camt::readCamt(b);
    });
    return 0;
}
