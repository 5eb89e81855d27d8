// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "legacyimport/CommandLine.h"

#include "app/Core.h"
#include "data/Format.h"
#include "folders/Folders.h"
#include "legacyimport/LegacyImport.h"

#include <QDir>
#include <QTextStream>

#include <new>

namespace legacy {

// Runs an import from the command line and turns each outcome into an exit code. Arguments come
// first, then the file, and only then is the database opened, so a wrong option, an unreadable
// file or --list never reaches it. Opening takes the lock before settling interrupted work, and
// settles that before the rest is opened. The target folder is then chosen and checked, and
// importFile does the writing. The summary and the list go to out, refusals and the import's
// remarks to err.
void openForImport(Core& core) {
    core.paths.createFolders();
    core.dbIni = DbIni::load(core.paths.dbIni());
    try {
        core.lockDatabase();
    } catch (const DbError& e) {
        // The text is copied because replace() changes its string in place. Each "{CR}" becomes a
        // space so the message stays on one line of the terminal, while the cause and the detail
        // travel on unchanged.
        throw DbError(QString(e.text()).replace(QStringLiteral("{CR}"), QStringLiteral(" ")) +
                          QStringLiteral(" Rien n'a été importé."),
                      e.cause(), e.detail());
    }
    // A restore or a compaction that a kill interrupted is settled before the database is read.
    core.recoverInterruptedWork();
    core.openAll();
    core.session.currencySymbol = Format::systemCurrencySymbol();
}

// Repeats in words the options, defaults and exit codes that runCommandLine applies, so a change
// there has to be made here too.
QString usageText() {
    return QStringLiteral(
        "Usage : LegacyImport [FICHIER [--folder NOM] [--new-folder] [--late-occurrences book|skip] "
        "[--list]]\n"
        "        LegacyImport --help | --version\n\n"
        "Reprend les comptes, les opérations et les catégories d'un fichier HomeBank (.xhb)\n"
        "ou Grisbi (.gsb) dans la base de Cartovanel.\n\n"
        "  FICHIER        le fichier à reprendre ; sans argument, la fenêtre s'ouvre\n"
        "  --folder NOM   le dossier qui reçoit les comptes (un dossier existant ou un\n"
        "                 nouveau dossier de ce nom) ; par défaut un nouveau dossier\n"
        "                 nommé d'après le fichier\n"
        "  --new-folder   fait le nouveau dossier même quand un dossier a déjà été fait\n"
        "                 à partir d'un fichier de ce nom ; sans cette option, l'import\n"
        "                 est alors refusé et rien n'est écrit\n"
        "  --late-occurrences book|skip\n"
        "                 les occurrences des opérations planifiées tombées jusqu'à\n"
        "                 aujourd'hui : skip (par défaut) commence chaque ordre permanent\n"
        "                 à sa première occurrence après aujourd'hui, book les laisse\n"
        "                 passer à la première ouverture du dossier\n"
        "  --list         montre ce que contient le fichier, sans rien écrire\n"
        "  --version      donne la version du programme\n\n"
        "Codes de sortie :\n"
        "  0  tout le fichier a été repris\n"
        "  1  échec (fichier refusé, import impossible, base utilisée par compte) :\n"
        "     rien n'a été écrit\n"
        "  2  ligne de commande erronée\n"
        "  3  l'import est fait, mais des éléments du fichier n'ont pas été repris\n"
        "     (opérations annulées ou sur un compte inconnu, opérations planifiées\n"
        "     qui ne font pas un ordre permanent) ; chacun est dit sur la sortie\n"
        "     d'erreur\n\n"
        "Les données sont dans $CARTOVANEL_HOME, sinon ~/.local/share/Cartovanel.\n");
}

namespace {

// Works from the parsed file alone and needs no open database. The day is passed in, so the count
// of late occurrences follows the caller's clock.
void printList(const LegacyFile& file, const QDate& today, QTextStream& out) {
    const QString symbol = Format::systemCurrencySymbol();
    out << QStringLiteral("Fichier %1 « %2 »%3\n")
               .arg(file.programName, QDir::toNativeSeparators(file.path),
                    file.version.isEmpty() ? QString() : QStringLiteral(" (version %1)").arg(file.version));
    out << QStringLiteral("Comptes : %1\n").arg(file.accounts.size());
    for (const AccountOverview& a : overview(file)) {
        // The index is the account's place in file.accounts, counted from 0; the printed number is
        // one higher.
        const Account& acc = file.accounts[static_cast<size_t>(a.index)];
        // French keeps the singular for 0 and 1, so the "s" appears from 2 operations on.
        QString line = QStringLiteral("  %1. %2 : %3 opération%4").arg(a.index + 1).arg(acc.name).arg(a.operations).arg(
            a.operations > 1 ? QStringLiteral("s") : QString());
        // Without a valid first date there is no period to show, and the line goes straight to the
        // balance.
        if (a.first.isValid()) {
            line += QStringLiteral(" du %1 au %2").arg(Format::date(a.first), Format::date(a.last));
        }
        out << line << QStringLiteral(", solde ") << balanceText(file, a, symbol) << '\n';
    }
    out << QStringLiteral("Catégories : %1\n").arg(file.categories.size());
    out << QStringLiteral("Tiers : %1\n").arg(file.payees.size());
    out << QStringLiteral("Opérations planifiées : %1\n").arg(file.scheduled.size());
    const QString late = lateText(lateOccurrences(file, {}, today));
    if (!late.isEmpty()) {
        out << QStringLiteral("  ") << late << '\n';
    }
    for (const QString& w : file.warnings) {
        out << QStringLiteral("Remarque : ") << w << '\n';
    }
}

} // namespace

// Arguments are handled from left to right and the first one that settles the matter ends the run:
// "--help --foo" prints the usage and succeeds, while "--foo --help" is refused as a usage error.
// The clock may be null, in which case the list uses the system's date.
int runCommandLine(const QStringList& arguments, const AppPaths& paths, QTextStream& out, QTextStream& err,
                   std::unique_ptr<Clock> clock) {
    QString path, folder;
    bool list = false, folderGiven = false, newFolder = false;
    LateOccurrences late = LateOccurrences::Skip;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            out << usageText();
            return Success;
        } else if (a == QLatin1String("--version")) {
            out << QStringLiteral("LegacyImport (Cartovanel) %1\n").arg(QStringLiteral(CARTOVANEL_VERSION));
            return Success;
        } else if (a == QLatin1String("--list")) {
            list = true;
        } else if (a == QLatin1String("--new-folder")) {
            newFolder = true;
        } else if (a == QLatin1String("--late-occurrences")) {
            // A missing value is read as an empty string, which matches neither word and so gets
            // the same message as a wrong one.
            const QString value = i + 1 < arguments.size() ? arguments[i + 1] : QString();
            if (value == QLatin1String("book")) {
                late = LateOccurrences::Book;
            } else if (value == QLatin1String("skip")) {
                late = LateOccurrences::Skip;
            } else {
                err << QStringLiteral("L'option --late-occurrences attend book ou skip.\n\n") << usageText();
                return Usage;
            }
            // Steps over the value, which would otherwise be taken for the file name on the next
            // turn.
            ++i;
        } else if (a == QLatin1String("--folder")) {
            // A name made only of spaces is refused like a missing one, so a folder given this way
            // is never empty once trimmed.
            if (i + 1 >= arguments.size() || arguments[i + 1].trimmed().isEmpty()) {
                err << QStringLiteral("L'option --folder attend le nom d'un dossier.\n\n") << usageText();
                return Usage;
            }
            folder = arguments[++i].trimmed();
            folderGiven = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            err << QStringLiteral("Option inconnue : %1\n\n").arg(a) << usageText();
            return Usage;
        } else if (path.isEmpty()) {
            path = a;
        } else {
            err << QStringLiteral("Un seul fichier à la fois : « %1 » est de trop.\n\n").arg(a) << usageText();
            return Usage;
        }
    }
    if (path.isEmpty()) {
        err << QStringLiteral("Indiquez le fichier à reprendre.\n\n") << usageText();
        return Usage;
    }

    // Declared outside the try block because the list and the import both use it later. Running
    // out of memory while reading is reported as a failure of its own, with a message about the
    // file's size.
    LegacyFile file;
    try {
        file = readLegacyFile(path);
    } catch (const LegacyError& e) {
        err << e.text() << '\n';
        return Failure;
    } catch (const std::bad_alloc&) {
        err << QStringLiteral("Le fichier est trop volumineux pour être lu : la mémoire manque.\n");
        return Failure;
    }
    // Must stay ahead of the Core below: it keeps --list from opening or locking anything, and the
    // clock it uses is moved away there.
    if (list) {
        printList(file, clock ? clock->today() : QDate::currentDate(), out);
        return Success;
    }

    try {
        // The clock is empty after this move. Core lives inside the try block, so it is already
        // destroyed when one of the outer handlers writes its message.
        Core core(paths, std::move(clock));
        try {
            // Has its own handler because the lock's message already says that nothing was
            // imported; the outer handler would say it a second time.
            openForImport(core);
        } catch (const DbError& e) {
            err << e.text() << '\n';
            return Failure;
        }
        ImportOptions options;
        options.late = late;
        if (folderGiven) {
            // A negative id means no folder has this name, and the name then becomes that of the
            // new folder. For a folder that exists, --new-folder contradicts the request and is a
            // usage error, and a password stops the import because the command line has no way to
            // ask for it.
            options.folder = folderNamed(*core.dm1, folder);
            if (options.folder < 0) {
                options.newFolderName = folder;
            } else if (newFolder) {
                err << QStringLiteral(
                           "L'option --new-folder fait un nouveau dossier, or le dossier « %1 » existe "
                           "déjà : donnez un autre nom, ou retirez --new-folder pour y ajouter les "
                           "comptes.\n")
                           .arg(core.dm1->profile(options.folder)->LoginName);
                return Usage;
            } else if (Folders::hasPassword(*core.dm1->profile(options.folder))) {
                err << QStringLiteral("Le dossier « %1 » est protégé par un mot de passe : importez-y depuis la "
                                      "fenêtre de LegacyImport, qui le demande. Rien n'a été importé.\n")
                           .arg(folder);
                return Failure;
            }
        }
        // Tested only when a new folder would be made without --new-folder. Adding to an existing
        // folder is an explicit choice and skips the search.
        if (options.folder < 0 && !newFolder) {
            // A second import of the same file would make a second folder with the same accounts.
            const std::vector<FolderFromFile> made = foldersMadeFrom(*core.dm1, file);
            if (!made.empty()) {
                // Used only in the message, to name the folder that --new-folder would make.
                const QString name = folderGiven ? folder : defaultFolderName(*core.dm1, file.path);
                err << madeFromText(file, made)
                    << QStringLiteral(
                           " Rien n'a été importé : pour faire quand même le nouveau dossier « %1 », "
                           "ajoutez --new-folder ; pour ajouter les comptes à un dossier existant, "
                           "--folder NOM.\n")
                           .arg(name);
                return Failure;
            }
        }
        const ImportResult result = importFile(*core.dm1, *core.bank, file, options);
        out << result.summaryLine() << '\n';
        // Remarks go to err, which leaves the summary alone on out for a script to read.
        for (const QString& note : result.notes) {
            err << QStringLiteral("Remarque : ") << note << '\n';
        }
        // Only elements left out change the exit code: an import with remarks but a leftOut of 0
        // still counts as a success.
        return result.leftOut > 0 ? Incomplete : Success;
    } catch (const LegacyError& e) {
        err << e.text() << QStringLiteral(" Rien n'a été importé.\n");
    } catch (const DbError& e) {
        err << QStringLiteral("L'import a échoué, rien n'a été écrit : %1\n").arg(e.text());
    }
    return Failure;
}

} // namespace legacy
