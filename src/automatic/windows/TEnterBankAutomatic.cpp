// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "automatic/windows/TEnterBankAutomatic.h"

#include "automatic/Automatic.h"
#include "automatic/windows/StandingOrderListWidget.h"
#include "categories/Categories.h"
#include "data/Format.h"
#include "ui/windows/DialogButtons.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/GuardedCommand.h"
#include "ui/windows/Pickers.h"
#include "ui/windows/PrepareWindow.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength = 128) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    return e;
}

// What the list shows of an order besides its title: amount, next booking, operations booked so far.
QString nextText(const QDate& next) { return next.isValid() ? Format::date(next) : QStringLiteral("terminé"); }

} // namespace

TEnterBankAutomatic::TEnterBankAutomatic(WindowContext& ctx, QWidget* parent, AutomaticKind kind)
    : QDialog(parent), ctx_(ctx), orders_(*ctx.bank, ctx.session.folderId(), kind), bank_(nullptr),
      category_(nullptr) {
    setObjectName(QStringLiteral("TEnterBankAutomatic"));
    buildLayout();
    bank_ = AccountField(Ed_Bank);
    category_ = CategoryField(Ed_Category);
    prepareWindow(ctx_, this, StandingOrders::caption(kind));
    guarded([&] {
        bank_.load(ctx_, ctx_.session.folderId());
        orders_.load();
    });
    fillList(orders_.size() > 0 ? 0 : -1);
    updateState();
}

