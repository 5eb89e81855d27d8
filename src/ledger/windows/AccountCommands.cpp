#include "app/windows/TMainForm.h"

#include "app/Core.h"
#include "ledger/AccountPicture.h"
#include "ledger/Ledger.h"
#include "ledger/windows/TEnterBank.h"
#include "ledger/windows/TViewBankBalanceTotal.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/GuardedCommand.h"
#include "ui/windows/Pickers.h"

#include <QAction>
#include <QPushButton>

namespace {

// Writes the picture the dialog chose once the account row is saved; a file that cannot be written is
// said, the account itself stays saved.
void applyPicture(WindowContext& ctx, QWidget* parent, qint64 accountId,
                  const AccountPicture::Change& change) {
    QString error;
    if (!AccountPicture::apply(*ctx.core.bank, accountId, change, ctx.core.ini.JpegQuality, &error)) {
        ctx.dialogs.error(parent, error);
    }
}

} // namespace

void TMainForm::installAccountCommands() {
    Core* core = &ctx_.core;
    Ledger* led = ledger_;

    // Runs a command, shows a database failure in an error box and redraws the enabled states.
    const auto guarded = [this](auto body) { return guardedCommand(this, std::move(body)); };

    auto editAccount = [this, core, led](bool isNew) {
        BankAccountRow row;
        if (isNew) {
            row = core->bank->newBankAccount();
        } else {
            const std::optional<BankAccountRow> found = core->bank->bankAccount(core->session.accountId());
            if (!found) {
                return;
            }
            row = *found;
        }
        TEnterBank dlg(ctx_, row, isNew, this);
        dlg.setSaveHandler([this, led](TEnterBank& d) {
            qint64 id = d.row().Id;
            if (d.isNew()) {
                id = led->createBankAccount(d.row(), d.moveToTop());
            } else {
                led->saveBankAccount(d.row(), d.moveToTop());
            }
            applyPicture(ctx_, &d, id, d.pictureChange());
        });
        dlg.exec();
    };

    connect(action(QStringLiteral("Popup_BankAccount_Add")), &QAction::triggered, this,
            guarded([editAccount] { editAccount(true); }));
    connect(action(QStringLiteral("Popup_BankAccount_Modify")), &QAction::triggered, this,
            guarded([editAccount] { editAccount(false); }));
    connect(
        action(QStringLiteral("Popup_BankAccount_Delete")), &QAction::triggered, this,
        guarded([this, core, led] {
            if (!core->session.hasAccount() ||
                !ctx_.dialogs.confirm(this, QStringLiteral("Désirez-vous supprimer ce compte banque ?"))) {
                return;
            }
            led->DeleteBankAccount();
        }));
    connect(action(QStringLiteral("Popup_BankAccount_First")), &QAction::triggered, this,
            guarded([this, core, led] {
                if (!core->session.hasAccount() ||
                    !ctx_.dialogs.confirm(
                        this, QStringLiteral(
                                  "Confirmez-vous le déplacement en tête de liste de ce compte banque ?"))) {
                    return;
                }
                led->MoveBankAccountToTop(core->session.accountId(), true);
            }));
    connect(action(QStringLiteral("Popup_BankAccount_Recompute")), &QAction::triggered, this,
            guarded([this, core, led] {
                const qint64 id = core->session.accountId();
                if (id < 0) {
                    return;
                }
                const auto [real, estimated] = led->recomputeBalances(id);
                TViewBankBalanceTotal view(ctx_, real, estimated, id,
                                           QStringLiteral("  Calcul des soldes du compte banque"), this);
                view.setAssignHandler(
                    [led](qint64 account, double r, double e) { led->assignBalances(account, r, e); });
                view.exec();
                // Closed without the assignment nothing was written: the list and labels stay as drawn.
                if (view.assigned()) {
                    led->ShowBalances();
                    led->RefreshBankAccountList(core->session.accountId());
                }
            }));
    const auto showTotals = guarded([this, led] {
        const auto [real, estimated] = led->folderTotals();
        TViewBankBalanceTotal view(ctx_, real, estimated, -1,
                                   QStringLiteral("  Totaux des soldes des comptes banques"), this);
        view.exec();
    });
    connect(action(QStringLiteral("Popup_BankAccount_Totals")), &QAction::triggered, this, showTotals);
    connect(action(QStringLiteral("Popup_Tools_Totals")), &QAction::triggered, this, showTotals);

    // The buttons under the account list run the menu's commands.
    for (auto [button, actionName] : {std::pair{"Btn_BankAccount_Add", "Popup_BankAccount_Add"},
                                      std::pair{"Btn_BankAccount_Modify", "Popup_BankAccount_Modify"},
                                      std::pair{"Btn_BankAccount_Delete", "Popup_BankAccount_Delete"}}) {
        if (auto* b = findChild<QPushButton*>(QLatin1String(button))) {
            QAction* a = action(QLatin1String(actionName));
            connect(b, &QPushButton::clicked, a, &QAction::trigger);
        }
    }

    // The account picker: every title of the folder in list order.
    if (Btn_BankAccount_Title) {
        connect(Btn_BankAccount_Title, &QPushButton::clicked, this, guarded([this, core, led] {
                    if (!core->session.hasFolder()) {
                        return;
                    }
                    QStringList titles;
                    for (const AccountLine& l : led->accounts()) {
                        titles << l.Title;
                    }
                    const int k = pickAccount(Btn_BankAccount_Title, titles);
                    if (k < 0 || k >= static_cast<int>(led->accounts().size())) {
                        return;
                    }
                    const qint64 id = led->accounts()[static_cast<size_t>(k)].Id;
                    core->session.setAccount(id);
                    led->RefreshBankAccount(id);
                    led->RefreshBankAccountList(id);
                }));
    }

    commandReady({QStringLiteral("Popup_BankAccount_Add"), QStringLiteral("Popup_BankAccount_Modify"),
                  QStringLiteral("Popup_BankAccount_Delete"), QStringLiteral("Popup_BankAccount_First"),
                  QStringLiteral("Popup_BankAccount_Recompute"), QStringLiteral("Popup_BankAccount_Totals"),
                  QStringLiteral("Popup_Tools_Totals")});
}
