// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "legacyimport/XmlInput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <zlib.h>

#include <cmath>
#include <vector>

namespace legacy {

namespace {

QString quoted(const QString& s) {
    return QStringLiteral("« %1 »").arg(s);
}

} // namespace

QByteArray readFileBytes(const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    QFileInfo info(path);
    if (!info.exists()) {
        throw LegacyError(QStringLiteral("Le fichier %1 est introuvable.").arg(quoted(shown)));
    }
    if (!info.isFile()) {
        throw LegacyError(QStringLiteral("%1 n'est pas un fichier.").arg(quoted(shown)));
    }
    if (info.size() > maxFileSize) {
        throw LegacyError(QStringLiteral("Le fichier %1 est trop volumineux pour être un fichier de comptes "
                                         "(%2 Mo).")
                              .arg(quoted(shown))
                              .arg(info.size() / (1024 * 1024)));
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        throw LegacyError(
            QStringLiteral("Impossible de lire le fichier %1 : %2.").arg(quoted(shown), f.errorString()));
    }
    // A file that grows while it is read is cut at the limit and refused below.
    QByteArray bytes = f.read(maxFileSize + 1);
    if (bytes.isEmpty()) {
        throw LegacyError(QStringLiteral("Le fichier %1 est vide.").arg(quoted(shown)));
    }
    if (bytes.size() > maxFileSize) {
        throw LegacyError(QStringLiteral("Le fichier %1 est trop volumineux pour être un fichier de comptes.")
                              .arg(quoted(shown)));
    }
    // Grisbi compresses its file when the user asks it to.
    if (bytes.startsWith("\x1F\x8B")) {
        bytes = inflateGzip(bytes, maxFileSize);
    }
    return bytes;
}

QByteArray inflateGzip(const QByteArray& packed, qint64 limit) {
    z_stream z{};
    // 16 + MAX_WBITS: the gzip wrapper, checked with its trailer.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) {
        throw LegacyError(QStringLiteral("La mémoire manque pour décompresser le fichier."));
    }
    struct End {
        z_stream& z;
        ~End() { inflateEnd(&z); }
    } end{z};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    z.avail_in = static_cast<uInt>(packed.size());
    QByteArray out;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(buffer.data());
        z.avail_out = static_cast<uInt>(buffer.size());
        const int rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            throw LegacyError(QStringLiteral("Le fichier est compressé (gzip) mais ses données compressées sont "
                                             "endommagées ou incomplètes."));
        }
        out.append(buffer.data(), static_cast<qsizetype>(buffer.size() - z.avail_out));
        // A few kilobytes may unfold into gigabytes: the text is bounded as a plain file is.
        if (out.size() > limit) {
            throw LegacyError(QStringLiteral("Le fichier compressé est trop volumineux une fois décompressé pour "
                                             "être un fichier de comptes."));
        }
        if (rc == Z_STREAM_END) {
            break;
        }
    }
    if (out.isEmpty()) {
        throw LegacyError(QStringLiteral("Le fichier compressé est vide."));
    }
    return out;
}

bool XmlDocument::startsWith(const char* ascii) const {
    return text.isNull() ? bytes.startsWith(ascii) : text.startsWith(QLatin1String(ascii));
}

XmlDocument decodeXml(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        return {{}, QString::fromUtf8(bytes.mid(3))};
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return {{}, utf16(bytes.mid(2))};
    }
    // The declaration is ASCII in every encoding these programs write.
    static const QRegularExpression declared(
        QStringLiteral(R"(^\s*<\?xml[^>]*\bencoding\s*=\s*["']([A-Za-z0-9._:-]+)["'])"));
    const QRegularExpressionMatch m = declared.match(QString::fromLatin1(bytes.left(256)));
    const QString encoding = m.hasMatch() ? m.captured(1) : QString();
    if (!encoding.isEmpty() && encoding.compare(QLatin1String("utf-8"), Qt::CaseInsensitive) != 0 &&
        encoding.compare(QLatin1String("utf8"), Qt::CaseInsensitive) != 0) {
        QStringDecoder declaredDecoder(encoding.toLatin1().constData());
        if (!declaredDecoder.isValid()) {
            throw LegacyError(QStringLiteral("Le fichier déclare l'encodage %1, que ce programme ne sait pas "
                                             "lire.")
                                  .arg(quoted(encoding)));
        }
        // The reader decodes by the declaration itself.
        return {bytes, {}};
    }
    if (QByteArrayView(bytes).isValidUtf8()) {
        return {bytes, {}};
    }
    QStringDecoder ansi("windows-1252");
    return {{}, ansi(bytes)};
}