void TEnterBankAutomatic::buildLayout() {
    resizeWithin(this, 860, 500);
    auto* main = new QHBoxLayout(this);

    auto* left = new QVBoxLayout;
    Tree_Automatic = new StandingOrderListWidget(this);
    Tree_Automatic->setColumnCount(4);
    Tree_Automatic->setHeaderLabels({QStringLiteral("Libellé"), QStringLiteral("Montant"),
                                     QStringLiteral("Prochaine"), QStringLiteral("Passées")});
    Tree_Automatic->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < 4; ++c) {
        Tree_Automatic->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    }
    Tree_Automatic->setMinimumWidth(380);
    Tree_Automatic->drop = [this](int from, int to) { dropRow(from, to); };
    Tree_Automatic->contextMenu = [this](const QPoint& p) { Popup_Automatic->popup(p); };
    left->addWidget(Tree_Automatic, 1);
    auto* treeButtons = new QHBoxLayout;
    Btn_Tree_Add = button(this, "Btn_Tree_Add", QStringLiteral(" &Ajouter"));
    Btn_Tree_Edit = button(this, "Btn_Tree_Edit", QStringLiteral("&Modifier "));
    Btn_Tree_Delete = button(this, "Btn_Tree_Delete", QStringLiteral(" &Supprimer"));
    treeButtons->addWidget(Btn_Tree_Add);
    treeButtons->addWidget(Btn_Tree_Edit);
    treeButtons->addWidget(Btn_Tree_Delete);
    left->addLayout(treeButtons);
    main->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    auto* enter = new QFrame(this);
    enter->setObjectName(QStringLiteral("Pan_Enter"));
    enter->setFrameShape(QFrame::StyledPanel);
    Pan_Enter = enter;
    auto* g = new QGridLayout(enter);
    Ed_Title = lineEdit(enter, "Ed_Title");
    Ed_BeginDate = dateEdit(enter, "Ed_BeginDate");
    Ed_EndDate = dateEdit(enter, "Ed_EndDate");
    Btn_BeginDate = fieldButton(enter, QStringLiteral("Btn_BeginDate"), QStringLiteral("…"), QStringLiteral("Calendrier"));
    Btn_EndDate = fieldButton(enter, QStringLiteral("Btn_EndDate"), QStringLiteral("…"), QStringLiteral("Calendrier"));
    Ed_Amount = lineEdit(enter, "Ed_Amount", 20);
    Ed_Amount->setAlignment(Qt::AlignRight);
    Ed_Amount->setFixedWidth(120);
    Ed_Frequency = new QSpinBox(enter);
    Ed_Frequency->setObjectName(QStringLiteral("Ed_Frequency"));
    Ed_Frequency->setRange(1, 9999);
    Ed_Frequency->setSuffix(QStringLiteral(" mois"));
    Ed_Frequency->setFixedWidth(120);
    Ed_Day = new QSpinBox(enter);
    Ed_Day->setObjectName(QStringLiteral("Ed_Day"));
    Ed_Day->setRange(1, 31);
    Ed_Day->setPrefix(QStringLiteral("le "));
    Ed_Day->setSuffix(QStringLiteral(" du mois"));
    Ed_Day->setFixedWidth(120);
    Ed_Bank = lineEdit(enter, "Ed_Bank");
    Ed_Bank->setReadOnly(true);
    Ed_Bank->setToolTip(QStringLiteral("Entrée ou le bouton pour choisir le compte banque"));
    Btn_Bank = fieldButton(enter, QStringLiteral("Btn_Bank"), QStringLiteral("▾"), QStringLiteral("Comptes banques"));
    Ed_Category = lineEdit(enter, "Ed_Category", 255);
    Ed_Category->setReadOnly(true);
    const bool debit = orders_.kind() == AutomaticKind::Debit;
    Btn_Category = fieldButton(enter, QStringLiteral("Btn_Category"), debit ? QStringLiteral("D") : QStringLiteral("R"),
                               debit ? QStringLiteral("Catégories de dépenses") : QStringLiteral("Catégories de recettes"));
    Btn_Delete_Category =
        fieldButton(enter, QStringLiteral("Btn_Delete_Category"), QStringLiteral("X"), QStringLiteral("Supprimer la catégorie"));
    Ed_Reference = lineEdit(enter, "Ed_Reference");
    Ed_Remark1 = new QPlainTextEdit(enter);
    Ed_Remark1->setObjectName(QStringLiteral("Ed_Remark1"));
    Ed_Remark1->setFixedHeight(60);
    Ed_Remark1->setTabChangesFocus(true);
    Lab_Next = new QLabel(enter);
    Lab_Next->setObjectName(QStringLiteral("Lab_Next"));

    int r = 0;
    const auto row = [&](const QString& caption, QWidget* field, QWidget* b1 = nullptr, QWidget* b2 = nullptr) {
        auto* l = new QLabel(caption, enter);
        l->setBuddy(field);
        g->addWidget(l, r, 0);
        auto* box = new QHBoxLayout;
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(field, field->maximumWidth() < QWIDGETSIZE_MAX ? 0 : 1);
        for (QWidget* b : {b1, b2}) {
            if (b) {
                box->addWidget(b);
            }
        }
        if (field->maximumWidth() < QWIDGETSIZE_MAX) {
            box->addStretch(1);
        }
        g->addLayout(box, r, 1);
        ++r;
    };
    row(QStringLiteral("&Libellé"), Ed_Title);
    row(QStringLiteral("Date de &début"), Ed_BeginDate, Btn_BeginDate);
    row(QStringLiteral("Date de &fin"), Ed_EndDate, Btn_EndDate);
    row(QStringLiteral("Mo&ntant"), Ed_Amount);
    row(QStringLiteral("&Fréquence"), Ed_Frequency);
    row(QStringLiteral("&Jour"), Ed_Day);
    row(QStringLiteral("&Banque"), Ed_Bank, Btn_Bank);
    row(QStringLiteral("&Catégorie"), Ed_Category, Btn_Category, Btn_Delete_Category);
    row(QStringLiteral("&Référence"), Ed_Reference);
    row(QStringLiteral("&Observations"), Ed_Remark1);
    g->addWidget(Lab_Next, r++, 0, 1, 2);
    auto* okRow = new QHBoxLayout;
    addOkCancelButtons(okRow, enter, EnterKey::LeftToWindow, Btn_Ok, Btn_Cancel);
    g->addLayout(okRow, r, 0, 1, 2);
    g->setColumnStretch(1, 1);
    right->addWidget(enter);
    right->addStretch(1);

    auto* closeRow = new QHBoxLayout;
    Btn_Close = addCloseButton(closeRow, this);
    Btn_Close->setAutoDefault(false);
    right->addLayout(closeRow);
    main->addLayout(right, 1);

    Popup_Automatic = new QMenu(this);
    Popup_Automatic->setObjectName(QStringLiteral("Popup_Automatic"));
    const auto item = [this](const char* name, const QString& caption) {
        QAction* a = Popup_Automatic->addAction(caption);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    Popup_Automatic_Add = item("Popup_Automatic_Add", QStringLiteral("&Ajouter"));
    Popup_Automatic_Edit = item("Popup_Automatic_Edit", QStringLiteral("&Modifier "));
    Popup_Automatic_Delete = item("Popup_Automatic_Delete", QStringLiteral("&Supprimer"));
    Popup_Automatic->addSeparator();
    Popup_Automatic_Sort = item("Popup_Automatic_Sort", QStringLiteral("&Réorganisation alphabétique"));

    connect(Popup_Automatic_Add, &QAction::triggered, this, &TEnterBankAutomatic::Btn_Tree_AddClick);
    connect(Popup_Automatic_Edit, &QAction::triggered, this, &TEnterBankAutomatic::Btn_Tree_EditClick);
    connect(Popup_Automatic_Delete, &QAction::triggered, this, &TEnterBankAutomatic::Btn_Tree_DeleteClick);
    connect(Popup_Automatic_Sort, &QAction::triggered, this, &TEnterBankAutomatic::Popup_Automatic_SortClick);
    connect(Popup_Automatic, &QMenu::aboutToShow, this, &TEnterBankAutomatic::updateState);
    connect(Btn_Tree_Add, &QPushButton::clicked, this, &TEnterBankAutomatic::Btn_Tree_AddClick);
    connect(Btn_Tree_Edit, &QPushButton::clicked, this, &TEnterBankAutomatic::Btn_Tree_EditClick);
    connect(Btn_Tree_Delete, &QPushButton::clicked, this, &TEnterBankAutomatic::Btn_Tree_DeleteClick);
    connect(Btn_Ok, &QPushButton::clicked, this, &TEnterBankAutomatic::Btn_OkClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TEnterBankAutomatic::Btn_CancelClick);
    connect(Btn_Close, &QPushButton::clicked, this, &TEnterBankAutomatic::Btn_CloseClick);
    connect(Btn_Bank, &QToolButton::clicked, this, &TEnterBankAutomatic::Btn_BankClick);
    connect(Btn_Category, &QToolButton::clicked, this, &TEnterBankAutomatic::Btn_CategoryClick);
    connect(Btn_Delete_Category, &QToolButton::clicked, this, &TEnterBankAutomatic::Btn_Delete_CategoryClick);
    connect(Btn_BeginDate, &QToolButton::clicked, this, &TEnterBankAutomatic::Btn_BeginDateClick);
    connect(Btn_EndDate, &QToolButton::clicked, this, &TEnterBankAutomatic::Btn_EndDateClick);
    connect(Ed_Title, &QLineEdit::textChanged, this, &TEnterBankAutomatic::updateState);
    connect(Ed_Category, &QLineEdit::textChanged, this, &TEnterBankAutomatic::updateState);
    connect(Tree_Automatic, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!entering()) {
            const int i = Tree_Automatic->currentRow();
            showRow(i >= 0 ? orders_.rows()[i] : orders_.newRow(ctx_.clock.today()));
        }
        updateState();
    });
    connect(Tree_Automatic, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (!entering()) {
            Btn_Tree_EditClick();
        }
    });
    for (QWidget* w : {static_cast<QWidget*>(Ed_BeginDate), static_cast<QWidget*>(Ed_EndDate),
                       static_cast<QWidget*>(Ed_Bank), static_cast<QWidget*>(Ed_Category)}) {
        w->installEventFilter(this);
    }
}

