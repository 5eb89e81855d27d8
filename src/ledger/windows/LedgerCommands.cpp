#include "ledger/windows/LedgerCommands.h"

#include "app/Core.h"
#include "app/windows/TMainForm.h"
#include "ledger/Ledger.h"
#include "ledger/windows/TBankSearchResult.h"
#include "ledger/windows/TEnterBankFilter.h"
#include "ledger/windows/TEnterBankTransferA2A.h"
#include "ui/windows/Dialogs.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPushButton>

namespace {

struct SortItem {
    const char* objectName;
    const char* caption;
    const char* column;
};

const SortItem dateItems[] = {
    {"Popup_BankOperationDate_OperationDate", "Date de l'opération", "OperationDate"},
    {"Popup_BankOperationDate_CheckedDate", "Date de pointage", "CheckedDate"},
    {"Popup_BankOperationDate_Checked", "Pointage", "Checked"},
};
const SortItem titleItems[] = {
    {"Popup_BankOperationTitle_Title", "Titre", "Title"},
    {"Popup_BankOperationTitle_Category", "Catégorie", "Category"},
};

template <size_t N>
QMenu* sortMenu(TMainForm& form, const char* name, const SortItem (&items)[N]) {
    auto* m = new QMenu(&form);
    m->setObjectName(QLatin1String(name));
    auto* group = new QActionGroup(m);
    for (const SortItem& it : items) {
        QAction* a = m->addAction(QString::fromUtf8(it.caption));
        a->setObjectName(QLatin1String(it.objectName));
        a->setCheckable(true);
        a->setData(QLatin1String(it.column));
        group->addAction(a);
        QObject::connect(a, &QAction::triggered, &form, [&form, a] {
            form.ledger().SortBy(a->data().toString());
            form.refreshState();
        });
    }
    return m;
}

} // namespace

void ledgerHeaderClicked(TMainForm& form, const QString& header, QWidget* anchor) {
    if (!form.context().core.session.hasAccount()) {
        return;
    }
    const char* menuName = header == QLatin1String("Date")    ? "Popup_BankOperationDate"
                           : header == QLatin1String("Title") ? "Popup_BankOperationTitle"
                                                              : nullptr;
    if (menuName) {
        auto* m = form.findChild<QMenu*>(QLatin1String(menuName));
        if (!m) {
            return;
        }
        const QString current = form.context().core.session.sortColumn;
        for (QAction* a : m->actions()) {
            a->setChecked(a->data().toString() == current);
        }
        const QPoint at = anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : QCursor::pos();
        m->popup(at);
        return;
    }
    QString column;
    if (header == QLatin1String("Reference")) {
        column = QStringLiteral("Reference");
    } else if (header == QLatin1String("Type")) {
        column = QStringLiteral("OperationType");
    } else if (header == QLatin1String("Flow") || header == QLatin1String("Credit")) {
        column = QStringLiteral("Amount");
    } else {
        return;
    }
    form.ledger().SortBy(column);
    form.refreshState();
}

void FilterOperations(TMainForm& form) {
    WindowContext& ctx = form.context();
    Session& s = ctx.core.session;
    if (!s.hasAccount()) {
        return;
    }
    TEnterBankFilter dlg(ctx, s.ledgerFilter, QStringLiteral("  Filtrer les opérations"), &form);
    if (dlg.exec() != QDialog::Accepted) {
        return;
    }
    s.ledgerFilter = dlg.criteria();
    form.ledger().RefreshOperationList(form.ledger().selectedOperationId(), true);
    form.refreshState();
}

void SearchOperations(TMainForm& form) {
    WindowContext& ctx = form.context();
    Session& s = ctx.core.session;
    if (!s.hasAccount()) {
        return;
    }
    TEnterBankFilter dlg(ctx, s.searchCriteria, QStringLiteral("  Recherche d'opérations"), &form);
    if (dlg.exec() != QDialog::Accepted) {
        return;
    }
    s.searchCriteria = dlg.criteria();
    std::vector<SearchLine> found = form.ledger().searchOperations(s.searchCriteria);
    if (found.empty()) {
        ctx.dialogs.information(&form, QStringLiteral("Aucune opération ne répond à ces critères."));
        return;
    }
    TBankSearchResult result(ctx, std::move(found), &form);
    if (result.exec() != QDialog::Accepted) {
        return;
    }
    form.ledger().goToOperation(result.selectedOperationId());
    form.refreshState();
}

void TransferAccountToAccount(TMainForm& form) {
    WindowContext& ctx = form.context();
    if (!ctx.core.session.hasFolder()) {
        return;
    }
    TEnterBankTransferA2A dlg(ctx, form.ledger(), &form);
    if (dlg.exec() != QDialog::Accepted) {
        return;
    }
    Ledger& ledger = form.ledger();
    ledger.RefreshOperationList(ledger.selectedOperationId(), true);
    ledger.ShowBalances();
    form.refreshState();
}

void TMainForm::installLedgerCommands() {
    sortMenu(*this, "Popup_BankOperationDate", dateItems);
    sortMenu(*this, "Popup_BankOperationTitle", titleItems);

    const auto wire = [this](const char* actionName, const char* buttonName, void (*command)(TMainForm&)) {
        if (QAction* a = action(QLatin1String(actionName))) {
            connect(a, &QAction::triggered, this, [this, command] { command(*this); });
            if (buttonName) {
                if (auto* b = findChild<QPushButton*>(QLatin1String(buttonName))) {
                    connect(b, &QPushButton::clicked, a, &QAction::trigger);
                }
            }
        }
    };
    wire("Popup_BankOperation_Filter", "Btn_BankOperation_Filter", &FilterOperations);
    wire("Popup_Tools_Search", "Btn_Search", &SearchOperations);
    wire("Popup_Actions_TransferA2A", nullptr, &TransferAccountToAccount);
    commandReady({QStringLiteral("Popup_BankOperation_Filter"), QStringLiteral("Popup_Tools_Search"),
                  QStringLiteral("Popup_Actions_TransferA2A")});
}
