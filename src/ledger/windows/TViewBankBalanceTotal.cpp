#include "ledger/windows/TViewBankBalanceTotal.h"

#include "app/Core.h"
#include "data/Format.h"
#include "ui/windows/DialogButtons.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/GuardedCommand.h"
#include "ui/windows/PrepareWindow.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TViewBankBalanceTotal::TViewBankBalanceTotal(WindowContext& ctx, double real, double estimated,
                                             qint64 accountId, const QString& title, QWidget* parent)
    : QDialog(parent), ctx_(ctx), accountId_(accountId), real_(real), estimated_(estimated) {
    setObjectName(QStringLiteral("TViewBankBalanceTotal"));
    const QString& symbol = ctx_.core.session.currencySymbol;
    auto* lay = new QVBoxLayout(this);

    auto* figures = new QFrame(this);
    figures->setObjectName(QStringLiteral("Pan_Balances"));
    figures->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(figures);
    QFont big = font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 2);
    int row = 0;
    auto addFigure = [&](const QString& caption, QLabel*& label, const char* name, double value) {
        auto* c = new QLabel(caption, figures);
        c->setFont(big);
        label = new QLabel(Format::money(value, symbol), figures);
        label->setObjectName(QLatin1String(name));
        label->setFont(big);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setMinimumWidth(160);
        grid->addWidget(c, row, 0);
        grid->addWidget(label, row, 1);
        ++row;
    };
    addFigure(QStringLiteral("SOLDE RÉEL"), Lab_RealBalance, "Lab_RealBalance", real);
    addFigure(QStringLiteral("SOLDE PRÉVISIONNEL"), Lab_EstimatedBalance, "Lab_EstimatedBalance", estimated);
    // Format::money shows a "-0,00" difference as "0,00".
    addFigure(QStringLiteral("À POINTER"), Lab_NotChecked, "Lab_NotChecked", estimated - real);
    lay->addWidget(figures);

    auto* bottom = new QHBoxLayout;
    Pan_Assign = new QWidget(this);
    Pan_Assign->setObjectName(QStringLiteral("Pan_Assign"));
    auto* assignLay = new QHBoxLayout(Pan_Assign);
    assignLay->setContentsMargins(0, 0, 0, 0);
    Btn_Assign = new QPushButton(QStringLiteral(" &Affecter les soldes"), Pan_Assign);
    Btn_Assign->setObjectName(QStringLiteral("Btn_Assign"));
    assignLay->addWidget(Btn_Assign);
    Pan_Assign->setVisible(accountId_ >= 0);
    bottom->addWidget(Pan_Assign);
    Btn_Close = addCloseButton(bottom, this);
    Btn_Close->setDefault(true);
    lay->addLayout(bottom);

    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Assign, &QPushButton::clicked, this, &TViewBankBalanceTotal::Btn_AssignClick);
    prepareWindow(ctx_, this, title);
}

void TViewBankBalanceTotal::Btn_AssignClick() {
    if (accountId_ < 0 ||
        !ctx_.dialogs.confirm(this, QStringLiteral("Confirmez-vous l'affectation des soldes "
                                                   "recalculés au compte banque ?"))) {
        return;
    }
    if (assign_) {
        if (!runGuarded(ctx_.dialogs, this, [&] { assign_(accountId_, real_, estimated_); })) {
            return;
        }
    }
    assigned_ = true;
}
