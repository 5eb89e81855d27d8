// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

// The date reader: any text gives parts or none; whatever order is asked, a date made of them is a real
// date of 1900..2099, and the order found over a list of them is one of the two.
#include "FuzzInput.h"

#include "exchange/Values.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = fuzzText(data, size);
    std::vector<Values::DateParts> all;
    for (const QString& piece : text.split(QLatin1Char('\n'))) {
        const std::optional<Values::DateParts> parts = Values::dateParts(piece);
        if (!parts) {
            continue;
        }
        all.push_back(*parts);
        for (const Values::DateOrder order :
             {Values::DateOrder::Auto, Values::DateOrder::DayMonth, Values::DateOrder::MonthDay}) {
            const QDate d = Values::toDate(*parts, order);
            FUZZ_CHECK(!d.isValid() || (d.year() >= 1900 && d.year() <= 2099));
        }
    }
    bool ambiguous = false;
    const Values::DateOrder found = Values::detectDateOrder(all, &ambiguous);
    FUZZ_CHECK(found == Values::DateOrder::DayMonth || found == Values::DateOrder::MonthDay);
    return 0;
}
