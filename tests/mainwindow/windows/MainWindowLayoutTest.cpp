// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Config.h"
#include "app/windows/BalancePanel.h"
#include "app/windows/LedgerGridDelegate.h"
#include "app/windows/LedgerGridModel.h"
#include "app/windows/LedgerView.h"
#include "app/windows/TMainForm.h"
#include "data/AttributeStore.h"
#include "data/Rows.h"
#include "data/Theme.h"
#include "ledger/Ledger.h"
#include "ledger/OperationEntry.h"
#include "support/windows/WindowFixture.h"
#include "support/TestMain.h"
#include "tools/windows/TProperties.h"
#include "ui/windows/PrepareWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTreeWidget>
#include <QTest>

#include <cmath>
#include <cstdlib>

namespace {

QRect workArea() {
    return QApplication::primaryScreen()->availableGeometry();
}

// A folder with one account, its initial balance and some operations, in a main window of a given size.
struct Shown {
    WindowFixture f;
    qint64 folder = -1, account = -1, initial = -1, op = -1;
    std::unique_ptr<TMainForm> form;

    explicit Shown(QSize size = {1280, 900}, int operations = 1, const QList<double>& amounts = {}) {
        folder = f.addFolder(QStringLiteral("Famille"), false);
        BankAccountRow a;
        a.Id_File = folder;
        a.Title = QStringLiteral("Compte courant");
        a.BankName = QStringLiteral("Banque Populaire");
        a.BankAccountNumber = QStringLiteral("00012345678");
        a.Pos = 1;
        account = insertRow(f.db(), QStringLiteral("BANKACCOUNT"), a.values());
        const int year = QDate::currentDate().year();
        initial = add(QDate(year, 1, 1), QStringLiteral("SOLDE INITIAL"), 500, -99);
        const QString titles[] = {QStringLiteral("Supermarché Casino"), QStringLiteral("Pharmacie du Centre"),
                                  QStringLiteral("Virement salaire"),   QStringLiteral("EDF électricité"),
                                  QStringLiteral("Restaurant Le Zinc"), QStringLiteral("Essence Total")};
        for (int i = 0; i < operations; ++i) {
            // One amount of five digits, the widest a column shows.
            const double amount = i < amounts.size() ? amounts[i]
                                  : i == 0            ? 12345.67
                                  : i % 6 == 2        ? 1850.4
                                                      : -(i * 13.5 + 2);
            op = add(QDate(year, 1, 2).addDays(i * 3), titles[i % 6], amount, -1);
        }
        const double balance =
            f.db()
                .value(QStringLiteral("SELECT SUM(Amount) FROM BANKOPERATION WHERE Id_Bank=?"), {account})
                .toDouble();
        const double checked =
            f.db()
                .value(QStringLiteral("SELECT SUM(Amount) FROM BANKOPERATION WHERE Id_Bank=? AND Checked<>0"),
                       {account})
                .toDouble();
        f.db().execute(QStringLiteral("UPDATE BANKACCOUNT SET EstimatedBalance=?, RealBalance=? WHERE Id=?"),
                       {balance, checked, account});
        form = std::make_unique<TMainForm>(*f.ctx);
        form->show();
        form->setGeometry(QRect(workArea().topLeft(), size));
        QTest::qWait(20);
        form->OpenFolder(folder, QStringLiteral("Famille"));
        QTest::qWait(20);
    }
    qint64 add(const QDate& d, const QString& title, double amount, qint64 automatic) {
        BankOperationRow o;
        o.Id_File = folder;
        o.Id_Bank = account;
        o.OperationDate = d;
        o.Title = title;
        o.Amount = amount;
        o.Reference = QStringLiteral("CHQ 0001234");
        o.OperationType = QStringLiteral("Carte bleue");
        o.Category = QStringLiteral("Alimentation/Courses");
        o.Checked = automatic == -1 && d.day() % 3 == 0;
        o.CheckedDate = o.Checked ? d.addDays(2) : QDate();
        o.Id_Automatic = automatic;
        return insertRow(f.db(), QStringLiteral("BANKOPERATION"), o.values());
    }
    TMainForm& w() { return *form; }
};


int textWidth(const QFont& f, const QString& t) {
    return static_cast<int>(std::ceil(QFontMetricsF(f).horizontalAdvance(t)));
}

// Every amount of the grid drawn whole at its own size, and every caption of the header whole (its
// short form only where the full one cannot fit), its sort arrow beside it, inside its panel.
void checkNothingCut(TMainForm& w) {
    QTableView* g = testsupport::named<QTableView>(w, "Grid_BankOperationList");
    LedgerGridModel* model = w.ledgerModel();
    LedgerGridDelegate* d = w.ledgerDelegate();
    using M = LedgerGridModel;
    const auto& lines = w.ledger().lines();
    for (int row = 0; row < static_cast<int>(lines.size()); ++row) {
        for (int c : {M::DebitColumn, M::CreditColumn, M::BalanceColumn}) {
            if (g->isColumnHidden(c)) {
                continue;
            }
            const QString t = c == M::BalanceColumn ? model->balanceText(row) : model->amountText(lines[row], c);
            const bool negative = c == M::BalanceColumn && w.ledger().runningBalance(row) < 0;
            QVERIFY2(t.isEmpty() || textWidth(d->amountFont(c, negative), t) <=
                                        g->columnWidth(c) - LedgerGridDelegate::AmountPadding,
                     qPrintable(QStringLiteral("column %1 cuts %2").arg(c).arg(t)));
        }
    }
    const QStringList full = {QStringLiteral("Date"),  QStringLiteral("Titre"),  QStringLiteral("Référence"),
                              QStringLiteral("Type"),  QStringLiteral("Débit"),  QStringLiteral("Crédit"),
                              QStringLiteral("Solde")};
    const char* const names[] = {"Date", "Title", "Reference", "Type", "Flow", "Credit", "Balance"};
    for (int c = 0; c < M::ColumnCount; ++c) {
        auto* panel = w.findChild<QWidget*>(QStringLiteral("Pan_BankOperation") + QLatin1String(names[c]));
        auto* label = w.findChild<QLabel*>(QStringLiteral("Lab_BankOperation") + QLatin1String(names[c]));
        auto* arrow = w.findChild<QLabel*>(QStringLiteral("Lab_BankOperation") + QLatin1String(names[c]) +
                                           QStringLiteral("Arrow"));
        QVERIFY(panel && label && arrow);
        QCOMPARE(panel->isVisible(), !g->isColumnHidden(c));
        if (!panel->isVisible()) {
            continue;
        }
        const QString caption = label->text();
        const bool shortened = c == M::ReferenceColumn && caption == QStringLiteral("Réf.");
        QVERIFY2(caption == full[c] || shortened, qPrintable(caption));
        QVERIFY2(panel->rect().contains(label->geometry()), qPrintable(caption));
        QVERIFY2(label->width() >= std::max(textWidth(label->font(), caption), label->sizeHint().width()),
                 qPrintable(caption));
        if (shortened) {
            // The short caption only where the full one, with its arrow, cannot fit.
            const QMargins m = panel->layout()->contentsMargins();
            const int room = panel->contentsRect().width() - m.left() - m.right();
            QVERIFY2(textWidth(label->font(), full[c]) + (arrow->isVisible() ? arrow->width() : 0) > room,
                     qPrintable(QString::number(room)));
            QVERIFY(panel->toolTip().startsWith(full[c]));
        }
        if (!arrow->property("arrow").toString().isEmpty()) {
            QVERIFY2(arrow->isVisible() && panel->rect().contains(arrow->geometry()) &&
                         !arrow->geometry().intersects(label->geometry()),
                     qPrintable(caption));
        }
    }
}

} // namespace

class MainWindowLayoutTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The stored client rectangle comes back as it was saved, start after start, maximised again when
    // it was left so; a first start (nothing stored) opens maximised over the work area, whatever the
    // screen's size; a rectangle too big for the desktop gives 800 x 600 centred, and that is what is
    // saved again.
    void placementRoundTrip_data() {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<bool>("storedMaximised");
        QTest::addColumn<QRect>("expected");
        QTest::addColumn<bool>("maximised");
        const QRect wa = workArea();
        const QRect centred(wa.left() + (wa.width() - 800) / 2, wa.top() + (wa.height() - 600) / 2, 800, 600);
        const QRect inside(wa.left() + 10, wa.top() + 20, wa.width() - 40, wa.height() - 60);
        QTest::newRow("first start") << QRect(-1, -1, -1, -1) << false << wa << true;
        QTest::newRow("stored") << inside << false << inside << false;
        QTest::newRow("left maximised") << inside << true << wa << true;
        QTest::newRow("too big") << QRect(wa.left(), wa.top(), wa.width() + 50, 600) << false << centred << false;
    }
    void placementRoundTrip() {
        QFETCH(QRect, stored);
        QFETCH(bool, storedMaximised);
        QFETCH(QRect, expected);
        QFETCH(bool, maximised);
        QVERIFY(workArea().width() >= 800 && workArea().height() >= 600);
        WindowFixture f;
        CompteIni ini;
        ini.Left = stored.left();
        ini.Top = stored.top();
        ini.Width = stored.width();
        ini.Height = stored.height();
        ini.Maximized = storedMaximised;
        QVERIFY(ini.save(f.core->paths.compteIni()));
        // The screen may keep a frame inside it, which moves a window at its very edge: the size is
        // what the rule gives, the place is what the screen allows, and the next start keeps both.
        QRect first;
        for (int start = 0; start < 3; ++start) {
            TMainForm w(*f.ctx);
            w.show();
            QTest::qWait(20);
            QCOMPARE(w.isMaximized(), maximised);
            // Maximised, the frame covers the work area and the client area lies inside it.
            const QRect got = maximised ? w.frameGeometry() : w.geometry();
            QCOMPARE(got.size(), expected.size());
            QVERIFY(std::abs(got.left() - expected.left()) <= 8);
            QVERIFY(std::abs(got.top() - expected.top()) <= 30);
            if (start == 0) {
                first = w.geometry();
            } else {
                QCOMPARE(w.geometry(), first);
            }
            w.close();
            const CompteIni after = CompteIni::load(f.core->paths.compteIni());
            QCOMPARE(after.Maximized, maximised);
            if (!maximised) {
                QCOMPARE(QRect(after.Left, after.Top, after.Width, after.Height), w.geometry());
            } else if (storedMaximised) {
                // The rectangle it returns to when the user takes it out of the maximised state.
                QCOMPARE(QRect(after.Left, after.Top, after.Width, after.Height), stored);
            }
        }
    }

    // The toggle lays the window over the work area and back to 800 x 600 centred; its hint says what
    // comes next, also after the desktop's own maximise.
    void maximiseToggle() {
        WindowFixture f;
        TMainForm w(*f.ctx);
        w.show();
        QTest::qWait(20);
        QAction* maxi = w.findChild<QAction*>(QStringLiteral("SysMaxiBtn"));
        QVERIFY(maxi);
        QCOMPARE(maxi->toolTip(), QStringLiteral("Agrandir"));
        maxi->trigger();
        QCOMPARE(w.geometry(), workArea());
        QCOMPARE(maxi->toolTip(), QStringLiteral("Réduire"));
        maxi->trigger();
        QCOMPARE(w.geometry().size(), QSize(800, 600));
        QCOMPARE(maxi->toolTip(), QStringLiteral("Agrandir"));
        w.showMaximized();
        QTest::qWait(20);
        QCOMPARE(maxi->toolTip(), QStringLiteral("Réduire"));
        maxi->trigger();
        QTest::qWait(20);
        QVERIFY(!w.isMaximized());
        QCOMPARE(w.geometry().size(), QSize(800, 600));
        QCOMPARE(maxi->toolTip(), QStringLiteral("Agrandir"));
    }

    // Whatever the window's width, the ledger's columns fill the grid exactly, with no horizontal bar,
    // and the date and amount columns keep the room their content needs; the window is not pushed
    // wider by its contents, the bars' buttons and the counter stay whole, the calendar fits its bar.
    void columnsFitTheGrid_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1000x700") << QSize(1000, 700);
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("1280x900") << QSize(1280, 900);
        QTest::newRow("1600x1000") << QSize(1600, 1000);
    }
    void columnsFitTheGrid() {
        QFETCH(QSize, size);
        Shown s(size, 30);
        TMainForm& w = s.w();
        QCOMPARE(w.geometry().size(), size);
        QTableView* g = testsupport::named<QTableView>(w, "Grid_BankOperationList");
        int sum = 0;
        for (int c = 0; c < LedgerGridModel::ColumnCount; ++c) {
            if (g->isColumnHidden(c)) {
                continue; // the running balance on a grid too narrow for it
            }
            sum += g->columnWidth(c);
            QVERIFY2(g->columnWidth(c) >= w.ledgerDelegate()->minimumColumnWidth(c),
                     qPrintable(QStringLiteral("column %1").arg(c)));
        }
        QCOMPARE(sum, g->viewport()->width());
        QVERIFY(!g->horizontalScrollBar()->isVisible());
        QVERIFY(g->verticalScrollBar()->isVisible()); // 31 lines are more than the grid shows
        for (const char* name : {"Pan_BankOperationFlow", "Pan_BankOperationCredit"}) {
            auto* panel = w.findChild<QWidget*>(QLatin1String(name));
            QVERIFY(panel->isVisible());
            QVERIFY(panel->geometry().right() < g->parentWidget()->width());
        }
        const QString count = testsupport::named<QLabel>(w, "Lab_BankOperationCount")->text().trimmed();
        QVERIFY(!count.isEmpty());
        QVERIFY(testsupport::named<QLabel>(w, "Lab_BankOperationCount")->width() >=
                testsupport::named<QLabel>(w, "Lab_BankOperationCount")->fontMetrics().horizontalAdvance(count));
        const auto buttons = w.findChildren<QPushButton*>();
        for (auto* b : buttons) {
            if (b->isVisible() && b->objectName().startsWith(QLatin1String("Btn_Bank"))) {
                QVERIFY2(b->width() >= b->fontMetrics().horizontalAdvance(b->text()),
                         qPrintable(b->objectName()));
            }
        }
        checkNothingCut(w);
        if (size.width() >= 1024) {
            QCOMPARE(testsupport::named<QLabel>(w, "Lab_BankOperationReference")->text(), QStringLiteral("Référence"));
        }
        auto* cal = w.findChild<QWidget*>(QStringLiteral("Calendar"));
        QCOMPARE(cal->isVisible(), size.width() >= 1100);
        if (cal->isVisible()) {
            QVERIFY(cal->width() >= cal->minimumSizeHint().width());
        }
        if (const QByteArray dir = qgetenv("CARTOVANEL_SCREENSHOT_DIR"); !dir.isEmpty()) {
            w.ledgerModel()->setSelectedRow(12);
            QTest::qWait(30);
            w.grab().save(QString::fromLocal8Bit(dir) +
                          QStringLiteral("/main-%1x%2.png").arg(size.width()).arg(size.height()));
        }
    }

    // Amounts of five digits, then six, a running balance below zero and above it, a sort by
    // reference that puts its arrow beside the caption: the amount columns widen and the header keeps
    // its captions whole, the title giving way; the columns still fill the grid exactly.
    // Deleting a large debit raises every balance after it: the running balance column widens with
    // them without a reload.
    void balancesRaisedByADeletionStayWhole() {
        Shown s({1366, 768}, 3, {5000000, -9900000, 9900000});
        TMainForm& w = s.w();
        QTableView* g = testsupport::named<QTableView>(w, "Grid_BankOperationList");
        QVERIFY(!g->isColumnHidden(LedgerGridModel::BalanceColumn));
        checkNothingCut(w);
        const int before = g->columnWidth(LedgerGridModel::BalanceColumn);
        const qint64 debit = s.f.db().scalar(QStringLiteral("SELECT Id FROM BANKOPERATION WHERE Amount=-9900000"));
        w.ledger().DeleteOperation(debit);
        QTest::qWait(10);
        QCOMPARE(w.ledger().runningBalance(static_cast<int>(w.ledger().lines().size()) - 1), 14900500.0);
        checkNothingCut(w);
        QVERIFY(g->columnWidth(LedgerGridModel::BalanceColumn) > before);
    }

    void widestAmountsStayWhole_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("1366x768") << QSize(1366, 768);
    }
    void widestAmountsStayWhole() {
        QFETCH(QSize, size);
        Shown s(size, 12, {-12345.67, 98765.43});
        TMainForm& w = s.w();
        QTableView* g = testsupport::named<QTableView>(w, "Grid_BankOperationList");
        const auto fill = [&] {
            int sum = 0;
            for (int c = 0; c < LedgerGridModel::ColumnCount; ++c) {
                sum += g->isColumnHidden(c) ? 0 : g->columnWidth(c);
            }
            return sum;
        };
        QVERIFY(w.ledger().runningBalanceShown());
        if (size.width() != 1024) {
            QCOMPARE(g->isColumnHidden(LedgerGridModel::BalanceColumn), size.width() < 1024);
        }
        checkNothingCut(w);
        QCOMPARE(fill(), g->viewport()->width());
        // The widest debit is wider than the narrowest amount column: the column really followed it.
        QVERIFY(g->columnWidth(LedgerGridModel::DebitColumn) >
                w.ledgerDelegate()->minimumColumnWidth(LedgerGridModel::DebitColumn));
        QVERIFY(g->columnWidth(LedgerGridModel::TitleColumn) >= 40);

        QTest::mouseClick(testsupport::named<QLabel>(w, "Lab_BankOperationReference"), Qt::LeftButton);
        QTest::qWait(10);
        QCOMPARE(s.f.session().sortColumn, SortColumn::Reference);
        checkNothingCut(w);
        QCOMPARE(fill(), g->viewport()->width());

        // An amount booked wider than any before widens its column at once, without a reload.
        w.ledger().SortBy(SortColumn::OperationDate);
        const int credit = g->columnWidth(LedgerGridModel::CreditColumn);
        QSignalSpy reloads(&w.ledger(), &Ledger::ledgerReset);
        OperationEntry& entry = w.operationEntry();
        entry.openNew();
        entry.setTitle(QStringLiteral("Héritage"));
        entry.setCredit(654321.98);
        entry.save();
        QTest::qWait(10);
        QCOMPARE(reloads.count(), 0);
        QVERIFY(g->columnWidth(LedgerGridModel::CreditColumn) > credit);
        checkNothingCut(w);
    }

    // The three balances of a rich account or of a deep overdraft stay whole in the balance panel,
    // in a smaller size where they must, and their captions too.
    void balancesStayWhole_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("amount");
        for (const QSize size : {QSize(800, 600), QSize(1024, 768), QSize(1366, 768)}) {
            const QString name = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            QTest::newRow(qPrintable(name + QStringLiteral(" credit"))) << size << 987654321.98;
            QTest::newRow(qPrintable(name + QStringLiteral(" debit"))) << size << -987654321.98;
        }
    }
    void balancesStayWhole() {
        QFETCH(QSize, size);
        QFETCH(double, amount);
        Shown s(size, 3, {amount, 12.5, -40});
        const Ledger& l = s.w().ledger();
        QVERIFY(balanceTexts(l).estimated.section(QLatin1Char(','), 0, 0).size() >= 9);
        const QString texts[] = {balanceTexts(l).real, balanceTexts(l).estimated, balanceTexts(l).notChecked};
        const char* const names[] = {"Lab_RealBalance", "Lab_EstimatedBalance", "Lab_NotChecked"};
        for (int i = 0; i < 3; ++i) {
            const char* name = names[i];
            auto* figure = testsupport::named<QLabel>(s.w(), name);
            auto* caption = testsupport::named<QLabel>(s.w(), QByteArray(name).append("Caption").constData());
            QCOMPARE(figure->text(), texts[i]);
            QVERIFY2(textWidth(figure->font(), figure->text()) <= figure->contentsRect().width(),
                     qPrintable(figure->text()));
            QVERIFY2(caption->width() >= caption->sizeHint().width(), name);
        }
    }

    // While a filter hides operations, the ledger's title bar still reads "GRAND LIVRE" whole beside
    // the reset and the counter; on a wide window "Filtre actif" stands beside them too.
    void filteredTitleStaysWhole_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("mark");
        QTest::newRow("800x600") << QSize(800, 600) << false;
        QTest::newRow("1280x900") << QSize(1280, 900) << true;
    }
    void filteredTitleStaysWhole() {
        QFETCH(QSize, size);
        QFETCH(bool, mark);
        Shown s(size, 1200);
        TMainForm& w = s.w();
        s.f.session().ledgerFilter.title = QStringLiteral("%a%");
        w.ledger().reloadFiltered(w.ledger().session().accountId(), -1);
        QTest::qWait(20);
        auto* title = testsupport::named<QLabel>(w, "Lab_LedgerTitle");
        QCOMPARE(title->text(), QStringLiteral("GRAND LIVRE"));
        const QRect text(title->contentsRect().topLeft(),
                         QSize(title->fontMetrics().horizontalAdvance(title->text()), title->height()));
        auto* reset = testsupport::named<QPushButton>(w, "Btn_FilterReset");
        QVERIFY(reset->isVisible());
        QCOMPARE(testsupport::named<QLabel>(w, "Lab_FilterActive")->isVisible(), mark);
        for (QWidget* c : title->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (c->isVisible()) {
                QVERIFY2(!c->geometry().intersects(text), qPrintable(c->objectName()));
                QVERIFY2(title->rect().contains(c->geometry()), qPrintable(c->objectName()));
                QVERIFY2(c->width() >= c->sizeHint().width(), qPrintable(c->objectName()));
            }
        }
    }

    // The entry line opened on any window keeps all its fields over the grid, each whole: the amounts as
    // wide as the amount they may hold, the buttons as wide as their captions.
    void entryLineFitsTheGrid_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("1600x1000") << QSize(1600, 1000);
    }
    void entryLineFitsTheGrid() {
        QFETCH(QSize, size);
        Shown s(size, 30);
        TMainForm& w = s.w();
        testsupport::named<QPushButton>(w, "Btn_BankOperation_Add")->click();
        QTest::qWait(20);
        auto* editor = testsupport::named<QWidget>(w, "Pan_EnterBankOperation");
        QVERIFY(editor->isVisible());
        QTableView* g = testsupport::named<QTableView>(w, "Grid_BankOperationList");
        const QRect grid(g->mapTo(editor->parentWidget(), g->viewport()->geometry().topLeft()), g->viewport()->size());
        QVERIFY2(grid.contains(editor->geometry()), qPrintable(QStringLiteral("editor outside the grid")));
        for (QWidget* c : editor->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!c->isVisibleTo(editor) || c->objectName().isEmpty()) {
                continue;
            }
            QVERIFY2(editor->rect().contains(c->geometry()), qPrintable(c->objectName()));
        }
        const QList<QWidget*> fields = editor->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (int i = 0; i < fields.size(); ++i) {
            for (int j = i + 1; j < fields.size(); ++j) {
                const QWidget* a = fields[i];
                const QWidget* b = fields[j];
                if (a->isVisibleTo(editor) && b->isVisibleTo(editor) && !a->objectName().isEmpty() &&
                    !b->objectName().isEmpty()) {
                    QVERIFY2(!a->geometry().intersects(b->geometry()),
                             qPrintable(a->objectName() + QStringLiteral(" over ") + b->objectName()));
                }
            }
        }
        for (const char* name : {"Ed_BankOperationFlow", "Ed_BankOperationCredit"}) {
            auto* e = testsupport::named<QLineEdit>(w, name);
            QVERIFY2(e->width() >= e->fontMetrics().horizontalAdvance(QStringLiteral("000000,00")), name);
        }
        for (const char* name : {"Btn_BankOperation_Save", "Btn_BankOperation_Cancel"}) {
            auto* b = testsupport::named<QPushButton>(w, name);
            QVERIFY2(b->width() >= b->fontMetrics().horizontalAdvance(b->text()), name);
        }
    }

    // An empty grid has nothing to scroll.
    void emptyGridHasNoScrollBars() {
        Shown s({1280, 900}, 0);
        QTableView* g = testsupport::named<QTableView>(s.w(), "Grid_BankOperationList");
        s.f.db().execute(QStringLiteral("DELETE FROM BANKOPERATION"));
        s.w().ledger().RefreshOperationList(s.w().ledger().session().accountId(), -1, true);
        QTest::qWait(20);
        QCOMPARE(s.w().ledgerModel()->rowCount(), 1);
        QVERIFY(!g->verticalScrollBar()->isVisible());
        QVERIFY(!g->horizontalScrollBar()->isVisible());
    }

    // Deleting and checking are disabled on the initial balance, in the menu and on the buttons.
    void initialBalanceRowCommands() {
        Shown s;
        TMainForm& w = s.w();
        auto* del = w.findChild<QPushButton*>(QStringLiteral("Btn_BankOperation_Delete"));
        auto* check = w.findChild<QPushButton*>(QStringLiteral("Btn_BankOperation_Check"));
        auto* modify = w.findChild<QPushButton*>(QStringLiteral("Btn_BankOperation_Modify"));
        w.ledgerModel()->setSelectedRow(w.ledgerModel()->rowOfOperation(s.initial));
        QVERIFY(modify->isEnabled());
        QVERIFY(!del->isEnabled());
        QVERIFY(!check->isEnabled());
        QVERIFY(!w.action(QStringLiteral("Popup_BankOperation_Delete"))->isEnabled());
        QVERIFY(!w.action(QStringLiteral("Popup_BankOperation_Check"))->isEnabled());
        w.ledgerModel()->setSelectedRow(w.ledgerModel()->rowOfOperation(s.op));
        QVERIFY(del->isEnabled());
        QVERIFY(check->isEnabled());
        QVERIFY(w.action(QStringLiteral("Popup_BankOperation_Check"))->isEnabled());
    }

    // The properties window stores the folder's two settings; Ok applies the hints at once, Cancel
    // keeps everything; without a folder the command is disabled.
    void properties_data() {
        QTest::addColumn<bool>("ok");
        QTest::newRow("ok") << true;
        QTest::newRow("cancel") << false;
    }
    void properties() {
        QFETCH(bool, ok);
        Shown s;
        TMainForm& w = s.w();
        QAction* props = w.action(QStringLiteral("Popup_File_Properties"));
        QVERIFY(props->isEnabled());
        auto* tipped = w.findChild<QWidget*>(QStringLiteral("Btn_BankAccount_Title"));
        const QString hint = QStringLiteral("Choisir un compte");
        QCOMPARE(tipped->toolTip(), hint);
        bool seen = false;
        QRect area, frame;
        QList<QRect> buttons;
        bool scrolls = false;
        whenModal([&](QWidget* dlg) {
            seen = true;
            QCOMPARE(dlg->objectName(), QStringLiteral("TProperties"));
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Propriétés"));
            // It keeps to the screen, its buttons in sight, with nothing to scroll (checked once the
            // dialog is closed).
            area = dlg->screen()->availableGeometry();
            frame = dlg->geometry();
            for (const char* name : {"Btn_Ok", "Btn_Cancel", "Btn_Defaults"}) {
                auto* b = dlg->findChild<QPushButton*>(QLatin1String(name));
                buttons << (b->isVisible() ? QRect(b->mapToGlobal(QPoint(0, 0)), b->size()) : QRect());
            }
            scrolls = dlg->findChild<QScrollArea*>(QStringLiteral("Scroll_Properties"))->verticalScrollBar()->isVisible();
            auto* grid = dlg->findChild<QCheckBox*>(QStringLiteral("Check_GridEnter"));
            auto* hints = dlg->findChild<QCheckBox*>(QStringLiteral("Check_HintBubble"));
            QVERIFY(grid && hints);
            QVERIFY(grid->isChecked());
            QVERIFY(hints->isChecked());
            QCOMPARE(grid->text(), QStringLiteral("Saisie des opérations dans la grille"));
            QCOMPARE(hints->text(), QStringLiteral("Afficher les bulles d'aide"));
            grid->setChecked(false);
            hints->setChecked(false);
            if (const QByteArray dir = qgetenv("CARTOVANEL_SCREENSHOT_DIR"); !dir.isEmpty()) {
                dlg->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/properties.png"));
            }
            QTest::mouseClick(
                dlg->findChild<QPushButton*>(ok ? QStringLiteral("Btn_Ok") : QStringLiteral("Btn_Cancel")),
                Qt::LeftButton);
        });
        props->trigger();
        QVERIFY(seen);
        QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                                      .arg(frame.x()).arg(frame.y()).arg(frame.width())
                                                      .arg(frame.height()).arg(area.width()).arg(area.height())));
        for (const QRect& b : buttons) {
            QVERIFY(!b.isNull() && area.contains(b));
        }
        QVERIFY(!scrolls);
        TDataModuleObject& obj = s.f.obj();
        QCOMPARE(obj.getBoolean(s.folder, QStringLiteral("GridEnter"), QStringLiteral("Logical"), true), !ok);
        QCOMPARE(obj.getBoolean(s.folder, QStringLiteral("HintBubble"), QStringLiteral("Logical"), true),
                 !ok);
        QCOMPARE(s.f.session().hints, !ok);
        QCOMPARE(tipped->toolTip(), ok ? QString() : hint);
        // A caption shortened afterwards tells its full text only while hints are shown.
        w.setGeometry(QRect(workArea().topLeft(), QSize(800, 600)));
        QTest::qWait(20);
        QCOMPARE(testsupport::named<QLabel>(w, "Lab_BankOperationReference")->text(), QStringLiteral("Réf."));
        const QString refTip = testsupport::named<QWidget>(w, "Pan_BankOperationReference")->toolTip();
        QVERIFY2(ok ? refTip.isEmpty() : refTip.startsWith(QStringLiteral("Référence")), qPrintable(refTip));

        w.CloseFolder();
        w.refreshState();
        QVERIFY(!props->isEnabled());
    }

    // "Couleur..." opens the picker on the item's colour; the preview follows the picker at once, and
    // Annuler there puts the colour back.
    void propertiesPicker_data() {
        QTest::addColumn<bool>("ok");
        QTest::newRow("ok") << true;
        QTest::newRow("cancel") << false;
    }
    void propertiesPicker() {
        QFETCH(bool, ok);
        Shown s;
        TProperties dlg(*s.f.ctx, &s.w());
        dlg.show();
        const QString background = QStringLiteral("BankAccountBackground");
        QVERIFY(dlg.selectItem(background));
        auto* picker = testsupport::named<QColorDialog>(dlg, "Color_Picker");
        QVERIFY(!picker->isVisible());
        testsupport::named<QPushButton>(dlg, "Btn_Color")->click();
        QVERIFY(picker->isVisible());
        QCOMPARE(picker->currentColor(), QColor(0x89, 0xA7, 0xEB));
        picker->setCurrentColor(QColor(0x12, 0x34, 0x56));
        QCOMPARE(dlg.color(background), 0x563412u);
        QCOMPARE(testsupport::named<QLabel>(dlg, "Lab_Color")->palette().color(QPalette::Window),
                 QColor(0x12, 0x34, 0x56));
        if (ok) {
            picker->accept();
        } else {
            picker->reject();
        }
        QVERIFY(!picker->isVisible());
        QCOMPARE(dlg.color(background), ok ? 0x563412u : 0xEBA789u);
        QCOMPARE(testsupport::named<QLabel>(dlg, "Lab_Color")->palette().color(QPalette::Window),
                 ok ? QColor(0x12, 0x34, 0x56) : QColor(0x89, 0xA7, 0xEB));
    }

    // A colour and a bold flag changed in the properties window are stored as the folder's attributes
    // and in its theme text, and the main window follows at once; Cancel stores nothing, and
    // "Valeurs par défaut" brings back the program's colours and options before Ok stores them.
    void propertiesColours_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("ok") << QStringLiteral("Btn_Ok");
        QTest::newRow("cancel") << QStringLiteral("Btn_Cancel");
        QTest::newRow("defaults then ok") << QStringLiteral("Btn_Defaults");
    }
    void propertiesColours() {
        QFETCH(QString, button);
        Shown s;
        TMainForm& w = s.w();
        TDataModuleObject& obj = s.f.obj();
        const QString background = QStringLiteral("BankAccountBackground");
        const QString title = QStringLiteral("BankOperationGridTitle");
        // A folder whose colours were already changed once: the defaults must put them back.
        obj.setInteger(s.folder, QStringLiteral("BankOperationGridCol1"), QStringLiteral("Color"), 0x00FF00);
        auto* panel = w.findChild<QWidget*>(QStringLiteral("Pan_BankAccount"));
        QVERIFY(panel);
        const QColor before = panel->palette().color(QPalette::Window);
        bool seen = false;
        whenModal([&](QWidget* dlg) {
            seen = true;
            auto* props = qobject_cast<TProperties*>(dlg);
            QVERIFY(props);
            auto* tree = dlg->findChild<QTreeWidget*>(QStringLiteral("Tree_Colors"));
            auto* picker = dlg->findChild<QColorDialog*>(QStringLiteral("Color_Picker"));
            auto* bold = dlg->findChild<QCheckBox*>(QStringLiteral("Check_Bold"));
            QVERIFY(tree && picker && bold);
            // Every colour of the theme is offered once, under its French name.
            int leaves = 0;
            for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                const QString item = (*it)->data(0, Qt::UserRole).toString();
                if (!item.isEmpty()) {
                    ++leaves;
                    QVERIFY2(Theme::item(item), qPrintable(item));
                    QCOMPARE((*it)->text(0), TProperties::label(item));
                }
            }
            QCOMPARE(leaves, static_cast<int>(Theme::items().size()));
            QCOMPARE(props->color(QStringLiteral("BankOperationGridCol1")), 0x00FF00u);

            QVERIFY(props->selectItem(background));
            QVERIFY(!bold->isEnabled());
            QCOMPARE(picker->currentColor(), QColor(0x89, 0xA7, 0xEB));
            picker->setCurrentColor(QColor(0x12, 0x34, 0x56));
            QCOMPARE(props->color(background), 0x563412u);
            QVERIFY(props->selectItem(title));
            QVERIFY(bold->isEnabled());
            QVERIFY(bold->isChecked());
            bold->setChecked(false);
            QVERIFY(!props->bold(title));
            dlg->findChild<QCheckBox*>(QStringLiteral("Check_GridEnter"))->setChecked(false);
            if (const QByteArray dir = qgetenv("CARTOVANEL_SCREENSHOT_DIR"); !dir.isEmpty()) {
                dlg->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/properties-colours.png"));
            }
            if (button == QLatin1String("Btn_Defaults")) {
                QTest::mouseClick(dlg->findChild<QPushButton*>(button), Qt::LeftButton);
                QCOMPARE(props->color(background), 0xEBA789u);
                QCOMPARE(props->color(QStringLiteral("BankOperationGridCol1")), 0xF5D1C0u);
                QVERIFY(props->bold(title));
                QVERIFY(bold->isChecked()); // the item shown follows
                QVERIFY(dlg->findChild<QCheckBox*>(QStringLiteral("Check_GridEnter"))->isChecked());
                QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("Btn_Ok")), Qt::LeftButton);
            } else {
                QTest::mouseClick(dlg->findChild<QPushButton*>(button), Qt::LeftButton);
            }
        });
        w.action(QStringLiteral("Popup_File_Properties"))->trigger();
        QVERIFY(seen);

        const bool changed = button == QLatin1String("Btn_Ok");
        const bool defaults = button == QLatin1String("Btn_Defaults");
        QCOMPARE(static_cast<quint32>(obj.getInteger(s.folder, background, QStringLiteral("Color"), 0)),
                 changed ? 0x563412u : 0xEBA789u);
        QCOMPARE(static_cast<quint32>(
                     obj.getInteger(s.folder, QStringLiteral("BankOperationGridCol1"), QStringLiteral("Color"), 0)),
                 defaults ? 0xF5D1C0u : 0x00FF00u);
        QCOMPARE(obj.getBoolean(s.folder, title, QStringLiteral("Logical"), true), !changed);
        QCOMPARE(obj.getBoolean(s.folder, QStringLiteral("GridEnter"), QStringLiteral("Logical"), true), !changed);
        const QString text = obj.getText(s.folder, QStringLiteral("Properties"), QStringLiteral("StringList"), {});
        QCOMPARE(text.contains(QStringLiteral("BankAccountBackground=$00563412")), changed);
        QCOMPARE(text.contains(QStringLiteral("BankOperationGridTitleBold=false")), changed);
        const QColor now = panel->palette().color(QPalette::Window);
        QCOMPARE(now, changed ? QColor(0x12, 0x34, 0x56) : before);
    }
};

CARTOVANEL_TEST(MainWindowLayoutTest)
#include "MainWindowLayoutTest.moc"
