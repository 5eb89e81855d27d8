// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CategoryFixture.h"

#include "categories/AssignmentRules.h"
#include "data/AppError.h"
#include "data/Journal.h"
#include "data/TextFold.h"
#include "support/TestMain.h"

#include <QRandomGenerator>
#include <QTest>

using namespace AssignmentRules;

namespace {

// Checks the assignment rules from the inside out: the wildcard matcher alone, then a RuleSet
// applied to titles and memos in memory, then rules stored in a folder's database with their undo,
// suggestions and trial on an account. The helper here builds a rule from a pattern and a
// category, and the tests fill in the rest. An outcome names the winning rules by their position
// in the list, so the order in which a test adds its rules decides the numbers it expects. A
// second, plain implementation serves as the reference for the indexed one.
Rule rule(const QString& pattern, qint64 category, RuleMatch match = RuleMatch::Contains,
          RuleField field = RuleField::Title) {
    // What is not set here keeps the defaults of Rule; a test adds an account, amount bounds or
    // new texts to the copy it receives.
    Rule r;
    r.Pattern = pattern;
    r.Match = match;
    r.Field = field;
    r.Id_Category = category;
    return r;
}

// The rules as written: every rule tried on every line, in order, no index.
RuleSet::Outcome plainApply(const std::vector<Rule>& rules, const QString& title, const QString& memo, double amount,
                            qint64 account) {
    // Each field will hold the position of the first matching rule that supplies it, and stays
    // negative when there is none.
    RuleSet::Outcome o;
    for (size_t i = 0; i < rules.size(); ++i) {
        const Rule& r = rules[i];
        // Text and pattern go through the same folding, so "ÉLECTRICITÉ" finds "electricite";
        // folding only one of them would lose such matches.
        const QString text = TextFold::fold(r.Field == RuleField::Memo ? memo : title);
        const QString p = TextFold::fold(r.Pattern);
        const bool hit = r.Match == RuleMatch::Contains     ? text.contains(p)
                         : r.Match == RuleMatch::StartsWith ? text.startsWith(p)
                                                            : wildcardMatch(text, p);
        // A negative Id_Bank accepts any account. The bounds are inclusive, with a margin of 0.001
        // for rounding: with AmountTo at -100, an amount of -100 passes, while -99.99 is above
        // -99.999 and is refused.
        if (!hit || (r.Id_Bank >= 0 && r.Id_Bank != account) || (r.UseAmountFrom && amount < r.AmountFrom - 0.001) ||
            (r.UseAmountTo && amount > r.AmountTo + 0.001)) {
            continue;
        }
        // The three fields are decided separately, so the loop goes on after a match: a later rule
        // may still supply a title or a type that this one does not give.
        if (o.category < 0 && r.Id_Category >= 0) {
            o.category = static_cast<int>(i);
        }
        if (o.title < 0 && !r.NewTitle.isEmpty()) {
            o.title = static_cast<int>(i);
        }
        if (o.type < 0 && !r.NewType.isEmpty()) {
            o.type = static_cast<int>(i);
        }
    }
    return o;
}

} // namespace

// The tests up to indexAgreesWithEveryRuleTried work on rules in memory; those after it each build
// a Folder and store their rules and operations in its database.
class AssignmentRulesTest : public QObject {
    Q_OBJECT

