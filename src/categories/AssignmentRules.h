// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class Database;

// "Règles d'affectation": explicit, ordered rules a folder keeps to file a line it has not been told
// how to file. A rule looks at the title or the memo of the line (contains, starts with, or matches a
// wildcard pattern over the whole text, case and accents aside), optionally at its amount and account,
// and gives a category and, optionally, a title and a type. A rule only fills a field left empty, and
// per field the first rule that matches wins. Suggestions made from what the user filed by hand are
// only ever proposed; a dismissed one is kept (as a row marked Dismissed) so that it never comes back.
namespace AssignmentRules {

enum class RuleField { Title = 0, Memo = 1 };
enum class RuleMatch { Contains = 0, StartsWith = 1, Matches = 2 };

// The longest pattern a rule keeps (the column's size).
constexpr int maxPattern = 128;

// One row of BANKRULE.
struct Rule {
    qint64 Id = -1;
    qint64 Id_File = -1;
    int Pos = 0;
    RuleField Field = RuleField::Title;
    RuleMatch Match = RuleMatch::Contains;
    QString Pattern;
    qint64 Id_Bank = -1; // -1: any account
    bool UseAmountFrom = false, UseAmountTo = false;
    double AmountFrom = 0, AmountTo = 0; // signed: a debit is negative
    qint64 Id_Category = -1, Id_SubCategory = -1;
    QString NewTitle, NewType;
    bool Dismissed = false;
};

// "le libellé", "le mémo"; "contient", "commence par", "correspond à".
QString fieldText(RuleField field);
QString matchText(RuleMatch match);
// "le libellé contient « edf »" with the amount and account conditions the rule adds.
QString conditionText(const Rule& rule, const QString& accountTitle = {});

// What is wrong with a rule before it is stored, in French; empty when it can be stored.
QString problem(const Rule& rule);

// Whether a wildcard pattern ("*" any run of characters, "?" one character) matches the whole text.
// Linear in the text for each star, so no pattern a user types can make it run away.
bool wildcardMatch(const QString& text, const QString& pattern);

// The folder's rules in their order (the dismissed suggestions left out).
std::vector<Rule> rules(const Database& db, qint64 folder);

// The writing verbs: each one transaction and one step of the undo journal. add puts the rule last and
// returns its id; update keeps its place; move swaps it with its neighbour (delta -1 up, +1 down) and
// says whether it moved. A rule with a problem() throws RuleError before anything is written.
qint64 addRule(Database& db, qint64 folder, Rule rule);
void updateRule(Database& db, qint64 folder, const Rule& rule);
void removeRule(Database& db, qint64 folder, qint64 id);
bool moveRule(Database& db, qint64 folder, qint64 id, int delta);

// The folder's rules made ready to run on many lines: patterns folded once, and an index of the
// three-letter pieces each pattern must contain, so that a line is tried only against the rules that
// may match it.
class RuleSet {
public:
    RuleSet() = default;
    RuleSet(std::vector<Rule> rules, QHash<qint64, QString> categoryTexts);
    // The folder's rules, with their category texts.
    static RuleSet load(const Database& db, qint64 folder);

    // Which rule (its index in rules()) gives each field; -1 for none. A field is only asked when it is
    // empty on the line.
    struct Outcome {
        int category = -1, title = -1, type = -1;
        bool any() const { return category >= 0 || title >= 0 || type >= 0; }
        // The rule that filed the line: the category's, else the title's, else the type's.
        int first() const { return category >= 0 ? category : title >= 0 ? title : type; }
    };
    struct Wanted {
        bool category = true, title = true, type = true;
    };
    Outcome apply(const QString& title, const QString& memo, double amount, qint64 account, Wanted wanted) const;

    // What the rules give a line being typed: its category and its type when they are empty, never its
    // title (the user typed it). Nothing for an empty title.
    struct EntryFill {
        bool category = false, type = false;
        qint64 Id_Category = -1, Id_SubCategory = -1;
        QString categoryText, typeText;
        bool any() const { return category || type; }
    };
    EntryFill fillEntry(const QString& title, double amount, qint64 account, bool categoryEmpty, bool typeEmpty) const;

    bool empty() const { return rules_.empty(); }
    const std::vector<Rule>& rules() const { return rules_; }
    // "Alimentation/Courses" for the rule's category (empty when it gives none).
    QString categoryText(int rule) const;
    // How a line names the rule that filed it: "règle 3 (le libellé contient « edf »)".
    QString ruleName(int rule) const;

private:
    struct Compiled {
        QString pattern; // folded
        bool alwaysTried = false;
    };
    std::vector<Rule> rules_;
    std::vector<Compiled> compiled_;
    QHash<qint64, QString> categoryTexts_;
    // Per field (title, memo): the rules whose pattern holds each three-letter piece, and the rules
    // tried on every line (a pattern with no such piece).
    QHash<quint64, std::vector<int>> pieces_[2];
    std::vector<int> always_[2];
    bool matches(int rule, const QString& folded) const;
    void candidates(int field, const QString& folded, std::vector<int>& out) const;
};

// A title the user filed by hand the same way at least three times, with no rule filing it yet.
struct Suggestion {
    QString title;  // as last typed
    QString folded; // the key
    qint64 Id_Category = -1, Id_SubCategory = -1;
    QString categoryText;
    int count = 0;
};
constexpr int suggestionThreshold = 3;
// How many of the latest operations written the suggestions look among.
constexpr int suggestionReach = 200000;

// The folder's suggestions, the most used first: titles (case and accents aside) of operations typed
// or imported (not booked by a standing order) always filed in the same category, at least three
// times among the latest suggestionReach operations written, that no rule files and that the user
// never dismissed. among: only those titles (the ones an
// import just left without a category); none at all reads nothing.
std::vector<Suggestion> suggestions(const Database& db, qint64 folder, const QStringList* among = nullptr);
// Accepting makes the rule "le libellé contient « title »" with the category, last in the order;
// dismissing stores it so that it is never proposed again. Both are a journal step.
qint64 acceptSuggestion(Database& db, qint64 folder, const Suggestion& s);
void dismissSuggestion(Database& db, qint64 folder, const Suggestion& s);

// What the rules would change on the account's operations: one row per line and field.
struct TestRow {
    qint64 operationId = -1;
    QString date, lineTitle; // the line as the ledger shows it
    QString field;           // "Catégorie", "Libellé", "Type"
    QString before, after;
    QString rule;            // ruleName()
};
std::vector<TestRow> test(const Database& db, const RuleSet& rules, qint64 account, int limit = 5000);

} // namespace AssignmentRules
