// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ledger/Reconciliation.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QFrame>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Ledger;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
struct WindowContext;

// The operations a statement may hold, with their tick: what the panel's list draws.
class StatementLinesModel : public QAbstractTableModel {
public:
    struct Line {
        qint64 id = -1;
        QDate date;
        QString title;
        double amount = 0;
        bool ticked = false;
    };
    using QAbstractTableModel::QAbstractTableModel;
    void reset(std::vector<Line> lines, QString symbol);
    const Line& line(int row) const { return lines_[static_cast<size_t>(row)]; }
    void setTicked(int row, bool on);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    std::function<void(int row, bool on)> ticked; // the user's click on a box

private:
    std::vector<Line> lines_;
    QString symbol_;
};

// "Rapprochement bancaire": the panel beside the ledger for the current account. Without a statement
// under way it proposes one (number, date, opening balance) and takes the closing balance; with one,
// it lists the unreconciled operations up to the statement's date to tick, shows opening + ticked =
// computed closing and the difference, and "Terminer" ends it at 0,00 (or with an adjustment, once
// confirmed). "Interrompre" leaves the statement under way for later.
class TReconcilePanel : public QFrame {
public:
    TReconcilePanel(WindowContext& ctx, Ledger& ledger, QWidget* parent = nullptr);
    ~TReconcilePanel() override;

    // Shows the current account's statement under way, or a new one proposed; closingBalance, when
    // given (an imported statement's), fills the closing balance.
    void showAccount(std::optional<double> closingBalance = std::nullopt);
    Reconciliation* reconciliation() const { return rec_.get(); }
    // Run after the panel ended or stopped (the window hides it).
    std::function<void()> closed;

    void Btn_StatementStartClick();
    void Btn_StatementFinishClick();
    void Btn_StatementStopClick();
    void tickRow(int row, bool on);

private:
    WindowContext& ctx_;
    Ledger& ledger_;
    std::unique_ptr<Reconciliation> rec_;
    QSpinBox* Ed_StatementNumber;
    QLineEdit* Ed_StatementDate;
    QLineEdit* Ed_OpeningBalance;
    QLineEdit* Ed_ClosingBalance;
    QPushButton* Btn_StatementStart;
    QTableView* Grid_StatementOperations;
    StatementLinesModel* lines_;
    QLabel* Lab_StatementComputed;
    QLabel* Lab_StatementDifference;
    QPushButton* Btn_StatementFinish;
    QPushButton* Btn_StatementStop;
    QLabel* title_;
    void showFigures();
    void loadLines();
};

// The statements of an account (number, date, opening, closing, count, state), one printed.
class TListBankStatement : public QDialog {
public:
    TListBankStatement(WindowContext& ctx, Ledger& ledger, qint64 accountId, QWidget* parent = nullptr);
    void Btn_PrintClick();
    // The statement's report as HTML: its figures, then its operations.
    static QString reportHtml(const Ledger& ledger, const BankStatement& s);

private:
    WindowContext& ctx_;
    Ledger& ledger_;
    std::vector<BankStatement> statements_;
    class QTableWidget* Grid_Statements;
};
