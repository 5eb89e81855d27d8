// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/Money.h"
#include "legacyimport/Readers.h"
#include "legacyimport/XmlInput.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>

namespace legacy {

namespace {

// Marked state of a transaction: 1 checked, 2 checked by an import, 3 reconciled.
constexpr qint64 markedNone = 0;
// Kind of a category: 0 income, 1 expense, 2 the program's own (transfers, splits).
constexpr qint64 categoryIncome = 0;
// A period of the user's own longer than this is not a household's standing order.
constexpr qint64 maxInterval = 1200;

// Grisbi's payment methods carry the user's own names; a file made in English gets our French words.
QString paymentText(const QString& name) {
    // The keys are in lower case because the lookup lowers the trimmed name first: " Credit Card "
    // finds "credit card" and gives "Carte bancaire". A name not listed here comes back trimmed
    // but with its own capitals and accents.
    static const QHash<QString, QString> english = {
        {QStringLiteral("transfer"), QStringLiteral("Virement")},
        {QStringLiteral("deposit"), QStringLiteral("Dépôt")},
        {QStringLiteral("credit card"), QStringLiteral("Carte bancaire")},
        {QStringLiteral("debit card"), QStringLiteral("Carte bancaire")},
        {QStringLiteral("direct debit"), QStringLiteral("Prélèvement")},
        {QStringLiteral("check"), QStringLiteral("Chèque")},
        {QStringLiteral("cheque"), QStringLiteral("Chèque")},
        {QStringLiteral("cash"), QStringLiteral("Espèces")},
    };
    return english.value(name.trimmed().toLower(), name.trimmed());
}

// A number outside 0 to 3 gives an empty text instead of an error, so an unknown kind does not
// make the whole file refused.
QString accountKindText(qint64 kind) {
    switch (kind) {
    case 0:
        return QStringLiteral("Banque");
    case 1:
        return QStringLiteral("Espèces");
    case 2:
        return QStringLiteral("Passif");
    case 3:
        return QStringLiteral("Actif");
    default:
        return {};
    }
}

// Grisbi writes dates as month/day/year; a few tools write ISO dates instead.
QDate parseDate(const QString& text) {
    // Both patterns are anchored at each end and the text is not trimmed here, so a date followed
    // by an hour or a space matches neither and ends as an invalid date.
    static const QRegularExpression us(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{4})$)"));
    static const QRegularExpression iso(QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})$)"));
    QDate d;
    // For example "03/25/2004" gives 25 March, "25/03/2004" also gives 25 March since 25 cannot be
    // a month, and "03/04/2004" is read month first as 4 March.
    if (const QRegularExpressionMatch m = us.match(text); m.hasMatch()) {
        const int first = m.captured(1).toInt(), second = m.captured(2).toInt();
        // Versions on the way to 0.6 wrote some dates day first, in the user's own format: a first
        // number that cannot be a month can only be a day.
        d = first > 12 ? QDate(m.captured(3).toInt(), second, first) : QDate(m.captured(3).toInt(), first, second);
    } else if (const QRegularExpressionMatch i = iso.match(text); i.hasMatch()) {
        d = QDate(i.captured(1).toInt(), i.captured(2).toInt(), i.captured(3).toInt());
    }
    // No match, an impossible day such as 02/30/2004, or a year outside 1800 to 2200 all give an
    // invalid date. The caller decides what that means: readTransaction() refuses the file, while
    // scheduled operations and reconciliations keep the invalid date.
    return d.isValid() && d.year() >= 1800 && d.year() <= 2200 ? d : QDate();
}

// An amount typed in another currency, in the account's currency: Grisbi multiplies or divides it by the
// rate, then takes the fees off. A rate that makes it unreadable marks a damaged file.
double plausibleOrDamaged(double amount, qint64 line) {
    // The result is tested after the conversion, because an amount and a rate that each read well
    // can still give an absurd product or quotient. The line number goes into the message so that
    // the user can find the operation.
    if (!plausibleAmount(amount)) {
        throw LegacyError(QStringLiteral("Le fichier Grisbi (.gsb) est endommagé, ligne %1 : le taux de change "
                                         "de l'opération en fait un montant illisible.")
                              .arg(line));
    }
    return amount;
}

// The rate must not be 0 when it divides; both accountAmount() methods test that before calling.
// With an amount of 100, a rate of 0.5 and fees of 2, dividing gives 200 - 2 = 198 and multiplying
// gives 50 - 2 = 48. Fees are subtracted whatever the sign: -100 multiplied gives -52.
double convertedAmount(double amount, double rate, bool rateDivides, double fees, qint64 line) {
    return plausibleOrDamaged((rateDivides ? amount / rate : amount * rate) - fees, line);
}

// The category of a (category, sub-category) pair of the file; a sub-category the file does not know
// falls back on its category.
int categoryOf(const std::map<std::pair<qint64, qint64>, int>& categories, qint64 cat, qint64 sub) {
    // Numbers of 0 or less mean no category, and -1 is the answer for that as for an unknown
    // category. Other results are positions in the file's category list, not the numbers Grisbi
    // uses.
    if (cat <= 0) {
        return -1;
    }
    // A sub-category of 0 is skipped here because the pair (category, 0) is the key of the
    // category itself.
    if (sub > 0) {
        if (const auto it = categories.find({cat, sub}); it != categories.end()) {
            return it->second;
        }
    }
    // With category 5 known and sub-category 9 unknown, the search for (5, 9) fails and this one
    // finds (5, 0), so the operation keeps at least its category.
    const auto it = categories.find({cat, 0});
    return it != categories.end() ? it->second : -1;
}

// What both forms of an operation give alike; the payment method and the transfer are each form's own.
template <typename Raw>
Operation commonOperation(const Raw& r, int account, double amount, const QHash<qint64, QString>& payees,
                          const std::map<std::pair<qint64, qint64>, int>& categories) {
    // Raw stands for either raw structure, so the fields read here must keep the same names in
    // both. The amount comes already converted to the account's currency, since each form converts
    // in its own way.
    Operation op;
    op.account = account;
    op.date = r.date;
    op.amount = amount;
    // A payee number absent from the table gives an empty name, not an error.
    op.payee = payees.value(r.payee);
    op.memo = r.notes;
    op.number = r.paymentContent;
    op.category = categoryOf(categories, r.category, r.subCategory);
    // States 1, 2 and 3 all count as checked; only 0 leaves the operation unchecked.
    op.checked = r.marked != markedNone;
    return op;
}

