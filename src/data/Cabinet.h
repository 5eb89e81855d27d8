// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Microsoft Cabinet archives (MSZIP), kept free of Qt so that the GLib headers of libgcab never meet
// Qt's macros. Paths are UTF-8.

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace Cabinet {

struct Entry {
    std::string name;       // name stored in the archive
    std::string sourcePath; // file whose bytes are stored
};

// What the archive's directory says of one stored file.
struct Stored {
    std::string name;
    std::uint64_t size = 0; // uncompressed bytes
};

// Why a call failed, so that the caller can tell a full disk from a damaged archive.
enum class Failure { None, Io, DiskFull, Damaged, Cancelled };

struct Error {
    Failure kind = Failure::None;
    std::string text; // the library's or the system's words
};

// Called as each entry is compressed (index from 0).
using EntryCallback = std::function<void(const std::string& name, int index)>;
// Called as the archive grows (bytes written so far); false asks the write to stop.
using BytesCallback = std::function<bool(std::uint64_t written)>;

// Writes a new archive at cabPath (replacing any file there) holding the entries in order, all in
// one MSZIP folder. Returns false with the reason in *error on failure; nothing is left at cabPath then.
bool write(const std::string& cabPath, const std::vector<Entry>& entries, const EntryCallback& onEntry,
           Error* error, const BytesCallback& onBytes = {});

// The archive's directory, read without extracting anything; false when it cannot be read.
bool list(const std::string& cabPath, std::vector<Stored>* stored, Error* error);

// The part of a stored name after its last '/' or '\'; empty when nothing usable is left ("", ".", "..").
std::string bareName(const std::string& storedName);

// Extracts the entries whose stored names are in `wanted` into the existing folder dir under their bare
// names; every other entry is skipped unwritten. keepGoing is asked between entries; false cancels.
bool extract(const std::string& cabPath, const std::string& dir, const std::set<std::string>& wanted,
             Error* error, const std::function<bool()>& keepGoing = {});

} // namespace Cabinet
