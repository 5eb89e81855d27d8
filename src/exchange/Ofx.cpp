// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exchange/Ofx.h"

#include "exchange/XmlBounds.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

// The file is read here rather than through libofx: libofx turns DTPOSTED into a time_t through the
// zone it gives ("20010312225109.000[-5:EST]" becomes 13 March in Paris) and fixes date-only values at
// noon UTC, so the calendar date the bank wrote cannot be had back from it; that shifted day is the
// fault users meet in the programs built on it. OFX 1.x is SGML with open leaf tags, which a small
// tolerant reader of our own handles as well as OFX 2's XML.
namespace Ofx {

namespace {

using Statement::StatementError;

constexpr int maxNesting = 64;        // aggregates open at once
constexpr int maxTagLength = 256;     // "<STMTTRN>": a real tag is a few letters
constexpr int maxValueLength = 65536; // one leaf's text
constexpr qsizetype headerWindow = 4096; // the stray bytes tolerated before the header

[[noreturn]] void refuse(qint64 line, const QString& what) {
    throw StatementError(QStringLiteral("Le fichier OFX est refusé à la ligne %1 : %2. Rien n'a été importé.")
                             .arg(line)
                             .arg(what));
}

// Where the OFX content starts: the SGML header, the XML declaration or the <OFX> element, after stray
// bytes (a byte-order mark, a blank line, a character a bank's site left before the header).
qsizetype startOf(const QByteArray& bytes) {
    const QByteArray head = bytes.left(headerWindow);
    qsizetype best = -1;
    for (const char* mark : {"OFXHEADER", "<?xml", "<?XML", "<OFX>", "<ofx>", "<OFX "}) {
        const qsizetype at = head.indexOf(mark);
        if (at >= 0 && (best < 0 || at < best)) {
            best = at;
        }
    }
    return best;
}

bool validUtf8(QByteArrayView bytes, bool* multibyte) {
    *multibyte = std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes); // decoded on conversion: the error flag follows it
    Q_UNUSED(text);
    return !utf8.hasError();
}

struct Header {
    bool xml = false;
    QString charset; // as the header names it, upper case: "1252", "ISO-8859-1", "UTF-8", "NONE"...
    qsizetype bodyStart = 0; // the first '<' of the content
};

Header readHeader(const QByteArray& bytes, qsizetype start) {
    Header h;
    h.bodyStart = bytes.indexOf('<', start);
    if (h.bodyStart < 0) {
        refuse(1, QStringLiteral("aucune balise OFX"));
    }
    if (bytes.mid(h.bodyStart, 5).toLower() == "<?xml") {
        h.xml = true;
        const qsizetype end = bytes.indexOf("?>", h.bodyStart);
        static const QRegularExpression encoding(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']+)[\"']"));
        const auto m = encoding.match(QString::fromLatin1(bytes.mid(h.bodyStart, end < 0 ? 200 : end - h.bodyStart)));
        h.charset = m.hasMatch() ? m.captured(1).toUpper() : QStringLiteral("UTF-8");
        return h;
    }
    // "KEY:VALUE" lines: ENCODING says UTF-8 for the newer files, CHARSET the code page for the others.
    QString encoding;
    for (const QByteArray& raw : bytes.mid(start, h.bodyStart - start).split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon <= 0) {
            continue;
        }
        const QString key = line.left(colon).trimmed().toUpper(), value = line.mid(colon + 1).trimmed().toUpper();
        if (key == QLatin1String("ENCODING")) {
            encoding = value;
        } else if (key == QLatin1String("CHARSET")) {
            h.charset = value;
        }
    }
    if (encoding == QLatin1String("UTF-8") || encoding == QLatin1String("UTF8")) {
        h.charset = QStringLiteral("UTF-8");
    }
    return h;
}