// A line of a split shares its split's date, payee and state, and its memo and payment method when it
// has none of its own.
Operation splitLine(Operation line, const Operation& whole) {
    // The line arrives by value and is changed in place. Its amount, category, account and
    // transfer stay its own, as these are what tells the lines of one split apart.
    line.date = whole.date;
    line.payee = whole.payee;
    line.checked = whole.checked;
    line.checkedDate = whole.checkedDate;
    if (line.memo.isEmpty()) {
        line.memo = whole.memo;
    }
    // A line that is a transfer already has the type "Virement" from operation(), so it does not
    // take the payment method of its split.
    if (line.type.isEmpty()) {
        line.type = whole.type;
    }
    return line;
}

// A transaction as the file gives it, with the file's own numbers. These are turned into positions
// and names only after the last record, because a transfer or a split can point to a transaction
// that comes later.
struct RawTransaction {
    qint64 line = 0;
    qint64 number = 0, account = 0, currency = 0, payee = 0, category = 0, subCategory = 0;
    qint64 split = 0, mother = 0, payment = 0, marked = 0, reconcile = 0, contra = 0;
    double amount = 0, rate = 0, fees = 0;
    bool rateDivides = false;
    QDate date;
    QString notes, paymentContent;
};

// A scheduled operation as the file gives it, kept until every table is filled. The transfer
// account starts at -1 and not 0, since 0 can be the number of an account.
struct RawScheduled {
    qint64 account = 0, transferAccount = -1, payee = 0, category = 0, subCategory = 0, payment = 0;
    qint64 periodicity = 0, intervalUnit = 0, intervalCount = 1, mother = 0, split = 0;
    double amount = 0;
    QDate date, limit;
    QString notes;
};

// Grisbi before 0.6 (file versions 0.4 and 0.5): the same data as nested elements with French names,
// the details of an account as child elements, its operations and payment methods inside it, operation
// numbers counted per account, dates written day first.
class Grisbi05Reader {
public:
    // The input is borrowed: the reader goes on with the caller's own XML stream, which must
    // outlive it and must not be advanced by anyone else meanwhile.
    explicit Grisbi05Reader(XmlInput& in) : in_(in) {}

    // Reads from the "Generalites" element the caller has just met, to the end of the document.
    LegacyFile read() {
        file_.format = FileFormat::Grisbi;
        file_.programName = QStringLiteral("Grisbi");
        QXmlStreamReader& xml = in_.xml;
        // The stack of open elements. It starts with two names because the caller has already
        // consumed both start tags; without them the end tags would empty the stack too early and
        // stop the reading.
        std::vector<QString> path = {QStringLiteral("Grisbi"), QStringLiteral("Generalites")};
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::EndElement) {
                path.pop_back();
                // An empty stack means that the root element has just closed. Leaving here also
                // keeps back() below from being called on an empty vector.
                if (path.empty()) {
                    break;
                }
                continue;
            }
            if (token != QXmlStreamReader::StartElement) {
                continue;
            }
            const QString name = xml.name().toString();
            // The new element is not yet on the stack, so 16 names there mean that this one would
            // be the seventeenth level.
            if (path.size() >= maxDepth) {
                in_.damaged(QStringLiteral("ses éléments s'imbriquent sur plus de %1 niveaux").arg(maxDepth));
            }
            // The parent is the element directly around this one, while the section is the one
            // just below the root. Both are needed because a name like "Type" or "Banque" only has
            // its meaning in a given place.
            const QString parent = path.back();
            const QString section = path.size() >= 2 ? path[1] : QString();
            // The attributes are kept in the member that text(), integer(), amount() and date()
            // read. They must be replaced at each start element before any branch runs, or a
            // helper would read those of the element before.
            attributes_ = xml.attributes();
            if (section == QLatin1String("Generalites") && path.size() == 2) {
                const QString value = xml.readElementText(QXmlStreamReader::SkipChildElements);
                if (name == QLatin1String("Version_fichier")) {
                    file_.version = value.trimmed();
                } else if (name == QLatin1String("Titre")) {
                    file_.title = value.trimmed();
                }
                continue; // readElementText has read the end element
            }
            // A stack of two names, the root and "Comptes", means that this account is a direct
            // child of the section.
            if (section == QLatin1String("Comptes") && name == QLatin1String("Compte") && path.size() == 2) {
                startAccount();
            } else if (parent == QLatin1String("Details") && section == QLatin1String("Comptes") && path.size() == 4 &&
                       name != QLatin1String("Detail_de_Types")) {
                // The four open names are the root, the section, the account and "Details".
                // "Detail_de_Types" is kept out of this branch because readElementText() would
                // skip its children, and the payment methods are among them. As the end tag is
                // consumed here too, the name must not be pushed.
                accountDetail(name, xml.readElementText(QXmlStreamReader::SkipChildElements));
                continue;
            } else if (name == QLatin1String("Type") && parent == QLatin1String("Detail_de_Types")) {
                // Payment numbers belong to one account, so they are stored with it: method 1 of
                // two accounts can have two different names.
                payments_[{currentAccount_, integer("No")}] = paymentText(text("Nom"));
            } else if (name == QLatin1String("Operation") && parent == QLatin1String("Detail_des_operations")) {
                readOperation();
            } else if (name == QLatin1String("Echeance") && parent == QLatin1String("Detail_des_echeances")) {
                readScheduled();
            } else if (name == QLatin1String("Tiers") && parent == QLatin1String("Detail_des_tiers")) {
                payees_.insert(integer("No"), text("Nom"));
                file_.payees << text("Nom");
            } else if (name == QLatin1String("Categorie") && parent == QLatin1String("Detail_des_categories")) {
                // Sub-categories are nested in their category and do not repeat its number, so it
                // is remembered here for the elements that follow.
                currentCategory_ = integer("No");
                // The size before the push is the position the new category is about to take, so
                // this line must stay before the push_back().
                categories_[{currentCategory_, 0}] = static_cast<int>(file_.categories.size());
                // A category without a type counts as an expense, as the default is 1 and only 0
                // means income.
                const bool income = integer("Type", 1) == categoryIncome;
                categoryIncome_.insert(currentCategory_, income);
                file_.categories.push_back({text("Nom"), -1, income});
            } else if (name == QLatin1String("Sous-categorie") && parent == QLatin1String("Categorie")) {
                // The category must already be in the table. The code below uses the result of
                // this search directly, so it counts on damaged() not returning.
                const auto parentCategory = categories_.find({currentCategory_, 0});
                if (parentCategory == categories_.end()) {
                    in_.damaged(QStringLiteral("une sous-catégorie est hors de toute catégorie"));
                }
                const int parentIndex = parentCategory->second;
                categories_[{currentCategory_, integer("No")}] = static_cast<int>(file_.categories.size());
                // A sub-category has no kind of its own here and takes that of the category around
                // it.
                file_.categories.push_back({text("Nom"), parentIndex, categoryIncome_.value(currentCategory_)});
            } else if (name == QLatin1String("Devise") && parent == QLatin1String("Detail_des_devises")) {
                currencies_.insert(integer("No"), static_cast<int>(file_.currencies.size()));
                file_.currencies.push_back({text("IsoCode"), text("Nom"), text("Sigle")});
            } else if (name == QLatin1String("Banque") && parent == QLatin1String("Detail_des_banques")) {
                banks_.insert(integer("No"), {text("Nom"), text("Code"), text("Adresse")});
            }
            // Only elements whose end tag is still to come are pushed. A branch that has already
            // read the end tag must leave with continue, or every later path would be one level
            // too deep.
            path.push_back(name);
        }
        // The loop also ends on an XML error, since atEnd() is true then as well. This test tells
        // a complete document from a broken one, and a file cut short gets its own message.
        if (xml.hasError()) {
            in_.damaged(xml.error() == QXmlStreamReader::PrematureEndOfDocumentError
                            ? QStringLiteral("le fichier s'arrête avant sa fin, il est incomplet")
                            : QStringLiteral("le contenu XML est mal formé (%1)").arg(xml.errorString()));
        }
        if (file_.version.isEmpty()) {
            in_.notThisFormat(QStringLiteral("il n'a pas d'élément « Version_fichier » donnant sa version"));
        }
        // Both steps wait for the end of the document, since they look up numbers in tables that
        // any later section may still have been filling.
        finishAccounts();
        resolveOperations();
        // The result is moved out, which leaves the reader without its data: one reader serves for
        // one read().
        return std::move(file_);
    }

