// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CrashVfs.h"

#include "data/DurableFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace crashvfs {

namespace {

struct Op {
    bool truncate = false;
    sqlite3_int64 offset = 0; // the new size of a truncation
    std::string data;
};

// What one file holds for sure, and what was done to it since its last sync.
struct State {
    std::string durable;
    std::vector<Op> pending;
    ino_t inode = 0; // a file put in its place by a rename is another file
};

ino_t inodeOf(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0 ? st.st_ino : 0;
}

struct File {
    sqlite3_file base;
    sqlite3_file* real;
    const char* path; // the name SQLite gave, alive until the file is closed
    bool tracked;
};

sqlite3_vfs* real = nullptr;
sqlite3_vfs vfs;
sqlite3_io_methods methods;
std::map<std::string, State> files;
// The states of files a rename put another file in place of, by inode: a power cut before the rename
// reached the disk brings them back.
std::map<ino_t, State> retired;

Mode mode = Mode::Record;
long long counted = 0;  // every counted operation since reset
long long byKind[4] = {0, 0, 0, 0};
long long matching = 0; // operations of the armed kinds since arm
long long target = 0;
int failCode = SQLITE_IOERR;
unsigned armedKinds = 0;
bool powerOff = false;
bool failing = false;
bool anyFailure = false;

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) : std::string();
}

void applyOp(std::string& bytes, const Op& op, size_t keep = std::string::npos) {
    if (op.truncate) {
        bytes.resize(static_cast<size_t>(op.offset));
        return;
    }
    const size_t n = std::min(keep, op.data.size());
    const size_t end = static_cast<size_t>(op.offset) + n;
    if (bytes.size() < end) {
        bytes.resize(end, '\0');
    }
    std::memcpy(bytes.data() + op.offset, op.data.data(), n);
}

// Counts an operation; what it must return (SQLITE_OK to go on).
int event(Kind kind) {
    if (powerOff) {
        return failCode;
    }
    ++counted;
    ++byKind[static_cast<int>(kind)];
    if (mode == Mode::Record) {
        return SQLITE_OK;
    }
    if (failing) {
        return failCode;
    }
    if (armedKinds != 0 && (armedKinds & kindBit(kind)) == 0) {
        return SQLITE_OK;
    }
    if (++matching != target) {
        return SQLITE_OK;
    }
    anyFailure = true;
    switch (mode) {
    case Mode::PowerCut:
        powerOff = true;
        break;
    case Mode::FailOnce:
        mode = Mode::Record;
        break;
    case Mode::FailFrom:
        failing = true;
        break;
    case Mode::Record:
        break;
    }
    return failCode;
}

File* self(sqlite3_file* f) {
    return reinterpret_cast<File*>(f);
}

