// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/TestMain.h"
#include "tools/NumberWords.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <cmath>

namespace {

// Reads French number words back to a number, whatever their blanks and hyphens: an oracle
// independent of the writer's tables. Returns -1 on a word it does not know.
qint64 readNumber(const QStringList& words) {
    static const QHash<QString, int> small = {
        {"zéro", 0},     {"un", 1},        {"deux", 2},       {"trois", 3},     {"quatre", 4},
        {"cinq", 5},     {"six", 6},       {"sept", 7},       {"huit", 8},      {"neuf", 9},
        {"dix", 10},     {"onze", 11},     {"douze", 12},     {"treize", 13},   {"quatorze", 14},
        {"quinze", 15},  {"seize", 16},    {"vingt", 20},     {"trente", 30},   {"quarante", 40},
        {"cinquante", 50}, {"soixante", 60}, {"quatrevingt", 80}, {"quatrevingts", 80}};
    qint64 total = 0;
    qint64 current = 0;
    for (const QString& w : words) {
        if (w == QLatin1String("et")) {
            continue;
        }
        if (small.contains(w)) {
            current += small.value(w);
        } else if (w == QLatin1String("cent") || w == QLatin1String("cents")) {
            current = (current == 0 ? 1 : current) * 100;
        } else if (w == QLatin1String("mille")) {
            total += (current == 0 ? 1 : current) * 1000;
            current = 0;
        } else if (w == QLatin1String("million") || w == QLatin1String("millions")) {
            total += current * 1000000;
            current = 0;
        } else if (w == QLatin1String("milliard") || w == QLatin1String("milliards")) {
            total += current * 1000000000LL;
            current = 0;
        } else {
            return -1;
        }
    }
    return total + current;
}

QStringList wordsOf(const QString& text) {
    QString s = text.toLower();
    s.replace(QStringLiteral("quatre-vingt"), QStringLiteral("quatrevingt"));
    s.replace(QStringLiteral("d'euros"), QStringLiteral("euros"));
    return s.split(QRegularExpression(QStringLiteral("[ -]")), Qt::SkipEmptyParts);
}

// The amount in cents that a text in either form says; -1 when it does not read.
qint64 readAmount(const QString& text) {
    const QStringList words = wordsOf(text);
    const qsizetype unitAt = std::max(words.indexOf(QStringLiteral("euros")), words.indexOf(QStringLiteral("euro")));
    if (unitAt < 0) {
        return -1;
    }
    const qint64 whole = readNumber(words.mid(0, unitAt));
    qint64 cents = 0;
    if (unitAt + 1 < words.size()) {
        if (words[unitAt + 1] != QLatin1String("et") || !words.back().startsWith(QLatin1String("centime"))) {
            return -1;
        }
        cents = readNumber(words.mid(unitAt + 2, words.size() - unitAt - 3));
    }
    return whole < 0 || cents < 0 || cents > 99 ? -1 : whole * 100 + cents;
}

QString traditional(double v) { return NumberWords::amountInWords(v, NumberWords::Spelling::Traditional); }
QString recommended(double v) { return NumberWords::amountInWords(v, NumberWords::Spelling::Recommended); }

} // namespace

class NumberWordsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Both spellings of amounts as a French grammar writes them (a cheque is a legal document).
    void amounts_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("traditional");
        QTest::addColumn<QString>("recommended");
        const auto row = [](const char* name, double amount, const char* t, const char* r) {
            QTest::newRow(name) << amount << QString::fromUtf8(t) << QString::fromUtf8(r);
        };
        // Below a hundred: a hyphen between tens and units, except where "et" joins them.
        row("0", 0, "Zéro euro", "Zéro euro");
        row("0,01", 0.01, "Zéro euro et un centime", "Zéro euro et un centime");
        row("0,21", 0.21, "Zéro euro et vingt et un centimes", "Zéro euro et vingt-et-un centimes");
        row("0,50", 0.5, "Zéro euro et cinquante centimes", "Zéro euro et cinquante centimes");
        row("0,71", 0.71, "Zéro euro et soixante et onze centimes", "Zéro euro et soixante-et-onze centimes");
        row("0,80", 0.8, "Zéro euro et quatre-vingts centimes", "Zéro euro et quatre-vingts centimes");
        row("0,81", 0.81, "Zéro euro et quatre-vingt-un centimes", "Zéro euro et quatre-vingt-un centimes");
        row("0,99", 0.99, "Zéro euro et quatre-vingt-dix-neuf centimes",
            "Zéro euro et quatre-vingt-dix-neuf centimes");
        row("1", 1, "Un euro", "Un euro");
        row("1,01", 1.01, "Un euro et un centime", "Un euro et un centime");
        row("1,50", 1.5, "Un euro et cinquante centimes", "Un euro et cinquante centimes");
        row("2", 2, "Deux euros", "Deux euros");
        row("7", 7, "Sept euros", "Sept euros");
        row("10", 10, "Dix euros", "Dix euros");
        row("11", 11, "Onze euros", "Onze euros");
        row("16", 16, "Seize euros", "Seize euros");
        row("17", 17, "Dix-sept euros", "Dix-sept euros");
        row("19", 19, "Dix-neuf euros", "Dix-neuf euros");
        row("20", 20, "Vingt euros", "Vingt euros");
        row("21", 21, "Vingt et un euros", "Vingt-et-un euros");
        row("21,01", 21.01, "Vingt et un euros et un centime", "Vingt-et-un euros et un centime");
        row("22", 22, "Vingt-deux euros", "Vingt-deux euros");
        row("29", 29, "Vingt-neuf euros", "Vingt-neuf euros");
        row("30", 30, "Trente euros", "Trente euros");
        row("31", 31, "Trente et un euros", "Trente-et-un euros");
        row("38", 38, "Trente-huit euros", "Trente-huit euros");
        row("41", 41, "Quarante et un euros", "Quarante-et-un euros");
        row("45", 45, "Quarante-cinq euros", "Quarante-cinq euros");
        row("51", 51, "Cinquante et un euros", "Cinquante-et-un euros");
        row("56", 56, "Cinquante-six euros", "Cinquante-six euros");
        row("60", 60, "Soixante euros", "Soixante euros");
        row("61", 61, "Soixante et un euros", "Soixante-et-un euros");
        row("69", 69, "Soixante-neuf euros", "Soixante-neuf euros");
        row("70", 70, "Soixante-dix euros", "Soixante-dix euros");
        row("71", 71, "Soixante et onze euros", "Soixante-et-onze euros");
        row("72", 72, "Soixante-douze euros", "Soixante-douze euros");
        row("77", 77, "Soixante-dix-sept euros", "Soixante-dix-sept euros");
        row("79", 79, "Soixante-dix-neuf euros", "Soixante-dix-neuf euros");
        row("80", 80, "Quatre-vingts euros", "Quatre-vingts euros");
        row("81", 81, "Quatre-vingt-un euros", "Quatre-vingt-un euros");
        row("85", 85, "Quatre-vingt-cinq euros", "Quatre-vingt-cinq euros");
        row("90", 90, "Quatre-vingt-dix euros", "Quatre-vingt-dix euros");
        row("91", 91, "Quatre-vingt-onze euros", "Quatre-vingt-onze euros");
        row("97", 97, "Quatre-vingt-dix-sept euros", "Quatre-vingt-dix-sept euros");
        row("99", 99, "Quatre-vingt-dix-neuf euros", "Quatre-vingt-dix-neuf euros");
        // Hundreds: "cent" without "un", "cents" only at the end of the number.
        row("100", 100, "Cent euros", "Cent euros");
        row("101", 101, "Cent un euros", "Cent-un euros");
        row("110", 110, "Cent dix euros", "Cent-dix euros");
        row("121", 121, "Cent vingt et un euros", "Cent-vingt-et-un euros");
        row("171", 171, "Cent soixante et onze euros", "Cent-soixante-et-onze euros");
        row("180", 180, "Cent quatre-vingts euros", "Cent-quatre-vingts euros");
        row("181", 181, "Cent quatre-vingt-un euros", "Cent-quatre-vingt-un euros");
        row("199", 199, "Cent quatre-vingt-dix-neuf euros", "Cent-quatre-vingt-dix-neuf euros");
        row("200", 200, "Deux cents euros", "Deux-cents euros");
        row("201", 201, "Deux cent un euros", "Deux-cent-un euros");
        row("250", 250, "Deux cent cinquante euros", "Deux-cent-cinquante euros");
        row("300", 300, "Trois cents euros", "Trois-cents euros");
        row("380", 380, "Trois cent quatre-vingts euros", "Trois-cent-quatre-vingts euros");
        row("400,40", 400.4, "Quatre cents euros et quarante centimes", "Quatre-cents euros et quarante centimes");
        row("555", 555, "Cinq cent cinquante-cinq euros", "Cinq-cent-cinquante-cinq euros");
        row("600", 600, "Six cents euros", "Six-cents euros");
        row("777", 777, "Sept cent soixante-dix-sept euros", "Sept-cent-soixante-dix-sept euros");
        row("891", 891, "Huit cent quatre-vingt-onze euros", "Huit-cent-quatre-vingt-onze euros");
        row("900", 900, "Neuf cents euros", "Neuf-cents euros");
        row("999", 999, "Neuf cent quatre-vingt-dix-neuf euros", "Neuf-cent-quatre-vingt-dix-neuf euros");
        // Thousands: "mille" invariable, without "un", and no plural before it.
        row("1000", 1000, "Mille euros", "Mille euros");
        row("1000,01", 1000.01, "Mille euros et un centime", "Mille euros et un centime");
        row("1001", 1001, "Mille un euros", "Mille-un euros");
        row("1080", 1080, "Mille quatre-vingts euros", "Mille-quatre-vingts euros");
        row("1100", 1100, "Mille cent euros", "Mille-cent euros");
        row("1200", 1200, "Mille deux cents euros", "Mille-deux-cents euros");
        row("1234,56", 1234.56, "Mille deux cent trente-quatre euros et cinquante-six centimes",
            "Mille-deux-cent-trente-quatre euros et cinquante-six centimes");
        row("1999", 1999, "Mille neuf cent quatre-vingt-dix-neuf euros", "Mille-neuf-cent-quatre-vingt-dix-neuf euros");
        row("2000", 2000, "Deux mille euros", "Deux-mille euros");
        row("2024", 2024, "Deux mille vingt-quatre euros", "Deux-mille-vingt-quatre euros");
        row("10 000", 10000, "Dix mille euros", "Dix-mille euros");
        row("17 000", 17000, "Dix-sept mille euros", "Dix-sept-mille euros");
        row("21 000", 21000, "Vingt et un mille euros", "Vingt-et-un-mille euros");
        row("21 021", 21021, "Vingt et un mille vingt et un euros", "Vingt-et-un-mille-vingt-et-un euros");
        row("71 000", 71000, "Soixante et onze mille euros", "Soixante-et-onze-mille euros");
        row("80 000", 80000, "Quatre-vingt mille euros", "Quatre-vingt-mille euros");
        row("80 080", 80080, "Quatre-vingt mille quatre-vingts euros", "Quatre-vingt-mille-quatre-vingts euros");
        row("81 000", 81000, "Quatre-vingt-un mille euros", "Quatre-vingt-un-mille euros");
        row("91 000", 91000, "Quatre-vingt-onze mille euros", "Quatre-vingt-onze-mille euros");
        row("100 000", 100000, "Cent mille euros", "Cent-mille euros");
        row("100 080", 100080, "Cent mille quatre-vingts euros", "Cent-mille-quatre-vingts euros");
        row("101 000", 101000, "Cent un mille euros", "Cent-un-mille euros");
        row("180 000", 180000, "Cent quatre-vingt mille euros", "Cent-quatre-vingt-mille euros");
        row("200 000", 200000, "Deux cent mille euros", "Deux-cent-mille euros");
        row("200 200", 200200, "Deux cent mille deux cents euros", "Deux-cent-mille-deux-cents euros");
        row("300 001", 300001, "Trois cent mille un euros", "Trois-cent-mille-un euros");
        row("400 080", 400080, "Quatre cent mille quatre-vingts euros", "Quatre-cent-mille-quatre-vingts euros");
        row("999 999", 999999, "Neuf cent quatre-vingt-dix-neuf mille neuf cent quatre-vingt-dix-neuf euros",
            "Neuf-cent-quatre-vingt-dix-neuf-mille-neuf-cent-quatre-vingt-dix-neuf euros");
        // Millions and milliards are nouns: an "s" from two on, "cents" and "quatre-vingts" before them,
        // "d'euros" when nothing else follows them.
        row("1 000 000", 1e6, "Un million d'euros", "Un million d'euros");
        row("1 000 000,50", 1000000.5, "Un million d'euros et cinquante centimes",
            "Un million d'euros et cinquante centimes");
        row("1 000 002", 1000002, "Un million deux euros", "Un million deux euros");
        row("1 001 000", 1001000, "Un million mille euros", "Un million mille euros");
        row("2 000 000", 2e6, "Deux millions d'euros", "Deux millions d'euros");
        row("2 000 000,10", 2000000.1, "Deux millions d'euros et dix centimes", "Deux millions d'euros et dix centimes");
        row("2 200 000", 2200000, "Deux millions deux cent mille euros", "Deux millions deux-cent-mille euros");
        row("2 500 001", 2500001, "Deux millions cinq cent mille un euros", "Deux millions cinq-cent-mille-un euros");
        row("21 000 000", 21e6, "Vingt et un millions d'euros", "Vingt-et-un millions d'euros");
        row("80 000 000", 80e6, "Quatre-vingts millions d'euros", "Quatre-vingts millions d'euros");
        row("80 080 080", 80080080, "Quatre-vingts millions quatre-vingt mille quatre-vingts euros",
            "Quatre-vingts millions quatre-vingt-mille-quatre-vingts euros");
        row("100 000 000", 100e6, "Cent millions d'euros", "Cent millions d'euros");
        row("200 000 000", 200e6, "Deux cents millions d'euros", "Deux-cents millions d'euros");
        row("200 000 200", 200000200, "Deux cents millions deux cents euros", "Deux-cents millions deux-cents euros");
        row("300 300 300", 300300300, "Trois cents millions trois cent mille trois cents euros",
            "Trois-cents millions trois-cent-mille-trois-cents euros");
        row("999 999 999,99", 999999999.99,
            "Neuf cent quatre-vingt-dix-neuf millions neuf cent quatre-vingt-dix-neuf mille neuf cent "
            "quatre-vingt-dix-neuf euros et quatre-vingt-dix-neuf centimes",
            "Neuf-cent-quatre-vingt-dix-neuf millions neuf-cent-quatre-vingt-dix-neuf-mille-neuf-cent-"
            "quatre-vingt-dix-neuf euros et quatre-vingt-dix-neuf centimes");
        row("1 000 000 000", 1e9, "Un milliard d'euros", "Un milliard d'euros");
        row("1 000 000 000,50", 1000000000.5, "Un milliard d'euros et cinquante centimes",
            "Un milliard d'euros et cinquante centimes");
        row("1 000 000 001", 1000000001, "Un milliard un euros", "Un milliard un euros");
        row("1 000 080 000", 1000080000, "Un milliard quatre-vingt mille euros", "Un milliard quatre-vingt-mille euros");
        row("1 001 000 000", 1001000000, "Un milliard un million d'euros", "Un milliard un million d'euros");
        row("2 000 000 000", 2e9, "Deux milliards d'euros", "Deux milliards d'euros");
        row("3 002 000 000", 3002000000, "Trois milliards deux millions d'euros", "Trois milliards deux millions d'euros");
        row("80 000 000 000", 80e9, "Quatre-vingts milliards d'euros", "Quatre-vingts milliards d'euros");
        row("200 000 000 000", 200e9, "Deux cents milliards d'euros", "Deux-cents milliards d'euros");
        row("999 999 999 999,99", 999999999999.99,
            "Neuf cent quatre-vingt-dix-neuf milliards neuf cent quatre-vingt-dix-neuf millions neuf cent "
            "quatre-vingt-dix-neuf mille neuf cent quatre-vingt-dix-neuf euros et quatre-vingt-dix-neuf centimes",
            "Neuf-cent-quatre-vingt-dix-neuf milliards neuf-cent-quatre-vingt-dix-neuf millions "
            "neuf-cent-quatre-vingt-dix-neuf-mille-neuf-cent-quatre-vingt-dix-neuf euros et "
            "quatre-vingt-dix-neuf centimes");
        // The cents are rounded, a round up carrying into the euros; the sign is not written.
        row("12,999 rounds up", 12.999, "Treize euros", "Treize euros");
        row("1,999 rounds up", 1.999, "Deux euros", "Deux euros");
        row("0,994 rounds down", 0.994, "Zéro euro et quatre-vingt-dix-neuf centimes",
            "Zéro euro et quatre-vingt-dix-neuf centimes");
        row("negative", -42.3, "Quarante-deux euros et trente centimes", "Quarante-deux euros et trente centimes");
    }
    void amounts() {
        QFETCH(double, amount);
        QFETCH(QString, traditional);
        QFETCH(QString, recommended);
        QCOMPARE(::traditional(amount), traditional);
        QCOMPARE(::recommended(amount), recommended);
    }

    // What cannot be written gives nothing rather than a wrong cheque.
    void outOfRange_data() {
        QTest::addColumn<double>("amount");
        QTest::newRow("a thousand milliards") << 1e12;
        QTest::newRow("rounds up to the limit") << 999999999999.999;
        QTest::newRow("infinite") << HUGE_VAL;
        QTest::newRow("not a number") << std::nan("");
    }
    void outOfRange() {
        QFETCH(double, amount);
        QVERIFY(traditional(amount).isEmpty());
        QVERIFY(recommended(amount).isEmpty());
    }

    // Every amount below a thousand, and a wide sample up to 999 999 999,99, reads back to itself in both
    // spellings. The recommended one hyphenates its number words and uses "et" only in 21 to 71; the
    // traditional one puts a hyphen only between tens and units, never beside "et", "cent", "mille" or
    // the nouns.
    void readsBack() {
        QRandomGenerator rng(1234);
        const QRegularExpression badEt(QStringLiteral("(^|-)(quatre-vingt|cent|dix)-et-"));
        const QRegularExpression badHyphen(
            QStringLiteral("(^|[- ])(et|cents?|mille|millions?|milliards?)-|-(et|cents?|mille|millions?|milliards?)([- ]|$)"));
        const QRegularExpression blank(QStringLiteral(" "));
        for (int i = 0; i < 6000; ++i) {
            qint64 cents;
            if (i < 1000) {
                cents = i * 100;
            } else {
                // Spread over every magnitude, not only the large ones a uniform draw would give.
                const int digits = 1 + i % 11;
                cents = static_cast<qint64>(rng.bounded(std::pow(10.0, digits)));
            }
            const double amount = static_cast<double>(cents) / 100.0;
            const QString t = traditional(amount);
            const QString r = recommended(amount);
            QCOMPARE(readAmount(t), cents);
            QCOMPARE(readAmount(r), cents);
            QVERIFY2(!t.toLower().contains(badHyphen), qPrintable(t));
            QVERIFY2(!r.contains(badEt), qPrintable(r));
            // Blanks only around the nouns, the currency and the cents' "et".
            const QStringList pieces = r.toLower().split(blank);
            const auto noun = [](const QString& w) {
                return w.startsWith(QLatin1String("million")) || w.startsWith(QLatin1String("milliard"));
            };
            for (qsizetype j = 1; j < pieces.size(); ++j) {
                const QString& a = pieces[j - 1];
                const QString& b = pieces[j];
                if (a.isEmpty() || b.isEmpty()) {
                    QFAIL(qPrintable(r));
                }
                if (b.startsWith(QLatin1String("euro")) || b == QLatin1String("d'euros") ||
                    a == QLatin1String("et") || b == QLatin1String("et") || b.startsWith(QLatin1String("centime"))) {
                    continue;
                }
                QVERIFY2(noun(a) || noun(b), qPrintable(r));
            }
        }
    }
};

CARTOVANEL_TEST(NumberWordsTest)
#include "NumberWordsTest.moc"
