// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "folders/Folders.h"
#include "data/Database.h"
#include "folders/Password.h"
#include "support/Fixture.h"
#include "support/TestMain.h"

#include <sodium.h>

#include <QTemporaryDir>
#include <QTest>

namespace {

// Reads the profile row afresh on each call, so a test sees what was really written to the table.
// The id must exist: value() throws on an empty optional.
QString storedPassword(Fixture& f, qint64 id) {
    return f.dm1().profile(id).value().LoginPassword;
}

// A hash of the form libsodium writes, made with the smallest limits (as a weaker, older setting).
QString weakHash(const QString& plain) {
    // The hash is taken over the UTF-8 bytes, and the length passed is the byte count, which
    // exceeds the character count once a letter is accented.
    const QByteArray b = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, b.constData(), static_cast<unsigned long long>(b.size()),
                          crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN) != 0) {
        // libsodium reports failure here, typically when the memory for the hash can't be had. The
        // empty string then stands for "no hash", so a row built on it can't be mistaken for a
        // valid weak one.
        return {};
    }
    return QString::fromLatin1(out);
}

} // namespace

// Covers folder passwords from hashing up to storage, then the editing, creation and automatic
// opening of folders. Password::check only judges a stored text against a typed one;
// Folders::checkPassword acts on that verdict and rewrites the profile when the answer is
// YesButRehash. Qt Test runs each private slot, once per row where a slot of the same name ending
// in _data exists. Tests that need a database build their own Fixture, so no test relies on what
// another has left behind.
class FoldersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void passwordMatch_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("expected");
        const QString h = Password::hash(QStringLiteral("Clé secrète"));
        QVERIFY(h.startsWith(QLatin1String("$argon2id$")));
        // The hash has to stay within the size of a folder text, since a shortened one could never
        // be verified again.
        QVERIFY(h.size() <= Folders::textSize);
        using M = Password::Match;
        QTest::newRow("hash, right") << h << QStringLiteral("Clé secrète") << int(M::Yes);
        QTest::newRow("hash, other case") << h << QStringLiteral("clé secrète") << int(M::No);
        QTest::newRow("hash, empty typed") << h << QString() << int(M::No);
        // Typing the stored text itself must fail: a hash is verified, not compared as text the
        // way a plain password is.
        QTest::newRow("hash, typed the hash") << h << h << int(M::No);
        // YesButRehash means that the password is right but its stored form has to be replaced,
        // here because it is plain text.
        QTest::newRow("plain, right")
            << QStringLiteral("Azerty") << QStringLiteral("Azerty") << int(M::YesButRehash);
        QTest::newRow("plain, other case")
            << QStringLiteral("Azerty") << QStringLiteral("azerty") << int(M::No);
        QTest::newRow("plain, trailing blank")
            << QStringLiteral("Azerty") << QStringLiteral("Azerty ") << int(M::No);
        QTest::newRow("weak hash, right")
            << weakHash(QStringLiteral("x")) << QStringLiteral("x") << int(M::YesButRehash);
        // Two empty strings are equal as plain text, yet the answer is No, so check can't be what
        // opens a folder without a password.
        QTest::newRow("no password") << QString() << QString() << int(M::No);
    }
    void passwordMatch() {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(int, expected);
        QCOMPARE(int(Password::check(stored, typed)), expected);
    }

    // Each hash gets its own random salt, so equal passwords give different texts. Hashes can
    // therefore be compared only through check, never with ==.
    void hashesAreSalted() {
        const QString a = Password::hash(QStringLiteral("même"));
        const QString b = Password::hash(QStringLiteral("même"));
        QVERIFY(a != b);
        QCOMPARE(Password::check(b, QStringLiteral("même")), Password::Match::Yes);
    }

    // A plain password of older versions opens the folder once more, then only its hash is stored.
    void legacyPasswordIsReplacedByItsHash() {
        Fixture f;
        const qint64 id = f.addFolder(QStringLiteral("Maison"), false, QStringLiteral("Azerty"));
        // A wrong answer, even one that differs only in case, must not trigger the replacement;
        // the next line proves that the plain text is still there.
        QVERIFY(!Folders::checkPassword(*f.core->dm1, id, QStringLiteral("azerty")));
        QCOMPARE(storedPassword(f, id), QStringLiteral("Azerty"));

        QVERIFY(Folders::checkPassword(*f.core->dm1, id, QStringLiteral("Azerty")));
        const QString stored = storedPassword(f, id);
        QVERIFY(Password::isHash(stored));
        QVERIFY(!stored.contains(QLatin1String("Azerty")));
        // Storing the hash rewrites the profile, so the other fields have to come through
        // unchanged.
        QCOMPARE(f.dm1().profile(id)->LoginName, QStringLiteral("Maison"));
        // The hash opens it from now on; a right answer with today's limits leaves it alone.
        QVERIFY(Folders::checkPassword(*f.core->dm1, id, QStringLiteral("Azerty")));
        // Equality shows that nothing was written: hashing the same password again would have
        // given another salt and so another text.
        QCOMPARE(storedPassword(f, id), stored);
        QVERIFY(!Folders::checkPassword(*f.core->dm1, id, QStringLiteral("Azerty!")));
        // An unknown folder id gives a plain refusal, not an exception.
        QVERIFY(!Folders::checkPassword(*f.core->dm1, id + 100, QStringLiteral("Azerty")));
    }

    // The upgrade happens inside checkPassword, the one moment when the typed password is at hand.
    // The new text then answers Yes and no longer YesButRehash, so it happens once.
    void weakHashIsUpgraded() {
        Fixture f;
        const QString weak = weakHash(QStringLiteral("pw"));
        const qint64 id = f.addFolder(QStringLiteral("Maison"), false, weak);
        QVERIFY(Folders::checkPassword(*f.core->dm1, id, QStringLiteral("pw")));
        const QString stored = storedPassword(f, id);
        QVERIFY(stored != weak);
        QCOMPARE(Password::check(stored, QStringLiteral("pw")), Password::Match::Yes);
    }

    // A stored hash asking more memory, passes or lanes than the bounds is refused before libsodium
    // spends them; one within the bounds but stronger than the program's opens and is stored again with
    // the program's own.
    void hostileHashCost_data() {
        QTest::addColumn<QString>("params");
        QTest::addColumn<bool>("refused");
        // The m parameter counts KiB: 2097152 / 1024 / 1024 = 2 GiB.
        QTest::newRow("2 GiB") << "m=2097152,t=4,p=1" << true;
        QTest::newRow("passes up to 2^32") << "m=65536,t=4294967295,p=1" << true;
        QTest::newRow("lanes") << "m=65536,t=2,p=64" << true;
        // Twenty nines exceed the largest unsigned 64-bit number, about 1.8e19. The value must be
        // refused, not wrapped or read as a small one.
        QTest::newRow("beyond 64 bits") << "m=99999999999999999999,t=2,p=1" << true;
        // The bounds themselves are still allowed: 262144 KiB is 256 MiB, with 8 passes and 4
        // lanes.
        QTest::newRow("at the bounds") << "m=262144,t=8,p=4" << false;
    }
    void hostileHashCost() {
        QFETCH(QString, params);
        QFETCH(bool, refused);
        // A real hash with its parameters rewritten: libsodium would read the new ones.
        QString stored = Password::hash(QStringLiteral("pw"));
        // The text starts with '$', so parts[0] is empty; then come the algorithm, the version,
        // the parameters, the salt and the hash. Only parts[3] is exchanged, and joining with '$'
        // restores the leading sign.
        const QStringList parts = stored.split(QLatin1Char('$'));
        stored = QStringList{parts[0], parts[1], parts[2], params, parts[4], parts[5]}.join(QLatin1Char('$'));
        Fixture f;
        const qint64 id = f.addFolder(QStringLiteral("Maison"), false, stored);
        if (!refused) {
            // Within the bounds the check runs (and fails: the hash no longer fits the parameters).
            QCOMPARE(Password::check(stored, QStringLiteral("pw")), Password::Match::No);
            return;
        }
        // A try block is used because the message is examined too: it must name the reason without
        // showing any of the stored hash.
        try {
            Password::check(stored, QStringLiteral("pw"));
            QFAIL("the hash was verified");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("paramètres de calcul démesurés")), qPrintable(e.text()));
            QVERIFY(!e.text().contains(QStringLiteral("argon2")));
        }
        // checkPassword lets the error through instead of answering false, and leaves the stored
        // text as it was.
        QVERIFY_THROWS_EXCEPTION(DbError, Folders::checkPassword(*f.core->dm1, id, QStringLiteral("pw")));
        QCOMPARE(storedPassword(f, id), stored);
    }

    // YesButRehash is about limits that differ from the program's own, not just weaker ones. Two
    // extra passes are enough to have the hash replaced after a right answer.
    void strongerHashIsStoredAgain() {
        const QByteArray b("pw");
        char out[crypto_pwhash_STRBYTES];
        QCOMPARE(crypto_pwhash_str(out, b.constData(), 2, crypto_pwhash_OPSLIMIT_INTERACTIVE + 2,
                                   crypto_pwhash_MEMLIMIT_INTERACTIVE),
                 0);
        const QString strong = QString::fromLatin1(out);
        QCOMPARE(Password::check(strong, QStringLiteral("pw")), Password::Match::YesButRehash);
        Fixture f;
        const qint64 id = f.addFolder(QStringLiteral("Maison"), false, strong);
        QVERIFY(Folders::checkPassword(*f.core->dm1, id, QStringLiteral("pw")));
        QCOMPARE(Password::check(storedPassword(f, id), QStringLiteral("pw")), Password::Match::Yes);
    }

    // Five wrong tries in a row, then one, two, four ... up to thirty seconds; per folder, kept in the
    // file so that another process sees them, and forgotten after a right one.
    void passwordTries() {
        // The index is the number of failures so far: five give 1 second, nine give 16, and ten
        // would give 32 but are held at 30.
        const QList<int> delays{0, 0, 0, 0, 0, 1, 2, 4, 8, 16, 30, 30, 30};
        for (int n = 0; n < delays.size(); ++n) {
            QCOMPARE(Password::Tries::delayAfter(n), delays[n]);
        }
        QTemporaryDir dir;
        const QString file = Password::Tries::fileIn(dir.path() + '/');
        const QDateTime t0(QDate(2024, 3, 5), QTime(9, 0));
        Password::Tries tries(file);
        for (int i = 0; i < 4; ++i) {
            tries.failed(7, t0);
        }
        // Four failures cost nothing; the fifth, just below, starts the delays.
        QCOMPARE(tries.waitSeconds(7, t0), 0);
        tries.failed(7, t0);
        // A new Tries object on the same file sees the failure, so the count is not held in memory
        // alone. The wait is over exactly 1000 ms later, and folder 8 is not affected by folder 7.
        QCOMPARE(Password::Tries(file).waitSeconds(7, t0), 1);
        QCOMPARE(Password::Tries(file).waitSeconds(7, t0.addMSecs(1000)), 0);
        QCOMPARE(Password::Tries(file).waitSeconds(8, t0), 0);
        tries.failed(7, t0.addSecs(1));
        QCOMPARE(tries.waitSeconds(7, t0.addSecs(1)), 2);
        // A clock set back does not make the wait longer than the delay.
        QCOMPARE(tries.waitSeconds(7, t0.addDays(-1)), 2);
        // These ten bring the count to sixteen, far past the cap, and the wait stays at 30
        // seconds.
        for (int i = 0; i < 10; ++i) {
            tries.failed(7, t0.addSecs(10));
        }
        QCOMPARE(tries.waitSeconds(7, t0.addSecs(10)), 30);
        tries.succeeded(7);
        QCOMPARE(Password::Tries(file).waitSeconds(7, t0.addSecs(10)), 0);
        // After a success the count restarts at zero, so this failure is the first of five again
        // and brings no wait.
        tries.failed(7, t0.addSecs(10));
        QCOMPARE(tries.waitSeconds(7, t0.addSecs(10)), 0);
    }

    void applyEdit_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<QString>("opensWith"); // empty: no password after the edit
        QTest::newRow("untouched keeps it")
            << Password::hash(QStringLiteral("old")) << QString() << false << QStringLiteral("old");
        QTest::newRow("untouched keeps a plain one")
            << QStringLiteral("old") << QString() << false << QStringLiteral("old");
        QTest::newRow("typed replaces it") << Password::hash(QStringLiteral("old")) << QStringLiteral("new")
                                           << false << QStringLiteral("new");
        QTest::newRow("remove") << Password::hash(QStringLiteral("old")) << QString() << true << QString();
        QTest::newRow("remove wins over typed")
            << QStringLiteral("old") << QStringLiteral("new") << true << QString();
        QTest::newRow("first password")
            << QString() << QStringLiteral("new") << false << QStringLiteral("new");
        QTest::newRow("none stays none") << QString() << QString() << false << QString();
    }
    // applyEdit changes only the row in memory, so no database is needed. An empty newPassword
    // means "leave it alone"; clearing the password takes removePassword, which wins when both are
    // given.
    void applyEdit() {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(bool, remove);
        QFETCH(QString, opensWith);
        ProfileRow row;
        row.LoginPassword = before;
        FolderEdit e;
        e.LoginName = QStringLiteral("Maison");
        e.newPassword = typed;
        e.removePassword = remove;
        Folders::applyEdit(row, e);
        if (opensWith.isEmpty()) {
            QVERIFY(row.LoginPassword.isEmpty());
        } else {
            // Anything but No is accepted, because an untouched plain password stays plain and
            // answers YesButRehash. Only a newly typed one has to be a hash already.
            QVERIFY(Password::check(row.LoginPassword, opensWith) != Password::Match::No);
            if (!typed.isEmpty()) {
                QVERIFY(Password::isHash(row.LoginPassword));
            }
        }
    }

    // A new folder's type list starts with the usual types; an imported folder's starts empty.
    void newFolderTypes() {
        Fixture f;
        FolderEdit e;
        e.LoginName = QStringLiteral("Maison");
        QCOMPARE(f.dm1().comboList(Folders::create(*f.core->dm1, *f.core->bank, e), QStringLiteral("BankOperationType")),
                 (QStringList{"Carte", "Chèque", "Prélèvement", "Virement", "Retrait", "Dépôt", "Frais"}));
        e.LoginName = QStringLiteral("Import");
        e.defaultTypes = false;
        QVERIFY(f.dm1().comboList(Folders::create(*f.core->dm1, *f.core->bank, e), QStringLiteral("BankOperationType")).isEmpty());
    }

    void createAndModifyCutTexts() {
        Fixture f;
        FolderEdit e;
        e.LoginName = QString(200, 'n');
        e.FullName = QString(200, 'o');
        e.Functions = QString(300, 'm');
        const qint64 id = Folders::create(*f.core->dm1, *f.core->bank, e);
        ProfileRow row = f.dm1().profile(id).value();
        // The names are cut from 200 to 128 characters without an error, while Functions keeps all
        // 300.
        QCOMPARE(row.LoginName, QString(128, 'n'));
        QCOMPARE(row.FullName, QString(128, 'o'));
        QCOMPARE(row.Functions, QString(300, 'm')); // a memo
        QVERIFY(row.LoginPassword.isEmpty());

        e.LoginName = QStringLiteral("Vacances");
        e.newPassword = QStringLiteral("été");
        QCOMPARE(Folders::modify(*f.core->dm1, id, e).LoginName, QStringLiteral("Vacances"));
        QVERIFY(Folders::checkPassword(*f.core->dm1, id, QStringLiteral("été")));
        QCOMPARE(f.count(QStringLiteral("PROFILES")), 1);

        // With its row gone, modify must throw; the count of 0 shows that it doesn't insert the
        // folder anew.
        f.db().execute(QStringLiteral("DELETE FROM PROFILES"));
        QVERIFY_THROWS_EXCEPTION(DbError, Folders::modify(*f.core->dm1, id, e));
        QCOMPARE(f.count(QStringLiteral("PROFILES")), 0);
    }

    void folderToOpenAtStart_data() {
        QTest::addColumn<QStringList>("passwords"); // one folder per entry, in table order
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<int>("expected"); // index of the folder opened, -1 for none
        QTest::newRow("no folder") << QStringList{} << true << -1;
        QTest::newRow("first without password") << QStringList{{}, QStringLiteral("x")} << true << 0;
        // A password does not make the search skip ahead: the first folder is chosen even though
        // the second has none.
        QTest::newRow("first with password") << QStringList{QStringLiteral("x"), {}} << true << 0;
        QTest::newRow("switch off") << QStringList{{}, {}} << false << -1;
    }
    void folderToOpenAtStart() {
        QFETCH(QStringList, passwords);
        QFETCH(bool, switchOn);
        QFETCH(int, expected);
        Fixture f;
        QVERIFY(Folders::autoOpen(*f.core->obj)); // on by default
        std::vector<qint64> ids;
        // The ids are known only once the folders exist, so the rows give an index and this list
        // turns it into an id.
        for (int i = 0; i < passwords.size(); ++i) {
            ids.push_back(f.addFolder(QStringLiteral("Dossier %1").arg(i), false, passwords[i]));
        }
        Folders::setAutoOpen(*f.core->obj, switchOn);
        QCOMPARE(Folders::autoOpen(*f.core->obj), switchOn);
        const std::optional<ProfileRow> first = Folders::folderToOpenAtStart(*f.core->dm1, *f.core->obj);
        QCOMPARE(first ? first->ID : -1, expected < 0 ? -1 : ids[size_t(expected)]);
    }

    // The moment is passed in, which makes the name predictable: day, month, year, hour, minute
    // and second, each padded with zeros, so 9:07:42 becomes 09_07_42.
    void deletionBackupPath() {
        Fixture f;
        const QDateTime when(QDate(2024, 3, 5), QTime(9, 7, 42));
        QCOMPARE(Folders::deletionBackupPath(f.core->paths, when),
                 f.root() + QStringLiteral("Backup/DEL_FILE_BACKUP_05_03_2024_09_07_42.bkp"));
    }
};

CARTOVANEL_TEST(FoldersTest)
#include "FoldersTest.moc"