template <typename F> bool TEnterBankAutomatic::guarded(F f) {
    if (runGuarded(ctx_.dialogs, this, f)) {
        return true;
    }
    // What the rows hold now is the truth: show that.
    try {
        orders_.load();
    } catch (const DbError&) {
    }
    return false;
}

void TEnterBankAutomatic::fillList(int select) {
    const QDate today = ctx_.clock.today();
    Tree_Automatic->clear();
    // Each order's amount in its account's currency (the program's when the accounts cannot be read:
    // the list itself then shows what it last read).
    QHash<qint64, QString> symbols;
    try {
        for (const BankAccountRow& a : ctx_.bank->bankAccounts(ctx_.session.folderId())) {
            symbols.insert(a.Id, Format::accountSymbol(a.CurrencySymbol));
        }
    } catch (const DbError&) {
    }
    for (const BankAutomaticRow& r : orders_.rows()) {
        auto* item = new QTreeWidgetItem(Tree_Automatic);
        item->setText(0, r.Title);
        item->setText(1, Format::money(std::abs(r.Amount), symbols.value(r.Id_Bank, ctx_.session.currencySymbol)));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(2, nextText(StandingOrders::nextBooking(r, today)));
        item->setText(3, QString::number(orders_.bookedCount(r.Id)));
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        item->setData(0, Qt::UserRole, r.Id);
        item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
    }
    Tree_Automatic->selectRow(select);
    if (select < 0) {
        showRow(orders_.newRow(today));
    }
}

