#include "app/windows/TMainForm.h"

#include "app/Core.h"
#include "ledger/Ledger.h"
#include "ledger/OperationEntry.h"
#include "ledger/windows/TEnterBankOperation.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/GuardedCommand.h"

#include <QAction>
#include <QPushButton>

void TMainForm::installOperationCommands() {
    Core* core = &ctx_.core;
    Ledger* led = ledger_;

    // Runs a command, shows a database failure in an error box and redraws the enabled states.
    const auto guarded = [this](auto body) { return guardedCommand(this, std::move(body)); };

    // The folder chooses between the entry line under the grid (the default) and the dialog.
    auto gridEnter = [core] {
        return !core->obj || core->obj->getBoolean(core->session.folderId(), QStringLiteral("GridEnter"),
                                                   QStringLiteral("Logical"), true);
    };

    // The selected operation of the ledger, or none (a filler row, no account, the panel busy).
    auto selectedLine = [this, core, led]() -> const LedgerLine* {
        if (!core->session.hasAccount() || entryPanelOpen()) {
            return nullptr;
        }
        const int row = led->selectedRow();
        if (row < 0 || row >= static_cast<int>(led->lines().size())) {
            return nullptr;
        }
        return &led->lines()[static_cast<size_t>(row)];
    };

    auto enter = [this, led, gridEnter](qint64 operationId) {
        if (gridEnter()) {
            OperationEntry& e = operationEntry();
            if (operationId < 0) {
                e.openNew();
            } else if (!e.openExisting(operationId)) {
                return;
            }
            openEntryPanel();
            return;
        }
        OperationEntry e(*led);
        if (operationId < 0) {
            e.openNew();
        } else if (!e.openExisting(operationId)) {
            return;
        }
        TEnterBankOperation dlg(ctx_, e, this);
        dlg.exec();
    };

    connect(action(QStringLiteral("Popup_BankOperation_Add")), &QAction::triggered, this,
            guarded([this, core, enter] {
                if (!core->session.hasAccount()) {
                    return;
                }
                if (entryPanelOpen()) {
                    // What is being typed is kept before the next operation is started.
                    saveEntryPanel();
                    if (entryPanelOpen()) {
                        return; // the save failed and said so; the typed values stay
                    }
                }
                enter(-1);
            }));
    connect(action(QStringLiteral("Popup_BankOperation_Modify")), &QAction::triggered, this,
            guarded([selectedLine, enter] {
                if (const LedgerLine* l = selectedLine()) {
                    enter(l->Id);
                }
            }));
    connect(action(QStringLiteral("Popup_BankOperation_Delete")), &QAction::triggered, this,
            guarded([this, led, selectedLine] {
                const LedgerLine* l = selectedLine();
                if (!l || l->isInitialBalance()) {
                    return;
                }
                const qint64 id = l->Id;
                if (!ctx_.dialogs.confirm(
                        this, QStringLiteral("Désirez-vous supprimer cette opération bancaire ?"))) {
                    return;
                }
                led->DeleteOperation(id);
            }));
    connect(action(QStringLiteral("Popup_BankOperation_Check")), &QAction::triggered, this,
            guarded([led, selectedLine] {
                const LedgerLine* l = selectedLine();
                if (!l || l->isInitialBalance()) {
                    return;
                }
                led->ToggleCheck(l->Id);
            }));

    // The buttons under the ledger run the menu's commands.
    for (auto [button, actionName] : {std::pair{"Btn_BankOperation_Add", "Popup_BankOperation_Add"},
                                      std::pair{"Btn_BankOperation_Modify", "Popup_BankOperation_Modify"},
                                      std::pair{"Btn_BankOperation_Delete", "Popup_BankOperation_Delete"},
                                      std::pair{"Btn_BankOperation_Check", "Popup_BankOperation_Check"}}) {
        if (auto* b = findChild<QPushButton*>(QLatin1String(button))) {
            QAction* a = action(QLatin1String(actionName));
            connect(b, &QPushButton::clicked, a, &QAction::trigger);
        }
    }

    commandReady({QStringLiteral("Popup_BankOperation_Add"), QStringLiteral("Popup_BankOperation_Modify"),
                  QStringLiteral("Popup_BankOperation_Delete"), QStringLiteral("Popup_BankOperation_Check")});
}