private:
    static constexpr std::size_t maxDepth = 16;

    // The numbers of an account that need a table to be understood. There is one entry for each
    // entry of file_.accounts, at the same position, and -1 means that the file has not given the
    // number.
    struct RawAccount {
        qint64 number = -1, currency = -1, bank = -1;
    };
    // The account here is the file's number, not a position. A currency of -1 means none was
    // written, which has to differ from a currency numbered 0.
    struct RawOperation {
        qint64 line = 0, account = 0, number = 0, currency = -1, payee = 0, category = 0, subCategory = 0;
        qint64 payment = 0, marked = 0, mother = 0, contraAccount = 0, contra = 0;
        bool split = false, rateDivides = false;
        double amount = 0, rate = 0, fees = 0;
        QDate date;
        QString notes, paymentContent;
    };
    struct Bank {
        QString name, code, address;
    };

    // The text "(null)" stands in these files for a value that was not set, so it is read as empty
    // and never shown as a name or a memo.
    QString text(const char* a) const {
        const QStringView v = attributes_.value(QLatin1String(a));
        return v == QLatin1String("(null)") ? QString() : v.toString();
    }
    // An attribute that is missing, empty or "(null)" gives the default, while one that has
    // something else than a whole number refuses the file. The message quotes at most 40
    // characters of it.
    qint64 integer(const char* a, qint64 otherwise = 0) const {
        const QStringView v = attributes_.value(QLatin1String(a)).trimmed();
        if (v.isEmpty() || v == QLatin1String("(null)")) {
            return otherwise;
        }
        bool ok = false;
        const qint64 n = v.toLongLong(&ok);
        if (!ok) {
            in_.damaged(QStringLiteral("l'attribut %1 devrait être un nombre entier, il vaut « %2 »")
                            .arg(QLatin1String(a), v.left(40).toString()));
        }
        return n;
    }
    // A missing amount is 0, but one that is present and does not parse refuses the file: reading
    // it as 0 would silently change a balance.
    double amount(const char* a) const {
        const QStringView v = attributes_.value(QLatin1String(a)).trimmed();
        double value = 0;
        if (!v.isEmpty() && v != QLatin1String("(null)") && !parseAmount(v, &value)) {
            in_.damaged(QStringLiteral("l'attribut %1 devrait être un montant, il vaut « %2 »")
                            .arg(QLatin1String(a), v.left(40).toString()));
        }
        return value;
    }
    // Dates of these versions are day first: "31/01/2004".
    QDate date(const char* a) const {
        static const QRegularExpression form(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{4})$)"));
        const QRegularExpressionMatch m = form.match(text(a).trimmed());
        // The captures go in as year, month, day. Unlike parseDate(), nothing is swapped here:
        // "01/31/2004" asks for month 31 and gives an invalid date.
        const QDate d = m.hasMatch() ? QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()) : QDate();
        return d.isValid() && d.year() >= 1800 && d.year() <= 2200 ? d : QDate();
    }

    // Both lists grow together so that one position serves for both. Going back to -1 makes
    // readOperation() refuse operations met before the new account's number, which would otherwise
    // join the account before.
    void startAccount() {
        raw_.push_back({});
        file_.accounts.emplace_back();
        currentAccount_ = -1;
    }

    void accountDetail(const QString& name, const QString& value) {
        // The caller checks the depth and the names of the section and the parent, not that an
        // account was opened, so back() needs this guard.
        if (file_.accounts.empty()) {
            return;
        }
        Account& a = file_.accounts.back();
        RawAccount& r = raw_.back();
        const QString v = value.trimmed();
        // Text fields leave this true. Numbers and amounts may turn it false, and the single test
        // at the end then refuses the file with the name of the element.
        bool ok = true;
        if (name == QLatin1String("Nom")) {
            a.name = v;
        } else if (name == QLatin1String("No_de_compte")) {
            r.number = v.toLongLong(&ok);
            // The test has to come before the insertion, because QHash::insert() replaces the
            // value of a key already there and the first account would lose its operations to the
            // second.
            if (ok && accounts_.contains(r.number)) {
                in_.damaged(QStringLiteral("deux comptes portent le numéro %1").arg(r.number));
            }
            currentAccount_ = r.number;
            // The account was already appended by startAccount(), hence the size minus one.
            accounts_.insert(r.number, static_cast<int>(file_.accounts.size() - 1));
        } else if (name == QLatin1String("Titulaire")) {
            a.holder = v;
        } else if (name == QLatin1String("Adresse_du_titulaire")) {
            a.holderAddress = v;
        } else if (name == QLatin1String("Type_de_compte")) {
            a.kind = accountKindText(v.toLongLong());
        } else if (name == QLatin1String("Devise")) {
            r.currency = v.toLongLong(&ok);
        } else if (name == QLatin1String("Banque")) {
            r.bank = v.toLongLong(&ok);
        } else if (name == QLatin1String("Guichet")) {
            a.branchCode = v;
        } else if (name == QLatin1String("No_compte_banque")) {
            a.number = v;
        } else if (name == QLatin1String("Cle_du_compte")) {
            a.ribKey = v;
        } else if (name == QLatin1String("Solde_initial")) {
            // An empty balance is accepted and leaves the initial amount as it was; only text that
            // does not parse is an error.
            ok = v.isEmpty() || parseAmount(v, &a.initial);
        } else if (name == QLatin1String("Compte_cloture")) {
            // Any other text than "1", an empty one included, leaves the account open.
            a.closed = v == QLatin1String("1");
        } else if (name == QLatin1String("Commentaires")) {
            a.notes = v;
        }
        if (!ok) {
            in_.damaged(QStringLiteral("l'élément %1 d'un compte ne se lit pas (« %2 »)").arg(name, v.left(40)));
        }
    }

    void readOperation() {
        // The number of the account is half of the operation's key, so nothing can be stored
        // before it is known.
        if (currentAccount_ < 0) {
            in_.damaged(QStringLiteral("des opérations précèdent le numéro de leur compte"));
        }
        RawOperation o;
        o.line = in_.line();
        o.account = currentAccount_;
        o.number = integer("No");
        o.date = date("D");
        // An operation without a readable day cannot be placed in an account, so the file is
        // refused, where a scheduled one is kept with an invalid date.
        if (!o.date.isValid()) {
            in_.damaged(QStringLiteral("la date « %1 » d'une opération n'est pas une date").arg(text("D").left(40)));
        }
        o.amount = amount("M");
        // The default of -1 lets accountAmount() see that no currency was written and take the
        // amount as it stands.
        o.currency = integer("De", -1);
        o.rateDivides = integer("Rdc") != 0;
        o.rate = amount("Tc");
        o.fees = amount("Fc");
        o.payee = integer("T");
        o.category = integer("C");
        o.subCategory = integer("Sc");
        o.split = integer("Ov") != 0;
        o.mother = integer("Va");
        o.payment = integer("Ty");
        o.paymentContent = text("Ct");
        o.marked = integer("P");
        // The two values go together: operation numbers restart in each account, so the other side
        // of a transfer needs its account as well as its number.
        o.contra = integer("Ro");
        o.contraAccount = integer("Rc");
        o.notes = text("N");
        // Operation 12 may exist in several accounts, so only the pair of account and number
        // identifies one.
        const std::pair<qint64, qint64> key{o.account, o.number};
        if (byNumber_.contains(key)) {
            in_.damaged(QStringLiteral("deux opérations du compte %1 portent le numéro %2").arg(o.account).arg(o.number));
        }
        // The position is taken before the push, and the key was built before the operation is
        // moved away.
        byNumber_[key] = operations_.size();
        operations_.push_back(std::move(o));
    }

    void readScheduled() {
        Scheduled s;
        // Accounts are looked up at once, unlike payees and categories, so they must have been
        // read before the scheduled operations. An account not yet known gives -1.
        s.account = accounts_.value(integer("Compte"), -1);
        s.amount = amount("Montant");
        s.memo = text("Notes");
        s.next = date("Date");
        s.limit = date("Date_limite");
        const qint64 cat = integer("Categorie"), sub = integer("Sous-categorie");
        // Without a category and without splits, a scheduled operation moves money to another account.
        if (cat <= 0 && integer("Ech_ventilee") == 0 && attributes_.hasAttribute(QLatin1String("Virement_compte"))) {
            // The presence of the attribute was tested first because integer() would turn a
            // missing one into 0, which can be the number of an account.
            const int other = accounts_.value(integer("Virement_compte"), -1);
            // A transfer to an unknown account or to the same account is not kept as a transfer;
            // the operation stays an ordinary one and gets its payment method later.
            if (other >= 0 && other != s.account) {
                s.transferAccount = other;
                s.type = QStringLiteral("Virement");
            }
        }
        // This return comes before any of the three lists is extended, so they stay in step.
        if (integer("No_ech_associee") > 0) {
            return; // a line of a scheduled split: its mother stands for it
        }
        // The size is the position that this operation takes when it is pushed at the end of the
        // method. Nothing may return between here and that push.
        pendingCategories_.push_back({file_.scheduled.size(), {cat, sub}});
        // Once, weekly, monthly, yearly, or the user's own count of days, months or years.
        switch (integer("Periodicite")) {
        case 0:
            // A count of 0 marks an operation that happens once. Cases that do not set the count
            // leave the one a new Scheduled starts with.
            s.every = 0;
            s.unit = QString();
            break;
        case 1:
            s.unit = QStringLiteral("semaine");
            break;
        case 3:
            s.unit = QStringLiteral("an");
            break;
        case 4: {
            // The count is brought between 1 and 1200 before it is narrowed to int: 0 becomes 1
            // and 5000 becomes 1200, and a huge number cannot overflow.
            s.every = static_cast<int>(std::clamp<qint64>(integer("Periodicite_personnalisee", 1), 1, maxInterval));
            const qint64 unit = integer("Intervalle_periodicite");
            s.unit = unit == 0 ? QStringLiteral("jour") : unit == 2 ? QStringLiteral("an") : QStringLiteral("mois");
            break;
        }
        // This takes 2, the monthly period, and also any number that is not known.
        default:
            s.unit = QStringLiteral("mois");
            break;
        }
        // Payees and categories come later in the file: they are named once it is read.
        scheduledPayment_.push_back({integer("Tiers"), integer("Type")});
        file_.scheduled.push_back(s);
    }

    int category(qint64 cat, qint64 sub) const { return categoryOf(categories_, cat, sub); }

    void finishAccounts() {
        for (std::size_t i = 0; i < file_.accounts.size(); ++i) {
            Account& a = file_.accounts[i];
            // A number still at -1 means that the account never gave one; its operations and
            // transfers could not be tied to it.
            if (raw_[i].number < 0) {
                in_.damaged(QStringLiteral("un compte n'a pas de numéro"));
            }
            if (a.name.isEmpty()) {
                a.name = QStringLiteral("Compte %1").arg(raw_[i].number);
            }
            a.currency = currencies_.value(raw_[i].currency, -1);
            // An unknown bank number gives an empty Bank, so the three fields are simply left
            // empty.
            const Bank bank = banks_.value(raw_[i].bank);
            a.bankName = bank.name;
            a.bankCode = bank.code;
            a.bankAddress = bank.address;
        }
        // The same index walks pendingCategories_ and scheduledPayment_, which get one entry each
        // for every scheduled operation kept.
        for (std::size_t i = 0; i < pendingCategories_.size(); ++i) {
            Scheduled& s = file_.scheduled[pendingCategories_[i].first];
            s.category = category(pendingCategories_[i].second.first, pendingCategories_[i].second.second);
            s.payee = payees_.value(scheduledPayment_[i].first);
            // A type already set is the "Virement" of a transfer and must not be replaced by a
            // payment method.
            if (s.type.isEmpty()) {
                // The scheduled operation holds the position of its account, while payment methods
                // are stored under the file's number, so the position is turned back into the
                // number. An unknown account is looked up as -1.
                s.type = paymentOf(raw_.empty() || s.account < 0 ? -1 : raw_[std::size_t(s.account)].number,
                                   scheduledPayment_[i].second);
            }
        }
    }

    QString paymentOf(qint64 account, qint64 payment) const {
        const auto it = payments_.find({account, payment});
        return it != payments_.end() ? it->second : QString();
    }

    // The amount in the account's currency: an operation typed in another currency carries its rate.
    double accountAmount(const RawOperation& o, int account) const {
        // This is the file's currency number, to be compared with the one of the operation; the
        // currency field of Account holds a position instead.
        const qint64 own = raw_[std::size_t(account)].currency;
        // The amount is kept as typed when no currency is given, when it is the account's own, or
        // when there is no rate. The last case also keeps convertedAmount() from dividing by 0.
        if (o.currency < 0 || o.currency == own || o.rate == 0) {
            return o.amount;
        }
        return convertedAmount(o.amount, o.rate, o.rateDivides, o.fees, o.line);
    }

    Operation operation(const RawOperation& o, int account) const {
        Operation op = commonOperation(o, account, accountAmount(o, account), payees_, categories_);
        op.type = paymentOf(o.account, o.payment);
        // A transfer names the other account and its operation there.
        if (o.contra > 0) {
            const int other = accounts_.value(o.contraAccount, -1);
            // The other account must be known and different, and the operation named there must
            // exist. Otherwise the operation stays an ordinary one with its own category and
            // payment method.
            if (other >= 0 && other != account && byNumber_.count({o.contraAccount, o.contra})) {
                op.transferAccount = other;
                op.type = QStringLiteral("Virement");
                // The money only changes place, so the category set by commonOperation() is taken
                // off.
                op.category = -1;
            }
        }
        return op;
    }

    void resolveOperations() {
        // Lines are grouped under the account and number of their mother before anything is
        // booked, because a line may come before or after its mother. The inner lists keep the
        // order of the file.
        std::map<std::pair<qint64, qint64>, std::vector<std::size_t>> children;
        for (std::size_t i = 0; i < operations_.size(); ++i) {
            if (operations_[i].mother > 0) {
                children[{operations_[i].account, operations_[i].mother}].push_back(i);
            }
        }
        for (const RawOperation& o : operations_) {
            // readOperation() only accepts an operation once its account is numbered, so this
            // finds a position that accountAmount() can use as an index.
            const int account = accounts_.value(o.account, -1);
            if (o.mother > 0) {
                if (!byNumber_.count({o.account, o.mother})) {
                    file_.warnings << QStringLiteral("Ligne %1 : ventilation d'une opération inconnue (%2), reprise seule.")
                                          .arg(o.line)
                                          .arg(o.mother);
                    file_.operations.push_back(operation(o, account));
                }
                continue;
            }
            const Operation whole = operation(o, account);
            const auto lines = children.find({o.account, o.number});
            // An operation not marked as split, or marked but without lines, is booked whole.
            if (!o.split || lines == children.end()) {
                file_.operations.push_back(whole);
                continue;
            }
            MoneySum sum;
            for (const std::size_t c : lines->second) {
                // The lines have their mother's account as part of their key, so the same position
                // serves for both.
                const Operation line = splitLine(operation(operations_[c], account), whole);
                sum += line.amount;
                file_.operations.push_back(line);
            }
            // The whole itself is not booked when it has lines. If it is -100 and its lines are
            // -60 and -30, addSplitRest() receives the -100 and a sum of -90.
            addSplitRest(file_, whole, sum.value(), o.line);
        }
    }

    XmlInput& in_;
    LegacyFile file_;
    QXmlStreamAttributes attributes_;
    // The account is -1 while its number has not been read, and is the file's number afterwards,
    // not a position.
    qint64 currentAccount_ = -1, currentCategory_ = 0;
    // Runs parallel to file_.accounts.
    std::vector<RawAccount> raw_;
    // From the file's numbers to positions in file_.accounts and file_.currencies.
    QHash<qint64, int> accounts_, currencies_;
    QHash<qint64, Bank> banks_;
    QHash<qint64, QString> payees_;
    std::map<std::pair<qint64, qint64>, QString> payments_;
    // The key is the category and the sub-category, with 0 as the second number for the category
    // itself.
    std::map<std::pair<qint64, qint64>, int> categories_;
    QHash<qint64, bool> categoryIncome_;
    std::vector<RawOperation> operations_;
    // From account and operation number to the position in operations_.
    std::map<std::pair<qint64, qint64>, std::size_t> byNumber_;
    // For each scheduled operation kept, its position in file_.scheduled and its category pair, to
    // be resolved by finishAccounts().
    std::vector<std::pair<std::size_t, std::pair<qint64, qint64>>> pendingCategories_;
    std::vector<std::pair<qint64, qint64>> scheduledPayment_; // payee and payment method of each scheduled one
};

