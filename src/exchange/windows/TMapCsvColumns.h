// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exchange/BankCsv.h"

#include <QByteArray>
#include <QDialog>
#include <QStringList>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
struct WindowContext;

// "Colonnes du fichier": the user says which column of a bank's CSV holds the date, the label, the
// amount (or the debit and the credit), the category and the reference, how many lines come before the
// operations and in which order its dates write day and month, over a view of the file's first lines;
// the mapping may be saved as a named profile of the folder, proposed for the next file of the same
// shape. It opens on that profile when there is one, else on what the reader found by itself.
class TMapCsvColumns : public QDialog {
    Q_OBJECT
public:
    TMapCsvColumns(WindowContext& ctx, const QByteArray& bytes, QWidget* parent = nullptr);

    // The mapping the controls show.
    Statement::CsvMapping mapping() const;
    // The saved profile the window opened on, or empty.
    const QString& proposedProfile() const { return proposed_; }

    QTableWidget* Grid_Preview = nullptr;
    QComboBox* Cmb_Separator = nullptr;
    QSpinBox* Spin_Skip = nullptr;
    QComboBox* Cmb_DateOrder = nullptr;
    QComboBox *Cmb_Date = nullptr, *Cmb_ValueDate = nullptr, *Cmb_Label = nullptr, *Cmb_Memo = nullptr,
              *Cmb_Amount = nullptr, *Cmb_Debit = nullptr, *Cmb_Credit = nullptr, *Cmb_Category = nullptr,
              *Cmb_Reference = nullptr;
    QCheckBox* Chk_CardDate = nullptr;
    QLabel* Lab_Profile = nullptr;
    QLabel* Lab_Result = nullptr;
    QCheckBox* Chk_SaveProfile = nullptr;
    QLineEdit* Ed_ProfileName = nullptr;
    QPushButton* Btn_Ok = nullptr;
    QPushButton* Btn_Cancel = nullptr;

    void Btn_OkClick();

private:
    void showMapping(const Statement::CsvMapping& m);
    void refresh();
    QString separator() const;

    WindowContext& ctx_;
    QByteArray bytes_;
    QStringList lines_;
    QString proposed_;
    bool loading_ = false;
};
