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
    void fold_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        QTest::newRow("ascii capitals") << "Loyer DEC 2026" << "loyer dec 2026";
        QTest::newRow("capital accents") << "ÉCOLE" << "ecole";
        QTest::newRow("small accents") << "école élève à côté" << "ecole eleve a cote";
        QTest::newRow("cedilla and diaeresis") << "Ça Noël Maïs" << "ca noel mais";
        QTest::newRow("decomposed input") << QStringLiteral("E\u0301cole") << "ecole";
        QTest::newRow("ligature keeps its letters") << "ŒUVRE" << "œuvre";
        QTest::newRow("no-break blank and digits stay") << QStringLiteral("1\u00A0234 €") << QStringLiteral("1\u00A0234 €");
        QTest::newRow("empty") << "" << "";
    }
    void fold() {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(TextFold::fold(text), folded);
        const QByteArray utf8 = text.toUtf8();
        QCOMPARE(TextFold::foldUtf8(utf8.constData(), utf8.size()), folded.toUtf8());
    }

    // The SQL function answers as fold() does, NULL for NULL, inside a condition and a sort.
    void sqlFunction() {
        Fixture f;
        Database& db = f.db();
        QSqlQuery q = db.exec(QStringLiteral("SELECT fold(?), fold(NULL), fold(42)"), {QStringLiteral("Épargne À Vue")});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("epargne a vue"));
        QVERIFY(q.value(1).isNull());
        QCOMPARE(q.value(2).toString(), QStringLiteral("42"));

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

    // French order, the same in memory and through the connection's collation: accented capitals
    // among their letter, case aside, numbers by their value, and ties by their code points.
    void frenchOrder_data() {
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("accented capitals") << QStringList{"Assurance", "Électricité", "Mutuelle", "Zoo"};
        QTest::newRow("accent after the plain word")
            << QStringList{"cote", "côte", "Ecole", "École", "ecoles"};
        QTest::newRow("case aside") << QStringList{"alice", "Banque", "caisse"};
        QTest::newRow("numbers by value") << QStringList{"Facture 2", "Facture 10", "Facture 100"};
        QTest::newRow("à among the a") << QStringList{"À payer", "Avance", "Banque"};
    }
    void frenchOrder() {
        QFETCH(QStringList, sorted);
        for (qsizetype i = 0; i + 1 < sorted.size(); ++i) {
            QVERIFY2(TextFold::frenchCompare(sorted[i], sorted[i + 1]) < 0, qPrintable(sorted[i]));
            QVERIFY2(TextFold::frenchCompare(sorted[i + 1], sorted[i]) > 0, qPrintable(sorted[i]));
        }
        QCOMPARE(TextFold::frenchCompare(sorted.front(), sorted.front()), 0);

        Fixture f;
        QString values;
        QVariantList binds;
        for (qsizetype i = sorted.size() - 1; i >= 0; --i) { // given in the reverse order
            values += values.isEmpty() ? QStringLiteral("SELECT ? AS t") : QStringLiteral(" UNION ALL SELECT ?");
            binds << sorted[i];
        }
        QSqlQuery q = f.db().exec(QStringLiteral("SELECT t FROM (%1) ORDER BY t COLLATE FRENCH").arg(values), binds);
        QStringList order;
        while (q.next()) {
            order << q.value(0).toString();
        }
        QCOMPARE(order, sorted);
    }
};

CARTOVANEL_TEST(TextFoldTest)
#include "TextFoldTest.moc"
