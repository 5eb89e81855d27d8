// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/TextFold.h"
#include "support/Fixture.h"
#include "support/TestMain.h"

#include <QSqlQuery>
#include <QTest>

// Texts compare case and accents aside, the same in memory and through the connection's fold().
class TextFoldTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives a text and the fold expected of it. fold() runs the same rows through both
    // the QString and the UTF-8 entry points.
    void fold_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        QTest::newRow("ascii capitals") << "Loyer DEC 2026" << "loyer dec 2026";
        QTest::newRow("capital accents") << "ÉCOLE" << "ecole";
        QTest::newRow("small accents") << "école élève à côté" << "ecole eleve a cote";
        QTest::newRow("cedilla and diaeresis") << "Ça Noël Maïs" << "ca noel mais";
        // An E followed by the combining acute U+0301 must fold as the single letter É does, so
        // the mark is dropped and not left behind the e.
        QTest::newRow("decomposed input") << QStringLiteral("E\u0301cole") << "ecole";
        // Only the case changes: the ligature becomes "œ" and is not split into "oe".
        QTest::newRow("ligature keeps its letters") << "ŒUVRE" << "œuvre";
        // Folding is not a clean-up of blanks: U+00A0 stays U+00A0 and does not become a plain
        // space.
        QTest::newRow("no-break blank and digits stay") << QStringLiteral("1\u00A0234 €") << QStringLiteral("1\u00A0234 €");
        QTest::newRow("empty") << "" << "";
    }
    void fold() {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(TextFold::fold(text), folded);
        const QByteArray utf8 = text.toUtf8();
        // The byte version must give exactly the UTF-8 of the expected text, so the two entry
        // points cannot drift apart.
        QCOMPARE(TextFold::foldUtf8(utf8.constData(), utf8.size()), folded.toUtf8());
    }

    // The SQL function answers as fold() does, NULL for NULL, inside a condition and a sort.
    void sqlFunction() {
        Fixture f;
        Database& db = f.db();
        // One row checks three kinds of argument: a bound text, NULL, and an integer, which comes
        // back as the text "42".
        QSqlQuery q = db.exec(QStringLiteral("SELECT fold(?), fold(NULL), fold(42)"), {QStringLiteral("Épargne À Vue")});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("epargne a vue"));
        // NULL must stay NULL; an empty text here would be a different answer.
        QVERIFY(q.value(1).isNull());
        QCOMPARE(q.value(2).toString(), QStringLiteral("42"));

        // The pattern is folded before it is bound, as the column is. "zoo" has no e and drops
        // out; the others fold to "eau", "ecole" and "electricite", which sort by their second
        // letter a, c, l. The rows still carry the unfolded texts, since only the condition and
        // the sort fold.
        q = db.exec(QStringLiteral("SELECT t FROM (SELECT 'zoo' AS t UNION ALL SELECT 'Électricité' "
                                   "UNION ALL SELECT 'eau' UNION ALL SELECT 'ÉCOLE') "
                                   "WHERE fold(t) LIKE ? ORDER BY fold(t)"),
                    {TextFold::fold(QStringLiteral("%E%"))});
        QStringList order;
        while (q.next()) {
            order << q.value(0).toString();
        }
        QCOMPARE(order, (QStringList{"eau", "ÉCOLE", "Électricité"}));
    }

    // foldmatch() answers as fold(text) LIKE fold(pattern) with "%" as the only wildcard would, in
    // memory and through the connection, whatever path the text's letters take.
    void match_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        QTest::newRow("inside, case aside") << "Boulangerie MARTIN" << "%MARTIN%" << true;
        QTest::newRow("inside, accents aside") << "Pâtisserie" << "%PAT%" << true;
        QTest::newRow("not inside") << "Boulangerie" << "%pain%" << false;
        QTest::newRow("equality folds") << "École" << "ecole" << true;
        QTest::newRow("equality is the whole text") << "École primaire" << "ecole" << false;
        QTest::newRow("ends with") << "Écoles" << "%ECOLE" << false;
        QTest::newRow("starts with") << "Écoles" << "ecole%" << true;
        QTest::newRow("pieces in order") << "abc" << "%a%c%" << true;
        QTest::newRow("pieces out of order") << "cba" << "%a%c%" << false;
        // The piece before "%" and the piece after it each need letters of their own, so one "a"
        // cannot serve as both.
        QTest::newRow("start and end do not overlap") << "a" << "a%a" << false;
        // With two letters each piece has its own, and "%" stands for nothing between them.
        QTest::newRow("start and end meet") << "aa" << "a%a" << true;
        QTest::newRow("underscore is a letter") << "Taux 100_ans" << "%100_%" << true;
        // Under a plain LIKE the "_" would take the last 0 of "1000" and match; here it must be
        // found as written.
        QTest::newRow("underscore is not a wildcard") << "Taux 1000ans" << "%100_%" << false;
        // Once C++ has read the escapes, the text is C:\Banque and the pattern %:\b%: the
        // backslash is compared like any other character and escapes nothing.
        QTest::newRow("backslash is a letter") << "C:\\Banque" << "%:\\b%" << true;
        QTest::newRow("three-byte letters") << "Prime 100 € Été" << "%€ ete%" << true;
        QTest::newRow("decomposed text") << QStringLiteral("E\u0301cole") << "%ECOLE%" << true;
        QTest::newRow("wildcard alone, empty text") << "" << "%" << true;
        QTest::newRow("empty text") << "" << "a" << false;
    }
    void match() {
        QFETCH(QString, text);
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        const QByteArray utf8 = text.toUtf8();
        // The pattern is folded here, before the call, while the text goes in as it is. The SQL
        // call below receives its patterns folded too.
        const QByteArray pattern = TextFold::fold(typed).toUtf8();
        QCOMPARE(TextFold::foldedMatch(utf8.constData(), utf8.size(), pattern), matches);
        Fixture f;
        QSqlQuery q = f.db().exec(QStringLiteral("SELECT foldmatch(?, ?), foldmatch(NULL, ?)"),
                                  {text, TextFold::fold(typed), TextFold::fold(typed)});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), matches ? 1 : 0);
        // A NULL text gives NULL, not 0, even when the pattern is "%".
        QVERIFY(q.value(1).isNull());
    }

    // Every two-byte letter, alone and among others, is folded by the short path exactly as fold()
    // folds it: the text matches its own fold and nothing longer.
    void matchFoldsEveryTwoByteLetter() {
        // 0x80 to 0x7FF is exactly the range UTF-8 writes in two bytes. It lies below the
        // surrogates, so one QChar holds each code point.
        for (char16_t cp = 0x80; cp < 0x800; ++cp) {
            const QString letter(QChar{cp});
            // The letter stands alone, then between plain letters and a decomposed é, then doubled
            // before a capital É, so what surrounds it varies too.
            for (const QString& text : {letter, QStringLiteral("Ab") + letter + QStringLiteral("e\u0301Z"),
                                        letter + letter + QStringLiteral("\u00C9")}) {
                const QByteArray utf8 = text.toUtf8();
                const QByteArray folded = TextFold::fold(text).toUtf8();
                QVERIFY2(TextFold::foldedMatch(utf8.constData(), utf8.size(), folded),
                         qPrintable(QString::number(cp, 16)));
                // The fold contains no "%", so it must cover the whole text; one more "x" has to
                // fail. The code point is printed in hexadecimal because the loop has no row name
                // to show.
                QVERIFY2(!TextFold::foldedMatch(utf8.constData(), utf8.size(), folded + 'x'),
                         qPrintable(QString::number(cp, 16)));
            }
        }
        // Broken sequences take the general path, which reads them as U+FFFD.
        QVERIFY(TextFold::foldedMatch("Ab\xC3", 3, "ab%"));
        // The literal is cut after \x80 because A and b are hexadecimal digits and would join the
        // escape. The leading "%" takes the replacement character.
        QVERIFY(TextFold::foldedMatch("\x80" "Ab", 3, "%ab"));
        // The lone lead byte counts as one character, so the text is not empty and an empty
        // pattern cannot match it.
        QVERIFY(!TextFold::foldedMatch("\xC3", 1, ""));
    }

    // French order, the same in memory and through the connection's collation: accented capitals
    // among their letter, case aside, numbers by their value, and ties by their code points.
    void frenchOrder_data() {
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("accented capitals") << QStringList{"Assurance", "Électricité", "Mutuelle", "Zoo"};
        QTest::newRow("accent after the plain word")
            << QStringList{"cote", "côte", "Ecole", "École", "ecoles"};
        QTest::newRow("case aside") << QStringList{"alice", "Banque", "caisse"};
        // Compared character by character, "Facture 10" would come before "Facture 2", since 1 is
        // below 2.
        QTest::newRow("numbers by value") << QStringList{"Facture 2", "Facture 10", "Facture 100"};
        QTest::newRow("à among the a") << QStringList{"À payer", "Avance", "Banque"};
    }
    void frenchOrder() {
        QFETCH(QStringList, sorted);
        // Each neighbouring pair is compared both ways round, so the comparison must change sign
        // when its arguments are swapped. No two texts in a row may therefore compare equal.
        for (qsizetype i = 0; i + 1 < sorted.size(); ++i) {
            QVERIFY2(TextFold::frenchCompare(sorted[i], sorted[i + 1]) < 0, qPrintable(sorted[i]));
            QVERIFY2(TextFold::frenchCompare(sorted[i + 1], sorted[i]) > 0, qPrintable(sorted[i]));
        }
        QCOMPARE(TextFold::frenchCompare(sorted.front(), sorted.front()), 0);

        Fixture f;
        QString values;
        QVariantList binds;
        for (qsizetype i = sorted.size() - 1; i >= 0; --i) { // given in the reverse order
            // Only the first SELECT names the column t. The text is bound in the same turn as its
            // placeholder is added, so the two orders agree.
            values += values.isEmpty() ? QStringLiteral("SELECT ? AS t") : QStringLiteral(" UNION ALL SELECT ?");
            binds << sorted[i];
        }
        QSqlQuery q = f.db().exec(QStringLiteral("SELECT t FROM (%1) ORDER BY t COLLATE FRENCH").arg(values), binds);
        QStringList order;
        while (q.next()) {
            order << q.value(0).toString();
        }
        // The texts went in backwards, so rows returned in the order given would fail here.
        QCOMPARE(order, sorted);
    }
};

CARTOVANEL_TEST(TextFoldTest)
#include "TextFoldTest.moc"