QString decodeBody(const QByteArray& bytes, const Header& h, QStringList& warnings) {
    const QByteArrayView body(bytes.constData() + h.bodyStart, bytes.size() - h.bodyStart);
    // Plain ASCII reads the same in every charset a header names: no decoder, no validity check.
    if (std::all_of(body.begin(), body.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return QString::fromLatin1(body);
    }
    bool multibyte = false;
    const bool utf8 = validUtf8(body, &multibyte);
    const bool saysUtf8 = h.charset.contains(QLatin1String("UTF-8")) || h.charset == QLatin1String("UTF8") ||
                          h.charset == QLatin1String("CSUNICODE");
    if (saysUtf8 ? utf8 : (utf8 && multibyte)) {
        if (!saysUtf8) {
            warnings << QStringLiteral("L'en-tête du fichier annonce le jeu de caractères « %1 », mais le texte est "
                                       "en UTF-8 : il a été lu en UTF-8.")
                            .arg(h.charset.isEmpty() ? QStringLiteral("?") : h.charset);
        }
        return QString::fromUtf8(body);
    }
    if (saysUtf8) {
        warnings << QStringLiteral("L'en-tête du fichier annonce UTF-8, mais le texte n'en est pas : il a été lu "
                                   "en Windows-1252.");
    }
    // 1252, ISO-8859-1 and the rest: Windows-1252 reads Latin-1's letters the same and gives the euro
    // sign and the typographic quotes that banks labelled 8859-1 still send.
    QStringDecoder cp1252("windows-1252");
    return cp1252.decode(body);
}

QString unescape(QStringView text) {
    if (!text.contains(QLatin1Char('&'))) {
        return text.toString();
    }
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            const qsizetype semi = text.indexOf(QLatin1Char(';'), i);
            if (semi > i && semi - i <= 10) {
                const QStringView name = text.mid(i + 1, semi - i - 1);
                QString rep;
                if (name == u"amp") rep = QStringLiteral("&");
                else if (name == u"lt") rep = QStringLiteral("<");
                else if (name == u"gt") rep = QStringLiteral(">");
                else if (name == u"quot") rep = QStringLiteral("\"");
                else if (name == u"apos") rep = QStringLiteral("'");
                else if (name.startsWith(u'#')) {
                    bool ok = false;
                    const uint code = name.startsWith(u"#x") || name.startsWith(u"#X") ? name.mid(2).toUInt(&ok, 16)
                                                                                      : name.mid(1).toUInt(&ok, 10);
                    if (ok && code > 0 && code < 0x110000 && (code < 0xD800 || code > 0xDFFF)) {
                        const char32_t c = code;
                        rep = QString::fromUcs4(&c, 1);
                    }
                }
                if (!rep.isEmpty()) {
                    out += rep;
                    i = semi;
                    continue;
                }
            }
        }
        out += text[i];
    }
    return out;
}

// "20010312", "20010312225109.000[-5:EST]": the calendar date as written; the time and the zone say
// when in that day, never which day.
QDate ofxDate(const QString& v) {
    if (v.size() < 8) {
        return {};
    }
    for (int i = 0; i < 8; ++i) {
        if (!v[i].isDigit()) {
            return {};
        }
    }
    const QDate d(v.left(4).toInt(), v.mid(4, 2).toInt(), v.mid(6, 2).toInt());
    return d.isValid() && d.year() >= 1900 && d.year() <= 2099 ? d : QDate();
}

// TRNAMT: "-12.50", "+5", "1234,56" (French banks write the comma OFX allows); nothing else.
std::optional<double> ofxAmount(QString v) {
    v.remove(QLatin1Char(' '));
    v.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression form(QStringLiteral("^[+-]?(\\d{1,15}(\\.\\d{0,6})?|\\.\\d{1,6})$"));
    if (!form.match(v).hasMatch()) {
        return std::nullopt;
    }
    return v.toDouble();
}

class Reader {
public:
    Reader(const QString& text, Statement::File& file, qint64 firstLine)
        : s_(text), file_(file), line_(firstLine), tagLine_(firstLine) {}

    void run() {
        qsizetype i = 0;
        const qsizetype n = s_.size();
        while (i < n) {
            const qsizetype lt = s_.indexOf(QLatin1Char('<'), i);
            if (lt < 0) {
                break;
            }
            countLines(i, lt);
            Tag tag;
            const qsizetype after = readTag(lt, tag);
            if (after < 0) {
                break; // a last tag without its '>': the file ends there
            }
            i = after;
            if (tag.skip) {
                continue;
            }
            if (tag.closing) {
                close(tag.name);
                continue;
            }
            sawOfx_ = sawOfx_ || tag.name == u"OFX";
            if (tag.selfClosing) {
                leaf(tag.name, QString(), tagLine_);
                continue;
            }
            // The text up to the next tag: a leaf's value when there is any, else an aggregate opens
            // (or an empty leaf, when its own end tag follows at once).
            qsizetype next = s_.indexOf(QLatin1Char('<'), i);
            if (next < 0) {
                next = n;
            }
            const QStringView text = QStringView(s_).mid(i, next - i).trimmed();
            if (!text.isEmpty()) {
                if (text.size() > maxValueLength) {
                    refuse(line_, QStringLiteral("la valeur de <%1> dépasse %2 caractères").arg(tag.name).arg(maxValueLength));
                }
                const qint64 at = line_;
                countLines(i, next);
                leaf(tag.name, unescape(text), at);
                i = skipEndTag(next, tag.name);
                continue;
            }
            if (skipEndTag(next, tag.name) != next) {
                countLines(i, next);
                leaf(tag.name, QString(), tagLine_);
                i = skipEndTag(next, tag.name);
                continue;
            }
            open(tag.name);
        }
        if (inTransaction_) {
            finishLine();
        }
        if (!sawOfx_) {
            refuse(line_, QStringLiteral("l'élément <OFX> manque"));
        }
    }

private:
    struct Tag {
        QString name;
        bool closing = false, selfClosing = false, skip = false;
    };