void TEnterBankAutomatic::showRow(const BankAutomaticRow& row) {
    Ed_Title->setText(row.Title);
    Ed_BeginDate->setText(Format::date(row.BeginDate));
    Ed_EndDate->setText(Format::date(row.EndDate));
    Ed_Amount->setText(Format::amount(row.Amount));
    Ed_Frequency->setValue(std::max(1, row.Frequency));
    Ed_Day->setValue(std::clamp(row.Day, 1, 31));
    bank_.set(row.Id_Bank);
    QString categoryText;
    runGuarded(ctx_.dialogs, this,
               [&] { categoryText = Categories(*ctx_.bank).CategoryText(row.Id_Category, row.Id_SubCategory); });
    category_.set(row.Id_Category, row.Id_SubCategory, categoryText);
    Ed_Reference->setText(row.Reference);
    Ed_Remark1->setPlainText(row.Remark1);
    if (row.Id < 0) {
        Lab_Next->clear();
    } else {
        const QDate next = StandingOrders::nextBooking(row, ctx_.clock.today());
        Lab_Next->setText(QStringLiteral("Prochaine opération : %1 — opérations passées : %2")
                              .arg(next.isValid() ? Format::date(next) : QStringLiteral("aucune"))
                              .arg(orders_.bookedCount(row.Id)));
    }
}

void TEnterBankAutomatic::updateState() {
    const bool entry = entering();
    const bool selected = Tree_Automatic->currentRow() >= 0;
    Pan_Enter->setEnabled(entry);
    Btn_Ok->setEnabled(entry && !Ed_Title->text().trimmed().isEmpty());
    Btn_Cancel->setEnabled(entry);
    Btn_Delete_Category->setEnabled(entry && !Ed_Category->text().isEmpty());
    Btn_Close->setEnabled(!entry);
    Tree_Automatic->setEnabled(!entry);
    Btn_Tree_Add->setEnabled(!entry);
    Btn_Tree_Edit->setEnabled(!entry && selected);
    Btn_Tree_Delete->setEnabled(!entry && selected);
    Popup_Automatic_Add->setEnabled(!entry);
    Popup_Automatic_Edit->setEnabled(!entry && selected);
    Popup_Automatic_Delete->setEnabled(!entry && selected);
    Popup_Automatic_Sort->setEnabled(!entry && orders_.size() > 1);
}

void TEnterBankAutomatic::startEntry(int editing, const BankAutomaticRow& row) {
    editing_ = editing;
    entry_ = row;
    showRow(row);
    updateState();
    Ed_Title->setFocus();
    Ed_Title->selectAll();
}

void TEnterBankAutomatic::endEntry(int select) {
    editing_ = NotEditing;
    fillList(select);
    updateState();
    Tree_Automatic->setFocus();
}

void TEnterBankAutomatic::Btn_Tree_AddClick() {
    if (!entering()) {
        startEntry(Adding, orders_.newRow(ctx_.clock.today()));
    }
}

void TEnterBankAutomatic::Btn_Tree_EditClick() {
    const int i = Tree_Automatic->currentRow();
    if (!entering() && i >= 0) {
        startEntry(i, orders_.rows()[i]);
    }
}

void TEnterBankAutomatic::Btn_Tree_DeleteClick() {
    const int i = Tree_Automatic->currentRow();
    if (entering() || i < 0) {
        return;
    }
    if (!ctx_.dialogs.confirm(this, QStringLiteral("Désirez-vous supprimer ce ") +
                                        StandingOrders::kindName(orders_.kind()) + QStringLiteral(" ?"))) {
        return;
    }
    guarded([&] { orders_.remove(i); });
    fillList(std::min(i, orders_.size() - 1));
    updateState();
}

void TEnterBankAutomatic::Popup_Automatic_SortClick() {
    if (entering()) {
        return;
    }
    const int i = Tree_Automatic->currentRow();
    const qint64 id = i >= 0 ? orders_.rows()[i].Id : -1;
    orders_.sortAlphabetically();
    fillList(orders_.indexOf(id));
    updateState();
}

void TEnterBankAutomatic::dropRow(int from, int to) {
    if (!entering()) {
        fillList(orders_.move(from, to));
        updateState();
    }
}

