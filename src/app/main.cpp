// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/Startup.h"
#include "ui/windows/Dialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    StartupOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("Usage : compte [--help] [--version] [FICHIER]\n\n"
                        "Cartovanel, gestionnaire de comptes bancaires personnels.\n"
                        "FICHIER : une sauvegarde (.bkp) à restaurer ou un relevé (.qif, .csv, .txt) à importer\n"
                        "dans le compte ouvert. Si Cartovanel est déjà ouvert sur ces données, sa fenêtre\n"
                        "passe au premier plan et reçoit le fichier.\n"
                        "Les données sont dans $CARTOVANEL_HOME, sinon ~/.local/share/Cartovanel.\n");
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Cartovanel %s\n", CARTOVANEL_VERSION);
            return 0;
        }
    }
    // Qt takes its own options (-platform, -style, ...) out of the arguments; the rest is ours.
    CompteApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--")) {
            args = args.mid(i + 1);
            if (args.size() > 1 || !options.openFile.isEmpty()) {
                std::fprintf(stderr, "compte : un seul fichier à la fois (voir compte --help)\n");
                return 2;
            }
            if (!args.isEmpty()) {
                options.openFile = QFileInfo(args.front()).absoluteFilePath();
            }
            break;
        }
        if (a.startsWith(QLatin1Char('-'))) {
            std::fprintf(stderr, "compte : option inconnue %s (voir compte --help)\n", qPrintable(a));
            return 2;
        }
        if (!options.openFile.isEmpty()) {
            std::fprintf(stderr, "compte : un seul fichier à la fois (voir compte --help)\n");
            return 2;
        }
        options.openFile = QFileInfo(a).absoluteFilePath();
    }
    QApplication::setApplicationName(QStringLiteral("Cartovanel"));
    QApplication::setApplicationVersion(QStringLiteral(CARTOVANEL_VERSION));
    // The desktop matches the window with its menu entry (icon, name) through this id.
    QGuiApplication::setDesktopFileName(QStringLiteral("fr.cartovanel.Cartovanel"));
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QTranslator qtFrench;
    if (qtFrench.load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtFrench);
    }
    installSignalHandlers();
    DesktopDialogs dialogs;
    return runProgram(app, AppPaths::resolve(), dialogs, options);
}
