// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "categories/windows/TAssignmentRules.h"

#include "exchange/windows/RuleSuggestions.h"

#include "categories/CategoryTree.h"
#include "data/DataModules.h"
#include "data/Format.h"
#include "data/Money.h"
#include "data/Rows.h"
#include "data/Session.h"
#include "ui/windows/DialogButtons.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/GuardedCommand.h"
#include "ui/windows/PrepareWindow.h"
#include "ui/windows/WindowContext.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace AssignmentRules;

namespace {

QString matchHelp(RuleMatch match) {
    switch (match) {
    case RuleMatch::Contains:
        return QStringLiteral("Le texte est cherché n'importe où dans le champ, sans tenir compte des majuscules "
                              "ni des accents.");
    case RuleMatch::StartsWith:
        return QStringLiteral("Le champ doit commencer par ce texte, sans tenir compte des majuscules ni des "
                              "accents.");
    case RuleMatch::Matches:
        return QStringLiteral("Le champ entier doit suivre le modèle : * remplace une suite quelconque de "
                              "caractères, ? un seul caractère (ex. « PRLV * EDF* »). Majuscules et accents "
                              "ne comptent pas.");
    }
    return {};
}

QMap<qint64, QString> accountTitles(WindowContext& ctx) {
    QMap<qint64, QString> titles;
    for (const BankAccountRow& a : ctx.bank->bankAccounts(ctx.session.folderId())) {
        titles.insert(a.Id, a.Title);
    }
    return titles;
}

} // namespace

// ---- one rule

