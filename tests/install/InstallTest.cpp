// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// Runs `cmake --install` in a child process into a temporary prefix, then examines what landed
// there. Qt Test calls initTestCase before the other slots, and they all rely on it: it fills the
// prefix and sets share_, which they only read. If the install fails there, the remaining slots
// are not run. The free functions do the reading: one launches a tool and collects its output, one
// looks up a menu entry key, and one turns the MIME package into a map that the menu entry is
// compared with.
const QString kAppId = QStringLiteral("fr.cartovanel.Cartovanel");

// Writes exitCode on both paths, so the pointer must not be null. A timeout, a failed start and a
// crash are all folded into -1, which lets callers test for 0 alone.
QString run(const QString& program, const QStringList& args, int* exitCode) {
    QProcess p;
    // Error output is merged in because the returned text becomes the failure message of the
    // checks.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // The limit is in milliseconds, so two minutes. On the early return the QProcess destructor
    // kills a child that is still running.
    if (!p.waitForFinished(120000)) {
        *exitCode = -1;
        return QStringLiteral("did not finish");
    }
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
}

// Value of a key of the [Desktop Entry] group.
QString desktopValue(const QString& path, const QString& key) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        // An unreadable file gives the same empty string as an absent key, so callers have to
        // compare the value or test it for emptiness.
        return {};
    }
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        // The equals sign is part of the prefix, so looking up Name does not stop at a Name[fr]=
        // line. The first matching line wins.
        if (line.startsWith(key + QLatin1Char('='))) {
            // For Exec the key has 4 characters, so the text from index 5 is returned:
            // "Exec=compte %f" gives "compte %f".
            return line.mid(key.size() + 1);
        }
    }
    return {};
}

// Types declared by a shared-mime-info package file, with their glob patterns.
QMap<QString, QStringList> mimeTypes(const QString& path) {
    QMap<QString, QStringList> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        // A file that cannot be opened gives an empty map without the "<error>" entry, so it shows
        // up when the caller looks for its types.
        return out;
    }
    QXmlStreamReader xml(&f);
    QString current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("mime-type")) {
            current = xml.attributes().value(QLatin1String("type")).toString();
            // Indexing alone creates the entry, so a type without any glob is still found by
            // contains(), with an empty list.
            out[current];
        } else if (xml.isStartElement() && xml.name() == QLatin1String("glob")) {
            // A glob is credited to the last mime-type element opened, which is the one that
            // encloses it.
            out[current] << xml.attributes().value(QLatin1String("pattern")).toString();
        }
    }
    // atEnd() also turns true on a parse error, so the loop ends early and the map may be partial.
    // The extra key carries the parser's message to the caller.
    if (xml.hasError()) {
        out.insert(QStringLiteral("<error>"), {xml.errorString()});
    }
    return out;
}

} // namespace

// `cmake --install` into a temporary prefix gives a tree a desktop can use: programs, menu entry,
// AppStream record, icons and file types, each accepted by the freedesktop validators.
class InstallTest : public QObject {
    Q_OBJECT