    void countLines(qsizetype from, qsizetype to) {
        line_ += std::count(s_.constData() + from, s_.constData() + to, QChar(u'\n'));
    }

    qsizetype readTag(qsizetype lt, Tag& tag) {
        tagLine_ = line_;
        const qsizetype gt = s_.indexOf(QLatin1Char('>'), lt);
        if (gt < 0) {
            return -1;
        }
        const QStringView inner = QStringView(s_).mid(lt + 1, gt - lt - 1);
        countLines(lt, gt);
        if (inner.startsWith(u'?') || inner.startsWith(u'!')) {
            tag.skip = true; // the XML declaration, the <?OFX ...?> header, a comment
            return gt + 1;
        }
        if (inner.size() > maxTagLength) {
            refuse(tagLine_, QStringLiteral("une balise dépasse %1 caractères").arg(maxTagLength));
        }
        QStringView name = inner.trimmed();
        if (name.startsWith(u'/')) {
            tag.closing = true;
            name = name.mid(1);
        }
        if (name.endsWith(u'/')) {
            tag.selfClosing = true;
            name.chop(1);
        }
        qsizetype end = 0;
        while (end < name.size() && !name[end].isSpace()) {
            ++end;
        }
        tag.name = name.left(end).toString().toUpper();
        if (tag.name.isEmpty()) {
            tag.skip = true;
        }
        return gt + 1;
    }

    // Past "</NAME>" when it stands at pos, else pos.
    qsizetype skipEndTag(qsizetype pos, const QString& name) const {
        if (pos + 2 + name.size() >= s_.size() + 1 || s_[pos] != u'<' || pos + 1 >= s_.size() || s_[pos + 1] != u'/') {
            return pos;
        }
        const qsizetype gt = s_.indexOf(QLatin1Char('>'), pos);
        if (gt < 0 || QStringView(s_).mid(pos + 2, gt - pos - 2).trimmed().compare(name, Qt::CaseInsensitive) != 0) {
            return pos;
        }
        return gt + 1;
    }

    bool within(const char16_t* name) const {
        return std::any_of(stack_.begin(), stack_.end(), [&](const QString& s) { return s == name; });
    }

    // Where the open aggregates stand, read again whenever the stack changes: every leaf asks, and
    // leaves are most of a file.
    void placed() {
        inTransactionTag_ = within(u"STMTTRN");
        inPayee_ = inTransactionTag_ && within(u"PAYEE");
        inAccountFrom_ = within(u"BANKACCTFROM") || within(u"CCACCTFROM");
        inLedgerBalance_ = within(u"LEDGERBAL");
        inStatement_ = within(u"STMTRS") || within(u"CCSTMTRS");
    }

    void open(const QString& name) {
        if (name == u"STMTTRN") {
            if (inTransaction_) {
                finishLine(); // the previous one was never closed
                while (!stack_.empty() && stack_.back() != u"STMTTRN") {
                    stack_.pop_back();
                }
                if (!stack_.empty()) {
                    stack_.pop_back();
                }
                placed();
            }
            startLine();
        } else if (name == u"STMTRS" || name == u"CCSTMTRS") {
            file_.accounts.emplace_back();
            file_.accounts.back().card = name == u"CCSTMTRS";
        }
        if (stack_.size() >= maxNesting) {
            refuse(tagLine_, QStringLiteral("les éléments s'imbriquent à plus de %1 niveaux").arg(maxNesting));
        }
        stack_.push_back(name);
        placed();
    }

    void close(const QString& name) {
        const auto it = std::find(stack_.rbegin(), stack_.rend(), name);
        if (it == stack_.rend()) {
            return; // the end of a leaf already read, or of nothing open
        }
        const size_t keep = static_cast<size_t>(stack_.rend() - it) - 1;
        for (size_t k = stack_.size(); k > keep; --k) {
            if (stack_[k - 1] == u"STMTTRN" && inTransaction_) {
                finishLine();
            }
        }
        stack_.resize(keep);
        placed();
    }