TEnterAssignmentRule::TEnterAssignmentRule(WindowContext& ctx, const Rule& rule, QWidget* parent)
    : QDialog(parent), ctx_(ctx), rule_(rule) {
    setObjectName(QStringLiteral("TEnterAssignmentRule"));
    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    lay->addLayout(form);

    auto* when = new QHBoxLayout;
    Cmb_Field = new QComboBox(this);
    Cmb_Field->setObjectName(QStringLiteral("Cmb_Field"));
    Cmb_Field->addItem(QStringLiteral("Libellé"), static_cast<int>(RuleField::Title));
    Cmb_Field->addItem(QStringLiteral("Mémo (complément de libellé d'un relevé)"), static_cast<int>(RuleField::Memo));
    Cmb_Field->setCurrentIndex(Cmb_Field->findData(static_cast<int>(rule.Field)));
    Cmb_Match = new QComboBox(this);
    Cmb_Match->setObjectName(QStringLiteral("Cmb_Match"));
    for (const RuleMatch m : {RuleMatch::Contains, RuleMatch::StartsWith, RuleMatch::Matches}) {
        Cmb_Match->addItem(matchText(m), static_cast<int>(m));
    }
    Cmb_Match->setCurrentIndex(Cmb_Match->findData(static_cast<int>(rule.Match)));
    when->addWidget(Cmb_Field);
    when->addWidget(Cmb_Match);
    auto* whenLabel = new QLabel(QStringLiteral("&Quand le champ"), this);
    whenLabel->setBuddy(Cmb_Field);
    form->addRow(whenLabel, when);

    Ed_Pattern = new QLineEdit(rule.Pattern, this);
    Ed_Pattern->setObjectName(QStringLiteral("Ed_Pattern"));
    Ed_Pattern->setMaxLength(maxPattern);
    form->addRow(QStringLiteral("&Texte :"), Ed_Pattern);
    Lab_MatchHelp = new QLabel(this);
    Lab_MatchHelp->setObjectName(QStringLiteral("Lab_MatchHelp"));
    Lab_MatchHelp->setWordWrap(true);
    Lab_MatchHelp->setStyleSheet(QStringLiteral("color: #505050;"));
    form->addRow(QString(), Lab_MatchHelp);

    auto amountRow = [this, form](QCheckBox*& check, QLineEdit*& edit, const QString& name, const QString& caption,
                                  bool on, double value) {
        auto* row = new QHBoxLayout;
        check = new QCheckBox(caption, this);
        check->setObjectName(QStringLiteral("Check_") + name);
        check->setChecked(on);
        edit = new QLineEdit(on ? Format::amount(value) : QString(), this);
        edit->setObjectName(QStringLiteral("Ed_") + name);
        edit->setEnabled(on);
        edit->setMaximumWidth(140);
        row->addWidget(check);
        row->addWidget(edit);
        row->addStretch(1);
        form->addRow(QString(), row);
        connect(check, &QCheckBox::toggled, edit, &QWidget::setEnabled);
    };
    amountRow(Check_AmountFrom, Ed_AmountFrom, QStringLiteral("AmountFrom"), QStringLiteral("Montant d'au &moins"),
              rule.UseAmountFrom, rule.AmountFrom);
    amountRow(Check_AmountTo, Ed_AmountTo, QStringLiteral("AmountTo"), QStringLiteral("Montant d'au &plus"),
              rule.UseAmountTo, rule.AmountTo);
    // The two amount fields one under the other.
    const int checkWidth = std::max(Check_AmountFrom->sizeHint().width(), Check_AmountTo->sizeHint().width());
    Check_AmountFrom->setMinimumWidth(checkWidth);
    Check_AmountTo->setMinimumWidth(checkWidth);
    auto* sign = new QLabel(QStringLiteral("Les montants sont signés : une dépense est négative (de -100 à -20 : une "
                                           "dépense de 20 à 100)."),
                            this);
    sign->setWordWrap(true);
    sign->setStyleSheet(QStringLiteral("color: #505050;"));
    form->addRow(QString(), sign);

    Cmb_Account = new QComboBox(this);
    Cmb_Account->setObjectName(QStringLiteral("Cmb_Account"));
    Cmb_Account->addItem(QStringLiteral("(tous les comptes)"), qint64(-1));
    const QMap<qint64, QString> accounts = accountTitles(ctx_);
    for (auto it = accounts.begin(); it != accounts.end(); ++it) {
        Cmb_Account->addItem(it.value(), it.key());
    }
    Cmb_Account->setCurrentIndex(std::max(0, Cmb_Account->findData(rule.Id_Bank)));
    form->addRow(QStringLiteral("&Compte :"), Cmb_Account);

    Cmb_Category = new QComboBox(this);
    Cmb_Category->setObjectName(QStringLiteral("Cmb_Category"));
    Cmb_Category->addItem(QStringLiteral("(aucune)"), QVariantList{qint64(-1), qint64(-1)});
    for (const CategoryType type : {CategoryType::Expense, CategoryType::Income}) {
        CategoryTree tree(*ctx_.bank, type);
        tree.load();
        const QString kind = type == CategoryType::Expense ? QStringLiteral("dépense") : QStringLiteral("recette");
        for (const CategoryNode& c : tree.nodes()) {
            Cmb_Category->addItem(QStringLiteral("%1 (%2)").arg(c.title, kind), QVariantList{c.id, qint64(-1)});
            for (const CategoryNode& s : c.children) {
                Cmb_Category->addItem(QStringLiteral("%1/%2 (%3)").arg(c.title, s.title, kind), QVariantList{c.id, s.id});
            }
        }
    }
    Cmb_Category->setCurrentIndex(
        std::max(0, Cmb_Category->findData(QVariantList{rule.Id_Category, rule.Id_Category >= 0 ? rule.Id_SubCategory : qint64(-1)})));
    form->addRow(QStringLiteral("Donne la caté&gorie :"), Cmb_Category);
    Ed_NewTitle = new QLineEdit(rule.NewTitle, this);
    Ed_NewTitle->setObjectName(QStringLiteral("Ed_NewTitle"));
    Ed_NewTitle->setMaxLength(128);
    Ed_NewTitle->setPlaceholderText(QStringLiteral("(facultatif) remplace le libellé de la banque à l'import"));
    form->addRow(QStringLiteral("et le &libellé :"), Ed_NewTitle);
    Ed_NewType = new QLineEdit(rule.NewType, this);
    Ed_NewType->setObjectName(QStringLiteral("Ed_NewType"));
    Ed_NewType->setMaxLength(128);
    Ed_NewType->setPlaceholderText(QStringLiteral("(facultatif) quand la ligne n'en a pas"));
    form->addRow(QStringLiteral("et le t&ype :"), Ed_NewType);

    auto* buttons = new QHBoxLayout;
    addOkCancelButtons(buttons, this, EnterKey::PressesOk, Btn_Ok, Btn_Cancel);
    lay->addLayout(buttons);
    connect(Btn_Ok, &QPushButton::clicked, this, &TEnterAssignmentRule::Btn_OkClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Cmb_Match, &QComboBox::currentIndexChanged, this, &TEnterAssignmentRule::showMatchHelp);
    showMatchHelp();
    resize(560, sizeHint().height());
    prepareWindow(ctx_, this, rule.Id < 0 ? QStringLiteral("Nouvelle règle d'affectation")
                                          : QStringLiteral("Modification d'une règle d'affectation"));
    Ed_Pattern->setFocus();
}

