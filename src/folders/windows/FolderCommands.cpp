// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

// The file menu's folder commands of the main window: open, close, create, modify, delete and the
// automatic opening of the first folder.
#include "folders/windows/FolderCommands.h"

#include "automatic/windows/AutomaticCommands.h"
#include "data/Backup.h"
#include "data/Theme.h"
#include "folders/Demonstration.h"
#include "folders/Folders.h"
#include "folders/Password.h"
#include "folders/windows/TEnterFile.h"
#include "folders/windows/TEnterPassWord.h"
#include "folders/windows/TFileList.h"
#include "ledger/Ledger.h"
#include "ui/windows/CommandHost.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/GuardedCommand.h"
#include "ui/windows/PrepareWindow.h"
#include "ui/windows/RunWaiting.h"
#include "ui/windows/TWait.h"

#include <QAction>
#include <QApplication>
#include <QTimer>

namespace {

// The password of a folder that has one, asked for and checked; true when the folder may open.
bool passwordAccepted(CommandHost& host, const ProfileRow& row) {
    if (!Folders::hasPassword(row)) {
        return true;
    }
    WindowContext& ctx = host.context();
    const TDataModule1& dm1 = *ctx.dm1;
    const qint64 id = row.ID;
    // Wrong tries are counted with compte-cli's in the data root: past five in a row each check waits.
    Password::Tries tries(Password::Tries::fileIn(ctx.paths.root));
    TEnterPassWord pw(
        ctx, host.widget(),
        [&](const QString& typed) {
            const bool right = Folders::checkPassword(dm1, id, typed);
            if (right) {
                tries.succeeded(id);
            } else {
                tries.failed(id, ctx.clock.now());
            }
            return right;
        },
        [&] { return tries.waitSeconds(id, ctx.clock.now()); });
    return pw.exec() == QDialog::Accepted;
}

void createFolder(CommandHost& host) {
    WindowContext& ctx = host.context();
    TEnterFile dlg(ctx, host.widget(), ctx.dm1->newProfile());
    if (dlg.exec() != QDialog::Accepted) {
        return;
    }
    qint64 id = -1;
    QString name;
    if (!runGuarded(ctx.dialogs, host.widget(), [&] {
            const FolderEdit edit = dlg.edit();
            id = Folders::create(*ctx.dm1, *ctx.bank, edit);
            name = ctx.dm1->profile(id).value_or(ProfileRow{}).LoginName;
        })) {
        return;
    }
    host.OpenFolder(id, name);
}

void modifyFolder(CommandHost& host) {
    WindowContext& ctx = host.context();
    if (!ctx.session.hasFolder()) {
        return;
    }
    const qint64 id = ctx.session.folderId();
    runGuarded(ctx.dialogs, host.widget(), [&] {
        const std::optional<ProfileRow> row = ctx.dm1->profile(id);
        if (!row) {
            ctx.dialogs.error(host.widget(), QStringLiteral("Ce dossier n'existe plus."));
            return;
        }
        TEnterFile dlg(ctx, host.widget(), *row);
        if (dlg.exec() != QDialog::Accepted) {
            return;
        }
        const ProfileRow saved = Folders::modify(*ctx.dm1, id, dlg.edit());
        // A renamed folder shows its new name in the title at once.
        ctx.writableSession.setFolder(id, saved.LoginName);
        host.updateTitle();
    });
}

void deleteFolder(CommandHost& host) {
    WindowContext& ctx = host.context();
    if (!ctx.session.hasFolder()) {
        return;
    }
    if (!ctx.dialogs.confirm(host.widget(),
                             QStringLiteral("Supprimer le dossier « %1 » avec ses comptes et leurs opérations ?")
                                 .arg(ctx.session.folderName()))) {
        return;
    }
    const qint64 id = ctx.session.folderId();

    // Nothing is deleted unless the backup of the whole database was written first.
    const auto backupFailure =
        runWaiting(host, QStringLiteral("Sauvegarde de la base"), [&](const WaitProgress& progress) {
            DatabaseBackup::backup(ctx.backupContext(), Folders::deletionBackupPath(ctx.paths, ctx.clock.now()),
                                   Folders::deletionBackupDescription, progress);
        });
    if (backupFailure) {
        ctx.dialogs.error(host.widget(), backupFailure->text());
        return;
    }

    TWait wait(host.widget(), QStringLiteral("Suppression du dossier"),
               QStringLiteral("Quelques instants, SVP ..."), 9);
    wait.setProgress(1, 9);
    wait.show();
    host.setBusy(true);
    try {
        ctx.dm1->deleteFolder(*ctx.bank, id,
                               [&wait](int done, int total) { wait.setProgress(done, total); });
    } catch (const DbError& e) {
        // The deletion ran in one transaction: the folder is still whole and stays open.
        wait.close();
        host.setBusy(false);
        ctx.dialogs.error(host.widget(), e.text(), e.detail());
        return;
    }
    host.CloseFolder();
    wait.close();
    host.setBusy(false);
}

} // namespace

