// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/Rows.h"
#include "ledger/AccountPicture.h"
#include "ui/windows/WindowContext.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

// The account dialog "Saisie d'une banque": the account record on two pages, its picture, and the
// folder's captions and remembered lists of the free fields. OK hands the edited record to the save
// handler; a failed save keeps the dialog open with what was typed.
class TEnterBank : public QDialog {
    Q_OBJECT
public:
    using SaveHandler = std::function<void(TEnterBank&)>;

    TEnterBank(WindowContext& ctx, const BankAccountRow& row, bool isNew, QWidget* parent = nullptr);

    void setSaveHandler(SaveHandler h) { save_ = std::move(h); }

    bool isNew() const { return isNew_; }
    // The record as typed (valid once OK was accepted).
    const BankAccountRow& row() const { return row_; }
    bool moveToTop() const;
    // A new account's opening balance as typed (valid once OK was accepted).
    double openingBalance() const { return openingBalance_; }
    const AccountPicture::Change& pictureChange() const { return picture_; }
    bool hasPicture() const { return !row_.ImgMini1.isEmpty(); }

public Q_SLOTS:
    void Btn_OkClick();
    void Btn_Image_SelectClick();
    void Btn_Image_DeleteClick();
    void Popup_Image_ViewClick();
    void Popup_Image_PrintClick();
    void Popup_Image_SaveClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildGeneralPage();
    QWidget* buildCustomPage();
    void fillFromRow();
    bool readIntoRow();
    void updateOk();
    void updatePicture();
    void dateChanged(bool begin);
    void pickMisc(int number);
    void editMiscList(int number);
    void editCustomLabel(int number);
    QString miscColumn(int number) const;
    QImage fullPicture() const;

    WindowContext& ctx_;
    BankAccountRow row_;
    bool isNew_;
    qint64 folder_;
    SaveHandler save_;
    AccountPicture::Change picture_;
    double openingBalance_ = 0;

    QTabWidget* pages_ = nullptr;
    QLineEdit *Ed_Title = nullptr, *Ed_BankName = nullptr, *Ed_BankCode = nullptr,
              *Ed_BankCounterNumber = nullptr, *Ed_BankAccountNumber = nullptr, *Ed_BankRibKey = nullptr,
              *Ed_IBAN = nullptr, *Ed_BIC = nullptr, *Ed_HolderName = nullptr, *Ed_BeginDate = nullptr,
              *Ed_EndDate = nullptr, *Ed_RealBalance = nullptr, *Ed_EstimatedBalance = nullptr,
              *Ed_CheckNumber = nullptr, *Ed_CurrencySymbol = nullptr,
              *Ed_OverdraftLimit = nullptr;
    QPlainTextEdit *Ed_BankAddress = nullptr, *Ed_HolderAddress = nullptr, *Ed_Remark1 = nullptr;
    QSpinBox* Ed_CBTermDay = nullptr;
    QComboBox* Cbx_SettlementBank = nullptr;
    QCheckBox* Check_FirstPos = nullptr;
    QLabel* Img_Account = nullptr;
    QPushButton *Btn_Image_Select = nullptr, *Btn_Image_Delete = nullptr;
    QMenu* Popup_Image = nullptr;
    QLabel* Lab_Misc[7] = {};
    QLineEdit* Ed_Misc[5] = {};
    QPlainTextEdit* Ed_MiscMemo[2] = {};
    QPushButton* Btn_Ok = nullptr;
    QPushButton* Btn_Cancel = nullptr;
};
