// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exchange/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace TextCodec {

namespace {

// Windows-1252 bytes 0x80..0x9F; the five bytes the code page leaves undefined stand for the C1
// control of the same value, as the usual decoders read them.
constexpr char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                               0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                               0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                               0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

int windows1252Byte(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return c;
    }
    for (int i = 0; i < 32; ++i) {
        if (high[i] == c) {
            return 0x80 + i;
        }
    }
    return -1;
}

QString decodeWindows1252(const QByteArray& bytes) {
    QString s(bytes.size(), Qt::Uninitialized);
    QChar* out = s.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = QChar(b >= 0x80 && b < 0xA0 ? high[b - 0x80] : char16_t(b));
    }
    return s;
}

// Binary data, not text: a NUL byte, or many control characters other than tab and line ends in the
// first block (a text file of any code page has next to none).
bool looksBinary(const QByteArray& bytes) {
    if (bytes.contains('\0')) {
        return true;
    }
    const qsizetype n = std::min<qsizetype>(bytes.size(), 65536);
    qsizetype controls = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != 0x0C && b != 0x1A) {
            ++controls;
        }
    }
    return controls * 100 > n;
}

[[noreturn]] void refuseLongLine(qsizetype number) {
    throw FileRefused(QStringLiteral("La ligne %1 du fichier compte plus de %2 caractères : "
                                     "ce n'est pas un fichier d'opérations.")
                          .arg(number)
                          .arg(maxLineLength));
}

} // namespace

QString decode(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        return d(bytes.mid(2));
    }
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    const QByteArray body = bom ? bytes.mid(3) : bytes;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(body);
    if (!utf8.hasError()) {
        return text;
    }
    return decodeWindows1252(body);
}

char* writeWindows1252(char* out, QStringView text, qint64& unmappable) {
    const qsizetype n = text.size();
    char* p = out;
    const QChar* in = text.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i].unicode();
        if (c < 0x80) {
            *p++ = static_cast<char>(c);
            continue;
        }
        const int b = windows1252Byte(c);
        if (b >= 0) {
            *p++ = static_cast<char>(b);
            continue;
        }
        // A character outside the code page, a surrogate pair standing for one character.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(in[i + 1].unicode())) {
            ++i;
        }
        *p++ = '?';
        ++unmappable;
    }
    return p;
}

void appendWindows1252(QByteArray& out, QStringView text, qint64& unmappable) {
    const qsizetype start = out.size();
    // One byte per character at most: written through a pointer, the size set once at the end.
    out.resize(start + text.size());
    char* end = writeWindows1252(out.data() + start, text, unmappable);
    out.resize(end - out.constData());
}

char* writeWindows1252Utf8(char* out, QByteArrayView utf8, qint64& unmappable) {
    const qsizetype n = utf8.size();
    char* p = out;
    const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto continuation = [](unsigned char b) { return (b & 0xC0) == 0x80; };
    qint64 missing = 0;
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = in[i];
        if (b < 0x80) {
            *p++ = static_cast<char>(b);
            ++i;
            continue;
        }
        char16_t c = 0;
        if (b >= 0xC2 && b <= 0xDF && i + 1 < n && continuation(in[i + 1])) {
            // The accented letters, the C1 controls, œ, Š...
            c = static_cast<char16_t>((b & 0x1F) << 6 | (in[i + 1] & 0x3F));
            i += 2;
        } else if (b == 0xE2 && i + 2 < n && continuation(in[i + 1]) && continuation(in[i + 2])) {
            // €, the typographic quotes and dashes, the narrow no-break space...
            c = static_cast<char16_t>(0x2000 | (in[i + 1] & 0x3F) << 6 | (in[i + 2] & 0x3F));
            i += 3;
        } else {
            // Other scripts, four-byte characters, a byte-order mark (which the QString form drops at
            // the start), invalid bytes.
            return nullptr;
        }
        const int w = windows1252Byte(c);
        if (w >= 0) {
            *p++ = static_cast<char>(w);
        } else {
            *p++ = '?';
            ++missing;
        }
    }
    unmappable += missing;
    return p;
}