void TEnterBankAutomatic::Btn_OkClick() {
    if (!entering() || Ed_Title->text().trimmed().isEmpty()) {
        return;
    }
    BankAutomaticRow row = entry_;
    row.Title = Ed_Title->text().trimmed();
    row.BeginDate = Format::parseDate(Ed_BeginDate->text());
    if (!row.BeginDate.isValid()) {
        ctx_.dialogs.error(this, Format::invalidDateText());
        Ed_BeginDate->setFocus();
        return;
    }
    // A blank end date is refused below with a proposed one (a year after the beginning); a typed one
    // must be a date.
    row.EndDate = Format::parseDate(Ed_EndDate->text());
    if (!row.EndDate.isValid() && !Format::isBlankDateText(Ed_EndDate->text())) {
        ctx_.dialogs.error(this, Format::invalidDateText());
        Ed_EndDate->setFocus();
        return;
    }
    bool ok = false;
    row.Amount = Format::parseAmount(Ed_Amount->text(), &ok, Format::AmountSign::Signed);
    if (!ok) {
        ctx_.dialogs.error(this, Format::invalidAmountText());
        Ed_Amount->setFocus();
        return;
    }
    row.Frequency = Ed_Frequency->value();
    row.Day = Ed_Day->value();
    row.Id_Bank = bank_.id();
    row.Id_Category = category_.idCategory();
    row.Id_SubCategory = category_.idSubCategory();
    row.Reference = Ed_Reference->text();
    row.Remark1 = Ed_Remark1->toPlainText();

    const StandingOrders::Refusal refusal = StandingOrders::check(row);
    if (refusal.refused()) {
        ctx_.dialogs.error(this, refusal.message);
        switch (refusal.field) {
        case StandingOrders::Field::EndDate:
            // The proposed end date stays in the field; the order stays in entry.
            Ed_EndDate->setText(Format::date(row.EndDate));
            Ed_EndDate->setFocus();
            break;
        case StandingOrders::Field::Bank: Ed_Bank->setFocus(); break;
        case StandingOrders::Field::Amount: Ed_Amount->setFocus(); break;
        case StandingOrders::Field::None: break;
        }
        return;
    }
    int select = editing_;
    const bool saved = guarded([&] {
        if (editing_ == Adding) {
            select = orders_.add(row);
        } else {
            orders_.update(editing_, row);
        }
    });
    if (!saved) {
        endEntry(-1);
        return;
    }
    endEntry(select);
}

void TEnterBankAutomatic::Btn_CancelClick() {
    const int i = editing_ >= 0 ? editing_ : Tree_Automatic->currentRow();
    endEntry(i);
}

void TEnterBankAutomatic::Btn_CloseClick() {
    if (entering()) {
        return;
    }
    if (guarded([&] { orders_.savePositions(); })) {
        accept();
    }
}

void TEnterBankAutomatic::Btn_BankClick() {
    if (entering() && bank_.pick()) {
        Ed_Category->setFocus();
    }
}

void TEnterBankAutomatic::Btn_CategoryClick() {
    if (!entering()) {
        return;
    }
    // Debits go under expenses, transfers under income.
    category_.pick(ctx_, this,
                   orders_.kind() == AutomaticKind::Debit ? CategoryType::Expense : CategoryType::Income);
    updateState();
}

void TEnterBankAutomatic::Btn_Delete_CategoryClick() {
    if (entering()) {
        category_.clear(ctx_, this);
        updateState();
    }
}

void TEnterBankAutomatic::Btn_BeginDateClick() {
    if (entering()) {
        pickDateInto(Ed_BeginDate);
    }
}

void TEnterBankAutomatic::Btn_EndDateClick() {
    if (entering()) {
        pickDateInto(Ed_EndDate);
    }
}

bool TEnterBankAutomatic::eventFilter(QObject* watched, QEvent* e) {
    const bool open = e->type() == QEvent::MouseButtonDblClick ||
                      (e->type() == QEvent::KeyPress && (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return ||
                                                          static_cast<QKeyEvent*>(e)->key() == Qt::Key_Enter));
    if (open && entering()) {
        if (watched == Ed_BeginDate) {
            Btn_BeginDateClick();
            return true;
        }
        if (watched == Ed_EndDate) {
            Btn_EndDateClick();
            return true;
        }
        if (watched == Ed_Bank) {
            Btn_BankClick();
            return true;
        }
        if (watched == Ed_Category) {
            Btn_CategoryClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TEnterBankAutomatic::keyPressEvent(QKeyEvent* e) {
    // Escape during an entry abandons the entry, not the window.
    if (e->key() == Qt::Key_Escape && entering()) {
        Btn_CancelClick();
        return;
    }
    // Enter in a plain field of the entry saves it; it never closes the editor by itself.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (entering() && !Ed_Remark1->hasFocus()) {
            Btn_Ok->click();
        }
        return;
    }
    QDialog::keyPressEvent(e);
}
