// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

// The program's own file work that must survive a power cut (archives, the restore's safety copy and
// swaps, pictures) goes through these few steps: a file's bytes are on the disk once synced, a rename,
// link or removal once its folder is synced. Each step returns false with errno set on failure.
// SQLite keeps its own files durable itself; these are for everything beside them.
namespace durable {

enum class Step { SyncFile, SyncFolder, Rename, Link, Remove };

// Told of every step, so that a test can model what a disk holds after a power cut and make a step
// fail. before() returns 0 to let the step run, or the errno it fails with, having done nothing.
class Watcher {
public:
    virtual ~Watcher() = default;
    virtual int before(Step step, const QString& path, const QString& other) = 0;
    virtual void after(Step step, const QString& path, const QString& other) = 0;
};
void setWatcher(Watcher* watcher); // nullptr: none (the program's own case)

bool syncFile(const QString& path);
bool syncFile(int fd, const QString& path); // an open file, known by its path to the watcher
bool syncFolder(const QString& folder);
bool syncFolderOf(const QString& path);
// Replaces `to` by `from` in one step (so that `to` always names a whole file) and syncs the folders.
bool rename(const QString& from, const QString& to);
// A second name for a file, its folder synced.
bool link(const QString& from, const QString& to);
// Removes a file (true when it is gone, or was not there) and syncs its folder.
bool remove(const QString& path);
// Writes a whole file beside `path`, syncs it and renames it over `path`: `path` then holds either its
// old bytes or the new ones, whole. The file is readable by its owner only.
bool writeFile(const QString& path, const QByteArray& bytes);

} // namespace durable
