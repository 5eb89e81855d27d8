// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exchange/Statement.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// Which reader a bank statement file goes to, told by its content whatever its name: one table of
// readers, each with the test of its own content.
namespace Statement {

struct Reader {
    Format format;
    const char* name; // as the user reads it: "OFX (Money, Quicken)"
    bool (*looksLike)(const QByteArray& bytes);
    File (*read)(const QByteArray& bytes);
};

// Every reader, in the order their tests are tried (the most particular first).
const std::vector<Reader>& readers();

// The format of the bytes, or none when no reader knows them.
std::optional<Format> recognise(const QByteArray& bytes);

// The name of a format, as stored with an import and shown: "OFX", "camt", "QIF".
QString formatName(Format format);

// The file read by the reader of its kind. A file no reader knows throws StatementError with the
// French sentence that names the kinds read.
File read(const QByteArray& bytes);

// The sentence said of a file of an unknown kind.
QString unknownKindText();

// The rows of the text and QIF imports' plans as a one-account statement, for the same preview and
// booking as the bank files.
File fromPlan(const Exchange::ImportPlan& plan, Format format, QStringList warnings = {});

} // namespace Statement