void installFolderCommands(CommandHost& host) {
    QWidget* w = host.widget();
    WindowContext& ctx = host.context();
    QObject::connect(host.action(cmd::FileOpen), &QAction::triggered, w,
                     [&host] { chooseAndOpenFolder(host); });
    QObject::connect(host.action(cmd::FileClose), &QAction::triggered, w, [&host] {
        if (host.context().session.hasFolder()) {
            host.CloseFolder();
        }
    });
    QObject::connect(host.action(cmd::FileCreate), &QAction::triggered, w, [&host] { createFolder(host); });
    QObject::connect(host.action(cmd::FileModify), &QAction::triggered, w, [&host] { modifyFolder(host); });
    QObject::connect(host.action(cmd::FileDelete), &QAction::triggered, w, [&host] { deleteFolder(host); });
    QObject::connect(host.action(cmd::FileAutoOpen), &QAction::triggered, w, [&ctx, w](bool checked) {
        runGuarded(ctx.dialogs, w, [&] { Folders::setAutoOpen(*ctx.obj, checked); });
    });
    host.commandReady({cmd::FileOpen, cmd::FileClose, cmd::FileCreate, cmd::FileModify, cmd::FileDelete,
                       cmd::FileAutoOpen});
}

void openFolder(CommandHost& host, qint64 id, const QString& name) {
    WindowContext& ctx = host.context();
    // An entry begun in the previous folder's ledger must not be saved into this one.
    if (host.entryPanelOpen()) {
        host.closeEntryPanel();
    }
    QString booked;
    const bool opened = runGuarded(ctx.dialogs, host.widget(), [&] {
        ctx.writableSession.setFolder(id, name);
        host.updateTitle();
        host.applyTheme(Theme::build(*ctx.obj, id));
        ctx.writableSession.hints =
            ctx.obj->getBoolean(id, QStringLiteral("HintBubble"), QStringLiteral("Logical"), true);
        applyHints(host.widget(), ctx.session.hints);

        // Standing orders and schedule entries that fell due while the folder was closed are booked
        // before its accounts and ledger are read, so that they show them. A pass that fails books
        // nothing: the folder still opens on what is stored.
        runGuarded(ctx.dialogs, host.widget(), [&] { booked = runOpeningAutomaticTasks(host, id); });

        ctx.reloadIni();

        // The first account in list order becomes current; a folder without accounts has none (the
        // previous folder's account must not stay current).
        const std::vector<BankAccountRow> accounts = ctx.bank->bankAccounts(id);
        const qint64 account = accounts.empty() ? -1 : accounts.front().Id;
        ctx.writableSession.setAccount(account);
        host.ledger().RefreshBankAccountList(account);
        host.ledger().RefreshBankAccount(account);

        updateScheduleAlarm(host, id);
    });
    if (!opened) {
        // A folder half opened is no folder at all.
        ctx.writableSession.setFolder(-1, QString());
        ctx.writableSession.setAccount(-1);
        host.updateTitle();
        host.ledger().clear();
    }
    host.refreshState();
    // Money moved by the program itself is said once the folder shows it.
    if (!booked.isEmpty()) {
        ctx.dialogs.information(host.widget(), booked);
    }
}

