// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <sqlite3.h>

// A VFS over SQLite's own ("unix") that every connection of the test process uses once installed, in
// the manner of SQLite's crash-simulation VFS: it keeps, for each file it has opened, the bytes the disk
// holds for sure (those written before the file's last sync) and the writes and truncations made since.
// It counts the writes, syncs and truncations; at a chosen one it either cuts the power (that operation
// and every later one fails without touching the disk, and images() then gives what the disk would hold
// after the cut) or fails with an error of the disk (once, or from then on).
namespace crashvfs {

enum class Mode {
    Record,   // count and keep track, fail nothing
    PowerCut, // at the chosen operation the power goes
    FailOnce, // the chosen operation fails, the next ones work
    FailFrom, // the chosen operation and every later one fail
};

// SQLite's writes, syncs and truncations, and File: a step of the program's own file work (a sync, a
// rename, a link or a removal through durable::).
enum class Kind { Write, Sync, Truncate, File };

// What the disk holds after a power cut.
enum class Image {
    Dropped, // every write not yet synced lost
    Torn,    // the unsynced writes reached the disk, the last one torn in its last sector
};

// Installs the VFS as the default one (once per process), and the watcher of the program's own file
// steps, and starts counting from zero in Record mode.
void install();
// The folder whose files reset() takes as they are on the disk: a file of it the program has not synced
// since is lost, or torn, by a power cut, and a name it gave, changed or removed holds only once the
// folder holding it was synced.
void watch(const QString& root);
// Starts counting again from zero with every file's present bytes taken as synced.
void reset();
// Arms the mode at the nth operation from now (1-based). `code` is what a failing operation returns
// (SQLITE_IOERR_WRITE, SQLITE_FULL, ...); only operations of `kinds` count ({} = all of them).
void arm(Mode mode, long long nth, int code = SQLITE_IOERR, unsigned kinds = 0);
inline unsigned kindBit(Kind k) { return 1u << static_cast<unsigned>(k); }

long long operations(); // counted since reset()
long long operations(Kind kind); // of one kind, counted since reset()
bool cut();             // the power is off
bool failed();          // an operation was made to fail
// After a power cut, once every connection is closed: writes the image of each file the VFS knows onto
// the disk (the database, its log; the shared-memory index is removed, as a reboot would lose it), and
// of every file the program's own steps touched (archives, pictures, the swap's names): each name as
// its folder's last sync left it, each file's bytes as its last sync left them. Folders renamed by the
// program are left as they are. Goes back to Record mode.
void writeImages(Image image);

} // namespace crashvfs
