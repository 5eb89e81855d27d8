// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QTest>

// Texts typed in an amount field, with what the operation entry's amount rule makes of them: the
// columns "typed", "reads" and "value" of a window's data table. Every amount field of the program reads
// by that rule, so every window's table starts from these rows; a signed field adds its own sign rows.
namespace testsupport {

inline void amountTextRows() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("reads");
    QTest::addColumn<double>("value");
    QTest::newRow("groups and one decimal") << QStringLiteral("1 200,5") << true << 1200.5;
    QTest::newRow("point") << QStringLiteral("12.25") << true << 12.25;
    QTest::newRow("currency after") << QStringLiteral("80 EUR") << true << 80.0;
    QTest::newRow("exponent") << QStringLiteral("1e3") << false << 0.0;
    QTest::newRow("words") << QStringLiteral("douze") << false << 0.0;
    QTest::newRow("third decimal") << QStringLiteral("0,001") << false << 0.0;
    QTest::newRow("two marks") << QStringLiteral("1,2,3") << false << 0.0;
    QTest::newRow("short group") << QStringLiteral("12 34") << false << 0.0;
    QTest::newRow("too large") << QStringLiteral("1000000000000") << false << 0.0;
}

} // namespace testsupport
