// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// Amounts written out in French words, as on a cheque.
namespace NumberWords {

enum class Spelling {
    // The spelling of the grammars: a hyphen only between tens and units below a hundred where no "et"
    // joins them ("vingt-deux", "soixante-dix-sept", "quatre-vingt-un", but "vingt et un", "cent un",
    // "deux cent mille"): "Mille deux cent trente-quatre euros et cinquante-six centimes".
    Traditional,
    // The spelling recommended since 1990: hyphens between all the number words ("vingt-et-un",
    // "deux-cent-mille"), but around the nouns million and milliard, which stand apart with blanks:
    // "Mille-deux-cent-trente-quatre euros et cinquante-six centimes".
    Recommended,
};

// The amount in words, in euros and centimes. In both spellings "cent" and "vingt" of "quatre-vingts"
// take their plural only when they end the number or a noun (million, milliard) follows them; "mille" is
// invariable; million and milliard take an "s" from two on, and "d'euros" when nothing but the currency
// follows them ("Un million d'euros", "Un million deux euros"); "euro" and "centime" are singular below
// two ("Zéro euro", "Un centime"). The first letter is a capital. The sign is ignored and the cents
// rounded, a round up carrying into the euros (12,999 is "Treize euros"). Empty for an amount that is
// not finite or reaches the limit.
QString amountInWords(double amount, Spelling spelling = Spelling::Traditional);

// Amounts from this one up are not written (their cents would no longer be exact in a double).
constexpr double limit = 1e12;

} // namespace NumberWords
