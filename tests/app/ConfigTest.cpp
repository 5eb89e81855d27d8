// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Config.h"
#include "support/TestMain.h"
#include "TextFiles.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class ConfigTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void compteIniDefaults() {
        QTemporaryDir dir;
        const CompteIni c = CompteIni::load(dir.filePath("compte.ini"));
        QCOMPARE(c.FirstLaunch, true);
        QCOMPARE(c.TestMdac, true);
        QCOMPARE(c.Splash, true);
        QCOMPARE(c.HideBigFontMsg, false);
        QCOMPARE(c.ShowStartWebSite, true);
        QVERIFY(!c.ShowStartWebSiteStored);
        QCOMPARE(c.Left, -1);
        QCOMPARE(c.Top, -1);
        QCOMPARE(c.Width, -1);
        QCOMPARE(c.Height, -1);
        QCOMPARE(c.TwainSource, QString());
        QCOMPARE(c.ShowTwainUI, false);
        QCOMPARE(c.MaxWidth, 5000);
        QCOMPARE(c.JpegQuality, 100);
        // Reading alone never creates the file.
        QVERIFY(!QFile::exists(dir.filePath("compte.ini")));
    }

    void compteIniRoundTrip() {
        QTemporaryDir dir;
        const QString path = dir.filePath("compte.ini");
        CompteIni c;
        c.FirstLaunch = false;
        c.TestMdac = false;
        c.Splash = false;
        c.HideBigFontMsg = true;
        c.ShowStartWebSite = false;
        c.Left = -20;
        c.Top = 30;
        c.Width = 1024;
        c.Height = 700;
        c.Maximized = true;
        c.TwainSource = QStringLiteral("Scanner à plat");
        c.ShowTwainUI = true;
        c.MaxWidth = 1200;
        c.JpegQuality = 85;
        QVERIFY(c.save(path));
        const CompteIni back = CompteIni::load(path);
        QCOMPARE(back.FirstLaunch, false);
        QCOMPARE(back.TestMdac, false);
        QCOMPARE(back.Splash, false);
        QCOMPARE(back.HideBigFontMsg, true);
        QCOMPARE(back.ShowStartWebSite, false);
        QVERIFY(back.ShowStartWebSiteStored);
        QCOMPARE(back.Left, -20);
        QCOMPARE(back.Top, 30);
        QCOMPARE(back.Width, 1024);
        QCOMPARE(back.Height, 700);
        QCOMPARE(back.Maximized, true);
        QCOMPARE(back.TwainSource, QStringLiteral("Scanner à plat"));
        QCOMPARE(back.ShowTwainUI, true);
        QCOMPARE(back.MaxWidth, 1200);
        QCOMPARE(back.JpegQuality, 85);
        // Booleans are written 1 and 0, in their sections.
        const QString text = readText(path);
        QVERIFY(text.contains("[Properties]"));
        QVERIFY(text.contains("[Windows]"));
        QVERIFY(text.contains("[Scan]"));
        QVERIFY(text.contains(QRegularExpression("Splash\\s*=\\s*0")));
        QVERIFY(text.contains(QRegularExpression("HideBigFontMsg\\s*=\\s*1")));
    }

    // A value that is no number or boolean gives the default, without disturbing the others.
    void compteIniBadValues() {
        QTemporaryDir dir;
        const QString path = dir.filePath("compte.ini");
        writeText(path, "[Properties]\nSplash=peut-etre\nTestMdac=0\n[Windows]\nLeft=abc\nTop=12\n"
                        "[Scan]\nTwainSource=Scanner \xE0 plat\n");
        const CompteIni c = CompteIni::load(path);
        QCOMPARE(c.TwainSource, QStringLiteral("Scanner à plat")); // written by Windows, in its code page
        QCOMPARE(c.Splash, true);
        QCOMPARE(c.TestMdac, false);
        QCOMPARE(c.Left, -1);
        QCOMPARE(c.Top, 12);
    }

    // A missing db.ini is written with the defaults; an existing one is read as it is, never rewritten.
    void dbIniRecreatedWhenMissing() {
        QTemporaryDir dir;
        const QString path = dir.filePath("db.ini");
        const DbIni d = DbIni::load(path);
        QCOMPARE(d.DataBaseProvider, QStringLiteral("OLEDB"));
        QCOMPARE(d.DataBasePath, QStringLiteral("Data\\"));
        QCOMPARE(d.OdbcName, QStringLiteral("CARTOVANEL"));
        QCOMPARE(d.OdbcDriver, QStringLiteral("Microsoft Access Driver (*.mdb)"));
        QCOMPARE(d.OledbProvider, QStringLiteral("Microsoft.Jet.OLEDB.4.0"));
        QCOMPARE(d.OledbFileName, QStringLiteral("Access\\BANK.db"));
        QVERIFY(QFile::exists(path));
        const DbIni again = DbIni::load(path);
        QCOMPARE(again.OledbFileName, d.OledbFileName);
        QCOMPARE(again.DataBasePath, d.DataBasePath);
        QVERIFY(readText(path).contains("[OLEDB]"));

        writeText(path, "[DataBase]\nProvider=ODBC\n");
        const DbIni partial = DbIni::load(path);
        QCOMPARE(partial.DataBaseProvider, QStringLiteral("ODBC"));
        QCOMPARE(partial.OdbcName, QStringLiteral("CARTOVANEL"));
        QCOMPARE(readText(path), QStringLiteral("[DataBase]\nProvider=ODBC\n"));
    }

    void databasePaths_data() {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("odbcPath");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("file");
        QTest::newRow("defaults") << "OLEDB"
                                  << "Data\\"
                                  << "x.mdb"
                                  << "Access\\BANK.db"
                                  << "/root/Data/"
                                  << "/root/Data/Access/BANK.db";
        QTest::newRow("absolute folder") << "OLEDB"
                                         << "/srv/compta\\"
                                         << "x.mdb"
                                         << "base.db"
                                         << "/srv/compta/"
                                         << "/srv/compta/base.db";
        QTest::newRow("absolute folder without separator") << "OLEDB"
                                                           << "/srv/compta"
                                                           << "x.mdb"
                                                           << "b.db"
                                                           << "/srv/compta/"
                                                           << "/srv/compta/b.db";
        QTest::newRow("odbc takes its own path") << "ODBC"
                                                 << "Data\\"
                                                 << "Odbc\\B.db"
                                                 << "Access\\BANK.db"
                                                 << "/root/Data/"
                                                 << "/root/Data/Odbc/B.db";
    }
    void databasePaths() {
        QFETCH(QString, provider);
        QFETCH(QString, path);
        QFETCH(QString, odbcPath);
        QFETCH(QString, fileName);
        QFETCH(QString, folder);
        QFETCH(QString, file);
        DbIni d;
        d.DataBaseProvider = provider;
        d.DataBasePath = path;
        d.OdbcPath = odbcPath;
        d.OledbFileName = fileName;
        QCOMPARE(d.databaseFolder("/root/"), folder);
        QCOMPARE(d.databasePath("/root/"), file);
        QCOMPARE(d.imagesFolder("/root/"), folder + "Images/");
    }
};

CARTOVANEL_TEST(ConfigTest)
#include "ConfigTest.moc"
