// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/AppPaths.h"

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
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

int AppPaths::restrictModes() const {
    int closed = 0;
    const auto restrict = [&closed](const QString& path, bool dir) {
        struct stat st {};
        const QByteArray p = QFile::encodeName(path);
        if (::lstat(p.constData(), &st) == 0 && !S_ISLNK(st.st_mode) && (st.st_mode & 077) != 0 &&
            ::chmod(p.constData(), (st.st_mode & 0700) | (dir ? 0700 : 0600)) == 0) {
            ++closed;
        }
    };
    restrict(root, true);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo f = it.fileInfo();
        if (!f.isSymLink()) {
            restrict(f.absoluteFilePath(), f.isDir());
        }
    }
    return closed;
}

bool AppPaths::preparePrivateRoot(int* closed) const {
    ::umask(077);
    if (!QDir().mkpath(root)) {
        return false;
    }
    const int n = restrictModes();
    if (closed) {
        *closed = n;
    }
    return true;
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
        // A resource copies read-only; the copy is the user's, and private like the rest of the root.
        if (QFile::copy(src, dst)) {
            QFile::setPermissions(dst, QFile::ReadOwner | QFile::WriteOwner);
        }
    }
}
