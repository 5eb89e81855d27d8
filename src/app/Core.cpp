#include "app/Core.h"

#include <QDir>
#include <QFileInfo>

Core::Core(AppPaths p, std::unique_ptr<Clock> clock)
    : paths(std::move(p)), log(paths.traceFile()),
      clock_(clock ? std::move(clock) : std::make_unique<SystemClock>()) {
    session.ledgerFilter = session.searchCriteria = OperationCriteria::cleared(clock_->today());
}

Core::~Core() {
    obj.reset();
    bank.reset();
    dm1.reset();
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
    createModule1();
    dm1->openConnection(connectionSource());
    createModuleBank();
    createModuleObject();
}

DatabaseBackup::Context Core::backupContext() {
    return DatabaseBackup::Context{db,           *dm1, obj.get(), QFileInfo(databasePath()).absoluteFilePath(),
                                   imagesFolder(), paths.backup(), [this] { return clock_->now(); },
                                   stopRequested};
}

void Core::recoverInterruptedWork() {
    DatabaseBackup::recoverInterruptedWork(QFileInfo(databasePath()).absoluteFilePath(), imagesFolder(),
                                           paths.backup());
}

void Core::lockDatabase() {
    const QString path = QFileInfo(databasePath()).absoluteFilePath();
    if (databaseLock_ && databaseLock_->isLocked()) {
        return;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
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
