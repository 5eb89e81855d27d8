// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "legacyimport/LegacyFile.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>

namespace legacy {

// The largest file read: more than any household's years of data, small enough to hold in memory.
constexpr qint64 maxFileSize = 512LL * 1024 * 1024;

// Reads a whole file for a reader, unpacked when it is gzip-compressed; throws LegacyError (missing,
// unreadable, empty, too large, damaged compression).
QByteArray readFileBytes(const QString& path);

// The text of gzip-compressed bytes; throws LegacyError when they are damaged or unfold beyond limit.
QByteArray inflateGzip(const QByteArray& packed, qint64 limit);

// An XML file ready for the streaming reader: its bytes when the reader can decode them itself (UTF-8,
// or an encoding the file declares), else the text decoded here. Exactly one of the two is set.
struct XmlDocument {
    QByteArray bytes;
    QString text;
    bool startsWith(const char* ascii) const;
};

// A byte-order mark or the declared encoding decides; without either, UTF-8 when the bytes are valid
// UTF-8, else Windows-1252 (older files were written in the system's code page without saying so).
// Throws LegacyError for an encoding that is not known here. Handing UTF-8 bytes on as they are spares
// the reader a decoding into text that it would encode back into UTF-8 before reading.
XmlDocument decodeXml(const QByteArray& bytes);

// The name of the first element of a document, empty when there is none before an error.
QString rootElementName(const XmlDocument& document);

// No element of these programs' files carries more than a few dozen attributes nor nests more than a few
// levels deep. Past these bounds a file is refused before the XML reader sees it: the reader's check of
// duplicate attributes costs the square of their number.
constexpr int maxAttributes = 256;
constexpr int maxDepth = 64;

// Throws LegacyError ("Le fichier HomeBank (.xhb) est endommagé, ligne N : ...") when an element of the
// document carries more than maxAttributes attributes or lies deeper than maxDepth.
void checkXmlBounds(const XmlDocument& document, const QString& programName, const QString& extension);

// A streaming reader over a decoded file with the checks every attribute of a hostile file needs.
// Each failing check throws LegacyError naming the program, the line and what was expected.
class XmlInput {
public:
    XmlInput(const XmlDocument& document, QString programName, QString extension);

    QXmlStreamReader xml;

    // The root element: its name (empty when the text has none) and its attributes become current.
    QString readRoot();
    // Moves to the next start element that is a child of the root; false at the end of the document.
    // A malformed document throws.
    bool nextRecord();
    QStringView name() const { return xml.name(); }
    qint64 line() const { return xml.lineNumber(); }

    // Attribute access: texts with the other programs' "(null)" read as empty; numbers must parse.
    QString text(const char* attribute) const;
    bool has(const char* attribute) const;
    qint64 integer(const char* attribute, qint64 otherwise = 0) const;
    double amount(const char* attribute, double otherwise = 0) const;

    [[noreturn]] void damaged(const QString& what) const;
    // "Ce fichier n'est pas un fichier HomeBank (.xhb) : ..."
    [[noreturn]] void notThisFormat(const QString& what) const;

private:
    QString program_, extension_;
    QXmlStreamAttributes attributes_;
    int depth_ = 0;
};

// Amounts beyond this are not money a household keeps; a file holding one is not read as money.
constexpr double maxAmount = 1e12;
bool plausibleAmount(double value);

// Reads a decimal amount ("-12.5", "1e3", "12,50", "-1 234,50", "1.234,50"); false when it is not a finite
// number within the amounts this program stores.
bool parseAmount(QStringView text, double* value);

} // namespace legacy
