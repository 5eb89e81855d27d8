// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;
class SeparatorField;
struct WindowContext;

// "  Exportation au format texte": the labels to export, their order and the separator; " &Ok" writes
// the current account's operations that the ledger shows.
class TExportFile : public QDialog {
    Q_OBJECT
public:
    TExportFile(WindowContext& ctx, QWidget* parent = nullptr);

    QStringList exportLabels() const;
    QString separator() const;
    SeparatorField* separatorField() const { return sep_; }

    QListWidget* ListBox_DBFields = nullptr;
    QListWidget* ListBox_ExportFields = nullptr;
    QPushButton* Btn_Add_ExportField = nullptr;
    QPushButton* Btn_Del_ExportField = nullptr;
    QPushButton* Btn_TopField = nullptr;
    QPushButton* Btn_BottomField = nullptr;
    QPushButton* Btn_Open = nullptr;
    QPushButton* Btn_Save = nullptr;
    QPushButton* Btn_Ok = nullptr;
    QPushButton* Btn_Cancel = nullptr;

    void Btn_Add_ExportFieldClick();
    void Btn_Del_ExportFieldClick();
    void Btn_TopFieldClick();
    void Btn_BottomFieldClick();
    void Btn_OpenClick();
    void Btn_SaveClick();
    void Btn_OkClick();

private:
    void updateButtons();
    void move(int delta);

    WindowContext& ctx_;
    SeparatorField* sep_ = nullptr;
};

// The command "Format &texte (*.txt ou *.csv)" of the export menu.
void ExportOperationsTextCommand(WindowContext& ctx, QWidget* parent);
// The command "Format &QIF (*.qif)" of the export menu.
void ExportOperationsQifCommand(WindowContext& ctx, QWidget* parent);
