// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/windows/WindowContext.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

// The backup history: every BACKUP row in a read-only grid, with a purge of the whole history.
class TBackupList : public QDialog {
    Q_OBJECT
public:
    explicit TBackupList(WindowContext& ctx, QWidget* parent = nullptr);

    // Re-reads the history and redraws the grid; the purge is offered only when there is a row.
    void reload();

public Q_SLOTS:
    void Btn_PurgeClick();

private:
    WindowContext& ctx_;
    QTableWidget* Grid_Backup = nullptr;
    QPushButton* Btn_Purge = nullptr;
    QPushButton* Btn_Close = nullptr;
};
