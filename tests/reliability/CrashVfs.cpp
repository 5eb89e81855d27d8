// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CrashVfs.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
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

Mode mode = Mode::Record;
long long counted = 0;  // every counted operation since reset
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
    }
    reset();
}

void reset() {
    mode = Mode::Record;
    counted = matching = target = 0;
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
bool cut() {
    return powerOff;
}
bool failed() {
    return anyFailure;
}

void writeImages(Image image) {
    for (auto& [path, s] : files) {
        // A file the program itself removed or replaced by a rename (after syncing it, as its swaps do)
        // is not SQLite's any more: what stands at the path now is left as it is.
        if (inodeOf(path.c_str()) != s.inode) {
            continue;
        }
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
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        const std::string suffix = "-wal";
        if (path.size() > suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0) {
            std::remove((path.substr(0, path.size() - suffix.size()) + "-shm").c_str());
        }
    }
    reset();
}

} // namespace crashvfs