void TEnterAssignmentRule::showMatchHelp() {
    Lab_MatchHelp->setText(matchHelp(static_cast<RuleMatch>(Cmb_Match->currentData().toInt())));
}

void TEnterAssignmentRule::Btn_OkClick() {
    Rule r = rule_;
    r.Field = static_cast<RuleField>(Cmb_Field->currentData().toInt());
    r.Match = static_cast<RuleMatch>(Cmb_Match->currentData().toInt());
    r.Pattern = Ed_Pattern->text().trimmed();
    for (auto [check, edit, use, value] :
         {std::tuple{Check_AmountFrom, Ed_AmountFrom, &r.UseAmountFrom, &r.AmountFrom},
          std::tuple{Check_AmountTo, Ed_AmountTo, &r.UseAmountTo, &r.AmountTo}}) {
        *use = check->isChecked();
        *value = 0;
        if (*use) {
            bool ok = false;
            *value = Format::parseAmount(edit->text(), &ok, Format::AmountSign::Signed);
            if (!ok || edit->text().trimmed().isEmpty()) {
                ctx_.dialogs.error(this, QStringLiteral("Le montant saisi n'est pas valide."));
                edit->setFocus();
                edit->selectAll();
                return;
            }
        }
    }
    r.Id_Bank = Cmb_Account->currentData().toLongLong();
    const QVariantList category = Cmb_Category->currentData().toList();
    r.Id_Category = category.value(0).toLongLong();
    r.Id_SubCategory = category.value(1).toLongLong();
    r.NewTitle = Ed_NewTitle->text().trimmed();
    r.NewType = Ed_NewType->text().trimmed();
    if (const QString p = problem(r); !p.isEmpty()) {
        ctx_.dialogs.error(this, p);
        if (r.Id_Category < 0 && r.NewTitle.isEmpty() && r.NewType.isEmpty() && !r.Pattern.isEmpty()) {
            Cmb_Category->setFocus();
        } else {
            Ed_Pattern->setFocus();
        }
        return;
    }
    rule_ = r;
    accept();
}

// ---- the list

class RulesModel : public QAbstractTableModel {
public:
    enum Column { PosColumn, ConditionColumn, AccountColumn, CategoryColumn, TitleColumn, TypeColumn, ColumnCount };

    RulesModel(QObject* parent) : QAbstractTableModel(parent) {}

    void reset(const RuleSet* set, QMap<qint64, QString> accounts) {
        beginResetModel();
        set_ = set;
        accounts_ = std::move(accounts);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() || !set_ ? 0 : static_cast<int>(set_->rules().size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || !set_ || role != Qt::DisplayRole) {
            return {};
        }
        const Rule& r = set_->rules()[static_cast<size_t>(index.row())];
        switch (index.column()) {
        case PosColumn: return index.row() + 1;
        case ConditionColumn: return conditionText(r);
        case AccountColumn:
            return r.Id_Bank < 0 ? QStringLiteral("tous") : accounts_.value(r.Id_Bank, QStringLiteral("(compte supprimé)"));
        case CategoryColumn: return set_->categoryText(index.row());
        case TitleColumn: return r.NewTitle;
        case TypeColumn: return r.NewType;
        default: return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole) {
            return {};
        }
        static const char* const captions[] = {"N°", "Condition", "Compte", "Catégorie", "Libellé", "Type"};
        return QString::fromUtf8(captions[section]);
    }

private:
    const RuleSet* set_ = nullptr;
    QMap<qint64, QString> accounts_;
};