    QTemporaryDir prefix_;
    // Ends with a slash, so relative paths are appended to it directly.
    QString share_;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(prefix_.isValid());
        // CMake puts DESTDIR in front of the install prefix, so a value inherited from a packaging
        // shell would send the files outside the temporary folder.
        qunsetenv("DESTDIR");
        int code = 0;
        const QString out = run(QStringLiteral(CARTOVANEL_CMAKE),
                                {QStringLiteral("--install"), QStringLiteral(CARTOVANEL_BUILD_DIR), QStringLiteral("--prefix"),
                                 prefix_.path()},
                                &code);
        QVERIFY2(code == 0, qPrintable(out));
        share_ = prefix_.path() + QStringLiteral("/share/");
    }

    void filesInPlace_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("program") << "bin/compte";
        QTest::newRow("legacy import") << "bin/LegacyImport";
        QTest::newRow("guide") << "share/cartovanel/doc/index.html";
        QTest::newRow("menu entry") << "share/applications/" + kAppId + ".desktop";
        QTest::newRow("appstream") << "share/metainfo/" + kAppId + ".metainfo.xml";
        QTest::newRow("file types") << "share/mime/packages/" + kAppId + ".xml";
        QTest::newRow("scalable icon") << "share/icons/hicolor/scalable/apps/" + kAppId + ".svg";
    }
    void filesInPlace() {
        QFETCH(QString, path);
        const QFileInfo f(prefix_.path() + QLatin1Char('/') + path);
        // isFile() is false for a missing path as well as for a folder, and the size test rejects
        // a file that was created empty.
        QVERIFY2(f.isFile() && f.size() > 0, qPrintable(path));
        // The executable bit matters only for the rows under bin/; the others are data files.
        if (path.startsWith(QLatin1String("bin/"))) {
            QVERIFY(f.isExecutable());
        }
    }

    // Every size the theme lists is there, and each picture really is of its folder's size.
    void iconSizes() {
        for (int size : {16, 24, 32, 48, 64, 128, 256}) {
            // The first arg() replaces both %1 marks, so size 16 gives "16x16", and the second one
            // fills in the application id.
            const QString path = share_ + QStringLiteral("icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppId);
            const QImage image(path);
            // A null image means the file is missing or cannot be decoded. It is tested first so
            // that the message names the path.
            QVERIFY2(!image.isNull(), qPrintable(path));
            QCOMPARE(image.size(), QSize(size, size));
            // Tests that the decoded format carries alpha, not that any pixel is transparent.
            QVERIFY(image.hasAlphaChannel());
        }
    }

    void validators_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("file");
        QTest::newRow("desktop-file-validate") << "desktop-file-validate" << QStringList()
                                               << "applications/" + kAppId + ".desktop";
        // With --no-net the result does not depend on a connection.
        QTest::newRow("appstreamcli") << "appstreamcli" << QStringList{"validate", "--no-net"}
                                      << "metainfo/" + kAppId + ".metainfo.xml";
    }
    void validators() {
        QFETCH(QString, tool);
        QFETCH(QStringList, args);
        QFETCH(QString, file);
        const QString program = QStandardPaths::findExecutable(tool);
        if (program.isEmpty()) {
            // Skips this row only, so a machine without one validator still runs the other.
            QSKIP(qPrintable(tool + QStringLiteral(" is not installed")));
        }
        int code = 0;
        // The + binds tighter than <<, so the full path is appended as one last argument, after
        // the options: "validate --no-net <path>" for appstreamcli.
        const QString out = run(program, args << share_ + file, &code);
        QVERIFY2(code == 0, qPrintable(out));
    }

    // The AppStream record names the licences of the program and of the record itself, and points at
    // no address: the project has no site yet, so no home page and no screenshots.
    void appstreamLicencesAndNoAddress() {
        QFile f(share_ + QStringLiteral("metainfo/") + kAppId + QStringLiteral(".metainfo.xml"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&f);
        QMap<QString, QString> texts;
        QStringList addresses;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement()) {
                continue;
            }
            const QString name = xml.name().toString();
            // Only the element name is collected, so even an empty url element counts as an
            // address.
            if (name == QLatin1String("url") || name == QLatin1String("screenshot") || name == QLatin1String("image")) {
                addresses << name;
            } else if (name.endsWith(QLatin1String("_license"))) {
                // Reads up to the closing tag and raises a parse error if it meets a child
                // element, which the check after the loop then reports.
                texts.insert(name, xml.readElementText());
            }
        }
        // Comes before the other checks because an error stops the reading early, and an empty
        // address list would then prove nothing.
        QVERIFY(!xml.hasError());
        QCOMPARE(texts.value(QStringLiteral("project_license")), QStringLiteral("GPL-3.0-or-later"));
        QCOMPARE(texts.value(QStringLiteral("metadata_license")), QStringLiteral("CC0-1.0"));
        QVERIFY2(addresses.isEmpty(), qPrintable(addresses.join(' ')));
    }

    // The menu entry starts the installed program with the file and names only types we declare, the
    // icon it names exists, and the backup and QIF types match their extensions.
    void desktopEntryMatchesWhatIsInstalled() {
        const QString desktop = share_ + QStringLiteral("applications/") + kAppId + QStringLiteral(".desktop");
        const QString exec = desktopValue(desktop, QStringLiteral("Exec"));
        // Takes the text before the first space: "compte %f" gives "compte". An absolute path
        // would fail here.
        QCOMPARE(exec.section(QLatin1Char(' '), 0, 0), QStringLiteral("compte"));
        // %f stands for one file and %F for a list; without either, the desktop passes no file to
        // the program.
        QVERIFY2(exec.contains(QLatin1String("%f")) || exec.contains(QLatin1String("%F")), qPrintable(exec));
        QVERIFY(QFileInfo(prefix_.path() + QStringLiteral("/bin/compte")).isExecutable());
        QCOMPARE(desktopValue(desktop, QStringLiteral("Icon")), kAppId);
        QCOMPARE(desktopValue(desktop, QStringLiteral("Categories")), QStringLiteral("Office;Finance;Qt;"));
        QVERIFY(!desktopValue(desktop, QStringLiteral("Name[fr]")).isEmpty() ||
                !desktopValue(desktop, QStringLiteral("GenericName[fr]")).isEmpty());

        const auto types = mimeTypes(share_ + QStringLiteral("mime/packages/") + kAppId + QStringLiteral(".xml"));
        // Checked before any type is looked up, so a malformed file is reported with the parser's
        // message instead of as a missing type.
        QVERIFY2(!types.contains(QStringLiteral("<error>")), qPrintable(types.value(QStringLiteral("<error>")).join(' ')));
        // The list ends with a semicolon by convention; skipping empty parts keeps "a;b;" at two
        // types.
        const QStringList named =
            desktopValue(desktop, QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // With an empty list the loop below would pass without checking anything.
        QVERIFY(!named.isEmpty());
        for (const QString& t : named) {
            QVERIFY2(types.contains(t), qPrintable(t));
        }
        // The whole list is compared, so an additional pattern fails as much as a missing one.
        QCOMPARE(types.value(QStringLiteral("application/x-cartovanel-backup")), QStringList{QStringLiteral("*.bkp")});
        QCOMPARE(types.value(QStringLiteral("application/x-qif")), QStringList{QStringLiteral("*.qif")});
        QCOMPARE(types.value(QStringLiteral("application/x-ofx")), QStringList{QStringLiteral("*.ofx")});
        QCOMPARE(types.value(QStringLiteral("application/vnd.intu.qfx")), QStringList{QStringLiteral("*.qfx")});
        QVERIFY(named.contains(QStringLiteral("application/x-ofx")));
        QVERIFY(named.contains(QStringLiteral("application/vnd.intu.qfx")));
    }
};

CARTOVANEL_TEST(InstallTest)
#include "InstallTest.moc"
