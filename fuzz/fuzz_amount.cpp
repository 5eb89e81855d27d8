// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

// The amount reader: any text gives a finite amount or none, and an amount this program writes reads
// back as itself.
#include "FuzzInput.h"

#include "exchange/Values.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = fuzzText(data, size);
    if (const std::optional<double> a = Values::readAmount(text)) {
        FUZZ_CHECK(std::isfinite(*a));
        // Its own two-decimal comma form reads back to the cent.
        QString own = QString::number(*a, 'f', 2);
        own.replace(QLatin1Char('.'), QLatin1Char(','));
        if (std::abs(*a) < 1e12) {
            const std::optional<double> back = Values::readAmount(own);
            FUZZ_CHECK(back && std::abs(*back - *a) < 0.006);
            // That form shows its decimal mark whatever the file's other amounts say.
            for (const Values::DecimalMark m : {Values::DecimalMark::Comma, Values::DecimalMark::Point}) {
                const std::optional<double> again = Values::readAmount(own, m);
                FUZZ_CHECK(again && std::abs(*again - *a) < 0.006);
            }
        }
    }
    // A file's decimal mark changes what a text reads as, never whether it reads: only "1,234" has two
    // readings, both amounts.
    const Values::DecimalMark shown = Values::decimalMarkOf(text);
    for (const Values::DecimalMark m : {Values::DecimalMark::Comma, Values::DecimalMark::Point}) {
        const std::optional<double> b = Values::readAmount(text, m);
        FUZZ_CHECK(b.has_value() == Values::readAmount(text).has_value());
        if (b && shown != Values::DecimalMark::Auto) {
            FUZZ_CHECK(*b == *Values::readAmount(text));
        }
    }
    return 0;
}