QByteArray encodeWindows1252(QStringView text, qint64* unmappable) {
    QByteArray out;
    out.reserve(text.size());
    qint64 missing = 0;
    appendWindows1252(out, text, missing);
    if (unmappable) {
        *unmappable = missing;
    }
    return out;
}

QStringList splitLines(const QString& text) {
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == '\n' || c == '\r') {
            lines.append(text.mid(start, i - start));
            if (c == '\r' && i + 1 < n && text[i + 1] == '\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    if (start < n) {
        lines.append(text.mid(start));
    }
    return lines;
}

QStringList linesOf(const QByteArray& bytes) {
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (!utf16 && looksBinary(bytes)) {
        throw FileRefused(
            QStringLiteral("Ce fichier contient des données binaires : ce n'est pas un fichier texte."));
    }
    QStringList all = splitLines(decode(bytes));
    // The decoded text of a UTF-16 file is checked the same way as bytes would be.
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all[i].size() > maxLineLength) {
            refuseLongLine(i + 1);
        }
        if (utf16 && all[i].contains(QChar(0))) {
            throw FileRefused(
                QStringLiteral("Ce fichier contient des données binaires : ce n'est pas un fichier texte."));
        }
    }
    return all;
}

namespace {

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        throw FileRefused(QStringLiteral("Impossible de lire le fichier %1 : %2").arg(path, f.errorString()));
    }
    if (f.size() > maxFileBytes) {
        throw FileRefused(
            QStringLiteral("Le fichier %1 est trop volumineux (%2 Mo) pour un fichier d'opérations.")
                .arg(path)
                .arg(f.size() / (1024 * 1024)));
    }
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        throw FileRefused(QStringLiteral("Impossible de lire le fichier %1 : %2").arg(path, f.errorString()));
    }
    return bytes;
}

} // namespace

QStringList readLines(const QString& path) {
    return linesOf(fileBytes(path));
}

LineReader::LineReader(const QString& path) : bytes_(fileBytes(path)) {
    if (bytes_.startsWith("\xFF\xFE") || bytes_.startsWith("\xFE\xFF")) {
        // UTF-16 is rare in bank files: decoded whole, with the checks of linesOf.
        decoded_ = linesOf(bytes_);
        bytes_.clear();
        mode_ = Mode::Decoded;
        return;
    }
    if (looksBinary(bytes_)) {
        throw FileRefused(
            QStringLiteral("Ce fichier contient des données binaires : ce n'est pas un fichier texte."));
    }
    bodyStart_ = bytes_.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    // UTF-8 when the whole body is, as decode() says; checked by blocks so that no decoded copy of
    // the file is ever held.
    QStringDecoder utf8(QStringDecoder::Utf8);
    constexpr qsizetype block = 1 << 20;
    for (qsizetype at = bodyStart_; at < bytes_.size() && !utf8.hasError(); at += block) {
        const QString part = utf8(QByteArrayView(bytes_.constData() + at, std::min(block, bytes_.size() - at)));
        Q_UNUSED(part);
    }
    // A sequence cut at the end of the file is an error too.
    if (!utf8.hasError()) {
        const QString rest = utf8(QByteArrayView());
        Q_UNUSED(rest);
    }
    mode_ = utf8.hasError() ? Mode::Windows1252 : Mode::Utf8;
    pos_ = bodyStart_;
}

void LineReader::rewind() {
    pos_ = bodyStart_;
    index_ = 0;
}

bool LineReader::next(QString& line) {
    if (mode_ == Mode::Decoded) {
        if (index_ >= decoded_.size()) {
            return false;
        }
        line = decoded_[index_++];
        return true;
    }
    const qsizetype n = bytes_.size();
    if (pos_ >= n) {
        return false;
    }
    const char* data = bytes_.constData();
    qsizetype end = pos_;
    while (end < n && data[end] != '\n' && data[end] != '\r') {
        ++end;
    }
    const QByteArrayView slice(data + pos_, end - pos_);
    line = mode_ == Mode::Utf8 ? QString::fromUtf8(slice) : decodeWindows1252(slice.toByteArray());
    pos_ = end < n && data[end] == '\r' && end + 1 < n && data[end + 1] == '\n' ? end + 2 : end + 1;
    ++index_;
    if (line.size() > maxLineLength) {
        refuseLongLine(index_);
    }
    return true;
}

} // namespace TextCodec