TAssignmentRules::TAssignmentRules(WindowContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("TAssignmentRules"));
    auto* lay = new QVBoxLayout(this);
    Lab_Help = new QLabel(this);
    Lab_Help->setObjectName(QStringLiteral("Lab_Help"));
    Lab_Help->setWordWrap(true);
    Lab_Help->setText(QStringLiteral(
        "Les règles classent les opérations importées et celles saisies dont la catégorie est vide. Elles ne "
        "remplissent que les champs vides (le libellé qu'une règle donne remplace celui de la banque à l'import) ; "
        "pour chaque champ, la première règle de la liste qui s'applique l'emporte."));
    lay->addWidget(Lab_Help);
    auto* row = new QHBoxLayout;
    lay->addLayout(row, 1);
    Grid_Rules = new QTableView(this);
    Grid_Rules->setObjectName(QStringLiteral("Grid_Rules"));
    model_ = new RulesModel(this);
    Grid_Rules->setModel(model_);
    Grid_Rules->verticalHeader()->hide();
    Grid_Rules->verticalHeader()->setDefaultSectionSize(22);
    Grid_Rules->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_Rules->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid_Rules->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_Rules->setAlternatingRowColors(true);
    Grid_Rules->horizontalHeader()->setSectionResizeMode(RulesModel::ConditionColumn, QHeaderView::Stretch);
    Grid_Rules->setColumnWidth(RulesModel::PosColumn, 40);
    Grid_Rules->setColumnWidth(RulesModel::AccountColumn, 110);
    Grid_Rules->setColumnWidth(RulesModel::CategoryColumn, 160);
    Grid_Rules->setColumnWidth(RulesModel::TitleColumn, 110);
    Grid_Rules->setColumnWidth(RulesModel::TypeColumn, 90);
    Grid_Rules->installEventFilter(this);
    connect(Grid_Rules->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { updateButtons(); });
    row->addWidget(Grid_Rules, 1);

    auto* side = new QVBoxLayout;
    row->addLayout(side);
    auto button = [this, side](QPushButton*& b, const char* name, const QString& text, void (TAssignmentRules::*slot)()) {
        b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        side->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
    };
    button(Btn_Add, "Btn_Add", QStringLiteral("&Ajouter..."), &TAssignmentRules::Btn_AddClick);
    button(Btn_Modify, "Btn_Modify", QStringLiteral("&Modifier..."), &TAssignmentRules::Btn_ModifyClick);
    button(Btn_Delete, "Btn_Delete", QStringLiteral("&Supprimer"), &TAssignmentRules::Btn_DeleteClick);
    side->addSpacing(12);
    button(Btn_Up, "Btn_Up", QStringLiteral("M&onter"), &TAssignmentRules::Btn_UpClick);
    button(Btn_Down, "Btn_Down", QStringLiteral("&Descendre"), &TAssignmentRules::Btn_DownClick);
    side->addSpacing(12);
    button(Btn_Test, "Btn_Test", QStringLiteral("&Tester"), &TAssignmentRules::Btn_TestClick);
    button(Btn_Suggestions, "Btn_Suggestions", QStringLiteral("Su&ggestions..."), &TAssignmentRules::Btn_SuggestionsClick);
    side->addStretch(1);
    Btn_Up->setToolTip(QStringLiteral("Ctrl+Haut"));
    Btn_Down->setToolTip(QStringLiteral("Ctrl+Bas"));
    Btn_Test->setToolTip(QStringLiteral("Ce que les règles changeraient aux opérations du compte courant"));

    auto* bottom = new QHBoxLayout;
    Btn_Close = addCloseButton(bottom, this);
    lay->addLayout(bottom);
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::accept);
    connect(Grid_Rules, &QTableView::doubleClicked, this, [this] { Btn_ModifyClick(); });
    reload();
    resize(900, 480);
    prepareWindow(ctx_, this, QStringLiteral("Règles d'affectation"), true);
    Grid_Rules->setFocus();
}

