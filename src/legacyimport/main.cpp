// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/AppPaths.h"
#include "legacyimport/CommandLine.h"
#include "legacyimport/windows/TLegacyImport.h"
#include "ui/windows/Dialogs.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTextStream>
#include <QTranslator>

#include <memory>

int main(int argc, char** argv) {
    // Without arguments the window opens; with them the program runs in a terminal, with no display needed.
    const bool window = argc < 2;
    std::unique_ptr<QCoreApplication> app =
        window ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Cartovanel"));
    // The data are private, as compte keeps them: what this program creates is for its user only.
    const AppPaths paths = AppPaths::resolve();
    paths.preparePrivateRoot();
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QTranslator qtFrench;
    if (window) {
        if (qtFrench.load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(&qtFrench);
        }
        DesktopDialogs dialogs;
        return runLegacyImportWindow(paths, dialogs);
    }
    QTextStream out(stdout), err(stderr);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    return legacy::runCommandLine(args, paths, out, err);
}
