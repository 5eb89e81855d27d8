// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

// The OFX reader (1.x SGML, 2.x XML, QFX) over any bytes.
#include "StatementChecks.h"

#include "exchange/Ofx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    checkStatement(data, size, [](const QByteArray& b) {
        Ofx::looksLikeOfx(b);
        return Ofx::readOfx(b);
    });
    return 0;
}
