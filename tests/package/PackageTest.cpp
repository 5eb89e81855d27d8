// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// The outcome of one child process. A status of -1 stands for no normal exit, so a check against 0
// also catches crashes and timeouts.
struct Ran {
    int status = -1;
    QString out;
};

// Runs a program and blocks until it ends. An empty workingDir leaves the child in the test's own
// directory.
Ran run(const QString& program, const QStringList& args, const QString& workingDir = {},
        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    // Error output is merged in, so the text shown by a failed check includes what the program
    // complained about.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setProcessEnvironment(env);
    if (!workingDir.isEmpty()) {
        p.setWorkingDirectory(workingDir);
    }
    p.start(program, args);
    // Waits up to five minutes. A program that could not be started also ends here, with the same
    // message.
    if (!p.waitForFinished(300000)) {
        return {-1, QStringLiteral("did not finish")};
    }
    // After a crash exitCode() means nothing, hence the -1.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

} // namespace

// The Debian package of the build this test belongs to (CPack, as scripts/package-deb makes it, without
// the compression that only costs time here), unpacked into a temporary root: its programs answer
// from there, and it holds what a Debian user's system expects of it.
class PackageTest : public QObject {
    Q_OBJECT

    QTemporaryDir work_;
    // Both are set by initTestCase() and read by the tests after it.
    QString deb_, root_;

private Q_SLOTS:
    // Builds and unpacks the package once for all the tests. A skip or a failure here keeps the
    // others from running, so they can count on deb_ and root_.
    void initTestCase() {
        QVERIFY(work_.isValid());
        if (QStandardPaths::findExecutable(QStringLiteral("dpkg-deb")).isEmpty()) {
            QSKIP("dpkg-deb is not installed");
        }
        // A package's files are world-readable whatever umask the test runs under.
        const mode_t before = ::umask(022);
        // The child inherits the umask set above. With -B, the output goes under the temporary
        // folder instead of the build directory.
        const Ran packed = run(QStringLiteral(CARTOVANEL_CPACK),
                               {"-G", "DEB", "-B", work_.filePath("out"), "-D", "CPACK_STRIP_FILES=OFF", "-D",
                                "CPACK_DEBIAN_COMPRESSION_TYPE=none"},
                               QStringLiteral(CARTOVANEL_BUILD_DIR));
        ::umask(before);
        // Checked only once the umask is restored: a failing QVERIFY2 returns at once and would
        // leave the process with the changed one.
        QVERIFY2(packed.status == 0, qPrintable(packed.out));
        // The package's file name carries Debian's name for the architecture: on amd64 it ends in
        // _amd64.deb.
        const QString arch = run(QStringLiteral("dpkg"), {"--print-architecture"}).out.trimmed();
        deb_ = work_.filePath(QStringLiteral("out/cartovanel_%1_%2.deb").arg(QLatin1String(CARTOVANEL_VERSION), arch));
        QVERIFY2(QFile::exists(deb_), qPrintable(packed.out));
        root_ = work_.filePath("root");
        // With -x the files are only extracted: nothing is installed and no maintainer script
        // runs.
        const Ran unpacked = run(QStringLiteral("dpkg-deb"), {"-x", deb_, root_});
        QVERIFY2(unpacked.status == 0, qPrintable(unpacked.out));
    }

    void programsAnswerFromTheUnpackedTree_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("said");
        // The literals are joined by the compiler, so CARTOVANEL_VERSION must be defined as a
        // quoted string.
        QTest::newRow("compte --version") << "compte" << "--version" << "Cartovanel " CARTOVANEL_VERSION;
        QTest::newRow("compte --help") << "compte" << "--help" << "Usage : compte";
        QTest::newRow("compte-cli --help") << "compte-cli" << "--help" << "compte-cli account-create";
        QTest::newRow("compte-cli --version") << "compte-cli" << "--version" << CARTOVANEL_VERSION;
        QTest::newRow("LegacyImport --version") << "LegacyImport" << "--version" << CARTOVANEL_VERSION;
    }
    void programsAnswerFromTheUnpackedTree() {
        QFETCH(QString, program);
        QFETCH(QString, option);
        QFETCH(QString, said);
        // A fresh home for each row, so the programs are not pointed at the data of whoever runs
        // the test.
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CARTOVANEL_HOME"), home.path());
        // In a build with AddressSanitizer, a leak report at exit would change the exit code and
        // fail the status check below.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        const QString path = root_ + QStringLiteral("/usr/bin/") + program;
        QVERIFY(QFileInfo(path).isExecutable());
        const Ran r = run(path, {option}, {}, env);
        QCOMPARE(r.status, 0);
        // The expected text only has to appear somewhere in the output, so the rest of the help
        // can change freely.
        QVERIFY2(r.out.contains(said), qPrintable(r.out));
    }

    // Where Debian and the desktop look for each file.
    void filesInPlace_data() {
        QTest::addColumn<QString>("path");
        for (const char* p :
             {"usr/share/doc/cartovanel/copyright", "usr/share/doc/cartovanel/changelog.gz",
              "usr/share/man/man1/compte.1.gz", "usr/share/man/man1/compte-cli.1.gz",
              "usr/share/man/man1/LegacyImport.1.gz", "usr/share/bash-completion/completions/compte-cli",
              "usr/share/applications/fr.cartovanel.Cartovanel.desktop",
              "usr/share/metainfo/fr.cartovanel.Cartovanel.metainfo.xml",
              "usr/share/mime/packages/fr.cartovanel.Cartovanel.xml",
              "usr/share/icons/hicolor/48x48/apps/fr.cartovanel.Cartovanel.png",
              "usr/share/cartovanel/systemd/cartovanel-standing-orders.timer",
              "usr/share/cartovanel/systemd/cartovanel-standing-orders.service"}) {
            // The path is both the row's name and its value. It has no leading slash, since the
            // test joins it to root_.
            QTest::newRow(p) << QString::fromLatin1(p);
        }
    }
    void filesInPlace() {
        QFETCH(QString, path);
        const QFileInfo f(root_ + QLatin1Char('/') + path);
        QVERIFY2(f.isFile() && f.size() > 0, qPrintable(path));
        // This depends on the umask of 022 used while packing; under 077, files created then could
        // lose this bit.
        QVERIFY(f.permissions() & QFileDevice::ReadOther);
    }

    // The dependencies come from the libraries the programs link (dpkg-shlibdeps), with the plugins
    // no link shows; the timer's service runs the packaged tool.
    void controlAndUnits() {
        const Ran depends = run(QStringLiteral("dpkg-deb"), {"-f", deb_, "Depends"});
        QCOMPARE(depends.status, 0);
        for (const char* package : {"libqt6core6", "libqt6widgets6", "libqt6dbus6", "libsqlite3-0", "libsodium23",
                                    "libgcab-1.0-0", "libqt6sql6-sqlite"}) {
            // A substring match, so a suffixed package name such as libqt6core6t64 satisfies
            // libqt6core6 as well.
            QVERIFY2(depends.out.contains(QLatin1String(package)), qPrintable(depends.out));
        }
        QFile service(root_ + QStringLiteral("/usr/share/cartovanel/systemd/cartovanel-standing-orders.service"));
        QVERIFY(service.open(QIODevice::ReadOnly));
        // The path is the installed one, not one under root_. The newline in the pattern pins the
        // end of the command, so an extra argument would fail the check.
        QVERIFY(service.readAll().contains("ExecStart=/usr/bin/compte-cli run-standing-orders\n"));
    }
};

CARTOVANEL_TEST(PackageTest)
#include "PackageTest.moc"
