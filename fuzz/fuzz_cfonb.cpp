// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

// The CFONB 120 reader and its content test over any bytes.
#include "FuzzStatement.h"

#include "exchange/Cfonb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Statement::looksLikeCfonb(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(std::min<size_t>(size, 4096))));
    fuzzStatement(data, size, [](const QByteArray& b) { return Statement::readCfonb(b); });
    return 0;
}
