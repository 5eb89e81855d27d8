// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

// Bounds a bank statement in XML (camt, OFX 2) must keep before a streaming reader sees it. A hostile
// file can hold an element with a hundred thousand attributes (the XML reader's duplicate check is
// quadratic in them), nest elements a million deep, or declare entities that grow into gigabytes:
// each is refused with a French message naming the line, before anything of the file is read.
namespace XmlBounds {

constexpr int maxAttributes = 64;  // per element; a camt element has at most a few
constexpr int maxDepth = 64;       // camt.053 nests about fifteen deep
constexpr int maxTagLength = 4096; // one start tag with its attributes, in bytes

// Throws Statement::StatementError (kind names the format in the message: "camt", "OFX").
void check(const QByteArray& bytes, const QString& kind);

} // namespace XmlBounds