// The input must stand just after the start tag of "Generalites", which is where the path in
// read() begins.
LegacyFile readVersion05(XmlInput& in) { return Grisbi05Reader(in).read(); }

// Reads the flat form of the file, one record per element. Records fill tables and raw lists in a
// single pass, then accounts, transactions and scheduled operations are resolved in that order.
// The older nested form is recognised on the way and handed to Grisbi05Reader.
class GrisbiReader {
public:
    explicit GrisbiReader(const XmlDocument& document) : in_(document, QStringLiteral("Grisbi"), QStringLiteral(".gsb")) {}

    LegacyFile read(const XmlDocument& document) {
        // Tested on the raw bytes before any XML is read, because an encrypted file would
        // otherwise only be reported as having no readable XML.
        if (document.startsWith("Grisbi encrypted file ") || document.startsWith("Grisbi encryption v2: ")) {
            throw LegacyError(QStringLiteral("Ce fichier Grisbi (.gsb) est chiffré : enregistrez-le sans "
                                             "chiffrement depuis Grisbi, puis recommencez."));
        }
        const QString root = in_.readRoot();
        if (root != QLatin1String("Grisbi")) {
            in_.notThisFormat(root.isEmpty() ? QStringLiteral("il ne contient pas de XML lisible")
                                             : QStringLiteral("son élément principal est « %1 » au lieu de "
                                                              "« Grisbi »")
                                                   .arg(root));
        }
        file_.format = FileFormat::Grisbi;
        file_.programName = QStringLiteral("Grisbi");
        while (in_.nextRecord()) {
            const QStringView n = in_.name();
            // This element marks the older form. The other reader takes over the same input at the
            // same place, and its result is returned instead of the one begun here.
            if (n == QLatin1String("Generalites")) {
                return readVersion05(in_);
            } else if (n == QLatin1String("General")) {
                file_.version = in_.text("File_version");
                file_.title = in_.text("File_title");
            } else if (n == QLatin1String("Currency")) {
                // As for categories and accounts, the size before the push is the position of the
                // new entry.
                currencies_.insert(in_.integer("Nb"), static_cast<int>(file_.currencies.size()));
                file_.currencies.push_back({in_.text("Ico"), in_.text("Na"), in_.text("Co")});
            } else if (n == QLatin1String("Currency_link")) {
                links_.push_back({in_.integer("Cu1"), in_.integer("Cu2"), in_.amount("Ex")});
            } else if (n == QLatin1String("Bank")) {
                banks_.insert(in_.integer("Nb"), {in_.text("Na"), in_.text("Co"), in_.text("BIC"), in_.text("Adr")});
            } else if (n == QLatin1String("Account")) {
                readAccount();
            } else if (n == QLatin1String("Payment")) {
                // In this form payment numbers are unique in the file, so the number alone is the
                // key, without the account.
                payments_.insert(in_.integer("Number"), paymentText(in_.text("Name")));
            } else if (n == QLatin1String("Party")) {
                payees_.insert(in_.integer("Nb"), in_.text("Na"));
                file_.payees << in_.text("Na");
            } else if (n == QLatin1String("Category")) {
                const qint64 nb = in_.integer("Nb");
                categories_[{nb, 0}] = static_cast<int>(file_.categories.size());
                // Kept by number as well as in the list, so that readSubCategory() can give the
                // same kind to the sub-categories.
                categoryIncome_.insert(nb, in_.integer("Kd", 1) == categoryIncome);
                file_.categories.push_back({in_.text("Na"), -1, in_.integer("Kd", 1) == categoryIncome});
            } else if (n == QLatin1String("Sub_category")) {
                readSubCategory();
            } else if (n == QLatin1String("Reconcile")) {
                // An unreadable date is stored as invalid; it only leaves the transactions of that
                // reconciliation without a checked date.
                reconciled_.insert(in_.integer("Nb"), parseDate(in_.text("Fdate")));
            } else if (n == QLatin1String("Transaction")) {
                readTransaction();
            } else if (n == QLatin1String("Scheduled")) {
                readScheduled();
            }
        }
        if (file_.version.isEmpty()) {
            in_.notThisFormat(QStringLiteral("il n'a pas d'élément « General » donnant sa version"));
        }
        for (size_t i = 0; i < file_.accounts.size(); ++i) {
            Account& a = file_.accounts[i];
            // A currency number that the file does not define gives -1.
            a.currency = currencies_.value(accountCurrency_[i], -1);
            // Grisbi writes its banks after its accounts.
            const Bank bank = banks_.value(accountBank_[i]);
            a.bankName = bank.name;
            a.bankCode = bank.code;
            a.bic = bank.bic;
            a.bankAddress = bank.address;
        }
        // This must follow the loop above: accountAmount() compares currencies through the
        // currency field that the loop has just set.
        resolveTransactions();
        for (const RawScheduled& s : scheduled_) {
            addScheduled(s);
        }
        return std::move(file_);
    }

private:
    struct Bank {
        QString name, code, bic, address;
    };
    // One unit of the first currency is worth the rate in the second, which is why accountAmount()
    // multiplies one way and divides the other.
    struct CurrencyLink {
        qint64 first = 0, second = 0;
        double rate = 0;
    };

