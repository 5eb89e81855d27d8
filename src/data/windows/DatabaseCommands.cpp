// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/windows/DatabaseCommands.h"

#include "data/Backup.h"
#include "data/BackupCrypto.h"
#include "data/windows/TBackupList.h"
#include "data/windows/TSharedDatabase.h"
#include "ui/windows/CommandHost.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/RunWaiting.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <functional>

namespace {

// Connects the database menu actions to their work: each handler asks its questions first, then
// changes something, then reports. Backup, restore and compaction share one pattern: runWaiting()
// runs the DatabaseBackup call and hands back a failure or nothing, the host's state is refreshed
// either way, and one box tells the outcome unless a stop was requested. Restore and the change of
// database also close the open folder beforehand, because its id belongs to the data being
// replaced or left.
const QString kArchiveFilter = QStringLiteral("Sauvegardes (*.bkp);;Tous les fichiers (*)");

// A stop asked for (a signal) ends the program: its cancelled command is not worth a box.
bool stopping(const WindowContext& ctx) {
    // The callback may be unset, so it is tested before it is called.
    return ctx.stopRequested && ctx.stopRequested();
}

} // namespace

// The handlers keep references to the host and its context, so both must live as long as the
// connections. Passing self as the context object drops the connections when that widget is
// destroyed.
void installDatabaseCommands(CommandHost& host) {
    QWidget* self = host.widget();
    WindowContext& ctx = host.context();

    QObject::connect(
        host.action(cmd::ToolsBackup), &QAction::triggered, self, [&host, &ctx, self] {
            // Called before the dialog opens, since the proposed path lies in this folder.
            DatabaseBackup::makePrivateFolder(ctx.paths.backup());
            // The two parts are joined without a separator, so the folder path is expected to end
            // with one.
            const QString proposed =
                ctx.paths.backup() + DatabaseBackup::proposedBackupName(ctx.clock.today());
            QString path = ctx.dialogs.saveFile(self, QStringLiteral("Localisation de la sauvegarde"),
                                                proposed, kArchiveFilter);
            if (path.isEmpty()) {
                return;
            }
            // A name typed without an extension gets one: "mars" becomes "mars.bkp", while
            // "mars.old" is kept as typed.
            if (QFileInfo(path).suffix().isEmpty()) {
                path += QStringLiteral(".bkp");
            }
            // Sealed with a passphrase only when asked; one that is lost cannot be recovered.
            QString passphrase;
            // 1 is the place of the encrypting button in the list; with another answer the
            // passphrase stays empty and the archive is written unsealed.
            if (ctx.dialogs.ask(self,
                                QStringLiteral("Chiffrer la sauvegarde avec une phrase secrète ?{CR}Une phrase "
                                               "secrète perdue ne peut pas être retrouvée : la sauvegarde ne "
                                               "pourrait plus être restaurée."),
                                {QStringLiteral("&Non"), QStringLiteral("&Chiffrer la sauvegarde")}, 0) == 1) {
                const std::optional<QString> first =
                    ctx.dialogs.askSecret(self, QStringLiteral("Chiffrer la sauvegarde"),
                                          QStringLiteral("Phrase secrète :"));
                // A cancelled or empty entry gives up the whole backup; going on would write an
                // unsealed archive although a sealed one was asked for.
                if (!first || first->isEmpty()) {
                    return;
                }
                // Typed twice, because a slip in the first entry would seal the archive under a
                // passphrase the user does not know.
                const std::optional<QString> again =
                    ctx.dialogs.askSecret(self, QStringLiteral("Chiffrer la sauvegarde"),
                                          QStringLiteral("La même phrase secrète, une seconde fois :"));
                if (!again) {
                    return;
                }
                if (*again != *first) {
                    ctx.dialogs.error(self, QStringLiteral("Les deux phrases secrètes diffèrent : la sauvegarde "
                                                           "n'a pas été faite."));
                    return;
                }
                passphrase = *first;
            }
            // The work captures path and passphrase by reference, which relies on runWaiting()
            // returning only once the work has ended. An empty result means success.
            const auto failure =
                runWaiting(host, QStringLiteral("Sauvegarde de la base"), [&](const auto& progress) {
                    DatabaseBackup::backup(ctx.backupContext(), path,
                                           QStringLiteral("Sauvagarde de la base de données"), progress,
                                           passphrase);
                });
            host.refreshState();
            if (!failure) {
                ctx.dialogs.information(self, QStringLiteral("Sauvegarde effectuée."));
            } else if (!stopping(ctx)) {
                ctx.dialogs.error(self, failure->text(), failure->detail());
            }
        });

    QObject::connect(
        host.action(cmd::ToolsRestore), &QAction::triggered, self, [&host, &ctx, self] {
            DatabaseBackup::makePrivateFolder(ctx.paths.backup());
            const QString path = ctx.dialogs.openFile(self, QStringLiteral("Restauration d'une sauvegarde"),
                                                      ctx.paths.backup(), kArchiveFilter);
            if (path.isEmpty()) {
                return;
            }
            QString passphrase;
            // The passphrase is asked for only when the archive is sealed; for a plain one
            // restore() receives an empty string.
            if (BackupCrypto::isSealed(path)) {
                const std::optional<QString> typed = ctx.dialogs.askSecret(
                    self, QStringLiteral("Sauvegarde chiffrée"), QStringLiteral("Phrase secrète de la sauvegarde :"));
                if (!typed || typed->isEmpty()) {
                    return;
                }
                passphrase = *typed;
            }
            const QDateTime made = DatabaseBackup::archiveDate(path);
            // Nothing has been changed up to here, so each return above and this one leave the
            // folder open and the data as they were.
            if (!ctx.dialogs.confirm(
                    self, QStringLiteral("La restauration remplace toutes les données actuelles par celles de la "
                                         "sauvegarde du %1.{CR}Continuer ?")
                              .arg(made.toString(QStringLiteral("dd/MM/yyyy à hh:mm"))))) {
                return;
            }
            // The open folder is closed first: its data may not exist in the restored database.
            const qint64 folder = ctx.session.folderId();
            const QString folderName = ctx.session.folderName();
            const bool hadFolder = ctx.session.hasFolder();
            if (hadFolder) {
                host.CloseFolder();
            }
            // Filled inside the work with what restore() returns, and read only on success, where
            // the message names the backup holding the replaced data.
            QString safety;
            const auto failure =
                runWaiting(host, QStringLiteral("Préparation de la restauration"), [&](const auto& progress) {
                    safety = DatabaseBackup::restore(ctx.backupContext(), path, progress, passphrase);
                });
            // All three conditions matter: after a success the old id may mean nothing, without a
            // folder there is none to bring back, and a failure may have left the database closed.
            if (failure && hadFolder && ctx.db.isOpen()) {
                // Nothing was restored: the user finds the folder they were working in.
                host.OpenFolder(folder, folderName);
            }
            host.refreshState();
            if (!failure) {
                ctx.dialogs.information(self, QStringLiteral("Sauvegarde restaurée.{CR}Les données remplacées "
                                                             "sont conservées dans la sauvegarde %1.")
                                                  .arg(QDir::toNativeSeparators(safety)));
            } else if (!stopping(ctx)) {
                ctx.dialogs.error(self, failure->text(), failure->detail());
            }
        });

    QObject::connect(host.action(cmd::ToolsHistory), &QAction::triggered, self, [&ctx, self] {
        TBackupList list(ctx, self);
        list.exec();
    });

    QObject::connect(
        host.action(cmd::ToolsCompact), &QAction::triggered, self, [&host, &ctx, self] {
            if (!ctx.dialogs.confirm(
                    self, QStringLiteral("Confirmez-vous le compactage de la base de données ?"))) {
                return;
            }
            const auto failure =
                runWaiting(host, QStringLiteral("Compactage de la base"), [&](const auto& progress) {
                    DatabaseBackup::compact(ctx.backupContext(), progress);
                });
            host.refreshState();
            if (!failure) {
                ctx.dialogs.information(self, QStringLiteral("Compactage effectué."));
            } else if (!stopping(ctx)) {
                ctx.dialogs.error(self, failure->text(), failure->detail());
            }
        });

    QObject::connect(host.action(cmd::ToolsSharedDatabase), &QAction::triggered, self, [&host, &ctx, self] {
        // The dialog writes the settings file itself before it accepts, so the returns below only
        // put off the use of the new settings; they do not undo them.
        TSharedDatabase dialog(ctx.dbIni, ctx.paths.dbIni(), ctx.dialogs, self);
        if (dialog.exec() != QDialog::Accepted) {
            return;
        }
        // Without a reopening callback the question is not even asked, as the left operand ends
        // the test. The answer 1 is the place of the "open now" button.
        if (!ctx.reopenDatabase ||
            ctx.dialogs.ask(self,
                            QStringLiteral("Les réglages de la base de données sont enregistrés.{CR}Ouvrir cette base "
                                           "maintenant ? Le dossier ouvert sera fermé."),
                            {QStringLiteral("Au prochain &démarrage"), QStringLiteral("&Ouvrir maintenant")}, 0) != 1) {
            return;
        }
        // The folder belongs to the database left: closed first, as before a restore.
        if (ctx.session.hasFolder()) {
            host.CloseFolder();
        }
        // The password travels beside the settings, not inside them, so that it reaches the
        // reopening without being part of what is saved.
        const DbIni settings = dialog.settings();
        try {
            ctx.reopenDatabase(settings, dialog.password());
        } catch (const DbError& e) {
            ctx.dialogs.error(self,
                              QStringLiteral("%1{CR}La base de données d'avant reste ouverte ; les nouveaux réglages "
                                             "serviront au prochain démarrage.")
                                  .arg(e.text()),
                              e.detail());
        }
        // Done after a failure too: the folder has been closed by then, so menus and title must
        // follow in both cases.
        host.refreshState();
        host.updateTitle();
    });

    // Comes last, once every command in the list has its handler; a command connected above needs
    // its entry here too.
    host.commandReady({cmd::ToolsBackup, cmd::ToolsRestore, cmd::ToolsHistory, cmd::ToolsCompact,
                       cmd::ToolsSharedDatabase});
}
