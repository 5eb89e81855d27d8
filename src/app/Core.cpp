// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Core.h"

#include "data/Schema.h"

#include <QDir>
#include <QFileInfo>

Core::Core(AppPaths p, std::unique_ptr<Clock> clock)
    : paths(std::move(p)), log(paths.traceFile()),
      clock_(clock ? std::move(clock) : std::make_unique<SystemClock>()) {
    session.ledgerFilter = session.searchCriteria = OperationCriteria::cleared(clock_->today());
    // Whoever opens the user's file through this core (the program, compte-cli, LegacyImport) keeps a
    // backup of it before its schema is upgraded.
    db.setUpgradeHooks({[this](Database& opened, int from) { backupBeforeUpgrade(opened, from); },
                        [this](Database&, int from) { recordUpgradeBackup(from); }});
    db.setJournalClock([this] { return clock_->now(); });
}

Core::~Core() {
    obj.reset();
    bank.reset();
    dm1.reset();
    // The program, compte-cli and the import tool all close their file here.
    db.optimize();
    db.close();
}

void Core::createModule1() { dm1 = std::make_unique<TDataModule1>(db, session); }

void Core::createModuleBank() {
    bank = std::make_unique<TDataModuleBank>(db, session, *clock_);
    bank->setImagesFolder(imagesFolder());
    QDir().mkpath(imagesFolder());
}

void Core::createModuleObject() { obj = std::make_unique<TDataModuleObject>(db); }

void Core::openAll() {
    paths.createFolders();
    dbIni = DbIni::load(paths.dbIni());
    ini = CompteIni::load(paths.compteIni());
    db.setJournalKept(ini.JournalSteps);
    createModule1();
    dm1->openConnection(connectionSource());
    createModuleBank();
    createModuleObject();
}

void Core::reopenDatabase(const DbIni& settings, const QString& password) {
    const DbIni before = dbIni;
    const QString beforePassword = serverPassword;
    dbIni = settings;
    serverPassword = password;
    try {
        if (!dbIni.isServer()) {
            lockDatabase();
            recoverInterruptedWork();
        }
        dm1->openConnection(connectionSource());
    } catch (const DbError&) {
        dbIni = before;
        serverPassword = beforePassword;
        dm1->openConnection(connectionSource());
        throw;
    }
    bank->setImagesFolder(imagesFolder());
    QDir().mkpath(imagesFolder());
}

DatabaseBackup::Context Core::backupContext() {
    return DatabaseBackup::Context{db,           *dm1, obj.get(), QFileInfo(databasePath()).absoluteFilePath(),
                                   imagesFolder(), paths.backup(), [this] { return clock_->now(); },
                                   stopRequested};
}

void Core::backupBeforeUpgrade(const Database& opened, int fromVersion) {
    upgradeBackup_.clear();
    if (!dm1) {
        createModule1();
    }
    DatabaseBackup::Context ctx = backupContext();
    ctx.databasePath = QFileInfo(opened.path()).absoluteFilePath();
    try {
        upgradeBackup_ = DatabaseBackup::backupBeforeUpgrade(ctx, fromVersion);
    } catch (const DbError& e) {
        log.trace(QStringLiteral("Mise à jour de la base (version %1 vers %2) abandonnée : sa sauvegarde n'a pu "
                                 "être écrite")
                      .arg(fromVersion)
                      .arg(Schema::version));
        throw DbError(QStringLiteral("La base de données %1 vient d'une version précédente du programme (version "
                                     "%2 de la base, %3 pour celle-ci). Avant de la mettre à jour, le programme "
                                     "en écrit une sauvegarde dans le dossier %4, ce qui a échoué :\n%5\nLa base "
                                     "de données n'a pas été modifiée.")
                          .arg(QDir::toNativeSeparators(ctx.databasePath))
                          .arg(fromVersion)
                          .arg(Schema::version)
                          .arg(QDir::toNativeSeparators(ctx.backupFolder), e.text()),
                      e.cause(), e.detail());
    }
    log.trace(QStringLiteral("Sauvegarde avant mise à jour de la base (version %1 vers %2) : %3")
                  .arg(fromVersion)
                  .arg(Schema::version)
                  .arg(QDir::toNativeSeparators(upgradeBackup_)));
}

void Core::recordUpgradeBackup(int fromVersion) {
    if (upgradeBackup_.isEmpty() || !dm1) {
        return;
    }
    // The upgrade has committed: a history row that cannot be added does not undo it.
    try {
        dm1->addBackupRow(QStringLiteral("Sauvegarde avant mise à jour de la base (version %1)").arg(fromVersion),
                          upgradeBackup_, clock_->now());
    } catch (const DbError& e) {
        log.trace(QStringLiteral("Historique de la sauvegarde avant mise à jour non écrit : ") + e.detail());
    }
    upgradeBackup_.clear();
}

void Core::recoverInterruptedWork() {
    if (dbIni.isServer()) {
        return; // no file of ours was being swapped
    }
    DatabaseBackup::recoverInterruptedWork(QFileInfo(databasePath()).absoluteFilePath(), imagesFolder(),
                                           paths.backup());
}

namespace {

// The one name of a database file whatever path leads to it: symbolic links to the file or to any of its
// folders resolved, so that two data roots reaching the same file meet the same lock.
QString resolvedPath(const QString& path) {
    const QFileInfo file(path);
    const QString canonical = file.canonicalFilePath();
    if (!canonical.isEmpty()) {
        return canonical;
    }
    // Not made yet, or a link to a file not made yet: the link followed, the folder resolved.
    const QFileInfo target(file.isSymLink() ? file.symLinkTarget() : file.absoluteFilePath());
    const QString folder = QFileInfo(target.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? target.absolutePath() : folder) + QLatin1Char('/') + target.fileName();
}

} // namespace

void Core::lockDatabase() {
    if (dbIni.isServer() || (databaseLock_ && databaseLock_->isLocked())) {
        return;
    }
    QDir().mkpath(QFileInfo(QFileInfo(databasePath()).absoluteFilePath()).absolutePath());
    const QString path = resolvedPath(databasePath());
    auto lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        throw DbError(lock->error() == QLockFile::LockFailedError
                          ? QStringLiteral("La base de données %1 est déjà utilisée par un autre programme "
                                           "Cartovanel.{CR}Fermez-le puis recommencez.")
                                .arg(QDir::toNativeSeparators(path))
                          : QStringLiteral("Impossible d'écrire à côté de la base de données %1.")
                                .arg(QDir::toNativeSeparators(path)),
                      DbError::Cause::Busy);
    }
    databaseLock_ = std::move(lock);
}
