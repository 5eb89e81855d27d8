// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/Values.h"
#include "ui/windows/WindowContext.h"

#include <QDialog>

#include <vector>

class Ledger;
class QLineEdit;
class QPushButton;
class QToolButton;

// Moves an amount from one account of the folder to another. Closes with OK once the transfer button
// has been used (the main window then reloads), else with cancel.
class TEnterBankTransferA2A : public QDialog {
    Q_OBJECT
public:
    TEnterBankTransferA2A(WindowContext& ctx, Ledger& ledger, QWidget* parent = nullptr);

    // One side of the dialog; side 1 is debited, side 2 credited.
    struct Side {
        QLineEdit* Ed_Bank = nullptr;
        QToolButton* Btn_Bank = nullptr;
        QLineEdit* Ed_Date = nullptr;
        QToolButton* Btn_Date = nullptr;
        QLineEdit* Ed_Title = nullptr;
        QLineEdit* Ed_Reference = nullptr;
        QLineEdit* Ed_Amount = nullptr;
        QLineEdit* Ed_Category = nullptr;
        QToolButton* Btn_Category = nullptr;
        QToolButton* Btn_CategoryDelete = nullptr;
        int account = -1; // index into the account list
        qint64 idCategory = -1, idSubCategory = -1;
    };
    Side side1, side2;
    QPushButton* Btn_Transfer = nullptr;
    QPushButton* Btn_Close = nullptr;

    // Chooses an account of the list (by index, -1 none) for a side, as the picker does.
    void setAccount(Side& side, int index);
    bool transferDone() const { return used_; }

public Q_SLOTS:
    void Btn_TransferClick();
    void Btn_CloseClick();
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildSide(Side& s, int number, const QString& caption);
    void pickBank(Side& s);
    void pickDateFor(Side& s);
    void pickCategoryFor(Side& s, CategoryType categoryType);
    void deleteCategory(Side& s);
    void updateTransferButton();

    WindowContext& ctx_;
    Ledger& ledger_;
    std::vector<qint64> accountIds_;
    QStringList accountTitles_;
    bool used_ = false;
};
