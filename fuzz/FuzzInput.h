// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exchange/TextCodec.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The input as the readers see it: bytes of a file decoded the way an import decodes them.
inline QString fuzzText(const uint8_t* data, size_t size) {
    return TextCodec::decode(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
}

// A broken promise of a reader: libFuzzer keeps the input that shows it.
#define FUZZ_CHECK(cond)                                                                                       \
    do {                                                                                                       \
        if (!(cond)) {                                                                                         \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);                    \
            std::abort();                                                                                      \
        }                                                                                                      \
    } while (0)