    void readAccount() {
        // Presence is tested apart from the value because 0 is a valid account number and could
        // not serve as a sign of absence.
        if (!in_.has("Number")) {
            in_.damaged(QStringLiteral("un compte n'a pas de numéro"));
        }
        const qint64 number = in_.integer("Number");
        // Checked before the insertion, which would silently replace the first account's position.
        if (accounts_.contains(number)) {
            in_.damaged(QStringLiteral("deux comptes portent le numéro %1").arg(number));
        }
        Account a;
        a.name = in_.text("Name").trimmed();
        if (a.name.isEmpty()) {
            a.name = QStringLiteral("Compte %1").arg(number);
        }
        a.branchCode = in_.text("Bank_branch_code");
        a.number = in_.text("Bank_account_number");
        a.ribKey = in_.text("Key");
        a.iban = in_.text("Bank_account_IBAN");
        a.holder = in_.text("Owner");
        a.holderAddress = in_.text("Owner_address");
        a.notes = in_.text("Comment");
        a.initial = in_.amount("Initial_balance");
        a.closed = in_.integer("Closed_account") != 0;
        a.kind = accountKindText(in_.integer("Kind"));
        // The account is pushed at the end of the method, so the present size is its position. The
        // currency and bank numbers are pushed next to it to keep the three lists in step.
        accounts_.insert(number, static_cast<int>(file_.accounts.size()));
        accountCurrency_.push_back(in_.integer("Currency", -1));
        accountBank_.push_back(in_.integer("Bank", -1));
        file_.accounts.push_back(a);
    }

