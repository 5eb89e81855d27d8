#include "app/windows/TMainForm.h"

#include "app/Core.h"
#include "data/Backup.h"
#include "data/windows/TBackupList.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/TWait.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <functional>

namespace {

const QString kWaitMessage = QStringLiteral("Quelques instants, SVP ...");
const QString kArchiveFilter = QStringLiteral("Sauvegardes (*.bkp);;Tous les fichiers (*)");

// Runs a long database routine behind the wait window, with the main window disabled and the
// hourglass shown; everything is put back however the routine ends. Returns the error text, empty
// on success.
QString runWaiting(TMainForm& form, const QString& task,
                   const std::function<void(const DatabaseBackup::Progress&)>& body) {
    TWait wait(&form, task, kWaitMessage, 1);
    wait.show();
    form.setBusy(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    try {
        body([&wait, &form](const QString& t, int done, int total) {
            // The wait window runs pending events as it redraws. While a restore or a compaction has
            // the connection closed to swap the file, none may run: a timer or a queued call reading
            // the database then would fail the whole command. The gauge catches up once it is open.
            if (!form.context().core.db.isOpen()) {
                return;
            }
            if (!t.isEmpty()) {
                wait.setTask(t);
            }
            wait.setProgress(done, total);
        });
    } catch (const DbError& e) {
        error =
            e.text().isEmpty() ? QStringLiteral("L'opération sur la base de données a échoué.") : e.text();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    QApplication::restoreOverrideCursor();
    wait.close();
    form.setBusy(false);
    return error;
}

} // namespace

void TMainForm::installDatabaseCommands() {
    Core& core = ctx_.core;

    connect(action(QStringLiteral("Popup_Tools_Backup")), &QAction::triggered, this, [this, &core] {
        QDir().mkpath(core.paths.backup());
        const QString proposed =
            core.paths.backup() + DatabaseBackup::proposedBackupName(QDate::currentDate());
        QString path = ctx_.dialogs.saveFile(this, QStringLiteral("Localisation de la sauvegarde"), proposed,
                                             kArchiveFilter);
        if (path.isEmpty()) {
            return;
        }
        if (QFileInfo(path).suffix().isEmpty()) {
            path += QStringLiteral(".bkp");
        }
        const QString error =
            runWaiting(*this, QStringLiteral("Sauvegarde de la base"), [&](const auto& progress) {
                DatabaseBackup::backup(core, path, QStringLiteral("Sauvagarde de la base de données"),
                                       progress);
            });
        refreshState();
        if (error.isEmpty()) {
            ctx_.dialogs.information(this, QStringLiteral("Sauvegarde effectuée."));
        } else {
            ctx_.dialogs.error(this, error);
        }
    });

    connect(action(QStringLiteral("Popup_Tools_Restore")), &QAction::triggered, this, [this, &core] {
        QDir().mkpath(core.paths.backup());
        const QString path = ctx_.dialogs.openFile(this, QStringLiteral("Restauration d'une sauvegarde"),
                                                   core.paths.backup(), kArchiveFilter);
        if (path.isEmpty()) {
            return;
        }
        // The open folder is closed first: its data may not exist in the restored database.
        const qint64 folder = core.session.folderId();
        const QString folderName = core.session.folderName();
        const bool hadFolder = core.session.hasFolder();
        if (hadFolder) {
            CloseFolder();
        }
        const QString error =
            runWaiting(*this, QStringLiteral("Préparation de la restauration"),
                       [&](const auto& progress) { DatabaseBackup::restore(core, path, progress); });
        if (!error.isEmpty() && hadFolder && core.db.isOpen()) {
            // Nothing was restored: the user finds the folder they were working in.
            OpenFolder(folder, folderName);
        }
        refreshState();
        if (error.isEmpty()) {
            ctx_.dialogs.information(this, QStringLiteral("Sauvegarde restaurée."));
        } else {
            ctx_.dialogs.error(this, error);
        }
    });

    connect(action(QStringLiteral("Popup_Tools_History")), &QAction::triggered, this, [this] {
        TBackupList list(ctx_, this);
        list.exec();
    });

    connect(action(QStringLiteral("Popup_Tools_Compact")), &QAction::triggered, this, [this, &core] {
        if (!ctx_.dialogs.confirm(this,
                                  QStringLiteral("Confirmez-vous le compactage de la base de données ?"))) {
            return;
        }
        const QString error =
            runWaiting(*this, QStringLiteral("Compactage de la base"),
                       [&](const auto& progress) { DatabaseBackup::compact(core, progress); });
        refreshState();
        if (error.isEmpty()) {
            ctx_.dialogs.information(this, QStringLiteral("Compactage effectué."));
        } else {
            ctx_.dialogs.error(this, error);
        }
    });

    commandReady({QStringLiteral("Popup_Tools_Backup"), QStringLiteral("Popup_Tools_Restore"),
                  QStringLiteral("Popup_Tools_History"), QStringLiteral("Popup_Tools_Compact")});
}