    Statement::Account& account() {
        if (file_.accounts.empty()) {
            file_.accounts.emplace_back();
        }
        return file_.accounts.back();
    }

    void startLine() {
        inTransaction_ = true;
        line = {};
        line.sourceLine = static_cast<int>(std::min<qint64>(tagLine_, INT_MAX));
        dateText_.clear();
        amountText_.clear();
        name_.clear();
        payee_.clear();
    }

    void leaf(const QString& name, const QString& value, qint64 at) {
        if (inTransaction_ && inTransactionTag_) {
            if (name == u"TRNTYPE") line.type = value.toUpper();
            else if (name == u"DTPOSTED") dateText_ = value;
            else if (name == u"DTAVAIL") line.valueDate = ofxDate(value);
            else if (name == u"TRNAMT") amountText_ = value;
            else if (name == u"FITID") line.bankReference = value;
            else if (name == u"CHECKNUM") line.chequeNumber = value;
            else if (name == u"REFNUM" && line.chequeNumber.isEmpty()) line.chequeNumber = value;
            else if (name == u"NAME") (inPayee_ ? payee_ : name_) = value;
            else if (name == u"MEMO") line.memo = value;
            return;
        }
        if (inAccountFrom_) {
            Statement::Account& a = account();
            if (name == u"BANKID") a.bankCode = value;
            else if (name == u"BRANCHID") a.branchCode = value;
            else if (name == u"ACCTID") a.accountNumber = value;
            return;
        }
        if (inLedgerBalance_) {
            Statement::Account& a = account();
            if (name == u"BALAMT") {
                const auto amount = ofxAmount(value);
                if (amount) {
                    a.closing.known = true;
                    a.closing.amount = *amount;
                } else {
                    file_.warnings << QStringLiteral("ligne %1 : solde illisible « %2 »").arg(at).arg(value);
                }
            } else if (name == u"DTASOF") {
                a.closing.date = ofxDate(value);
            }
            return;
        }
        if (name == u"CURDEF" && inStatement_) {
            account().currency = value.toUpper();
        }
    }

    void finishLine() {
        inTransaction_ = false;
        line.label = !name_.isEmpty() ? name_ : payee_;
        if (line.label.isEmpty()) {
            line.label = std::exchange(line.memo, QString());
        }
        line.date = ofxDate(dateText_);
        const auto amount = ofxAmount(amountText_);
        if (!line.date.isValid()) {
            file_.unreadable.push_back({line.sourceLine, dateText_.isEmpty()
                                                              ? QStringLiteral("opération sans date (DTPOSTED)")
                                                              : QStringLiteral("date illisible « %1 »").arg(dateText_)});
            return;
        }
        if (!amount) {
            file_.unreadable.push_back({line.sourceLine, amountText_.isEmpty()
                                                              ? QStringLiteral("opération sans montant (TRNAMT)")
                                                              : QStringLiteral("montant illisible « %1 »").arg(amountText_)});
            return;
        }
        line.amount = *amount;
        account().lines.push_back(std::move(line));
    }

    const QString& s_;
    Statement::File& file_;
    qint64 line_, tagLine_;
    std::vector<QString> stack_;
    bool sawOfx_ = false;
    bool inTransaction_ = false;
    bool inTransactionTag_ = false, inPayee_ = false, inAccountFrom_ = false, inLedgerBalance_ = false,
         inStatement_ = false;
    Statement::Line line;
    QString dateText_, amountText_, name_, payee_;
};

} // namespace

bool looksLikeOfx(const QByteArray& bytes) {
    const qsizetype start = startOf(bytes);
    if (start < 0) {
        return false;
    }
    const QByteArray head = bytes.mid(start, headerWindow).toUpper();
    return head.startsWith("OFXHEADER") || head.contains("<?OFX") || head.contains("<OFX>") || head.contains("<OFX ");
}

Statement::File readOfx(const QByteArray& bytes) {
    Statement::File file;
    file.format = Statement::Format::Ofx;
    const qsizetype start = startOf(bytes);
    if (start < 0) {
        refuse(1, QStringLiteral("aucun en-tête OFX"));
    }
    const Header header = readHeader(bytes, start);
    if (header.xml) {
        XmlBounds::check(bytes.mid(header.bodyStart), QStringLiteral("OFX"));
    }
    const QString text = decodeBody(bytes, header, file.warnings);
    // Lines are named as an editor shows them: the header's lines come before the content.
    Reader reader(text, file, 1 + std::count(bytes.constData(), bytes.constData() + header.bodyStart, '\n'));
    reader.run();
    return file;
}

} // namespace Ofx
