#pragma once

// Microsoft Cabinet archives (MSZIP), kept free of Qt so that the GLib headers of libgcab never meet
// Qt's macros. Paths are UTF-8.

#include <functional>
#include <string>
#include <vector>

namespace Cabinet {

struct Entry {
    std::string name;       // name stored in the archive
    std::string sourcePath; // file whose bytes are stored
};

// Called as each entry is compressed (index from 0).
using EntryCallback = std::function<void(const std::string& name, int index)>;

// Writes a new archive at cabPath (replacing any file there) holding the entries in order, all in
// one MSZIP folder. Returns false with a description in *error on failure.
bool write(const std::string& cabPath, const std::vector<Entry>& entries, const EntryCallback& onEntry,
           std::string* error);

// The names stored in the archive, in order; false when it cannot be read.
bool list(const std::string& cabPath, std::vector<std::string>* names, std::string* error);

// The part of a stored name after its last '/' or '\'; empty when nothing usable is left ("", ".", "..").
std::string bareName(const std::string& storedName);

// Extracts every entry of the archive into the existing folder dir under its bare name only, so that
// no stored folder part or ".." can place a file elsewhere; entries without a usable name and later
// entries repeating a bare name are skipped. *extracted receives the bare names written.
bool extract(const std::string& cabPath, const std::string& dir, std::vector<std::string>* extracted,
             std::string* error);

} // namespace Cabinet