int xClose(sqlite3_file* f) {
    File* p = self(f);
    const int rc = p->real->pMethods ? p->real->pMethods->xClose(p->real) : SQLITE_OK;
    p->base.pMethods = nullptr;
    return rc;
}
int xRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
    return self(f)->real->pMethods->xRead(self(f)->real, buf, n, off);
}
int xWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
    File* p = self(f);
    if (p->tracked) {
        if (const int rc = event(Kind::Write); rc != SQLITE_OK) {
            return rc;
        }
    }
    const int rc = p->real->pMethods->xWrite(p->real, buf, n, off);
    if (rc == SQLITE_OK && p->tracked) {
        files[p->path].pending.push_back({false, off, std::string(static_cast<const char*>(buf), size_t(n))});
    }
    return rc;
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    File* p = self(f);
    if (p->tracked) {
        if (const int rc = event(Kind::Truncate); rc != SQLITE_OK) {
            return rc;
        }
    }
    const int rc = p->real->pMethods->xTruncate(p->real, size);
    if (rc == SQLITE_OK && p->tracked) {
        files[p->path].pending.push_back({true, size, {}});
    }
    return rc;
}
int xSync(sqlite3_file* f, int flags) {
    File* p = self(f);
    if (!p->tracked) {
        return p->real->pMethods->xSync(p->real, flags);
    }
    if (const int rc = event(Kind::Sync); rc != SQLITE_OK) {
        return rc;
    }
    // The disk itself is not asked: what is synced is the VFS's own record, and the test runs faster.
    State& s = files[p->path];
    for (const Op& op : s.pending) {
        applyOp(s.durable, op);
    }
    s.pending.clear();
    return SQLITE_OK;
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return self(f)->real->pMethods->xFileSize(self(f)->real, size);
}
int xLock(sqlite3_file* f, int l) {
    return self(f)->real->pMethods->xLock(self(f)->real, l);
}
int xUnlock(sqlite3_file* f, int l) {
    return self(f)->real->pMethods->xUnlock(self(f)->real, l);
}
int xCheckReservedLock(sqlite3_file* f, int* out) {
    return self(f)->real->pMethods->xCheckReservedLock(self(f)->real, out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
    return self(f)->real->pMethods->xFileControl(self(f)->real, op, arg);
}
int xSectorSize(sqlite3_file* f) {
    return self(f)->real->pMethods->xSectorSize(self(f)->real);
}
int xDeviceCharacteristics(sqlite3_file* f) {
    return self(f)->real->pMethods->xDeviceCharacteristics(self(f)->real);
}
int xShmMap(sqlite3_file* f, int pg, int pgsz, int extend, void volatile** pp) {
    return self(f)->real->pMethods->xShmMap(self(f)->real, pg, pgsz, extend, pp);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return self(f)->real->pMethods->xShmLock(self(f)->real, offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) {
    self(f)->real->pMethods->xShmBarrier(self(f)->real);
}
int xShmUnmap(sqlite3_file* f, int deleteFlag) {
    return self(f)->real->pMethods->xShmUnmap(self(f)->real, deleteFlag);
}
// No memory-mapped reads: every page comes through xRead.
int xFetch(sqlite3_file*, sqlite3_int64, int, void** pp) {
    *pp = nullptr;
    return SQLITE_OK;
}
int xUnfetch(sqlite3_file*, sqlite3_int64, void*) {
    return SQLITE_OK;
}

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    File* p = self(f);
    p->real = reinterpret_cast<sqlite3_file*>(p + 1);
    p->path = name;
    // The database, its log and its journals are what a power cut can damage.
    p->tracked = name && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL)) != 0;
    const int rc = real->xOpen(real, name, p->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        p->base.pMethods = nullptr;
        return rc;
    }
    if (p->tracked) {
        const ino_t inode = inodeOf(name);
        auto it = files.find(name);
        if (it == files.end() || it->second.inode != inode) {
            if (it != files.end() && it->second.inode != 0) {
                retired[it->second.inode] = it->second;
            }
            State& st = files[name];
            st.durable = readWhole(name);
            st.pending.clear();
            st.inode = inode;
        }
    }
    p->base.pMethods = &methods;
    return SQLITE_OK;
}

int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
    if (powerOff) {
        return SQLITE_IOERR_DELETE;
    }
    files.erase(name);
    return real->xDelete(real, name, syncDir);
}
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return real->xAccess(real, name, flags, out);
}
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return real->xFullPathname(real, name, n, out);
}


// The program's own files. A name's durable inode (0: no file) and an inode's durable bytes; names are
// taken as the disk holds them when a step first touches them, bytes as they were at reset().
std::string watched;
std::map<ino_t, std::string> durableBytes;
std::map<std::string, ino_t> durableName;