    void readSubCategory() {
        const qint64 parent = in_.integer("Nbc");
        // The category must come before its sub-categories in the file, since its position is
        // needed now.
        const auto found = categories_.find({parent, 0});
        if (found == categories_.end()) {
            in_.damaged(QStringLiteral("une sous-catégorie appartient à une catégorie inconnue (%1)").arg(parent));
        }
        const int parentIndex = found->second;
        categories_[{parent, in_.integer("Nb")}] = static_cast<int>(file_.categories.size());
        file_.categories.push_back({in_.text("Na"), parentIndex, categoryIncome_.value(parent)});
    }

    void readTransaction() {
        RawTransaction t;
        t.line = in_.line();
        if (!in_.has("Nb") || !in_.has("Ac") || !in_.has("Dt")) {
            in_.damaged(QStringLiteral("une opération n'a pas de numéro, de compte ou de date"));
        }
        t.number = in_.integer("Nb");
        t.account = in_.integer("Ac");
        t.date = parseDate(in_.text("Dt"));
        if (!t.date.isValid()) {
            in_.damaged(QStringLiteral("la date « %1 » d'une opération n'est pas une date").arg(in_.text("Dt")));
        }
        t.amount = in_.amount("Am");
        // A missing currency becomes -1, which accountAmount() does not find in its table and so
        // treats as the account's own.
        t.currency = in_.integer("Cu", -1);
        t.rate = in_.amount("Exr");
        t.rateDivides = in_.integer("Exb") != 0;
        t.fees = in_.amount("Exf");
        t.payee = in_.integer("Pa");
        t.category = in_.integer("Ca");
        t.subCategory = in_.integer("Sca");
        t.split = in_.integer("Br");
        t.mother = in_.integer("Mo");
        t.payment = in_.integer("Pn");
        t.paymentContent = in_.text("Pc");
        t.marked = in_.integer("Ma");
        t.reconcile = in_.integer("Re");
        t.contra = in_.integer("Trt");
        t.notes = in_.text("No");
        // Numbers are unique across the whole file in this form, so two transactions with the same
        // one would make splits and transfers ambiguous.
        if (byNumber_.contains(t.number)) {
            in_.damaged(QStringLiteral("deux opérations portent le numéro %1").arg(t.number));
        }
        // The number and the position are both taken before the transaction is moved into the
        // list.
        byNumber_.insert(t.number, transactions_.size());
        transactions_.push_back(std::move(t));
    }

