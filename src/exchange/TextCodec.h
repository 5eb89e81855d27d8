// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/AppError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Bytes of the exchange files and the text they hold. Files are written in Windows-1252, the code page
// the other programs of the field read; on reading, UTF-8 is taken when the bytes are valid UTF-8 (with
// or without a byte-order mark), else the bytes are Windows-1252.
namespace TextCodec {

// Limits a file must keep before anything of it is read: beyond them it is not a bank file.
constexpr qint64 maxFileBytes = 1LL << 30;
constexpr int maxLineLength = 65536;

// Text of the bytes: UTF-16 with its mark, UTF-8 when valid, else Windows-1252.
QString decode(const QByteArray& bytes);
// Windows-1252 bytes of the text; a character the code page lacks becomes "?" and is counted in
// *unmappable (one for each character, a surrogate pair counting once).
QByteArray encodeWindows1252(QStringView text, qint64* unmappable = nullptr);
// Appends the Windows-1252 bytes of text to out (the bulk form of the above).
void appendWindows1252(QByteArray& out, QStringView text, qint64& unmappable);
// Writes them at out, which has room for text.size() bytes; returns the end of what it wrote.
char* writeWindows1252(char* out, QStringView text, qint64& unmappable);
// The same bytes for UTF-8 text (as SQLite gives it) as for its QString::fromUtf8 form, without
// building that form, at out, which has room for utf8.size() bytes. Covers ASCII, U+0080..U+07FF and
// U+2000..U+2FFF; for text holding anything else it writes nothing, counts nothing and returns nullptr
// (the caller goes through the QString form).
char* writeWindows1252Utf8(char* out, QByteArrayView utf8, qint64& unmappable);

// The lines of a text: CR LF, LF and CR all end a line; a final line end adds no empty line.
QStringList splitLines(const QString& text);

// An exchange file refused before anything is read from it, with the French reason: it cannot be
// read, is too big, holds binary data, or has a line longer than maxLineLength.
class FileRefused : public AppError {
public:
    using AppError::AppError;
};

// The lines of an exchange file one at a time, with the checks and the decoding of readLines (the
// same lines, the same refusals): the bytes are held once and each line decoded when it is reached, so
// that a long file is read in bounded batches. Throws FileRefused, from the constructor for the whole
// file, from next() for a line too long.
class LineReader {
public:
    explicit LineReader(const QString& path);
    // The next line; false after the last one.
    bool next(QString& line);
    // Back to the first line.
    void rewind();
    // The bytes of the file, as read.
    qint64 size() const { return bytes_.size(); }

private:
    enum class Mode { Utf8, Windows1252, Decoded };
    QByteArray bytes_;
    Mode mode_ = Mode::Utf8;
    qsizetype bodyStart_ = 0, pos_ = 0;
    QStringList decoded_; // a UTF-16 file, decoded whole
    qsizetype index_ = 0;
};

// Reads a whole exchange file into its lines; throws FileRefused.
QStringList readLines(const QString& path);
// The checks of readLines on bytes already in memory (no file name in the message).
QStringList linesOf(const QByteArray& bytes);

} // namespace TextCodec
