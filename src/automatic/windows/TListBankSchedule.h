// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "automatic/Schedule.h"
#include "ui/windows/WindowContext.h"

#include <QDialog>

class Ledger;
class QPushButton;
class QTableWidget;

// "Échéancier": the folder's schedule (or only its alarmed entries) in a grid sorted by a header click,
// with adding, changing, deleting and executing by hand. " &Fermer" closes with OK; so does the title
// bar once an entry was executed, since the ledger then has to show it.
class TListBankSchedule : public QDialog {
    Q_OBJECT
public:
    TListBankSchedule(WindowContext& ctx, Ledger& ledger, QWidget* parent, bool alarmedOnly);

    ScheduleList& schedule() { return list_; }
    QTableWidget* grid() const { return Grid_BankSchedule; }
    // The entry of the selected row; -1 when none.
    qint64 selectedId() const;
    void selectId(qint64 id);

    void Btn_AddClick();
    void Btn_EditClick();
    void Btn_DeleteClick();
    void Btn_ExecuteClick();
    void Btn_CloseClick();
    void reject() override;

private:
    void reload(qint64 select);
    void fill(qint64 select);
    void updateState();
    template <typename F> bool guarded(F f);

    WindowContext& ctx_;
    Ledger& ledger_;
    ScheduleList list_;
    bool executed_ = false;

    QTableWidget* Grid_BankSchedule = nullptr;
    QPushButton* Btn_Add = nullptr;
    QPushButton* Btn_Edit = nullptr;
    QPushButton* Btn_Delete = nullptr;
    QPushButton* Btn_Execute = nullptr;
    QPushButton* Btn_Close = nullptr;
};
