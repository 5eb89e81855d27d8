// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/windows/WindowContext.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;

// "  Liste des dossiers": the folders in table order; the dialog gives back the chosen id and name.
class TFileList : public QDialog {
    Q_OBJECT
public:
    TFileList(WindowContext& ctx, QWidget* parent);

    qint64 selectedId() const;
    QString selectedName() const;

    void Btn_OkClick();
    void Btn_CancelClick();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void updateState();

    WindowContext& ctx_;
    QTreeWidget* Tree_Global = nullptr;
    QPushButton* Btn_Ok = nullptr;
    QPushButton* Btn_Cancel = nullptr;
};