    void readScheduled() {
        RawScheduled s;
        s.account = in_.integer("Ac");
        s.transferAccount = in_.integer("Tra", -1);
        s.payee = in_.integer("Pa");
        s.category = in_.integer("Ca");
        s.subCategory = in_.integer("Sca");
        s.payment = in_.integer("Pn");
        s.amount = in_.amount("Am");
        // Neither date is checked here: an unreadable one goes on as an invalid date and does not
        // refuse the file.
        s.date = parseDate(in_.text("Dt"));
        s.limit = parseDate(in_.text("Dtl"));
        s.periodicity = in_.integer("Pe");
        s.intervalUnit = in_.integer("Pei");
        s.intervalCount = in_.integer("Pep", 1);
        s.mother = in_.integer("Mo");
        s.split = in_.integer("Br");
        s.notes = in_.text("No");
        scheduled_.push_back(s);
    }

    int category(qint64 cat, qint64 sub) const { return categoryOf(categories_, cat, sub); }

    // The amount in the account's currency, as Grisbi counts it: a transaction typed in another currency
    // carries its rate and its fees, or else a link between the two currencies gives the rate.
    double accountAmount(const RawTransaction& t, int account) const {
        // Two ways to name the same currency: the file's number, which the links use, and the
        // position in file_.currencies, used to compare with the currency typed.
        const qint64 ownKey = accountCurrency_[static_cast<size_t>(account)];
        const int own = file_.accounts[static_cast<size_t>(account)].currency;
        // A currency that is missing or unknown falls back on the account's own, so the amount is
        // returned unchanged.
        const int typed = currencies_.value(t.currency, own);
        if (typed == own) {
            return t.amount;
        }
        // The rate of the transaction itself goes before any link, and the test for 0 makes the
        // division possible.
        if (t.rate != 0) {
            return convertedAmount(t.amount, t.rate, t.rateDivides, t.fees, t.line);
        }
        // Else a link between the two currencies gives the rate.
        for (const CurrencyLink& l : links_) {
            // With a link from currency 1 to currency 2 at 1.25, an amount of 100 typed in 1 is
            // 125 in an account held in 2, and 125 typed in 2 is 100 in an account held in 1. The
            // first link that fits is used, and those with a rate of 0 are passed over.
            if (l.rate != 0 && l.first == t.currency && l.second == ownKey) {
                return plausibleOrDamaged(t.amount * l.rate, t.line);
            }
            if (l.rate != 0 && l.second == t.currency && l.first == ownKey) {
                return plausibleOrDamaged(t.amount / l.rate, t.line);
            }
        }
        // With neither a rate nor a link the figure is kept as typed.
        return plausibleOrDamaged(t.amount, t.line);
    }

    Operation operation(const RawTransaction& t, int account) const {
        Operation op = commonOperation(t, account, accountAmount(t, account), payees_, categories_);
        op.type = payments_.value(t.payment);
        // A reconciliation date is only given to a transaction that is marked; an unknown
        // reconciliation number gives an invalid date.
        if (op.checked && t.reconcile > 0) {
            op.checkedDate = reconciled_.value(t.reconcile);
        }
        if (t.contra > 0) {
            // The record names the other transaction and not the other account, so the account is
            // read from that transaction. This needs the complete list, which is why it is done
            // after the reading.
            const auto c = byNumber_.find(t.contra);
            if (c != byNumber_.end()) {
                const int other = accounts_.value(transactions_[*c].account, -1);
                // If both sides are in the same account, or the other account is unknown, the
                // operation stays an ordinary one.
                if (other >= 0 && other != account) {
                    op.transferAccount = other;
                    op.type = QStringLiteral("Virement");
                }
            }
        }
        return op;
    }

