// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/HandedFile.h"

#include "exchange/StatementFormats.h"
#include "ui/windows/CommandHost.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/WindowContext.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>

std::optional<cmd::Action> handedFileCommand(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("bkp")) {
        return cmd::ToolsRestore;
    }
    if (ext == QLatin1String("qif")) {
        return cmd::ToolsImportQif;
    }
    if (ext == QLatin1String("csv") || ext == QLatin1String("txt")) {
        return cmd::ToolsImportText;
    }
    if (ext == QLatin1String("ofx") || ext == QLatin1String("qfx")) {
        return cmd::ToolsImportStatement;
    }
    // Any other name: a bank statement is known by its content (a camt .xml, an OFX saved as .dat). The
    // kinds that have a command of their own by name (QIF, CSV) keep to their names.
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        using Statement::Format;
        const std::optional<Format> kind = Statement::recognise(f.read(65536));
        if (kind && (*kind == Format::Ofx || *kind == Format::Camt || *kind == Format::Cfonb || *kind == Format::Mt940)) {
            return cmd::ToolsImportStatement;
        }
    }
    return std::nullopt;
}

void openHandedFile(CommandHost& host, const QString& path) {
    WindowContext& ctx = host.context();
    QWidget* window = host.widget();
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(info.absoluteFilePath());
    if (!info.isFile()) {
        ctx.dialogs.error(window, QStringLiteral("Le fichier %1 est introuvable.").arg(shown));
        return;
    }
    const std::optional<cmd::Action> command = handedFileCommand(path);
    if (!command) {
        ctx.dialogs.error(window, QStringLiteral("Cartovanel ouvre ainsi les sauvegardes (.bkp), les relevés "
                                                 "bancaires OFX, QFX ou camt et les relevés QIF, CSV ou texte (.qif, "
                                                 ".csv, .txt) : %1 n'en est pas un.")
                                      .arg(shown));
        return;
    }
    const bool import = *command != cmd::ToolsRestore;
    // A bank statement finds its accounts itself: an open folder is enough.
    const bool ready = *command == cmd::ToolsImportStatement ? ctx.session.hasFolder() : ctx.session.hasAccount();
    if (import && !ready) {
        ctx.dialogs.information(window, QStringLiteral("Pour importer %1, ouvrez d'abord un dossier et choisissez le "
                                                       "compte qui recevra les opérations,{CR}puis ouvrez à nouveau "
                                                       "le fichier.")
                                            .arg(shown));
        return;
    }
    QAction* action = host.action(*command);
    if (!action || !action->isEnabled()) {
        ctx.dialogs.information(window, QStringLiteral("Le fichier %1 ne peut être ouvert pour le moment.").arg(shown));
        return;
    }
    // The command's file dialog answers with this file instead of showing itself.
    ctx.dialogs.presetOpenFile(info.absoluteFilePath());
    action->trigger();
    ctx.dialogs.clearPresetOpenFile();
}