void closeFolder(CommandHost& host) {
    WindowContext& ctx = host.context();
    if (host.entryPanelOpen()) {
        host.closeEntryPanel();
    }
    const qint64 folder = ctx.session.folderId();
    runGuarded(ctx.dialogs, host.widget(), [&] {
        // A folder that was just deleted has no theme left to hand on: reading it would store an
        // empty one for an id that no longer exists.
        if (folder >= 0 && ctx.dm1->profile(folder)) {
            Theme::copyToProgram(*ctx.obj, folder);
        }
    });
    ctx.saveIni();
    ctx.writableSession.setFolder(-1, QString());
    ctx.writableSession.setAccount(-1);
    host.updateTitle();
    host.ledger().clear();
    host.refreshState();
}

bool chooseAndOpenFolder(CommandHost& host) {
    WindowContext& ctx = host.context();
    qint64 id = -1;
    QString name;
    {
        TFileList list(ctx, host.widget());
        if (list.exec() != QDialog::Accepted) {
            return false;
        }
        id = list.selectedId();
        name = list.selectedName();
    }
    bool accepted = false;
    if (!runGuarded(ctx.dialogs, host.widget(), [&] {
            const std::optional<ProfileRow> row = ctx.dm1->profile(id);
            if (row) {
                name = row->LoginName;
                accepted = passwordAccepted(host, *row);
            }
        }) ||
        !accepted) {
        return false;
    }
    host.OpenFolder(id, name);
    return ctx.session.folderId() == id;
}

void autoOpenFirstFolder(CommandHost& host) {
    WindowContext& ctx = host.context();
    if (!ctx.obj || !ctx.dm1) {
        return;
    }
    std::optional<ProfileRow> first;
    runGuarded(ctx.dialogs, host.widget(), [&] {
        const bool on = Folders::autoOpen(*ctx.obj);
        host.action(cmd::FileAutoOpen)->setChecked(on);
        first = Folders::folderToOpenAtStart(*ctx.dm1, *ctx.obj);
    });
    if (!first) {
        return;
    }
    if (!Folders::hasPassword(*first)) {
        host.OpenFolder(first->ID, first->LoginName);
        return;
    }
    // A protected first folder asks its password once the window is up: a box raised while it is
    // being shown would come before the window itself.
    CommandHost* h = &host;
    const qint64 id = first->ID;
    QTimer::singleShot(0, host.widget(), [h, id] {
        const WindowContext& c = h->context();
        if (c.session.hasFolder() || QApplication::activeModalWidget()) {
            return;
        }
        bool accepted = false;
        std::optional<ProfileRow> row;
        if (!runGuarded(h->context().dialogs, h->widget(), [&] {
                row = c.dm1->profile(id);
                accepted = row && passwordAccepted(*h, *row);
            }) ||
            !accepted) {
            return;
        }
        h->OpenFolder(row->ID, row->LoginName);
        h->refreshState();
    });
}

void openDemonstrationFolder(CommandHost& host) {
    WindowContext& ctx = host.context();
    std::optional<ProfileRow> row;
    if (!runGuarded(ctx.dialogs, host.widget(), [&] { row = Demonstration::find(*ctx.dm1); })) {
        return;
    }
    if (!row) {
        const auto failure = runWaiting(
            host, QStringLiteral("Création du dossier de démonstration"), [&](const WaitProgress&) {
                const qint64 id = Demonstration::openOrCreate(*ctx.dm1, *ctx.bank);
                row = ctx.dm1->profile(id);
            });
        if (failure) {
            ctx.dialogs.error(host.widget(), failure->text());
            return;
        }
    } else {
        // The folder may have been given a password since it was made.
        bool accepted = false;
        if (!runGuarded(ctx.dialogs, host.widget(), [&] { accepted = passwordAccepted(host, *row); }) ||
            !accepted) {
            return;
        }
    }
    if (row) {
        host.OpenFolder(row->ID, row->LoginName);
    }
}
