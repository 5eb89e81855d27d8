// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/AttributeStore.h"
#include "data/Theme.h"
#include "support/Fixture.h"
#include "support/TestMain.h"

#include <QColor>
#include <QTest>

namespace {

QImage sample() {
    QImage img(4, 3, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            img.setPixel(x, y, qRgb(x * 60, y * 80, 200));
        }
    }
    return img;
}

QString lineOf(const QString& text, const QString& name) {
    for (const QString& l : text.split(QLatin1Char('\n'))) {
        if (l.startsWith(name + QLatin1Char('='))) {
            return l.mid(name.size() + 1);
        }
    }
    return QStringLiteral("<missing>");
}

} // namespace

class AttributeStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A missing key is stored with the first default given; a later read with another default returns
    // the stored one. The same holds while the store is open for the user.
    void missingKeyStoresItsDefault_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("open");
        for (const char* kind : {"integer", "boolean", "text", "picture"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 closed").arg(QLatin1String(kind)))) << kind << false;
            QTest::newRow(qPrintable(QStringLiteral("%1 open").arg(QLatin1String(kind)))) << kind << true;
        }
    }
    void missingKeyStoresItsDefault() {
        QFETCH(QString, kind);
        QFETCH(bool, open);
        Fixture f;
        TDataModuleObject& s = f.obj();
        const qint64 user = f.addFolder(QStringLiteral("A"));
        if (open) {
            s.openForUser(user);
        }
        const QString c = QStringLiteral("Cls"), a = QStringLiteral("Attr");
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) {
                s.close(); // the stored row, not the cache, answers now
            }
            if (kind == "integer") {
                QCOMPARE(s.getInteger(user, c, a, 0x379BFF), 0x379BFF);
                QCOMPARE(s.getInteger(user, c, a, 5), 0x379BFF);
            } else if (kind == "boolean") {
                QCOMPARE(s.getBoolean(user, c, a, false), false);
                QCOMPARE(s.getBoolean(user, c, a, true), false);
            } else if (kind == "text") {
                QCOMPARE(s.getText(user, c, a, QStringLiteral("première")), QStringLiteral("première"));
                QCOMPARE(s.getText(user, c, a, QStringLiteral("autre")), QStringLiteral("première"));
            } else {
                QCOMPARE(s.getPicture(user, c, a, sample()).convertToFormat(QImage::Format_RGB32), sample());
                QCOMPARE(s.getPicture(user, c, a, QImage()).convertToFormat(QImage::Format_RGB32), sample());
            }
        }
        // One row only, for that user.
        const char* table = kind == "integer"   ? "OBJECT_VAL_INT"
                            : kind == "boolean" ? "OBJECT_VAL_BIT"
                                                : "OBJECT_VAL_OLE";
        QCOMPARE(f.count(QLatin1String(table)), qint64(1));
        QCOMPARE(f.count(QLatin1String(table), "USERID=?", {user}), qint64(1));
    }

    void valuesRoundTrip() {
        Fixture f;
        TDataModuleObject& s = f.obj();
        const QString text = QStringLiteral("l'été \"chaud\"\nligne 2 ; DROP TABLE PROFILES; --");
        s.setInteger(-1, "C", "I", -123456789);
        s.setBoolean(-1, "C", "B", true);
        s.setText(-1, "C", "T", text);
        s.setPicture(-1, "C", "P", sample());
        s.setText(-1, "C", "E", QString());
        QCOMPARE(s.getInteger(-1, "C", "I", 0), -123456789);
        QCOMPARE(s.getBoolean(-1, "C", "B", false), true);
        QCOMPARE(s.getText(-1, "C", "T", QString()), text);
        QCOMPARE(s.getText(-1, "C", "E", QStringLiteral("défaut")), QString());
        QCOMPARE(s.getPicture(-1, "C", "P").convertToFormat(QImage::Format_RGB32), sample());
        // Updates replace the value in place.
        s.setInteger(-1, "C", "I", 7);
        s.setText(-1, "C", "T", QStringLiteral("court"));
        s.setPicture(-1, "C", "P", QImage());
        QCOMPARE(s.getInteger(-1, "C", "I", 0), 7);
        QCOMPARE(s.getText(-1, "C", "T", QString()), QStringLiteral("court"));
        QVERIFY(s.getPicture(-1, "C", "P", sample()).isNull());
        QCOMPARE(f.count("OBJECT_VAL_INT"), qint64(1));
        QCOMPARE(f.count("OBJECT_VAL_OLE"), qint64(3));
        QCOMPARE(f.count("PROFILES"), qint64(0));
        // Texts are the bytes of the text; older ones in the ANSI code page read back too.
        QCOMPARE(f.db()
                     .value("SELECT Value FROM OBJECT_VAL_OLE WHERE Value=?", {QByteArray("court")})
                     .toByteArray(),
                 QByteArray("court"));
        const qint64 cls = f.db().scalar("SELECT ID FROM OBJECT_CLASS WHERE Name='C'");
        const qint64 attr = f.db().scalar("SELECT ID FROM OBJECT_ATTRIBUTE WHERE Name='T'");
        f.db().execute("UPDATE OBJECT_VAL_OLE SET Value=? WHERE ID_CLASS=? AND ID_ATTRIBUTE=?",
                       {QByteArray("\xE9t\xE9"), cls, attr});
        QCOMPARE(s.getText(-1, "C", "T", QString()), QStringLiteral("été"));
    }

    // Users, classes and attributes address distinct values; names are created once, with the type
    // code of the first use.
    void namesAndUsers() {
        Fixture f;
        TDataModuleObject& s = f.obj();
        const qint64 folder = f.addFolder(QStringLiteral("A"));
        s.setInteger(-1, "Theme", "Color", 1);
        s.setInteger(folder, "Theme", "Color", 2);
        s.setInteger(folder, "Other", "Color", 3);
        QCOMPARE(s.getInteger(-1, "Theme", "Color", 0), 1);
        QCOMPARE(s.getInteger(folder, "Theme", "Color", 0), 2);
        QCOMPARE(s.getInteger(folder, "Other", "Color", 0), 3);
        s.getBoolean(-1, "Theme", "Logical", true);
        s.getText(-1, "Theme", "ReadText", QString());
        s.setText(-1, "Theme", "WrittenText", QString());
        s.getPicture(-1, "Theme", "Image");
        QCOMPARE(f.count("OBJECT_CLASS", "Name='Theme'"), qint64(1));
        QCOMPARE(f.count("OBJECT_CLASS"), qint64(2));
        const QList<QPair<QString, int>> types = {
            {"Color", 1}, {"Logical", 2}, {"ReadText", 6}, {"WrittenText", 3}, {"Image", 5}};
        for (const auto& [name, type] : types) {
            QCOMPARE(f.db().scalar("SELECT Type FROM OBJECT_ATTRIBUTE WHERE Name=?", {name}), qint64(type));
        }
        QCOMPARE(f.count("OBJECT_ATTRIBUTE"), qint64(types.size()));
    }

    // While open for a user, look-ups come from the rows read at once, and every write keeps them and
    // the table in step; other users still go to the table.
    void openForUserStaysInStep() {
        Fixture f;
        TDataModuleObject& s = f.obj();
        const qint64 user = f.addFolder(QStringLiteral("A"));
        const qint64 other = f.addFolder(QStringLiteral("B"));
        s.setInteger(user, "Item", "Color", 10);
        s.setBoolean(user, "Item", "Logical", true);

        s.openForUser(user);
        QVERIFY(s.isOpenFor(user));
        QCOMPARE(s.getInteger(user, "Item", "Color", 0), 10);
        QCOMPARE(s.getBoolean(user, "Item", "Logical", false), true);
        // A change made behind the store's back is not seen: the look-up searches the open rows.
        f.db().execute("UPDATE OBJECT_VAL_INT SET Value=99");
        QCOMPARE(s.getInteger(user, "Item", "Color", 0), 10);
        s.setInteger(user, "Item", "Color", 11);
        s.setBoolean(user, "Item", "Logical", false);
        QCOMPARE(s.getInteger(user, "Item", "Color", 0), 11);
        QCOMPARE(s.getBoolean(user, "Item", "Logical", true), false);
        QCOMPARE(s.getInteger(user, "New", "Color", 12), 12);
        s.setInteger(other, "Item", "Color", 20);
        QCOMPARE(s.getInteger(other, "Item", "Color", 0), 20);
        s.close();

        QCOMPARE(s.getInteger(user, "Item", "Color", 0), 11);
        QCOMPARE(s.getBoolean(user, "Item", "Logical", true), false);
        QCOMPARE(s.getInteger(user, "New", "Color", 0), 12);
        QCOMPARE(s.getInteger(other, "Item", "Color", 0), 20);
        QCOMPARE(f.count("OBJECT_VAL_INT", "USERID=?", {user}), qint64(2));
    }

    void colorText_data() {
        QTest::addColumn<quint32>("bgr");
        QTest::addColumn<QString>("text");
        QTest::newRow("black") << 0x000000u << "clBlack";
        QTest::newRow("white") << 0xFFFFFFu << "clWhite";
        QTest::newRow("red is the low byte") << 0x0000FFu << "clRed";
        QTest::newRow("blue is the high byte") << 0xFF0000u << "clBlue";
        QTest::newRow("gray") << 0x808080u << "clGray";
        QTest::newRow("yellow") << 0x00FFFFu << "clYellow";
        QTest::newRow("aqua") << 0xFFFF00u << "clAqua";
        QTest::newRow("no name") << 0xEBA789u << "$00EBA789";
        QTest::newRow("near white") << 0xFFFFFEu << "$00FFFFFE";
        QTest::newRow("high byte set") << 0x8000000Fu << "$8000000F";
    }
    void colorText() {
        QFETCH(quint32, bgr);
        QFETCH(QString, text);
        QCOMPARE(Theme::colorText(bgr), text);
        quint32 back = 1;
        QVERIFY(Theme::parseColor(text, &back));
        QCOMPARE(back, bgr);
    }

    void parseColor_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<quint32>("bgr");
        QTest::newRow("name in any case") << "CLwhite" << true << 0xFFFFFFu;
        QTest::newRow("lower-case hex") << "$00eba789" << true << 0xEBA789u;
        QTest::newRow("decimal") << "255" << true << 0xFFu;
        QTest::newRow("unknown name") << "clBleu" << false << 0u;
        QTest::newRow("bare dollar") << "$" << false << 0u;
        QTest::newRow("nine digits") << "$123456789" << false << 0u;
        QTest::newRow("empty") << "" << false << 0u;
    }
    void parseColor() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(quint32, bgr);
        quint32 v = 0;
        QCOMPARE(Theme::parseColor(text, &v), ok);
        if (ok) {
            QCOMPARE(v, bgr);
        }
    }

    void themeOfNewFolder() {
        Fixture f;
        const qint64 folder = f.addFolder(QStringLiteral("A"));
        const QString text = Theme::build(f.obj(), folder);
        QVERIFY(!f.obj().isOpen());
        QCOMPARE(text, Theme::defaultText());
        QCOMPARE(Theme::items().size(), size_t(56));
        QCOMPARE(text.count(QLatin1Char('\n')), 56 + 8);
        QCOMPARE(lineOf(text, "BankAccountBackground"), QStringLiteral("$00EBA789"));
        QCOMPARE(lineOf(text, "BankAccountTitle"), QStringLiteral("clWhite"));
        QCOMPARE(lineOf(text, "BankOperationColTitle"), QStringLiteral("clYellow"));
        QCOMPARE(lineOf(text, "BankOperationGridTitleColor"), QStringLiteral("clBlack"));
        QCOMPARE(lineOf(text, "BankOperationGridTitleBold"), QStringLiteral("true"));
        QCOMPARE(lineOf(text, "BankOperationGridDateCheckedColor"), QStringLiteral("clGray"));
        QCOMPARE(lineOf(text, "BankOperationGridDateCheckedBold"), QStringLiteral("false"));
        QCOMPARE(lineOf(text, "BankOperationGridCategoryBold"), QStringLiteral("false"));
        QCOMPARE(lineOf(text, "BankOperationGridTitle"), QStringLiteral("<missing>"));
        // The defaults are stored for the folder, and the text with them.
        QCOMPARE(f.count("OBJECT_VAL_INT", "USERID=?", {folder}), qint64(56));
        QCOMPARE(f.count("OBJECT_VAL_BIT", "USERID=?", {folder}), qint64(8));
        QCOMPARE(f.obj().getText(folder, "Properties", "StringList", QString()), text);
    }

    void themeFollowsSettingsAndParsesBack() {
        Fixture f;
        const qint64 folder = f.addFolder(QStringLiteral("A"));
        f.obj().setInteger(folder, "BankAccountTitle", "Color", 0x123456);
        f.obj().setInteger(folder, "BankOperationGridFlow", "Color", 0x0000FF);
        f.obj().setBoolean(folder, "BankOperationGridFlow", "Logical", false);
        f.obj().setBoolean(folder, "BankOperationGridCategory", "Logical", true);
        const QString text = Theme::build(f.obj(), folder);
        QCOMPARE(lineOf(text, "BankAccountTitle"), QStringLiteral("$00123456"));
        QCOMPARE(lineOf(text, "BankOperationGridFlowColor"), QStringLiteral("clRed"));
        QCOMPARE(lineOf(text, "BankOperationGridFlowBold"), QStringLiteral("false"));

        Theme::Colors c = Theme::parse(text);
        for (const Theme::Item& it : Theme::items()) {
            const QString name = QLatin1String(it.name);
            if (name == "BankAccountTitle") {
                QCOMPARE(c.of(name), 0x123456u);
            } else if (name == "BankOperationGridFlow") {
                QCOMPARE(c.of(name), 0x0000FFu);
            } else {
                QCOMPARE(c.of(name), it.color);
            }
        }
        QCOMPARE(c.boldOf("BankOperationGridFlow"), false);
        QCOMPARE(c.boldOf("BankOperationGridCategory"), true);
        QCOMPARE(c.boldOf("BankOperationGridTitle"), true);

        // Windows line ends, blanks and missing items: the defaults fill in.
        c = Theme::parse(QStringLiteral("BankAccountTitle = clRed\r\nBankOperationGridTitleBold=false\r\n"
                                        "garbage\r\nBankOperationGridTitleColor=$00ABCDEF\r\n"));
        QCOMPARE(c.of("BankAccountTitle"), 0x0000FFu);
        QCOMPARE(c.of("BankOperationGridTitle"), 0xABCDEFu);
        QCOMPARE(c.boldOf("BankOperationGridTitle"), false);
        QCOMPARE(c.of("BankOperationsCounter"), 0xD0E4E8u);
        QCOMPARE(c.boldOf("BankOperationGridDateOperation"), true);
        QCOMPARE(QColor::fromRgb(Theme::toRgb(0x0000FF)), QColor(Qt::red));
    }

    void programThemeAndCopy() {
        Fixture f;
        // Nothing stored yet: the default theme, and no folder value written.
        QCOMPARE(Theme::programTheme(f.obj()), Theme::defaultText());
        QCOMPARE(f.count("OBJECT_VAL_INT"), qint64(0));

        const qint64 folder = f.addFolder(QStringLiteral("A"));
        f.obj().setInteger(folder, "BankOperationsBackground", "Color", 0x00FF00);
        const QString text = Theme::build(f.obj(), folder);
        Theme::copyToProgram(f.obj(), folder);
        QCOMPARE(Theme::programTheme(f.obj()), text);
        QCOMPARE(lineOf(Theme::programTheme(f.obj()), "BankOperationsBackground"), QStringLiteral("clLime"));
    }

    // A theme built while the store is open for someone else leaves it open for that user.
    void buildKeepsAnOpenUser() {
        Fixture f;
        const qint64 a = f.addFolder(QStringLiteral("A"));
        const qint64 b = f.addFolder(QStringLiteral("B"));
        f.obj().openForUser(a);
        Theme::build(f.obj(), b);
        QVERIFY(f.obj().isOpenFor(a));
        f.obj().close();
    }
};

CARTOVANEL_TEST(AttributeStoreTest)
#include "AttributeStoreTest.moc"
