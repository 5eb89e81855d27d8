// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

// The line splitter: any line splits without a crash, and values written by quote() split back to the
// same values whatever they hold.
#include "FuzzInput.h"

#include "exchange/Fields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    // The first byte picks the separator, the rest is the text.
    static const char* const separators[] = {"\t", ";", ",", " ", "||", "\""};
    const QString sep = QString::fromLatin1(separators[data[0] % 6]);
    const QString text = fuzzText(data + 1, size - 1);

    const QStringList lines = TextCodec::splitLines(text);
    for (const QString& line : lines) {
        std::vector<bool> quoted;
        const QStringList fields = Fields::split(line, sep, &quoted);
        FUZZ_CHECK(!fields.isEmpty()); // an empty line is one empty field
        FUZZ_CHECK(quoted.size() == static_cast<size_t>(fields.size()));
        FUZZ_CHECK(Fields::countSeparators(line, sep) <= line.size());
        Fields::endsInsideQuotes(line, sep);
    }
    const QStringList rejoined = Fields::rejoinBrokenLines(lines, sep);
    FUZZ_CHECK(rejoined.size() <= lines.size());

    // Round trip of values through quote(): the text cut at U+001F gives the values of one line. A
    // quote-free separator only: a value is written between double quotes, which must not be the separator.
    if (sep != QLatin1String("\"")) {
        const QStringList values = text.split(QChar(0x1F));
        if (!values.last().isEmpty()) {
            QString line;
            for (qsizetype i = 0; i < values.size(); ++i) {
                if (i > 0) {
                    line += sep;
                }
                Fields::appendQuoted(line, values[i], sep);
            }
            FUZZ_CHECK(Fields::split(line, sep) == values);
        }
    }
    return 0;
}
