// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "categories/AssignmentRules.h"

#include "data/AppError.h"
#include "data/Database.h"
#include "data/Format.h"
#include "data/Money.h"
#include "data/RawStatement.h"
#include "data/TextFold.h"
#include "data/Values.h"

#include <QDate>
#include <QSqlQuery>

#include <algorithm>

namespace AssignmentRules {

namespace {

// Stores the ordered rules that give a bank line its category, title or type, runs them on lines,
// and proposes new ones from operations already filed. The writing functions check a rule, open a
// transaction, name the step and commit. For running, RuleSet::load reads the active rules once,
// the constructor folds and indexes their patterns, and apply() narrows a line to candidates, then
// takes the first matching rule for each wanted field. Suggestions go through that same apply(),
// so a title a rule already files is left out. Positions in the RuleSet vector identify a rule
// throughout, so its order must not change once built.
class RuleError : public AppError {
public:
    using AppError::AppError;
};

// The order is a contract with readRule(), which reads by position: a column added in the middle
// shifts every index after it.
const QString columns = QStringLiteral(
    "Id, Id_File, Pos, Field, MatchKind, Pattern, Id_Bank, UseAmountFrom, AmountFrom, UseAmountTo, AmountTo, "
    "Id_Category, Id_SubCategory, NewTitle, NewType, Dismissed");

// Expects a row selected with the columns list. NULL ids become -1, the value that stands for
// "none" or "any account" everywhere else, and an unknown Field or MatchKind number falls back to
// title and contains.
Rule readRule(const QSqlQuery& q) {
    Rule r;
    r.Id = q.value(0).toLongLong();
    r.Id_File = q.value(1).toLongLong();
    r.Pos = q.value(2).toInt();
    r.Field = q.value(3).toInt() == 1 ? RuleField::Memo : RuleField::Title;
    const int m = q.value(4).toInt();
    r.Match = m == 1 ? RuleMatch::StartsWith : m == 2 ? RuleMatch::Matches : RuleMatch::Contains;
    r.Pattern = q.value(5).toString();
    r.Id_Bank = q.value(6).isNull() ? -1 : q.value(6).toLongLong();
    r.UseAmountFrom = q.value(7).toBool();
    r.AmountFrom = q.value(8).toDouble();
    r.UseAmountTo = q.value(9).toBool();
    r.AmountTo = q.value(10).toDouble();
    r.Id_Category = q.value(11).isNull() ? -1 : q.value(11).toLongLong();
    r.Id_SubCategory = q.value(12).isNull() ? -1 : q.value(12).toLongLong();
    r.NewTitle = q.value(13).toString();
    r.NewType = q.value(14).toString();
    r.Dismissed = q.value(15).toBool();
    return r;
}

// The thirteen values in the order that both the INSERT and the UPDATE bind them. Id, Id_File and
// Pos are left out because insert() puts its own in front and updateRule() adds the id and folder
// behind for its WHERE. Texts are cut to 128 characters here, whatever the caller checked.
QVariantList values(const Rule& r) {
    return {static_cast<int>(r.Field), static_cast<int>(r.Match), r.Pattern.left(maxPattern), r.Id_Bank,
            r.UseAmountFrom, r.AmountFrom, r.UseAmountTo, r.AmountTo, r.Id_Category,
            r.Id_SubCategory, r.NewTitle.left(128), r.NewType.left(128), r.Dismissed};
}

// Gives the row the position after the folder's highest, and never below 0. Dismissed rows count
// in that maximum too, so active rules can have gaps between their positions; the order is what
// matters. It neither validates nor opens a transaction: the callers do both as they need.
qint64 insert(Database& db, qint64 folder, const Rule& r) {
    const qint64 pos = std::max<qint64>(
        0, db.scalar(QStringLiteral("SELECT MAX(Pos) FROM BANKRULE WHERE Id_File=?"), {folder}) + 1);
    QVariantList binds{folder, pos};
    binds += values(r);
    return db.insert(QStringLiteral("INSERT INTO BANKRULE (Id_File, Pos, Field, MatchKind, Pattern, Id_Bank, "
                                    "UseAmountFrom, AmountFrom, UseAmountTo, AmountTo, Id_Category, Id_SubCategory, "
                                    "NewTitle, NewType, Dismissed) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                     binds);
}

// Turns the text of problem() into an exception. It runs before the transaction opens, so a
// refused rule leaves no step behind.
void refuse(const Rule& r) {
    if (const QString p = problem(r); !p.isEmpty()) {
        throw RuleError(p);
    }
}

// A three-letter piece of a folded text, as one key.
quint64 piece(const QChar* p) {
    // Packs three UTF-16 units side by side, 16 bits each, so that different pieces can't share a
    // key: "edf" gives 0x6500640066. The caller must guarantee three readable characters at p.
    return (quint64(p[0].unicode()) << 32) | (quint64(p[1].unicode()) << 16) | quint64(p[2].unicode());
}

// The literal text a line must contain for the rule to match it: the pattern itself, or for a wildcard
// pattern its longest run without a wildcard.
QString literalOf(const QString& folded, RuleMatch match) {
    if (match != RuleMatch::Matches) {
        return folded;
    }
    // For "vir*sepa?x" the runs are "vir", "sepa" and "x", and "sepa" is returned. The comparison
    // is strict, so the first of two equally long runs is kept.
    QString best, run;
    for (const QChar c : folded) {
        if (c == QLatin1Char('*') || c == QLatin1Char('?')) {
            if (run.size() > best.size()) {
                best = run;
            }
            run.clear();
        } else {
            run += c;
        }
    }
    // The last run ends with the text and not with a wildcard, so the loop has not compared it
    // yet.
    return run.size() > best.size() ? run : best;
}

} // namespace

QString fieldText(RuleField field) {
    return field == RuleField::Memo ? QStringLiteral("le mémo") : QStringLiteral("le libellé");
}

QString matchText(RuleMatch match) {
    switch (match) {
    case RuleMatch::Contains: return QStringLiteral("contient");
    case RuleMatch::StartsWith: return QStringLiteral("commence par");
    case RuleMatch::Matches: return QStringLiteral("correspond à");
    }
    // Reached only by a value outside the enum, for instance one made by a cast.
    return {};
}

QString conditionText(const Rule& r, const QString& accountTitle) {
    // The three texts are given in one arg() call, which replaces them all at once: a pattern that
    // itself contains "%1" appears as it was typed.
    QString text = QStringLiteral("%1 %2 « %3 »").arg(fieldText(r.Field), matchText(r.Match), r.Pattern);
    if (r.UseAmountFrom && r.UseAmountTo) {
        text += QStringLiteral(", montant de %1 à %2").arg(Format::amount(r.AmountFrom), Format::amount(r.AmountTo));
    } else if (r.UseAmountFrom) {
        text += QStringLiteral(", montant d'au moins %1").arg(Format::amount(r.AmountFrom));
    } else if (r.UseAmountTo) {
        text += QStringLiteral(", montant d'au plus %1").arg(Format::amount(r.AmountTo));
    }
    // The rule holds just the account's id, so a caller that passes no title gets a text without
    // the account condition.
    if (r.Id_Bank >= 0 && !accountTitle.isEmpty()) {
        text += QStringLiteral(", compte %1").arg(accountTitle);
    }
    return text;
}

// Checks run from the pattern to the result, and the first failure is the one reported. addRule()
// and updateRule() depend on it through refuse(); dismissSuggestion() doesn't go through it.
QString problem(const Rule& r) {
    if (r.Pattern.trimmed().isEmpty()) {
        return QStringLiteral("Indiquez le texte que la règle recherche.");
    }
    if (r.Pattern.size() > maxPattern) {
        return QStringLiteral("Le texte recherché ne peut dépasser %1 caractères.").arg(maxPattern);
    }
    // A pattern such as "**?" consists of wildcards alone and would take in nearly every line, so
    // it is refused. The other two kinds of match treat * and ? as ordinary characters and skip
    // this check.
    if (r.Match == RuleMatch::Matches && r.Pattern.count(QLatin1Char('*')) + r.Pattern.count(QLatin1Char('?')) ==
                                             r.Pattern.size()) {
        return QStringLiteral("Le modèle doit contenir au moins un caractère autre que * et ?.");
    }
    // Compared in cents, as apply() does, so equal bounds are accepted and mean one exact amount.
    // Amounts are signed: for debits between 20 and 100, the minimum is -100 and the maximum -20.
    if (r.UseAmountFrom && r.UseAmountTo && toCents(r.AmountFrom) > toCents(r.AmountTo)) {
        return QStringLiteral("Le montant minimum dépasse le montant maximum.");
    }
    // A rule that gives nothing could never win a field in apply().
    if (r.Id_Category < 0 && r.NewTitle.trimmed().isEmpty() && r.NewType.trimmed().isEmpty()) {
        return QStringLiteral("Choisissez la catégorie que la règle donne (ou un libellé ou un type).");
    }
    return {};
}

// Compares characters exactly, so text and pattern must both be folded beforehand for case and
// accents not to matter. With text "abcbd" and pattern "a*bd", the star first takes nothing, "b"
// fits, then "c" differs from "d"; the star is widened twice until "bd" meets the end of the text,
// and the result is true.
bool wildcardMatch(const QString& text, const QString& pattern) {
    // Greedy with one remembered star: each star restarts at most once per text position, so the work
    // is bounded by the text's size times the pattern's.
    qsizetype t = 0, p = 0, star = -1, mark = 0;
    const qsizetype n = text.size(), m = pattern.size();
    while (t < n) {
        // The star is tested before equality, so that a literal "*" in the text can't use up the
        // pattern's star as a plain character.
        if (p < m && pattern[p] == QLatin1Char('*')) {
            star = p++;
            mark = t;
        } else if (p < m && (pattern[p] == QLatin1Char('?') || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (star >= 0) {
            // Back to just after the star, which now takes one more character of the text. Earlier
            // stars need no retry: the latest one can absorb whatever they would have.
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    // Stars left over once the text is used up match the empty run; anything else left means the
    // text was too short.
    while (p < m && pattern[p] == QLatin1Char('*')) {
        ++p;
    }
    return p == m;
}

// Id breaks ties between equal Pos, so the order is the same at each reading. moveRule() and
// RuleSet both rely on it.
std::vector<Rule> rules(const Database& db, qint64 folder) {
    std::vector<Rule> out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM BANKRULE WHERE Id_File=? AND Dismissed=? ORDER BY Pos, Id")
                              .arg(columns),
                          {folder, false});
    while (q.next()) {
        out.push_back(readRule(q));
    }
    return out;
}

// The rule is taken by value so that Dismissed can be cleared: a rule added this way is active
// whatever the caller had set.
qint64 addRule(Database& db, qint64 folder, Rule rule) {
    refuse(rule);
    rule.Dismissed = false;
    Transaction tr(db);
    db.nameStep(QStringLiteral("ajout de la règle d'affectation « %1 »").arg(rule.Pattern));
    const qint64 id = insert(db, folder, rule);
    tr.commit();
    return id;
}

// Pos isn't among the columns written, so the rule keeps its place, whereas Dismissed is written
// as the caller passes it.
void updateRule(Database& db, qint64 folder, const Rule& rule) {
    refuse(rule);
    Transaction tr(db);
    db.nameStep(QStringLiteral("modification de la règle d'affectation « %1 »").arg(rule.Pattern));
    QVariantList binds = values(rule);
    binds << rule.Id << folder;
    // The folder is part of the condition: an id from another folder changes no row and is
    // reported like a deleted rule. The throw comes before commit().
    if (db.execute(QStringLiteral("UPDATE BANKRULE SET Field=?, MatchKind=?, Pattern=?, Id_Bank=?, UseAmountFrom=?, "
                                  "AmountFrom=?, UseAmountTo=?, AmountTo=?, Id_Category=?, Id_SubCategory=?, "
                                  "NewTitle=?, NewType=?, Dismissed=? WHERE Id=? AND Id_File=?"),
                   binds) != 1) {
        throw RuleError(QStringLiteral("Cette règle d'affectation n'existe plus."));
    }
    tr.commit();
}

void removeRule(Database& db, qint64 folder, qint64 id) {
    Transaction tr(db);
    // Read before the deletion, since the step's name needs a pattern that is gone afterwards.
    const QString pattern =
        db.value(QStringLiteral("SELECT Pattern FROM BANKRULE WHERE Id=? AND Id_File=?"), {id, folder}).toString();
    db.nameStep(QStringLiteral("suppression de la règle d'affectation « %1 »").arg(pattern));
    if (db.execute(QStringLiteral("DELETE FROM BANKRULE WHERE Id=? AND Id_File=?"), {id, folder}) != 1) {
        throw RuleError(QStringLiteral("Cette règle d'affectation n'existe plus."));
    }
    tr.commit();
}

// Works on the active rules alone, so a neighbour is the next rule the user sees, even if
// dismissed rows lie between their positions.
bool moveRule(Database& db, qint64 folder, qint64 id, int delta) {
    std::vector<Rule> list = rules(db, folder);
    const auto it = std::find_if(list.begin(), list.end(), [id](const Rule& r) { return r.Id == id; });
    if (it == list.end()) {
        throw RuleError(QStringLiteral("Cette règle d'affectation n'existe plus."));
    }
    // Only the sign of delta counts, and 0 moves down like a positive value.
    const qsizetype from = it - list.begin(), to = from + (delta < 0 ? -1 : 1);
    // Already first or last: returning before the transaction opens leaves no step for a move that
    // changes nothing.
    if (to < 0 || to >= static_cast<qsizetype>(list.size())) {
        return false;
    }
    std::swap(list[static_cast<size_t>(from)], list[static_cast<size_t>(to)]);
    Transaction tr(db);
    db.nameStep(QStringLiteral("déplacement de la règle d'affectation « %1 »").arg(it->Pattern));
    // Positions are written again from 0, so that rows of equal Pos (an older order) get one.
    for (size_t i = 0; i < list.size(); ++i) {
        // Rows already in place are skipped. For positions 0, 1, 5 and a swap of the last two, the
        // rule that had 5 gets 1 and the one that had 1 gets 2.
        if (list[i].Pos != static_cast<int>(i)) {
            db.execute(QStringLiteral("UPDATE BANKRULE SET Pos=? WHERE Id=?"), {static_cast<int>(i), list[i].Id});
        }
    }
    tr.commit();
    return true;
}

// ---- RuleSet

RuleSet::RuleSet(std::vector<Rule> rules, QHash<qint64, QString> categoryTexts)
    : rules_(std::move(rules)), categoryTexts_(std::move(categoryTexts)) {
    // compiled_ runs parallel to rules_: index i means the same rule in both, and the index lists
    // hold those same numbers.
    compiled_.reserve(rules_.size());
    for (size_t i = 0; i < rules_.size(); ++i) {
        const Rule& r = rules_[i];
        Compiled c;
        // Lines are folded by the same function in apply(), which is what sets case and accents
        // aside.
        c.pattern = TextFold::fold(r.Pattern);
        const QString literal = literalOf(c.pattern, r.Match);
        const int field = r.Field == RuleField::Memo ? 1 : 0;
        // A literal of three letters or more goes in the index under its first piece, "carrefour"
        // under "car". A shorter one, such as "ed", has no full piece and must be tried on every
        // line, or it would be missed.
        if (literal.size() >= 3) {
            // The first piece is enough: every line that matches holds it.
            pieces_[field][piece(literal.constData())].push_back(static_cast<int>(i));
        } else {
            c.alwaysTried = true;
            always_[field].push_back(static_cast<int>(i));
        }
        compiled_.push_back(std::move(c));
    }
}

// Takes a snapshot: rules or categories changed afterwards are seen only by loading again.
RuleSet RuleSet::load(const Database& db, qint64 folder) {
    std::vector<Rule> list = AssignmentRules::rules(db, folder);
    QHash<qint64, QString> titles;
    QHash<qint64, QString> texts;
    if (!list.empty()) {
        // Categories and subcategories come from the same table, so one map of titles serves for
        // both. With no rule at all the query is spared.
        QSqlQuery q = db.exec(QStringLiteral("SELECT Id, Title FROM BANKCATEGORY WHERE Id_File=?"), {folder});
        while (q.next()) {
            titles.insert(q.value(0).toLongLong(), q.value(1).toString());
        }
        for (const Rule& r : list) {
            if (r.Id_Category >= 0 && titles.contains(r.Id_Category)) {
                QString text = titles.value(r.Id_Category);
                if (r.Id_SubCategory >= 0 && titles.contains(r.Id_SubCategory)) {
                    text += QLatin1Char('/') + titles.value(r.Id_SubCategory);
                }
                // Keyed by the rule's id, not the category's, which is how categoryText() looks it
                // up.
                texts.insert(r.Id, text.left(128));
            }
        }
    }
    // A rule whose category was deleted since gives none (its title and type still count).
    for (Rule& r : list) {
        // No text was recorded, so the category's title wasn't found in this folder. With -1,
        // apply() passes the rule over for the category and a later rule can give it.
        if (r.Id_Category >= 0 && !texts.contains(r.Id)) {
            r.Id_Category = r.Id_SubCategory = -1;
        }
    }
    return RuleSet(std::move(list), std::move(texts));
}

// The index must come from a result that is 0 or more: at() throws on -1, which becomes a huge
// size_t.
QString RuleSet::categoryText(int rule) const {
    return categoryTexts_.value(rules_.at(static_cast<size_t>(rule)).Id);
}

QString RuleSet::ruleName(int rule) const {
    // Numbered from 1 for the user, so index 2 reads "règle 3". The number is the place among
    // active rules at loading time and changes if they are reordered.
    return QStringLiteral("règle %1 (%2)").arg(rule + 1).arg(conditionText(rules_.at(static_cast<size_t>(rule))));
}

// The final word on a candidate, since sharing a three-letter piece proves nothing: a rule that
// starts with "carrefour" is also a candidate for "carte". The text must already be folded.
bool RuleSet::matches(int i, const QString& folded) const {
    const Compiled& c = compiled_[static_cast<size_t>(i)];
    switch (rules_[static_cast<size_t>(i)].Match) {
    case RuleMatch::Contains: return folded.contains(c.pattern);
    case RuleMatch::StartsWith: return folded.startsWith(c.pattern);
    case RuleMatch::Matches: return wildcardMatch(folded, c.pattern);
    }
    return false;
}

// Replaces out with the rules worth trying on this text: those tried everywhere, plus those whose
// piece occurs in it. With rule 1 always tried and rule 4 filed under "edf", the text "edf edf"
// gives 1, 4, 4, then 1, 4 once duplicates are removed.
void RuleSet::candidates(int field, const QString& folded, std::vector<int>& out) const {
    out = always_[field];
    const QHash<quint64, std::vector<int>>& index = pieces_[field];
    if (!index.isEmpty()) {
        const QChar* p = folded.constData();
        // A text of fewer than three characters never enters the loop and keeps just the rules
        // tried everywhere.
        for (qsizetype i = 0; i + 3 <= folded.size(); ++i) {
            const auto it = index.constFind(piece(p + i));
            if (it != index.constEnd()) {
                out.insert(out.end(), it->begin(), it->end());
            }
        }
    }
    // Hits arrive in the order of the text. Sorting puts them back in the order of the rules, on
    // which "the first match wins" depends, and std::unique needs equal values side by side.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

// Each field is settled separately, so one rule may give the category and a later one the title.
// Nothing is written; the caller gets rule indexes and decides what to do with them.
RuleSet::Outcome RuleSet::apply(const QString& title, const QString& memo, double amount, qint64 account,
                                Wanted wanted) const {
    Outcome o;
    if (rules_.empty() || !(wanted.category || wanted.title || wanted.type)) {
        return o;
    }
    const qint64 cents = toCents(amount);
    std::vector<int> tried[2];
    QString folded[2];
    const QString* texts[2] = {&title, &memo};
    for (int field = 0; field < 2; ++field) {
        // Folding is skipped when no rule looks at this field. An empty text gets no candidates,
        // so no rule can match a missing memo.
        if (!texts[field]->isEmpty() && !(pieces_[field].isEmpty() && always_[field].empty())) {
            folded[field] = TextFold::fold(*texts[field]);
            candidates(field, folded[field], tried[field]);
        }
    }
    // Both fields' candidates in the rules' order.
    std::vector<int> all;
    all.reserve(tried[0].size() + tried[1].size());
    // Both lists are sorted, so merging keeps the rules' order across title and memo. A rule looks
    // at one field only, hence no index appears twice.
    std::merge(tried[0].begin(), tried[0].end(), tried[1].begin(), tried[1].end(), std::back_inserter(all));
    for (const int i : all) {
        const Rule& r = rules_[static_cast<size_t>(i)];
        // A rule counts only for fields that are wanted, still open and that it actually gives.
        // One that can't add anything is dropped before any text is compared.
        const bool givesCategory = wanted.category && o.category < 0 && r.Id_Category >= 0;
        const bool givesTitle = wanted.title && o.title < 0 && !r.NewTitle.isEmpty();
        const bool givesType = wanted.type && o.type < 0 && !r.NewType.isEmpty();
        if (!givesCategory && !givesTitle && !givesType) {
            continue;
        }
        // Cheap tests come before the text match. Both bounds are inclusive, and the comparison in
        // cents avoids rounding differences between doubles: with a minimum of -100, a debit of
        // exactly 100 passes.
        if ((r.Id_Bank >= 0 && r.Id_Bank != account) || (r.UseAmountFrom && cents < toCents(r.AmountFrom)) ||
            (r.UseAmountTo && cents > toCents(r.AmountTo))) {
            continue;
        }
        if (!matches(i, folded[r.Field == RuleField::Memo ? 1 : 0])) {
            continue;
        }
        if (givesCategory) {
            o.category = i;
        }
        if (givesTitle) {
            o.title = i;
        }
        if (givesType) {
            o.type = i;
        }
        // Stops once each wanted field has its rule; later rules could change nothing.
        if ((!wanted.category || o.category >= 0) && (!wanted.title || o.title >= 0) && (!wanted.type || o.type >= 0)) {
            break;
        }
    }
    return o;
}

RuleSet::EntryFill RuleSet::fillEntry(const QString& title, double amount, qint64 account, bool categoryEmpty,
                                      bool typeEmpty) const {
    EntryFill fill;
    if (title.trimmed().isEmpty()) {
        return fill;
    }
    // The memo is passed empty, so rules on the memo don't take part while a line is typed. The
    // title isn't asked for.
    const Outcome o = apply(title, QString(), amount, account, {categoryEmpty, false, typeEmpty});
    if (o.category >= 0) {
        const Rule& r = rules_[static_cast<size_t>(o.category)];
        fill.category = true;
        fill.Id_Category = r.Id_Category;
        fill.Id_SubCategory = r.Id_SubCategory;
        fill.categoryText = categoryText(o.category);
    }
    // Independent of the category: the type may come from another rule, or be the only thing
    // filled.
    if (o.type >= 0) {
        fill.type = true;
        fill.typeText = rules_[static_cast<size_t>(o.type)].NewType;
    }
    return fill;
}

// ---- suggestions

std::vector<Suggestion> suggestions(const Database& db, qint64 folder, const QStringList* among) {
    // What is gathered for one folded title: the figures of its latest operation, how many there
    // were, and whether they disagree on the category.
    struct Use {
        QString title;
        qint64 category = -1, subCategory = -1;
        QString categoryText;
        double amount = 0;
        qint64 account = -1;
        int count = 0;
        bool mixed = false;
    };
    std::vector<Suggestion> out;
    // Asked about some titles only (those an import left without a category): the others are not read.
    QSet<QString> wanted;
    if (among) {
        for (const QString& t : *among) {
            wanted.insert(TextFold::fold(t).trimmed());
        }
        // Blank titles fold to an empty key. If nothing else was asked, the function returns
        // before reading any operation.
        wanted.remove(QString());
        if (wanted.isEmpty()) {
            return out;
        }
    }
    QHash<QString, QString> foldedOf; // the titles as stored, folded once each
    QHash<QString, Use> byKey;
    std::vector<QString> order;
    {
        // The folder's operations filed among the latest written, the last first (which gives the title
        // as last typed): what a user files by hand shows in his recent operations, and an import into a
        // folder of millions must not wait for all of them, so the range of ids read is bounded. Read in
        // the table's own order, which a folder's index would only turn into a lookup per row ("+Id_File"
        // keeps the planner off it), a title folded once however often it comes.
        const qint64 newest = db.scalar(QStringLiteral("SELECT MAX(Id) FROM BANKOPERATION"));
        RawStatement st(db, QByteArrayLiteral("SELECT Title, Id_Category, Id_SubCategory, Category, Amount, Id_Bank FROM "
                                              "BANKOPERATION WHERE Id>? AND +Id_File=? AND Id_Automatic=? AND "
                                              "Id_Category>=0 AND Title<>'' ORDER BY Id DESC"));
        // With a highest id of 1,000,000, the ids above 800,000 are read. The range counts
        // operations of all folders, so a folder may have far fewer in it. Id_Automatic at -1
        // keeps those not booked by a standing order.
        st.bind({newest - suggestionReach, folder, qint64(-1)});
        while (st.step()) {
            const QString title = st.textAt(0);
            auto f = foldedOf.constFind(title);
            if (f == foldedOf.constEnd()) {
                f = foldedOf.insert(title, TextFold::fold(title).trimmed());
            }
            if (among && !wanted.contains(*f)) {
                continue;
            }
            const qint64 category = st.intAt(1), sub = st.intAt(2);
            auto it = byKey.find(*f);
            if (it == byKey.end()) {
                it = byKey.insert(*f, Use{title, category, sub, st.textAt(3), 0, -1, 0, false});
                order.push_back(*f);
            }
            Use& u = *it;
            // One disagreement is enough to rule the title out: five operations in one category
            // and one in another give no suggestion.
            if (u.category != category || u.subCategory != sub) {
                u.mixed = true;
            }
            if (u.count == 0) { // the latest: its title, amount and account
                u.title = title;
                u.amount = st.doubleAt(4);
                u.account = st.intAt(5);
            }
            ++u.count;
        }
    }
    // Dismissal applies to a title together with its category and subcategory, so the same title
    // later filed elsewhere can be proposed.
    QSet<QString> dismissed;
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT Pattern, Id_Category, Id_SubCategory FROM BANKRULE WHERE Id_File=? "
                                             "AND Dismissed=?"),
                              {folder, true});
        while (q.next()) {
            dismissed.insert(QStringLiteral("%1\n%2\n%3")
                                 .arg(TextFold::fold(q.value(0).toString()).trimmed())
                                 .arg(q.value(1).toLongLong())
                                 .arg(q.value(2).toLongLong()));
        }
    }
    const RuleSet active = RuleSet::load(db, folder);
    for (const QString& key : order) {
        const Use& u = byKey[key];
        if (u.mixed || u.count < suggestionThreshold) {
            continue;
        }
        if (dismissed.contains(QStringLiteral("%1\n%2\n%3").arg(key).arg(u.category).arg(u.subCategory))) {
            continue;
        }
        // Tried with the latest operation's amount and account, as a rule may be limited by
        // either. Only the category is asked for: a rule that merely changes the title doesn't
        // hide the suggestion.
        if (active.apply(u.title, QString(), u.amount, u.account, {true, false, false}).category >= 0) {
            continue;
        }
        out.push_back({u.title, key, u.category, u.subCategory, u.categoryText, u.count});
    }
    // Stable, so titles used equally often stay in the order they were met, the most recent first.
    std::stable_sort(out.begin(), out.end(), [](const Suggestion& a, const Suggestion& b) { return a.count > b.count; });
    return out;
}

// The title is trimmed and cut to maxPattern before addRule() checks it, so a long title doesn't
// fail on its length. Amount and account stay unset, and the rule applies to all accounts.
qint64 acceptSuggestion(Database& db, qint64 folder, const Suggestion& s) {
    Rule r;
    r.Field = RuleField::Title;
    r.Match = RuleMatch::Contains;
    r.Pattern = s.title.trimmed().left(maxPattern);
    r.Id_Category = s.Id_Category;
    r.Id_SubCategory = s.Id_SubCategory;
    return addRule(db, folder, r);
}

// Stores the folded key, not the title as typed, because suggestions() compares on it. The row
// goes straight through insert(), since addRule() would clear Dismissed and make it an active
// rule.
void dismissSuggestion(Database& db, qint64 folder, const Suggestion& s) {
    Rule r;
    r.Pattern = s.folded.left(maxPattern);
    r.Id_Category = s.Id_Category;
    r.Id_SubCategory = s.Id_SubCategory;
    r.Dismissed = true;
    Transaction tr(db);
    db.nameStep(QStringLiteral("suggestion de règle écartée « %1 »").arg(s.title));
    insert(db, folder, r);
    tr.commit();
}

// ---- the test on an account

std::vector<TestRow> test(const Database& db, const RuleSet& set, qint64 account, int limit) {
    std::vector<TestRow> out;
    if (set.empty()) {
        return out;
    }
    QSqlQuery q = db.exec(QStringLiteral("SELECT Id, OperationDate, Title, OperationType, Category, Id_Category, Amount "
                                         "FROM BANKOPERATION WHERE Id_Bank=? AND Id_Automatic<>? "
                                         "ORDER BY OperationDate DESC, Id DESC"),
                          {account, OpeningBalanceMarker});
    // The limit is checked between lines, so the rows of one line stay together: starting from
    // 4,999 rows with a limit of 5,000, a line that changes three fields brings the list to 5,002.
    while (q.next() && static_cast<int>(out.size()) < limit) {
        const qint64 id = q.value(0).toLongLong();
        // The first ten characters are the yyyy-MM-dd part, whether or not a time follows it.
        const QString date = Format::date(QDate::fromString(q.value(1).toString().left(10), Qt::ISODate));
        const QString title = q.value(2).toString(), type = q.value(3).toString(), category = q.value(4).toString();
        const bool hasCategory = !q.value(5).isNull() && q.value(5).toLongLong() >= 0;
        // The ledger's lines have no memo: only the rules on the title can change them.
        const RuleSet::Outcome o =
            set.apply(title, QString(), q.value(6).toDouble(), account, {!hasCategory, true, type.isEmpty()});
        if (o.category >= 0) {
            out.push_back({id, date, title, QStringLiteral("Catégorie"), category, set.categoryText(o.category),
                           set.ruleName(o.category)});
        }
        if (o.title >= 0) {
            const QString after = set.rules()[static_cast<size_t>(o.title)].NewTitle;
            // A rule that gives the title the line already has changes nothing and gets no row.
            // The comparison is exact, so a difference in case alone is shown.
            if (after != title) {
                out.push_back({id, date, title, QStringLiteral("Libellé"), title, after, set.ruleName(o.title)});
            }
        }
        if (o.type >= 0) {
            out.push_back({id, date, title, QStringLiteral("Type"), type,
                           set.rules()[static_cast<size_t>(o.type)].NewType, set.ruleName(o.type)});
        }
    }
    return out;
}

} // namespace AssignmentRules