    struct Folder : CategoryFixture {
        // An operation typed by hand in the folder (no standing order).
        qint64 typed(const QString& title, qint64 cat, qint64 sub = -1, qint64 automatic = -1) const {
            // Account, date and amount are the same for each operation, so only the title, the
            // filing and the standing order can make a difference between them.
            BankOperationRow o;
            o.Id_File = folder;
            o.Id_Bank = 1;
            o.Title = title;
            o.OperationDate = QDate(2026, 11, 2);
            o.Amount = -20;
            o.Id_Category = cat;
            o.Id_SubCategory = sub;
            // The category is stored as text beside its ids, so the text is derived from the same
            // ids to keep the two in agreement.
            o.Category = categories().CategoryText(cat, sub);
            // The default of -1 means that no standing order made the operation; another value
            // makes it look like one's product.
            o.Id_Automatic = automatic;
            return BankRows(bank()).insertBankOperation(o);
        }
        QStringList patterns() const {
            QStringList out;
            // Read from the database at each call, in rule order, so one comparison shows
            // additions, moves, removals and undos alike.
            for (const Rule& r : rules(db(), folder)) {
                out << r.Pattern;
            }
            return out;
        }
    };

private Q_SLOTS:
    // "correspond à": the whole folded text against * and ?; patterns built to make a backtracking
    // matcher run away still answer.
    void wildcard_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("match");
        QTest::newRow("literal whole") << "edf" << "edf" << true;
        // Without a star the pattern must cover the whole text; finding it somewhere inside is not
        // enough, unlike RuleMatch::Contains.
        QTest::newRow("literal part") << "prlv edf" << "edf" << false;
        QTest::newRow("star both sides") << "prlv sepa edf 1234" << "*edf*" << true;
        QTest::newRow("star middle") << "prlv sepa edf" << "prlv*edf" << true;
        QTest::newRow("question mark") << "cb x7527" << "cb x75?7" << true;
        QTest::newRow("question mark needs one") << "cb x757" << "cb x75?7" << false;
        QTest::newRow("trailing stars") << "loyer" << "loyer**" << true;
        // "abc" is found at the start, but the pattern ends there and the text does not, and the
        // text's own end is "abd".
        QTest::newRow("star then miss") << "abcabd" << "*abc" << false;
        // The first try fails on the third letter (c against d), so the star has to take "abc"
        // before "abd" fits the rest.
        QTest::newRow("backtracking") << "abcabd" << "*abd" << true;
        QTest::newRow("empty text") << "" << "*" << true;
        // The text has no "b", so the answer is false, but a matcher trying each way of sharing
        // 400 letters among the stars would practically never finish.
        QTest::newRow("runaway") << QString(400, QLatin1Char('a')) << "*a*a*a*a*a*a*a*a*a*a*a*b" << false;
    }
    void wildcard() {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(bool, match);
        QCOMPARE(wildcardMatch(text, pattern), match);
    }

    // Case and accents aside; the first rule in order wins each field; a field not asked is left; the
    // amount bounds (signed) and the account narrow a rule.
    void apply() {
        // The numbers expected below are positions in this list, 0 to 4; inserting or moving a
        // rule shifts them.
        std::vector<Rule> list;
        list.push_back(rule(QStringLiteral("ÉLECTRICITÉ"), 10));
        Rule big = rule(QStringLiteral("carrefour"), 11);
        big.UseAmountTo = true;
        big.AmountTo = -100; // spending of 100 or more
        list.push_back(big);
        // Same pattern as the rule before it but without a bound, so it catches the amounts which
        // that one refuses.
        Rule small = rule(QStringLiteral("carrefour"), 12);
        small.NewType = QStringLiteral("Carte");
        list.push_back(small);
        Rule other = rule(QStringLiteral("CB "), 13, RuleMatch::StartsWith);
        other.Id_Bank = 7;
        other.NewTitle = QStringLiteral("Carte bleue");
        list.push_back(other);
        list.push_back(rule(QStringLiteral("sepa*edf*"), 14, RuleMatch::Matches, RuleField::Memo));
        const RuleSet set(list, {});

        QCOMPARE(set.apply(QStringLiteral("Facture electricite"), {}, -50, 1, {}).category, 0);
        // Three rules match this line and each wins one field: -100 is just within the bound of
        // rule 1, rule 2 gives the type, and rule 3 fits both the "CB " at the start and account
        // 7.
        const RuleSet::Outcome large = set.apply(QStringLiteral("CB CARREFOUR 12/03"), {}, -100, 7, {});
        QCOMPARE(large.category, 1);
        QCOMPARE(large.type, 2);  // rule 1 gives no type: the next one that matches does
        QCOMPARE(large.title, 3); // the account's own rule
        // One centime less spent puts the amount above the bound, so rule 1 drops out and rule 2
        // gives the category.
        QCOMPARE(set.apply(QStringLiteral("CB CARREFOUR 12/03"), {}, -99.99, 7, {}).category, 2);
        // Rule 3 is tied to account 7, so on account 8 no rule supplies a title.
        QCOMPARE(set.apply(QStringLiteral("CB CARREFOUR 12/03"), {}, -150, 8, {}).title, -1);
        // The category is not asked for here, so it stays -1 although rules 1 and 2 match.
        QCOMPARE(set.apply(QStringLiteral("CB CARREFOUR"), {}, -150, 7, {false, true, false}).category, -1);
        // The title matches nothing; the memo folds to "sepa edf 123", where the stars take the
        // space and the ending.
        QCOMPARE(set.apply(QStringLiteral("PRLV"), QStringLiteral("SEPA Edf 123"), -30, 1, {}).category, 4);
        QCOMPARE(set.apply(QStringLiteral("SEPA EDF"), {}, -30, 1, {}).category, -1); // the memo's rule
        QCOMPARE(set.apply(QStringLiteral("Boulangerie"), {}, -3, 1, {}).any(), false);
    }

    // The index of pieces finds what trying every rule finds, whatever the patterns.
    void indexAgreesWithEveryRuleTried() {
        // The fixed seed gives the same rules and lines at each run, so a disagreement can be
        // reproduced.
        QRandomGenerator rng(27);
        // Very short words, accents, a space and the wildcard characters themselves are mixed in,
        // since these are the patterns an index of pieces could handle differently from a plain
        // search.
        const QStringList words = {"edf", "carrefour", "cb", "prlv", "sepa", "loyer", "é", "ab", "free mobile",
                                   "école", "x7527", "vir", "*", "?"};
        auto text = [&](int n) {
            QStringList w;
            for (int i = 0; i < n; ++i) {
                w << words[rng.bounded(static_cast<int>(words.size()))];
            }
            // Joined without a space, words run into each other ("cbprlv"), so matches also occur
            // inside longer runs of letters.
            return w.join(rng.bounded(2) ? QStringLiteral(" ") : QString());
        };
        std::vector<Rule> list;
        for (int i = 0; i < 60; ++i) {
            Rule r = rule(text(1 + rng.bounded(2)).toUpper(), 1 + rng.bounded(3) ? i : -1,
                          static_cast<RuleMatch>(rng.bounded(3)), rng.bounded(4) == 0 ? RuleField::Memo : RuleField::Title);
            // A wildcard pattern must cover the whole text, which random lines seldom allow; stars
            // on both sides make such rules match more often.
            if (r.Match == RuleMatch::Matches && rng.bounded(2)) {
                r.Pattern = QStringLiteral("*") + r.Pattern + QStringLiteral("*");
            }
            // The lines below have amounts of -20 or -80, so a rule with this bound accepts the
            // first and refuses the second.
            if (rng.bounded(5) == 0) {
                r.UseAmountFrom = true;
                r.AmountFrom = -50;
            }
            if (rng.bounded(3) == 0) {
                // Only some rules give a type or a title, so the winners of the three fields are
                // often different rules.
                r.NewType = QStringLiteral("T%1").arg(i);
            }
            if (rng.bounded(4) == 0) {
                r.NewTitle = QStringLiteral("N%1").arg(i);
            }
            list.push_back(r);
        }
        const RuleSet set(list, {});
        for (int i = 0; i < 3000; ++i) {
            const QString title = text(1 + rng.bounded(4)), memo = rng.bounded(2) ? text(2) : QString();
            const double amount = rng.bounded(2) ? -20.0 : -80.0;
            const RuleSet::Outcome a = set.apply(title, memo, amount, 1, {});
            const RuleSet::Outcome b = plainApply(list, title, memo, amount, 1);
            // Positions are compared, not just whether something matched: an index that finds the
            // right rules in the wrong order fails too.
            QVERIFY2(a.category == b.category && a.title == b.title && a.type == b.type,
                     qPrintable(QStringLiteral("%1 / %2: %3,%4,%5 against %6,%7,%8")
                                    .arg(title, memo)
                                    .arg(a.category).arg(a.title).arg(a.type)
                                    .arg(b.category).arg(b.title).arg(b.type)));
        }
    }

    // Each verb is one journal step, undone by the journal; a rule with a problem stores nothing.
    void verbsAndUndo() {
        Folder f;
        const qint64 a = addRule(f.db(), f.folder, rule(QStringLiteral("edf"), f.elec));
        const qint64 b = addRule(f.db(), f.folder, rule(QStringLiteral("carrefour"), f.alim));
        addRule(f.db(), f.folder, rule(QStringLiteral("loyer"), f.maison));
        QCOMPARE(f.patterns(), QStringList({"edf", "carrefour", "loyer"}));
        QVERIFY(moveRule(f.db(), f.folder, b, -1));
        // A move that has nowhere to go returns false and leaves no journal step; otherwise the
        // third undo below would not bring back the first order.
        QVERIFY(!moveRule(f.db(), f.folder, b, -1)); // first already
        QCOMPARE(f.patterns(), QStringList({"carrefour", "edf", "loyer"}));
        // Position 1 holds the "edf" rule only because of the move above; the Id check makes sure
        // the right rule is edited.
        Rule edited = rules(f.db(), f.folder)[1];
        QCOMPARE(edited.Id, a);
        edited.Pattern = QStringLiteral("EDF GDF");
        edited.UseAmountFrom = edited.UseAmountTo = true;
        edited.AmountFrom = -200;
        edited.AmountTo = -10;
        edited.NewType = QStringLiteral("Prélèvement");
        updateRule(f.db(), f.folder, edited);
        // Read back from the database, so the check covers what was stored and not the copy in
        // hand.
        const Rule back = rules(f.db(), f.folder)[1];
        QCOMPARE(back.Pattern, QStringLiteral("EDF GDF"));
        QVERIFY(back.UseAmountFrom && back.UseAmountTo);
        QCOMPARE(back.AmountFrom, -200.0);
        QCOMPARE(back.NewType, QStringLiteral("Prélèvement"));
        removeRule(f.db(), f.folder, b);
        QCOMPARE(f.patterns(), QStringList({"EDF GDF", "loyer"}));

        // Undo goes from the newest step back: the removal, then the edit, then the move. The
        // removed rule returns to its former place at the front, not to the end.
        QCOMPARE(Journal::undo(f.db(), f.folder).caption, QStringLiteral("suppression de la règle d'affectation « carrefour »"));
        QCOMPARE(f.patterns(), QStringList({"carrefour", "EDF GDF", "loyer"}));
        Journal::undo(f.db(), f.folder);
        QCOMPARE(f.patterns(), QStringList({"carrefour", "edf", "loyer"}));
        Journal::undo(f.db(), f.folder);
        QCOMPARE(f.patterns(), QStringList({"edf", "carrefour", "loyer"}));

        // The lower bound is above the upper one, so no amount could satisfy both.
        Rule wrong = rule(QStringLiteral("x"), f.alim);
        wrong.UseAmountFrom = wrong.UseAmountTo = true;
        wrong.AmountFrom = 10;
        wrong.AmountTo = 5;
        // Four rules that could not work: a blank pattern, nothing to assign, bounds the wrong way
        // round, and a pattern made of wildcards alone.
        for (const Rule& r : {rule(QStringLiteral("  "), f.alim), rule(QStringLiteral("edf"), -1), wrong,
                              rule(QStringLiteral("*?*"), f.alim, RuleMatch::Matches)}) {
            QVERIFY_THROWS_EXCEPTION(AppError, addRule(f.db(), f.folder, r));
        }
        QCOMPARE(f.patterns().size(), 3);
    }

    // A title filed three times the same way by hand is proposed, once; filed two ways, twice, by a
    // standing order, or already filed by a rule, it is not; dismissed, it never comes back.
    void suggestions() {
        Folder f;
        for (int i = 0; i < 3; ++i) {
            // The second round uses another spelling; the two fold to the same title and must be
            // counted together to reach three.
            f.typed(i == 1 ? QStringLiteral("BOULANGERIE Dupont") : QStringLiteral("Boulangerie Dupont"), f.alim, f.pain);
            f.typed(QStringLiteral("Loyer"), f.maison);
            f.typed(QStringLiteral("Cinéma"), f.loisirs);
            f.typed(QStringLiteral("Prélèvement EDF"), f.maison, f.elec, 5); // a standing order's
        }
        f.typed(QStringLiteral("Cinéma"), f.maison); // filed another way once
        f.typed(QStringLiteral("Gaz"), f.maison, f.gaz);
        f.typed(QStringLiteral("Gaz"), f.maison, f.gaz);
        f.typed(QStringLiteral("Loyer"), f.maison);
        // "Loyer" has been filed four times the same way, enough to be proposed, but this rule
        // already covers it.
        addRule(f.db(), f.folder, rule(QStringLiteral("loy"), f.maison, RuleMatch::StartsWith));
        addRule(f.db(), f.folder, rule(QStringLiteral("autre"), f.loisirs)); // a rule is not a dismissal

        // The namespace has to be written out: inside this class the plain name would find the
        // test method itself.
        std::vector<Suggestion> s = AssignmentRules::suggestions(f.db(), f.folder);
        QCOMPARE(s.size(), size_t(1));
        // The one title left of the five used: "Loyer" has its rule, "Cinéma" was filed two ways,
        // "Gaz" only twice, and the EDF lines come from a standing order.
        QCOMPARE(s[0].folded, QStringLiteral("boulangerie dupont"));
        QCOMPARE(s[0].Id_Category, f.alim);
        QCOMPARE(s[0].Id_SubCategory, f.pain);
        QCOMPARE(s[0].categoryText, QStringLiteral("Alimentation/Pain"));
        QCOMPARE(s[0].count, 3);

        dismissSuggestion(f.db(), f.folder, s[0]);
        f.typed(QStringLiteral("Boulangerie DUPONT"), f.alim, f.pain); // filed once more: still dismissed
        QVERIFY(AssignmentRules::suggestions(f.db(), f.folder).empty());
        QCOMPARE(f.patterns(), QStringList({"loy", "autre"})); // a dismissal is no rule

        // The third filing of "Gaz" brings it up to the number needed.
        f.typed(QStringLiteral("Gaz"), f.maison, f.gaz);
        // After an import, only the titles it left without a category are asked about.
        const QStringList imported{QStringLiteral("GAZ "), QStringLiteral("Loyer")};
        // "GAZ " still finds "Gaz" in spite of its case and trailing space, while "Loyer" adds
        // nothing because a rule covers it.
        QCOMPARE(AssignmentRules::suggestions(f.db(), f.folder, &imported).size(), size_t(1));
        const QStringList others{QStringLiteral("Cinéma")}, none;
        QVERIFY(AssignmentRules::suggestions(f.db(), f.folder, &others).empty());
        // An empty list and no list differ: the first asks about no title, the second about all of
        // them.
        QVERIFY(AssignmentRules::suggestions(f.db(), f.folder, &none).empty());
        s = AssignmentRules::suggestions(f.db(), f.folder);
        QCOMPARE(s.size(), size_t(1));
        QCOMPARE(s[0].title, QStringLiteral("Gaz"));
        // Accepting stores a rule after the existing ones, with the title as its pattern; the
        // title is then covered by a rule and no longer proposed.
        acceptSuggestion(f.db(), f.folder, s[0]);
        QCOMPARE(f.patterns(), QStringList({"loy", "autre", "Gaz"}));
        QVERIFY(AssignmentRules::suggestions(f.db(), f.folder).empty());
        const RuleSet set = RuleSet::load(f.db(), f.folder);
        // The text is looked up by the rule's position in the set, here 2 for the rule just
        // accepted, and names the category with its subcategory.
        QCOMPARE(set.categoryText(2), QStringLiteral("Maison/Gaz"));
    }

    // "Tester" on an account: each line and field a rule would change, before and after.
    void testOnAccount() {
        Folder f;
        f.typed(QStringLiteral("Facture EDF"), -1);
        f.typed(QStringLiteral("EDF régularisation"), f.loisirs); // filed already: the category stays
        f.typed(QStringLiteral("Boulangerie"), -1);
        // The rule gives both a category and a type, so an unfiled line that matches yields two
        // rows, one for each field.
        Rule r = rule(QStringLiteral("edf"), f.maison);
        r.NewType = QStringLiteral("Prélèvement");
        addRule(f.db(), f.folder, r);
        const std::vector<TestRow> rows = test(f.db(), RuleSet::load(f.db(), f.folder), 1);
        QStringList seen;
        for (const TestRow& t : rows) {
            seen << QStringLiteral("%1|%2|%3|%4").arg(t.lineTitle, t.field, t.before, t.after);
            // The description numbers the rules from 1, whereas an outcome counts them from 0.
            QVERIFY(t.rule.startsWith(QStringLiteral("règle 1 (le libellé contient « edf »")));
        }
        // Sorted first, so the test does not depend on the order in which the rows are returned.
        seen.sort();
        // The line already filed appears for its type only, and "Boulangerie", which no rule
        // matches, does not appear at all.
        QCOMPARE(seen, QStringList({"EDF régularisation|Type||Prélèvement", "Facture EDF|Catégorie||Maison",
                                    "Facture EDF|Type||Prélèvement"}));
    }
};

CARTOVANEL_TEST(AssignmentRulesTest)
#include "AssignmentRulesTest.moc"