TAssignmentRules::~TAssignmentRules() = default;

int TAssignmentRules::currentRow() const {
    const QModelIndex i = Grid_Rules->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TAssignmentRules::reload(qint64 selectId) {
    const int before = currentRow();
    set_ = RuleSet::load(ctx_.db, ctx_.session.folderId());
    model_->reset(&set_, accountTitles(ctx_));
    int row = std::min(before, static_cast<int>(set_.rules().size()) - 1);
    for (size_t i = 0; i < set_.rules().size(); ++i) {
        if (set_.rules()[i].Id == selectId) {
            row = static_cast<int>(i);
        }
    }
    if (row < 0 && !set_.rules().empty()) {
        row = 0;
    }
    if (row >= 0) {
        Grid_Rules->setCurrentIndex(model_->index(row, RulesModel::ConditionColumn));
        Grid_Rules->selectRow(row);
    }
    updateButtons();
}

void TAssignmentRules::updateButtons() {
    const int row = currentRow();
    const int n = static_cast<int>(set_.rules().size());
    Btn_Modify->setEnabled(row >= 0);
    Btn_Delete->setEnabled(row >= 0);
    Btn_Up->setEnabled(row > 0);
    Btn_Down->setEnabled(row >= 0 && row < n - 1);
    Btn_Test->setEnabled(n > 0 && ctx_.session.hasAccount());
}

bool TAssignmentRules::edit(Rule& rule) {
    TEnterAssignmentRule dialog(ctx_, rule, this);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    rule = dialog.rule();
    return true;
}

void TAssignmentRules::Btn_AddClick() {
    Rule r;
    if (!edit(r)) {
        return;
    }
    qint64 id = -1;
    runGuarded(ctx_.dialogs, this, [&] { id = addRule(ctx_.db, ctx_.session.folderId(), r); });
    reload(id);
}

void TAssignmentRules::Btn_ModifyClick() {
    const int row = currentRow();
    if (row < 0) {
        return;
    }
    Rule r = set_.rules()[static_cast<size_t>(row)];
    // The rule as stored: the set leaves out a category deleted since.
    for (const Rule& stored : AssignmentRules::rules(ctx_.db, ctx_.session.folderId())) {
        if (stored.Id == r.Id) {
            r = stored;
        }
    }
    if (!edit(r)) {
        return;
    }
    runGuarded(ctx_.dialogs, this, [&] { updateRule(ctx_.db, ctx_.session.folderId(), r); });
    reload(r.Id);
}

void TAssignmentRules::Btn_DeleteClick() {
    const int row = currentRow();
    if (row < 0) {
        return;
    }
    const Rule& r = set_.rules()[static_cast<size_t>(row)];
    if (!ctx_.dialogs.confirm(this, QStringLiteral("Supprimer la règle « %1 » ?").arg(conditionText(r)))) {
        return;
    }
    const qint64 id = r.Id;
    runGuarded(ctx_.dialogs, this, [&] { removeRule(ctx_.db, ctx_.session.folderId(), id); });
    reload();
}

void TAssignmentRules::move(int delta) {
    const int row = currentRow();
    if (row < 0) {
        return;
    }
    const qint64 id = set_.rules()[static_cast<size_t>(row)].Id;
    runGuarded(ctx_.dialogs, this, [&] { moveRule(ctx_.db, ctx_.session.folderId(), id, delta); });
    reload(id);
}

void TAssignmentRules::Btn_UpClick() { move(-1); }
void TAssignmentRules::Btn_DownClick() { move(+1); }

void TAssignmentRules::Btn_TestClick() {
    if (!ctx_.session.hasAccount()) {
        ctx_.dialogs.information(this, QStringLiteral("Ouvrez d'abord le compte sur lequel essayer les règles."));
        return;
    }
    std::vector<TestRow> rows;
    if (!runGuarded(ctx_.dialogs, this, [&] { rows = test(ctx_.db, set_, ctx_.session.accountId()); })) {
        return;
    }
    TTestAssignmentRules window(ctx_, rows, this);
    window.exec();
}

void TAssignmentRules::Btn_SuggestionsClick() {
    if (OfferRuleSuggestions(ctx_, this, false)) {
        reload();
    }
}

bool TAssignmentRules::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Grid_Rules && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool ctrl = k->modifiers() & Qt::ControlModifier;
        if (ctrl && k->key() == Qt::Key_Up) {
            Btn_UpClick();
            return true;
        }
        if (ctrl && k->key() == Qt::Key_Down) {
            Btn_DownClick();
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            Btn_ModifyClick();
            return true;
        }
        if (k->key() == Qt::Key_Delete) {
            Btn_DeleteClick();
            return true;
        }
        if (k->key() == Qt::Key_Insert) {
            Btn_AddClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- the test

TTestAssignmentRules::TTestAssignmentRules(WindowContext& ctx, const std::vector<TestRow>& rows, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("TTestAssignmentRules"));
    auto* lay = new QVBoxLayout(this);
    Lab_Summary = new QLabel(this);
    Lab_Summary->setObjectName(QStringLiteral("Lab_Summary"));
    QSet<qint64> lines;
    for (const TestRow& r : rows) {
        lines.insert(r.operationId);
    }
    Lab_Summary->setText(rows.empty() ? QStringLiteral("Les règles ne changeraient aucune opération du compte.")
                                      : QStringLiteral("Les règles changeraient %1 (%2) :")
                                            .arg(lines.size() == 1 ? QStringLiteral("1 opération")
                                                                   : QStringLiteral("%1 opérations").arg(lines.size()))
                                            .arg(rows.size() == 1 ? QStringLiteral("1 champ")
                                                                  : QStringLiteral("%1 champs").arg(rows.size())));
    lay->addWidget(Lab_Summary);
    Grid_TestResults = new QTableView(this);
    Grid_TestResults->setObjectName(QStringLiteral("Grid_TestResults"));
    model_ = new QStandardItemModel(0, 6, this);
    model_->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Opération"), QStringLiteral("Champ"),
                                       QStringLiteral("Avant"), QStringLiteral("Après"), QStringLiteral("Règle")});
    for (const TestRow& r : rows) {
        QList<QStandardItem*> items;
        for (const QString& t : {r.date, r.lineTitle, r.field, r.before, r.after, r.rule}) {
            auto* item = new QStandardItem(t);
            item->setEditable(false);
            items << item;
        }
        model_->appendRow(items);
    }
    Grid_TestResults->setModel(model_);
    Grid_TestResults->verticalHeader()->hide();
    Grid_TestResults->verticalHeader()->setDefaultSectionSize(22);
    Grid_TestResults->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_TestResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_TestResults->setAlternatingRowColors(true);
    Grid_TestResults->setColumnWidth(0, 85);
    Grid_TestResults->setColumnWidth(1, 200);
    Grid_TestResults->setColumnWidth(2, 80);
    Grid_TestResults->setColumnWidth(3, 130);
    Grid_TestResults->setColumnWidth(4, 130);
    Grid_TestResults->horizontalHeader()->setStretchLastSection(true);
    lay->addWidget(Grid_TestResults, 1);
    auto* bottom = new QHBoxLayout;
    Btn_Close = addCloseButton(bottom, this);
    lay->addLayout(bottom);
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::accept);
    resize(940, 460);
    prepareWindow(ctx, this, QStringLiteral("Test des règles d'affectation"), true);
    Grid_TestResults->setFocus();
}

void EditAssignmentRules(WindowContext& ctx, QWidget* parent) {
    if (!ctx.session.hasFolder()) {
        return;
    }
    TAssignmentRules window(ctx, parent);
    window.exec();
}
