#include "app/AppPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>

AppPaths AppPaths::resolve() {
    QString root = qEnvironmentVariable("CARTOVANEL_HOME");
    if (root.isEmpty()) {
        root = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Cartovanel";
    }
    return at(root);
}

AppPaths AppPaths::at(const QString& root) {
    AppPaths p;
    p.root = QDir::cleanPath(QDir(root).absolutePath());
    if (!p.root.endsWith('/')) {
        p.root += '/';
    }
    return p;
}

void AppPaths::createFolders() const {
    QDir d;
    for (const QString& sub : {QString(), QStringLiteral("Reports"), QStringLiteral("Stat"),
                               QStringLiteral("Query"), QStringLiteral("Html/Temp")}) {
        d.mkpath(root + sub);
    }
}

void AppPaths::installResources() const {
    // Shipped pages are compiled in under :/install/; a copy in the data root may be customised
    // by the user and is never overwritten.
    QDirIterator it(":/install", QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString rel = src.mid(QStringLiteral(":/install/").size());
        const QString dst = root + rel;
        if (QFile::exists(dst)) {
            continue;
        }
        QDir().mkpath(QFileInfo(dst).absolutePath());
        if (QFile::copy(src, dst)) {
            QFile::setPermissions(dst, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                           QFile::ReadOther);
        }
    }
}
