#pragma once

#include "ui/windows/WindowContext.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QWidget;

// Shows a real and an estimated balance with the amount still to check: the totals of the folder's
// accounts, or (with an account id) the balances recomputed for one account, which " &Affecter les
// soldes" stores after a confirmation.
class TViewBankBalanceTotal : public QDialog {
    Q_OBJECT
public:
    // assign: stores (real, estimated) for the account; called only after the user confirmed.
    using AssignHandler = std::function<void(qint64 accountId, double real, double estimated)>;

    TViewBankBalanceTotal(WindowContext& ctx, double real, double estimated, qint64 accountId = -1,
                          const QString& title = QStringLiteral("  Totaux des soldes des comptes banques"),
                          QWidget* parent = nullptr);

    void setAssignHandler(AssignHandler h) { assign_ = std::move(h); }
    bool assigned() const { return assigned_; }

public Q_SLOTS:
    void Btn_AssignClick();

private:
    WindowContext& ctx_;
    qint64 accountId_;
    double real_, estimated_;
    AssignHandler assign_;
    bool assigned_ = false;
    QLabel* Lab_RealBalance = nullptr;
    QLabel* Lab_EstimatedBalance = nullptr;
    QLabel* Lab_NotChecked = nullptr;
    QWidget* Pan_Assign = nullptr;
    QPushButton* Btn_Assign = nullptr;
    QPushButton* Btn_Close = nullptr;
};