namespace {

// What a light scan of the markup found: the first element past a bound, or the end of the document.
struct XmlShape {
    enum class Problem { None, Attributes, Depth } problem = Problem::None;
    qint64 line = 1;
    QString firstName; // the name of the first start tag
    bool firstTooWide = false;
};

bool isNameChar(char16_t c) {
    return !(c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'/' || c == u'>' || c == u'=' ||
             c == u'"' || c == u'\'' || c == u'<');
}

// Counts attributes and depth over the markup only: text, comments, CDATA sections, processing
// instructions and the document type are skipped, quoted values are not read. The XML reader that follows
// still decides whether the document is well formed; this scan only has to be right on the files it lets
// through, and errs on a malformed one by refusing it or by leaving it to the reader.
template <typename Ch>
XmlShape scanShape(const Ch* p, qsizetype n, bool firstOnly) {
    XmlShape shape;
    int depth = 0;
    qsizetype i = 0;
    auto at = [&](qsizetype k) -> char16_t { return k < n ? static_cast<char16_t>(p[k]) : u'\0'; };
    auto startsAt = [&](qsizetype k, const char* s) {
        for (; *s; ++s, ++k) {
            if (at(k) != static_cast<char16_t>(*s)) {
                return false;
            }
        }
        return true;
    };
    // Moves past the next occurrence of `end`, counting lines.
    auto skipPast = [&](const char* end) {
        while (i < n && !startsAt(i, end)) {
            shape.line += at(i) == u'\n' ? 1 : 0;
            ++i;
        }
        i += static_cast<qsizetype>(qstrlen(end));
    };
    while (i < n) {
        const char16_t c = at(i);
        if (c == u'\n') {
            ++shape.line;
        }
        if (c != u'<') {
            ++i;
            continue;
        }
        if (startsAt(i, "<!--")) {
            i += 4;
            skipPast("-->");
        } else if (startsAt(i, "<![CDATA[")) {
            i += 9;
            skipPast("]]>");
        } else if (startsAt(i, "<?")) {
            i += 2;
            skipPast("?>");
        } else if (startsAt(i, "<!")) {
            // A document type, its internal subset in brackets, quoted texts inside it.
            int brackets = 0;
            char16_t quote = 0;
            for (++i; i < n; ++i) {
                const char16_t d = at(i);
                shape.line += d == u'\n' ? 1 : 0;
                if (quote) {
                    quote = d == quote ? 0 : quote;
                } else if (d == u'"' || d == u'\'') {
                    quote = d;
                } else if (d == u'[') {
                    ++brackets;
                } else if (d == u']') {
                    --brackets;
                } else if (d == u'>' && brackets <= 0) {
                    ++i;
                    break;
                }
            }
        } else if (at(i + 1) == u'/') {
            --depth;
            i += 2;
            skipPast(">");
        } else {
            const qint64 line = shape.line;
            qsizetype k = i + 1;
            while (k < n && isNameChar(at(k))) {
                ++k;
            }
            const bool first = shape.firstName.isNull();
            if (first) {
                QString name;
                for (qsizetype j = i + 1; j < k; ++j) {
                    name += QChar(at(j));
                }
                shape.firstName = name.isNull() ? QString(QLatin1String("")) : name;
            }
            int attributes = 0;
            bool empty = false;
            char16_t quote = 0;
            for (; k < n; ++k) {
                const char16_t d = at(k);
                shape.line += d == u'\n' ? 1 : 0;
                if (quote) {
                    quote = d == quote ? 0 : quote;
                } else if (d == u'"' || d == u'\'') {
                    quote = d;
                } else if (d == u'=') {
                    ++attributes;
                } else if (d == u'>') {
                    empty = at(k - 1) == u'/';
                    ++k;
                    break;
                }
            }
            i = k;
            if (attributes > maxAttributes) {
                shape.problem = XmlShape::Problem::Attributes;
                shape.line = line;
                shape.firstTooWide = first;
                return shape;
            }
            if (!empty && ++depth > maxDepth) {
                shape.problem = XmlShape::Problem::Depth;
                shape.line = line;
                return shape;
            }
            if (firstOnly) {
                return shape;
            }
        }
    }
    return shape;
}

XmlShape scanShape(const XmlDocument& document, bool firstOnly) {
    if (document.text.isNull()) {
        return scanShape(document.bytes.constData(), document.bytes.size(), firstOnly);
    }
    return scanShape(reinterpret_cast<const char16_t*>(document.text.utf16()), document.text.size(), firstOnly);
}

} // namespace

void checkXmlBounds(const XmlDocument& document, const QString& programName, const QString& extension) {
    const XmlShape shape = scanShape(document, false);
    if (shape.problem == XmlShape::Problem::None) {
        return;
    }
    const QString what =
        shape.problem == XmlShape::Problem::Attributes
            ? QStringLiteral("un élément porte plus de %1 attributs, ce qu'aucun fichier de comptes ne fait")
                  .arg(maxAttributes)
            : QStringLiteral("les éléments sont imbriqués sur plus de %1 niveaux, ce qu'aucun fichier de comptes "
                             "ne fait")
                  .arg(maxDepth);
    throw LegacyError(QStringLiteral("Le fichier %1 (%2) est endommagé, ligne %3 : %4.")
                          .arg(programName, extension)
                          .arg(shape.line)
                          .arg(what));
}