std::string clean(const QString& path) {
    return QFile::encodeName(QDir::cleanPath(QFileInfo(path).absoluteFilePath())).toStdString();
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void touch(const std::string& path) {
    if (durableName.count(path) || isDirectory(path)) {
        return;
    }
    const ino_t ino = inodeOf(path.c_str());
    // A file made since reset() has no name on the disk until its folder is synced.
    durableName[path] = durableBytes.count(ino) ? ino : 0;
}

int errnoOf(int code) {
    switch (code & 0xff) {
    case SQLITE_FULL: return ENOSPC;
    case SQLITE_READONLY: return EROFS;
    default: return EIO;
    }
}

class FileSteps : public durable::Watcher {
public:
    int before(durable::Step step, const QString& path, const QString& other) override {
        if (const int rc = event(Kind::File); rc != SQLITE_OK) {
            return errnoOf(rc);
        }
        if (step != durable::Step::SyncFolder) {
            touch(clean(path));
            if (!other.isEmpty()) {
                touch(clean(other));
            }
        }
        return 0;
    }
    void after(durable::Step step, const QString& path, const QString& other) override {
        const std::string p = clean(path);
        if (step == durable::Step::Rename && isDirectory(clean(other))) {
            // A folder the program renamed is left as it is, and what it holds with it.
            for (const std::string& prefix : {p + '/', clean(other) + '/'}) {
                for (auto it = durableName.begin(); it != durableName.end();) {
                    it = it->first.compare(0, prefix.size(), prefix) == 0 ? durableName.erase(it) : std::next(it);
                }
            }
            return;
        }
        if (step == durable::Step::SyncFile) {
            const ino_t ino = inodeOf(p.c_str());
            const std::string bytes = readWhole(p);
            durableBytes[ino] = bytes;
            // A file SQLite wrote without syncing it (VACUUM INTO's copy) is on the disk now too.
            for (auto& [path, st] : files) {
                if (st.inode == ino) {
                    st.durable = bytes;
                    st.pending.clear();
                }
            }
            retired.erase(ino);
        } else if (step == durable::Step::SyncFolder) {
            // Every name of the folder is now what the disk holds.
            for (auto& [name, ino] : durableName) {
                if (folderOf(name) == p) {
                    ino = isDirectory(name) ? ino : inodeOf(name.c_str());
                }
            }
        }
    }
};
FileSteps fileSteps;

void snapshot() {
    durableBytes.clear();
    durableName.clear();
    if (watched.empty()) {
        return;
    }
    QDirIterator it(QFile::decodeName(watched.c_str()), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const std::string path = QFile::encodeName(it.next()).toStdString();
        durableBytes[inodeOf(path.c_str())] = readWhole(path);
    }
}

// What a power cut leaves of a file written since its last sync: nothing, or all but half of its last
// sector.
std::string unsynced(const std::string& bytes, Image image) {
    if (image == Image::Dropped) {
        return {};
    }
    const size_t tail = bytes.size() % 512 != 0 ? bytes.size() % 512 : std::min<size_t>(512, bytes.size());
    return bytes.substr(0, bytes.size() - tail / 2);
}

} // namespace

void install() {
    if (!real) {
        real = sqlite3_vfs_find(nullptr);
        vfs = *real;
        vfs.zName = "crashvfs";
        vfs.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
        vfs.pNext = nullptr;
        vfs.xOpen = xOpen;
        vfs.xDelete = xDelete;
        vfs.xAccess = xAccess;
        vfs.xFullPathname = xFullPathname;
        methods = {3,         xClose,      xRead,         xWrite,     xTruncate,    xSync,
                   xFileSize, xLock,       xUnlock,       xCheckReservedLock, xFileControl, xSectorSize,
                   xDeviceCharacteristics, xShmMap, xShmLock, xShmBarrier, xShmUnmap, xFetch, xUnfetch};
        sqlite3_vfs_register(&vfs, 1);
        durable::setWatcher(&fileSteps);
    }
    reset();
}

void watch(const QString& root) {
    watched = clean(root);
}

void reset() {
    mode = Mode::Record;
    counted = matching = target = 0;
    std::fill(std::begin(byKind), std::end(byKind), 0);
    retired.clear();
    snapshot();
    armedKinds = 0;
    powerOff = failing = anyFailure = false;
    for (auto it = files.begin(); it != files.end();) {
        std::FILE* probe = std::fopen(it->first.c_str(), "rb");
        if (!probe) {
            it = files.erase(it);
            continue;
        }
        std::fclose(probe);
        it->second.durable = readWhole(it->first);
        it->second.pending.clear();
        it->second.inode = inodeOf(it->first.c_str());
        ++it;
    }
}

void arm(Mode m, long long nth, int code, unsigned kinds) {
    mode = m;
    matching = 0;
    target = nth;
    failCode = code;
    armedKinds = kinds;
    powerOff = failing = anyFailure = false;
}