    void resolveTransactions() {
        // The lines of each split, in file order.
        std::map<qint64, std::vector<size_t>> children;
        // If transactions 10, 11 and 12 are the first three and the last two have 10 as their
        // mother, children[10] holds the positions 1 and 2.
        for (size_t i = 0; i < transactions_.size(); ++i) {
            if (transactions_[i].mother > 0) {
                children[transactions_[i].mother].push_back(i);
            }
        }
        for (const RawTransaction& t : transactions_) {
            const int account = accounts_.value(t.account, -1);
            // This must come before operation(), which uses the position as an index. The
            // transaction is counted as well as reported, and the rest of the file goes on.
            if (account < 0) {
                file_.warnings << QStringLiteral("Ligne %1 : opération sur un compte inconnu (%2), non reprise.")
                                      .arg(t.line)
                                      .arg(t.account);
                ++file_.unknownAccount;
                continue;
            }
            if (t.mother > 0) {
                // A line whose split is not in the file would have nothing to book it, so it is
                // booked here as an operation of its own.
                if (!byNumber_.contains(t.mother)) {
                    file_.warnings
                        << QStringLiteral("Ligne %1 : ventilation d'une opération inconnue (%2), reprise seule.")
                               .arg(t.line)
                               .arg(t.mother);
                    file_.operations.push_back(operation(t, account));
                }
                continue; // booked with its split below
            }
            const Operation whole = operation(t, account);
            const auto lines = children.find(t.number);
            // Without the split mark or without lines, the transaction is booked as it is.
            if (t.split == 0 || lines == children.end()) {
                file_.operations.push_back(whole);
                continue;
            }
            MoneySum sum;
            for (const size_t c : lines->second) {
                const RawTransaction& child = transactions_[c];
                // The line is converted and booked in the account of its split, whose position is
                // passed here.
                Operation line = splitLine(operation(child, account), whole);
                if (line.number.isEmpty()) {
                    line.number = whole.number;
                }
                // The amounts are added after conversion, so the sum is in the same currency as
                // the whole it is set against.
                sum += line.amount;
                file_.operations.push_back(line);
            }
            addSplitRest(file_, whole, sum.value(), t.line);
        }
    }

    void addScheduled(const RawScheduled& r) {
        if (r.mother > 0) {
            return; // a line of a scheduled split: its mother stands for it
        }
        Scheduled s;
        s.account = accounts_.value(r.account, -1);
        // A scheduled operation names the other account only, and account 0 is a real one: -1 is no
        // transfer, a number above 0 is one, and 0 is one when neither a category nor a split says
        // otherwise, as Grisbi itself reads it.
        const bool transfer = r.transferAccount > 0 || (r.transferAccount == 0 && r.category <= 0 && r.split == 0);
        // A transfer to its own account is dropped, and an unknown one gives -1. In both cases the
        // type below is the payment method and not "Virement".
        if (transfer && r.transferAccount != r.account) {
            s.transferAccount = accounts_.value(r.transferAccount, -1);
        }
        s.payee = payees_.value(r.payee);
        s.memo = r.notes;
        s.type = s.transferAccount >= 0 ? QStringLiteral("Virement") : payments_.value(r.payment);
        s.amount = r.amount;
        s.category = category(r.category, r.subCategory);
        s.next = r.date;
        s.limit = r.limit;
        // Periodicity: once, weekly, monthly, every two months, quarterly, yearly, or the user's own.
        switch (r.periodicity) {
        case 0:
            // A count of 0 stands for a single occurrence.
            s.every = 0;
            s.unit = QString();
            break;
        case 1:
            s.unit = QStringLiteral("semaine");
            break;
        case 3:
            // The numbers differ from the older form: 3 is every two months here and every year
            // there, so the two switches cannot be shared.
            s.every = 2;
            s.unit = QStringLiteral("mois");
            break;
        case 4:
            s.every = 3;
            s.unit = QStringLiteral("mois");
            break;
        case 5:
            s.unit = QStringLiteral("an");
            break;
        case 6:
            // Brought between 1 and 1200 before the cast, so 0 becomes 1 and no large number
            // overflows the int.
            s.every = static_cast<int>(std::clamp<qint64>(r.intervalCount, 1, maxInterval));
            // The user's own period counts days, weeks, months or years.
            s.unit = r.intervalUnit == 0   ? QStringLiteral("jour")
                     : r.intervalUnit == 1 ? QStringLiteral("semaine")
                     : r.intervalUnit == 3 ? QStringLiteral("an")
                                           : QStringLiteral("mois");
            break;
        // Covers 2, the monthly period, and any unknown number.
        default:
            s.unit = QStringLiteral("mois");
            break;
        }
        file_.scheduled.push_back(s);
    }

    // Owned by this reader, and lent to Grisbi05Reader when the file has the older form.
    XmlInput in_;
    LegacyFile file_;
    QHash<qint64, int> currencies_, accounts_;
    QHash<qint64, Bank> banks_;
    QHash<qint64, QString> payments_, payees_;
    std::map<std::pair<qint64, qint64>, int> categories_;
    QHash<qint64, bool> categoryIncome_;
    QHash<qint64, QDate> reconciled_;
    // The file's currency and bank numbers of each account, in the order of file_.accounts.
    std::vector<qint64> accountCurrency_, accountBank_;
    std::vector<CurrencyLink> links_;
    std::vector<RawTransaction> transactions_;
    // From transaction number to position in transactions_, used to find the other side of a
    // transfer and the mother of a line.
    QHash<qint64, size_t> byNumber_;
    std::vector<RawScheduled> scheduled_;
};

} // namespace

// The document is passed twice: the constructor builds the XML input on it, and read() looks at
// its first bytes. A new reader is made for each file because read() moves its result out.
LegacyFile readGrisbi(const XmlDocument& document) {
    return GrisbiReader(document).read(document);
}

} // namespace legacy