QString rootElementName(const XmlDocument& document) {
    // A first element too wide for the reader is named from the scan: the format's reader then refuses it.
    const XmlShape first = scanShape(document, true);
    if (first.firstTooWide) {
        return first.firstName;
    }
    QXmlStreamReader xml;
    if (document.text.isNull()) {
        xml.addData(document.bytes);
    } else {
        xml.addData(document.text);
    }
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            return xml.name().toString();
        }
    }
    return {};
}

XmlInput::XmlInput(const XmlDocument& document, QString programName, QString extension)
    : program_(std::move(programName)), extension_(std::move(extension)) {
    if (document.text.isNull()) {
        xml.addData(document.bytes);
    } else {
        xml.addData(document.text);
    }
    // Entities declared inside the file expand into a bounded text only.
    xml.setEntityExpansionLimit(4096);
    checkXmlBounds(document, program_, extension_);
}

QString XmlInput::readRoot() {
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            depth_ = 1;
            attributes_ = xml.attributes();
            return xml.name().toString();
        }
    }
    return {};
}

bool XmlInput::nextRecord() {
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth_;
            if (depth_ == 2) {
                attributes_ = xml.attributes();
                return true;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth_;
            break;
        default:
            break;
        }
    }
    if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
        damaged(QStringLiteral("le fichier s'arrête avant sa fin, il est incomplet"));
    }
    if (xml.hasError()) {
        // The reader's own words, in English, say what it met.
        damaged(QStringLiteral("le contenu XML est mal formé (%1)").arg(xml.errorString()));
    }
    return false;
}

QString XmlInput::text(const char* attribute) const {
    const QStringView v = attributes_.value(QLatin1String(attribute));
    if (v == QLatin1String("(null)")) {
        return {};
    }
    return v.toString();
}

bool XmlInput::has(const char* attribute) const {
    return attributes_.hasAttribute(QLatin1String(attribute));
}

qint64 XmlInput::integer(const char* attribute, qint64 otherwise) const {
    const QStringView v = attributes_.value(QLatin1String(attribute)).trimmed();
    if (v.isEmpty() || v == QLatin1String("(null)")) {
        return otherwise;
    }
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (!ok) {
        damaged(QStringLiteral("l'attribut %1 devrait être un nombre entier, il vaut %2")
                    .arg(QLatin1String(attribute), quoted(v.toString())));
    }
    return n;
}

double XmlInput::amount(const char* attribute, double otherwise) const {
    const QStringView v = attributes_.value(QLatin1String(attribute)).trimmed();
    if (v.isEmpty() || v == QLatin1String("(null)")) {
        return otherwise;
    }
    double value = 0;
    if (!parseAmount(v, &value)) {
        damaged(QStringLiteral("l'attribut %1 devrait être un montant, il vaut %2")
                    .arg(QLatin1String(attribute), quoted(v.toString())));
    }
    return value;
}

void XmlInput::damaged(const QString& what) const {
    throw LegacyError(QStringLiteral("Le fichier %1 (%2) est endommagé, ligne %3 : %4.")
                          .arg(program_, extension_)
                          .arg(xml.lineNumber())
                          .arg(what));
}

void XmlInput::notThisFormat(const QString& what) const {
    throw LegacyError(
        QStringLiteral("Ce fichier n'est pas un fichier %1 (%2) : %3.").arg(program_, extension_, what));
}

bool plausibleAmount(double value) {
    return std::isfinite(value) && std::fabs(value) <= maxAmount;
}

bool parseAmount(QStringView text, double* value) {
    // Grisbi 0.6 wrote its amounts in the user's locale: "-1 234,50" in French, "1.234,50" in German.
    QString s;
    s.reserve(text.size());
    for (const QChar c : text.trimmed()) {
        if (c != QLatin1Char(' ') && c != QChar(0x00A0) && c != QChar(0x202F) && c != QLatin1Char('\'')) {
            s += c;
        }
    }
    const qsizetype comma = s.lastIndexOf(QLatin1Char(',')), dot = s.lastIndexOf(QLatin1Char('.'));
    if (comma >= 0 && dot >= 0) {
        // The last of the two marks the decimals, the other groups the thousands.
        s.remove(comma > dot ? QLatin1Char('.') : QLatin1Char(','));
    }
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || !plausibleAmount(v)) {
        return false;
    }
    *value = v;
    return true;
}

} // namespace legacy