long long operations() {
    return counted;
}
long long operations(Kind kind) {
    return byKind[static_cast<int>(kind)];
}
bool cut() {
    return powerOff;
}
bool failed() {
    return anyFailure;
}

// The image of one SQLite file: its durable bytes, and with Torn its unsynced writes with the last one
// torn in its last sector.
std::string sqliteImage(const State& s, Image image) {
    std::string bytes = s.durable;
    if (image == Image::Torn) {
        size_t lastWrite = s.pending.size();
        for (size_t i = 0; i < s.pending.size(); ++i) {
            if (!s.pending[i].truncate) {
                lastWrite = i;
            }
        }
        for (size_t i = 0; i < s.pending.size(); ++i) {
            if (i != lastWrite) {
                applyOp(bytes, s.pending[i]);
                continue;
            }
            // Half of the last sector made it to the disk.
            const size_t n = s.pending[i].data.size();
            const size_t tail = n % 512 != 0 ? n % 512 : std::min<size_t>(512, n);
            applyOp(bytes, s.pending[i], n - tail / 2);
        }
    }
    return bytes;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const std::string suffix = "-wal";
    if (path.size() > suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0) {
        std::remove((path.substr(0, path.size() - suffix.size()) + "-shm").c_str());
    }
}

void writeImages(Image image) {
    std::map<ino_t, std::string> ofInode;
    for (const auto& [ino, s] : retired) {
        ofInode[ino] = sqliteImage(s, image);
    }
    for (const auto& [path, s] : files) {
        ofInode[s.inode] = sqliteImage(s, image);
    }
    // The names the program's steps touched, each with what its durable inode holds; computed before
    // anything is written, since two names may share an inode.
    std::vector<std::pair<std::string, std::optional<std::string>>> names;
    for (const auto& [path, ino] : durableName) {
        if (!isDirectory(folderOf(path)) || isDirectory(path)) {
            continue; // in a folder the program renamed or removed: left as it is
        }
        if (ino == 0) {
            names.emplace_back(path, std::nullopt);
        } else if (auto o = ofInode.find(ino); o != ofInode.end()) {
            names.emplace_back(path, o->second);
        } else if (auto d = durableBytes.find(ino); d != durableBytes.end()) {
            names.emplace_back(path, d->second);
        } else {
            // Never synced: find its present bytes under any name.
            std::string present;
            for (const auto& [other, ignored] : durableName) {
                if (inodeOf(other.c_str()) == ino) {
                    present = readWhole(other);
                    break;
                }
            }
            names.emplace_back(path, unsynced(present, image));
        }
    }
    std::set<std::string> handled;
    for (const auto& [path, bytes] : names) {
        handled.insert(path);
        std::remove(path.c_str()); // a second name of the same inode must not change with it
        if (bytes) {
            writeFile(path, *bytes);
        }
    }
    // Every other file of the watched folder that no step synced since reset(): as it was then, or gone
    // when it was made since; with Torn, its present bytes but the end of its last sector.
    if (!watched.empty()) {
        QDirIterator it(QFile::decodeName(watched.c_str()), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        std::vector<std::string> others;
        while (it.hasNext()) {
            others.push_back(QFile::encodeName(it.next()).toStdString());
        }
        for (const std::string& path : others) {
            if (handled.count(path) || files.count(path) ||
                (path.size() > 4 && path.compare(path.size() - 4, 4, "-shm") == 0)) {
                continue;
            }
            const std::string present = readWhole(path);
            const auto d = durableBytes.find(inodeOf(path.c_str()));
            if (d == durableBytes.end()) {
                std::remove(path.c_str());
                if (image == Image::Torn) {
                    writeFile(path, unsynced(present, image));
                }
            } else if (d->second != present) {
                writeFile(path, image == Image::Torn ? unsynced(present, image) : d->second);
            }
        }
    }
    for (auto& [path, s] : files) {
        // A file the program itself removed or replaced by a rename is not SQLite's any more: what
        // stands at the path now is left as it is, unless the program's steps said otherwise above.
        if (handled.count(path) || inodeOf(path.c_str()) != s.inode) {
            continue;
        }
        writeFile(path, ofInode[s.inode]);
    }
    reset();
}

} // namespace crashvfs
