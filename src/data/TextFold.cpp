// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/TextFold.h"

#include <QCollator>
#include <QLocale>

#include <sqlite3.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace TextFold {

QString fold(const QString& text) {
    bool ascii = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        return text.toLower();
    }
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const QChar::Category cat = c.category();
        if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing) {
            continue;
        }
        out += c;
    }
    // Folded after the marks are gone, then composed again so that what is left compares as one form.
    return out.toCaseFolded().normalized(QString::NormalizationForm_C);
}

QByteArray foldUtf8(const char* text, qsizetype size) {
    bool ascii = true;
    for (qsizetype i = 0; i < size; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (!ascii) {
        return fold(QString::fromUtf8(text, size)).toUtf8();
    }
    QByteArray out(text, size);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

namespace {

// fold() of each code point written with two UTF-8 bytes (U+0080 to U+07FF), made once from fold()
// itself so that the two never disagree. fold() works letter by letter there: what it drops (accents)
// or changes (case) never joins a neighbour, so a text's fold is its letters' folds one after another.
struct TwoByteFolds {
    struct Entry {
        unsigned char size = 0;
        char bytes[7] = {};
    };
    std::array<Entry, 0x800 - 0x80> entries{};
    TwoByteFolds() {
        for (char16_t cp = 0x80; cp < 0x800; ++cp) {
            const QByteArray f = fold(QString(QChar(cp))).toUtf8();
            Entry& e = entries[cp - 0x80];
            // No letter of that range folds to more than six bytes; a longer one (none today) would
            // take the general path.
            e.size = static_cast<unsigned char>(std::min<qsizetype>(f.size(), sizeof e.bytes));
            std::memcpy(e.bytes, f.constData(), e.size);
        }
    }
};

const TwoByteFolds& twoByteFolds() {
    static const TwoByteFolds folds;
    return folds;
}

// The fold of a text of ASCII and two-byte letters into out, its length into length (out only grows,
// and is reused from row to row), false (out undefined) at anything else: three- and four-byte letters, broken sequences. Those take foldUtf8().
bool foldShort(const char* text, qsizetype size, std::string& out, size_t& length) {
    // A two-byte letter folds to six bytes at most (longer ones go the general way).
    const size_t room = static_cast<size_t>(size) * 3;
    if (out.size() < room) {
        out.resize(room);
    }
    char* o = out.data();
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* const end = p + size;
    const TwoByteFolds* folds = nullptr;
    while (p < end) {
        const unsigned char c = *p++;
        if (c < 0x80) {
            *o++ = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
            continue;
        }
        if (c < 0xC2 || c > 0xDF || p == end || (*p & 0xC0) != 0x80) {
            return false;
        }
        if (!folds) {
            folds = &twoByteFolds();
        }
        const auto cp = static_cast<char16_t>(((c & 0x1F) << 6) | (*p++ & 0x3F));
        const TwoByteFolds::Entry& e = folds->entries[cp - 0x80];
        if (e.size >= sizeof e.bytes) {
            return false;
        }
        std::memcpy(o, e.bytes, e.size);
        o += e.size;
    }
    length = static_cast<size_t>(o - out.data());
    return true;
}

// A folded pattern cut at its "%": the first piece starts the text unless the pattern starts with
// "%", the last one ends it, the others come in order between.
struct Pattern {
    QByteArray whole;
    std::vector<std::string> pieces;
    bool wildcard = false;
    // Each row's fold, written over from row to row.
    mutable std::string buffer;

    explicit Pattern(const QByteArray& p) : whole(p), wildcard(p.contains('%')) {
        if (wildcard) {
            for (const QByteArray& piece : p.split('%')) {
                pieces.emplace_back(piece.constData(), static_cast<size_t>(piece.size()));
            }
        }
    }

    static constexpr size_t npos = static_cast<size_t>(-1);

    // Where piece starts in [t, t + n): a title is a few dozen bytes, where the first byte's memchr
    // and a compare beat a general search's set-up.
    static size_t find(const char* t, size_t n, const std::string& piece) {
        const size_t m = piece.size();
        if (m > n) {
            return npos;
        }
        const char first = piece.front();
        const char* p = t;
        const char* const last = t + (n - m);
        while (p <= last) {
            p = static_cast<const char*>(std::memchr(p, first, static_cast<size_t>(last - p) + 1));
            if (!p) {
                return npos;
            }
            if (std::memcmp(p + 1, piece.data() + 1, m - 1) == 0) {
                return static_cast<size_t>(p - t);
            }
            ++p;
        }
        return npos;
    }

    bool matches(const char* t, size_t n) const {
        if (!wildcard) {
            return n == static_cast<size_t>(whole.size()) && std::memcmp(t, whole.constData(), n) == 0;
        }
        const std::string& first = pieces.front();
        const std::string& last = pieces.back();
        if (n < first.size() || std::memcmp(t, first.data(), first.size()) != 0) {
            return false;
        }
        size_t pos = first.size();
        if (n - pos < last.size() || std::memcmp(t + n - last.size(), last.data(), last.size()) != 0) {
            return false;
        }
        const size_t end = n - last.size();
        for (size_t i = 1; i + 1 < pieces.size(); ++i) {
            const std::string& piece = pieces[i];
            if (piece.empty()) {
                continue;
            }
            const size_t at = find(t + pos, end - pos, piece);
            if (at == npos) {
                return false;
            }
            pos += at + piece.size();
        }
        return true;
    }
};

bool matchFolded(const char* text, qsizetype size, const Pattern& pattern) {
    size_t length = 0;
    if (foldShort(text, size, pattern.buffer, length)) {
        return pattern.matches(pattern.buffer.data(), length);
    }
    const QByteArray folded = foldUtf8(text, size);
    return pattern.matches(folded.constData(), static_cast<size_t>(folded.size()));
}

} // namespace

bool foldedMatch(const char* text, qsizetype size, const QByteArray& foldedPattern) {
    return matchFolded(text, size, Pattern(foldedPattern));
}

int frenchCompare(const QString& a, const QString& b) {
    // One collator for the whole program (it runs on one thread): making one costs more than a compare.
    static const QCollator collator = [] {
        QCollator c{QLocale(QLocale::French, QLocale::France)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(true);
        return c;
    }();
    const int r = collator.compare(a, b);
    if (r != 0) {
        return r < 0 ? -1 : 1;
    }
    const int raw = QString::compare(a, b, Qt::CaseSensitive);
    return raw < 0 ? -1 : (raw > 0 ? 1 : 0);
}

namespace {

int frenchCollate(void*, int n1, const void* s1, int n2, const void* s2) {
    const auto* a = static_cast<const char*>(s1);
    const auto* b = static_cast<const char*>(s2);
    if (n1 == n2 && std::memcmp(a, b, static_cast<size_t>(n1)) == 0) {
        return 0;
    }
    return frenchCompare(QString::fromUtf8(a, n1), QString::fromUtf8(b, n2));
}

void foldFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int n = sqlite3_value_bytes(argv[0]);
    if (p == nullptr) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    const QByteArray folded = foldUtf8(p, n);
    sqlite3_result_text(ctx, folded.constData(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

// foldmatch(text, pattern): the pattern is cut once per statement and kept with its bound value.
void foldMatchFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int size = sqlite3_value_bytes(argv[0]);
    if (text == nullptr) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    auto* kept = static_cast<const Pattern*>(sqlite3_get_auxdata(ctx, 1));
    std::unique_ptr<Pattern> made;
    if (!kept) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
        if (p == nullptr) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
        made = std::make_unique<Pattern>(QByteArray(p, sqlite3_value_bytes(argv[1])));
        kept = made.get();
    }
    sqlite3_result_int(ctx, matchFolded(text, size, *kept) ? 1 : 0);
    // Last: SQLite may free what it is given before this returns, when the pattern is not a constant.
    if (made) {
        sqlite3_set_auxdata(ctx, 1, made.release(), [](void* p) { delete static_cast<Pattern*>(p); });
    }
}

} // namespace

bool registerOn(sqlite3* db) {
    return sqlite3_create_function_v2(db, "fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                      nullptr, foldFunction, nullptr, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(db, "foldmatch", 2,
                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                      foldMatchFunction, nullptr, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_create_collation_v2(db, frenchCollation, SQLITE_UTF8, nullptr, frenchCollate, nullptr) ==
               SQLITE_OK;
}

} // namespace TextFold
