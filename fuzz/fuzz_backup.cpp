// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

// The backup archive's directory over any bytes: what restore reads of a .bkp before it trusts it (the
// folder and file entries, their names and sizes), then the extraction of the entries it would keep into
// a private folder. A sealed backup's header and pieces are read first, as restore opens it: with a
// passphrase that cannot be the right one, it must be refused and leave nothing behind. libgcab and the
// sealed reader read only from a file, so the bytes go to a work file first.
#include "data/BackupCrypto.h"
#include "data/Cabinet.h"
#include "data/Database.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#define FUZZ_CHECK(cond)                                                                                       \
    do {                                                                                                       \
        if (!(cond)) {                                                                                         \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);                    \
            std::abort();                                                                                      \
        }                                                                                                      \
    } while (0)

// The one piece of the database layer the sealed reader's error path calls.
QString DbError::causeText(Cause) {
    return QStringLiteral("erreur");
}

namespace {

std::uint64_t number(const uint8_t* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) {
        v = (v << 8) | p[i];
    }
    return v;
}

// A sealed file is opened with a wrong passphrase: whatever its header and pieces say, it is refused with
// no plain file left. Headers asking a key within the accepted bounds but dearer than a few passes over a
// megabyte are left out: their cost is Argon2id's, not the reader's, and would only slow the run.
void openSealed(const std::string& path, const uint8_t* data, size_t size) {
    constexpr size_t mark = sizeof("CARTOVANEL-SAUVEGARDE-CHIFFREE\n") - 1;
    if (size >= mark + 17) {
        const std::uint64_t ops = number(data + mark + 1), mem = number(data + mark + 9);
        const bool refusedUnread = ops > 8 || mem > 256ull * 1024 * 1024 || ops == 0;
        if (!refusedUnread && (ops > 2 || mem > 1024 * 1024)) {
            return;
        }
    }
    const QString sealed = QFile::decodeName(path.c_str());
    const QString plain = sealed + QStringLiteral(".clair");
    bool refused = false;
    try {
        BackupCrypto::open(sealed, plain, QStringLiteral("pas la bonne phrase"));
    } catch (const DbError& e) {
        refused = e.cause() == DbError::Cause::Corrupt;
    }
    FUZZ_CHECK(refused);
    FUZZ_CHECK(!QFile::exists(plain));
}

const std::string& workFolder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/fuzz_backup.XXXXXX";
        const char* made = ::mkdtemp(pattern);
        FUZZ_CHECK(made);
        return std::string(made);
    }();
    return folder;
}

// Names written into `dir`, and removes them: the extraction folder holds plain files only.
std::set<std::string> takeFiles(const std::string& dir) {
    std::set<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    FUZZ_CHECK(d);
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const std::string path = dir + "/" + name;
        struct stat st {};
        FUZZ_CHECK(::lstat(path.c_str(), &st) == 0);
        FUZZ_CHECK(S_ISREG(st.st_mode)); // no folder, no link made by a stored name
        names.insert(name);
        ::unlink(path.c_str());
    }
    ::closedir(d);
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder = workFolder();
    const std::string cab = folder + "/archive.bkp";
    const std::string out = folder + "/x";
    {
        FILE* f = std::fopen(cab.c_str(), "wb");
        FUZZ_CHECK(f);
        FUZZ_CHECK(size == 0 || std::fwrite(data, 1, size, f) == size);
        FUZZ_CHECK(std::fclose(f) == 0);
    }
    ::mkdir(out.c_str(), 0700);
    if (BackupCrypto::isSealed(QFile::decodeName(cab.c_str()))) {
        openSealed(cab, data, size);
        return 0;
    }

    std::vector<Cabinet::Stored> stored;
    Cabinet::Error error;
    if (Cabinet::list(cab, &stored, &error)) {
        std::set<std::string> wanted;
        std::set<std::string> bares;
        for (const Cabinet::Stored& s : stored) {
            const std::string bare = Cabinet::bareName(s.name);
            FUZZ_CHECK(bare.find_first_of("/\\") == std::string::npos);
            FUZZ_CHECK(bare != "." && bare != "..");
            if (!bare.empty() && s.size <= 1u << 20) {
                wanted.insert(s.name);
                bares.insert(bare);
            }
        }
        Cabinet::extract(cab, out, wanted, &error);
        // Whatever the archive says, only the bare names asked for land in the folder, and nothing else.
        for (const std::string& name : takeFiles(out)) {
            FUZZ_CHECK(bares.count(name));
        }
    } else {
        FUZZ_CHECK(error.kind != Cabinet::Failure::None);
        FUZZ_CHECK(!error.text.empty());
    }
    takeFiles(out);
    return 0;
}
