// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/TextFold.h"

#include <QCollator>
#include <QLocale>

#include <sqlite3.h>

#include <cstring>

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

} // namespace

bool registerOn(sqlite3* db) {
    return sqlite3_create_function_v2(db, "fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                      nullptr, foldFunction, nullptr, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_create_collation_v2(db, frenchCollation, SQLITE_UTF8, nullptr, frenchCollate, nullptr) ==
               SQLITE_OK;
}

} // namespace TextFold
