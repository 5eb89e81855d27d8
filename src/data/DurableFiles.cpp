// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/DurableFiles.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace durable {

namespace {

// Not owned: whoever installs a watcher must keep it alive until it is replaced or set back to
// nullptr.
Watcher* watcher = nullptr;

// Runs a step between the watcher's two calls; a refusal of the watcher is the step's failure.
template <typename F>
bool step(Step s, const QString& path, const QString& other, F&& run) {
    // A refusal returns before run(), so neither the system call nor after() takes place.
    if (watcher) {
        if (const int e = watcher->before(s, path, other); e != 0) {
            errno = e;
            return false;
        }
    }
    const bool ok = run();
    // after() may do file work of its own, so errno is kept from run() and put back for the
    // caller.
    const int saved = errno;
    if (ok && watcher) {
        watcher->after(s, path, other);
    }
    errno = saved;
    return ok;
}

// O_DIRECTORY makes the open fail if the path is not a folder. errno is saved because close() may
// overwrite it.
bool fsyncPath(const QString& path, bool directory) {
    const int fd = ::open(QFile::encodeName(path).constData(), directory ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

QString folderOf(const QString& path) {
    return QFileInfo(path).absolutePath();
}

} // namespace

void setWatcher(Watcher* w) {
    watcher = w;
}

bool syncFile(const QString& path) {
    return step(Step::SyncFile, path, {}, [&] { return fsyncPath(path, false); });
}

bool syncFile(int fd, const QString& path) {
    return step(Step::SyncFile, path, {}, [&] { return ::fsync(fd) == 0; });
}

bool syncFolder(const QString& folder) {
    return step(Step::SyncFolder, folder, {}, [&] { return fsyncPath(folder, true); });
}

bool syncFolderOf(const QString& path) {
    return syncFolder(folderOf(path));
}

bool rename(const QString& from, const QString& to) {
    const bool ok = step(Step::Rename, from, to, [&] {
        return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    });
    if (!ok) {
        return false;
    }
    // A move between two folders changes both, so both are synced; within one folder a single sync
    // is enough. A false from here on can mean that the file already bears its new name.
    if (folderOf(from) != folderOf(to) && !syncFolderOf(from)) {
        return false;
    }
    return syncFolderOf(to);
}

bool link(const QString& from, const QString& to) {
    return step(Step::Link, from, to,
                [&] { return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0; }) &&
           syncFolderOf(to);
}

bool remove(const QString& path) {
    struct stat st {};
    // lstat() does not follow links, so a dangling symbolic link counts as present and is itself
    // removed. An absent file returns true without any step or sync.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        return errno == ENOENT;
    }
    return step(Step::Remove, path, {}, [&] { return ::unlink(QFile::encodeName(path).constData()) == 0; }) &&
           syncFolderOf(path);
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    const QString tmp = path + QStringLiteral(".tmp");
    const int fd = ::open(QFile::encodeName(tmp).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    bool ok = true;
    // write() may take fewer bytes than asked: with 10 bytes and 4 written, the next turn offers
    // the last 6. An interrupted call is retried, and empty input skips the loop and gives an
    // empty file.
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        ok = n > 0;
        done += n > 0 ? n : 0;
    }
    // The bytes must be on the disk before the rename, or a power cut could leave the new name on
    // incomplete content.
    ok = ok && syncFile(fd, tmp);
    int saved = errno;
    ::close(fd);
    // This is durable::rename, so the watcher sees it and the folder is synced too.
    if (ok && !rename(tmp, path)) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        ::unlink(QFile::encodeName(tmp).constData());
    }
    errno = saved;
    return ok;
}

} // namespace durable
