// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

// The folder's colour theme on the main window: panels and labels by palette, gradients and buttons
// by style sheet, the ledger grid and the account list through their delegates.
#include "app/windows/TMainForm.h"

#include "app/windows/AccountColumn.h"
#include "app/windows/AccountListDelegate.h"
#include "app/windows/AccountListView.h"
#include "app/windows/EntryEditor.h"
#include "app/windows/LedgerGridDelegate.h"
#include "app/windows/LedgerHeader.h"
#include "app/windows/LedgerPanel.h"
#include "app/windows/LedgerView.h"
#include "app/windows/MiniChart.h"
#include "data/AttributeStore.h"
#include "data/Theme.h"

#include <QCheckBox>
#include <QLabel>
#include <QLinearGradient>
#include <QPushButton>
#include <QTableView>

namespace {

// Theme colours are stored as 0x00BBGGRR.
QColor rgb(quint32 bgr) {
    // Red is in the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255. The top byte is
    // ignored and the colour is opaque.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// A null widget is skipped, so the result of a lookup by name can be passed straight in. The
// background is a brush, which lets the same call take a plain colour or a gradient.
void paintWidget(QWidget* w, const QColor& text, const QBrush& background) {
    if (!w) {
        return;
    }
    QPalette p = w->palette();
    // Only the window roles: fields inside a painted panel keep their own text and base colours.
    p.setColor(QPalette::WindowText, text);
    p.setBrush(QPalette::Window, background);
    w->setPalette(p);
    // A plain child widget does not fill its background by itself: without this the Window brush
    // would be set but not drawn.
    w->setAutoFillBackground(true);
}

// Top to bottom, in coordinates from 0 to 1 relative to the painted object: the gradient stretches
// with the widget and need not be rebuilt on a resize.
QBrush gradient(const QColor& begin, const QColor& end) {
    QLinearGradient g(0, 0, 0, 1);
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setColorAt(0, begin);
    g.setColorAt(1, end);
    return QBrush(g);
}

// The normal face runs from begin to end, hover is flat begin and pressed flat end. A disabled
// button is flat begin with a text 30% brighter than it: begin #646464 gives the text #828282.
// applyTheme looks for the exact words "padding:3px 10px" in this sheet to tighten some buttons;
// changed here alone, those replacements would silently do nothing.
QString buttonSheet(const QColor& text, const QColor& begin, const QColor& end) {
    return QStringLiteral("QPushButton{color:%1;border:1px solid %3;border-radius:3px;padding:3px 10px;"
                          "background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 %2,stop:1 %3);}"
                          "QPushButton:hover{background:%2;}"
                          "QPushButton:pressed{background:%3;}"
                          "QPushButton:disabled{color:%4;background:%5;border-color:%5;}")
        .arg(text.name(), begin.name(), end.name(), begin.lighter(130).name(), begin.name());
}

} // namespace

// Needs both columns and the entry editor built, as their pointers are used untested. Every colour
// comes from the parsed text, so a call with another theme replaces the former one. General
// painting comes before the finer palette changes, which start from the palette it leaves.
void TMainForm::applyTheme(const QString& themeText) {
    const Theme::Colors t = Theme::parse(themeText);
    const auto c = [&t](const char* item) { return rgb(t.of(QLatin1String(item))); };
    // The search goes down through all descendants by object name and gives null when nothing
    // matches; paintWidget then leaves that entry out. A renamed widget therefore loses its
    // colours without any error.
    const auto byName = [this](const char* name) { return findChild<QWidget*>(QLatin1String(name)); };
    const auto labelNamed = [this](const char* name) { return findChild<QLabel*>(QLatin1String(name)); };
    QLabel* chartCaption = accountColumn_->miniChart()->caption();
    QTableView* accountList = accountColumn_->accountList();
    LedgerView* grid = ledgerView();
    LedgerHeader* columnHeader = ledgerPanel_->header();

    // Account column
    paintWidget(accountColumn_, c("BankAccountListFont"), c("BankAccountBackground"));
    paintWidget(byName("Lab_AccountColumnTitle"), c("BankAccountTitle"),
                gradient(c("BankAccountTitleBackgroundBegin"), c("BankAccountTitleBackgroundEnd")));
    const std::pair<const char*, const char*> header[] = {
        {"Lab_BankAccount_TitleCaption", "BankAccountTitleLabel"},
        {"Lab_BankAccount_NameCaption", "BankAccountNameLabel"},
        {"Lab_BankAccount_NumberCaption", "BankAccountNumberLabel"}};
    for (const auto& [label, item] : header) {
        paintWidget(byName(label), c(item), c("BankAccountBackground"));
    }
    paintWidget(byName("Lab_BankAccount_Title"), c("BankAccountTitleData"), c("BankAccountTitleDataBackground"));
    paintWidget(byName("Lab_BankAccount_Name"), c("BankAccountNameData"), c("BankAccountNameDataBackground"));
    paintWidget(byName("Lab_BankAccount_Number"), c("BankAccountNumberData"), c("BankAccountNumberDataBackground"));
    paintWidget(byName("Img_Bank"), c("BankAccountTitleData"), c("BankAccountImgBackground"));
    const struct {
        const char* caption;
        QLabel* data;
        const char* item;
    } balances[] = {{"Lab_RealBalanceCaption", labelNamed("Lab_RealBalance"), "BankAccountRealBalance"},
                    {"Lab_EstimatedBalanceCaption", labelNamed("Lab_EstimatedBalance"), "BankAccountEstimatedBalance"},
                    {"Lab_NotCheckedCaption", labelNamed("Lab_NotChecked"), "BankAccountNotChecked"}};
    // Each item is a prefix completed into four theme names: "BankAccountRealBalance" gives
    // "BankAccountRealBalanceLabel", "...LabelBackground", "...Data" and "...DataBackground".
    for (const auto& b : balances) {
        const QByteArray item(b.item);
        paintWidget(byName(b.caption), c((item + "Label").constData()),
                    c((item + "LabelBackground").constData()));
        paintWidget(b.data, c(item + "Data"), c((item + "DataBackground").constData()));
    }
    paintWidget(
        chartCaption, c("BankAccountTitle"),
        gradient(c("BankAccountTitleMiniChartBackgroundBegin"), c("BankAccountTitleMiniChartBackgroundEnd")));
    {
        // The text of the mini chart's caption needs to read on its light-to-dark gradient.
        QPalette p = chartCaption->palette();
        // Replaces only the text colour just set by paintWidget; the copied palette still holds
        // the gradient. Done before that call, it would be overwritten.
        p.setColor(QPalette::WindowText, c("BankAccountTitleData"));
        chartCaption->setPalette(p);
    }
    const QString accountButtons =
        buttonSheet(c("BankAccountButtonLabel"), c("BankAccountButtonBackgroundBegin"),
                    c("BankAccountButtonBackgroundEnd"));
    // Three buttons share the account column, narrow on a small window: less padding keeps their
    // captions whole.
    const QString accountBarButtons =
        QString(accountButtons).replace(QStringLiteral("padding:3px 10px"), QStringLiteral("padding:3px 3px"));
    for (cmd::Button b : {cmd::BtnAccountAdd, cmd::BtnAccountModify, cmd::BtnAccountDelete}) {
        if (QWidget* w = button(b)) {
            w->setStyleSheet(accountBarButtons);
        }
    }
    // The picker button is too small for the text buttons' padding.
    button(cmd::BtnAccountTitle)->setStyleSheet(
        QString(accountButtons).replace(QStringLiteral("padding:3px 10px"), QStringLiteral("padding:0px")));
    // The delegate gets its colours apart from the palette: it draws the rows, while the palette
    // below serves the space around them.
    accountColumn_->accountList()->accountDelegate()->setColors(c("BankAccountListBackground"), c("BankAccountListFont"));
    paintWidget(accountList, c("BankAccountListFont"), c("BankAccountListBackground"));
    {
        QPalette p = accountList->palette();
        // An item view fills its viewport with the Base role, which paintWidget leaves alone:
        // without this the space below the last account would keep the standard colour.
        p.setColor(QPalette::Base, c("BankAccountListBackground"));
        accountList->setPalette(p);
    }

    // Ledger
    paintWidget(ledgerPanel_, c("BankOperationTitle"), c("BankOperationsBackground"));
    paintWidget(byName("Lab_LedgerTitle"), c("BankOperationTitle"),
                gradient(c("BankOperationTitleBackgroundBegin"), c("BankOperationTitleBackgroundEnd")));
    const QColor separator = c("BankOperationsSeparator");
    for (int i = 0; i < LedgerHeader::Columns; ++i) {
        QFrame* panel = columnHeader->panel(i);
        QLabel* caption = columnHeader->caption(i);
        paintWidget(
            panel, c("BankOperationColTitle"),
            gradient(c("BankOperationColTitleBackgroundBegin"), c("BankOperationColTitleBackgroundEnd")));
        // Copied before the panel takes the separator colour, so this palette can be put back on
        // the caption at the end of the turn.
        QPalette p = caption->palette();
        p.setColor(QPalette::WindowText, c("BankOperationColTitle"));
        caption->setPalette(p);
        panel->setFrameShape(QFrame::Box);
        panel->setLineWidth(1);
        // Read again after paintWidget so that the gradient stays; only the text role, used by the
        // frame, changes.
        QPalette fp = panel->palette();
        fp.setColor(QPalette::WindowText, separator); // a Box frame draws in the text colour
        panel->setPalette(fp);
        // Applied once more now that the panel's text role holds the separator colour, so that the
        // caption keeps the title colour.
        caption->setPalette(p);
    }
    columnHeader->showSortArrows();

    LedgerGridColors g;
    g.col1 = c("BankOperationGridCol1");
    g.col2 = c("BankOperationGridCol2");
    g.sel = c("BankOperationGridSel");
    // The order must be that of the font indices of LedgerGridColors, since the loop pairs them by
    // position: two names swapped would swap the colour and weight of two texts. One name too many
    // does not compile, but one too few leaves a null pointer at the end.
    const char* const fonts[LedgerGridColors::FontCount] = {
        "BankOperationGridDateOperation", "BankOperationGridDateChecked",   "BankOperationGridTitle",
        "BankOperationGridReference",     "BankOperationGridTypeOperation", "BankOperationGridFlow",
        "BankOperationGridCredit",        "BankOperationGridCategory"};
    for (int i = 0; i < LedgerGridColors::FontCount; ++i) {
        g.font[i] = c(fonts[i]);
        g.bold[i] = t.boldOf(QLatin1String(fonts[i]));
    }
    // Handed over only once colours and weights are all filled in.
    grid->ledgerDelegate()->setColors(g);
    {
        QPalette p = grid->palette();
        // The part of the viewport that no row covers shows Base, so it takes one of the colours
        // given to the delegate.
        p.setColor(QPalette::Base, g.col2);
        grid->setPalette(p);
    }
    const QString ledgerButtons =
        buttonSheet(c("BankOperationButtonLabel"), c("BankOperationButtonBackgroundBegin"),
                    c("BankOperationButtonBackgroundEnd"));
    for (cmd::Button b : {cmd::BtnOperationAdd, cmd::BtnOperationModify, cmd::BtnOperationDelete,
                          cmd::BtnOperationCheck, cmd::BtnOperationFilter, cmd::BtnOperationReconcile}) {
        // A button that is not there is skipped, and the others still get their sheet.
        if (QWidget* w = button(b)) {
            w->setStyleSheet(ledgerButtons);
        }
    }
    {
        QLabel* counter = ledgerPanel_->counter();
        QPalette p = counter->palette();
        // Only the text colour changes; the counter's background is left as it was.
        p.setColor(QPalette::WindowText, c("BankOperationsCounter"));
        counter->setPalette(p);
    }
    {
        // Only the panel's own background: its fields keep their standard text colours.
        QPalette p = entryEditor()->palette();
        // The same colour as the delegate's g.sel, so the entry line laid over the grid matches
        // it.
        p.setColor(QPalette::Window, g.sel);
        entryEditor()->setPalette(p);
    }
    {
        QCheckBox* check = entryEditor()->checkBox();
        QPalette p = check->palette();
        // The check box draws its caption in the window text role, which the editor's palette
        // change above does not touch; it takes the operation date's colour from the grid.
        p.setColor(QPalette::WindowText, g.font[LedgerGridColors::DateOperation]);
        check->setPalette(p);
    }
    // New delegate colours do not make Qt repaint by themselves. Item views draw on their
    // viewport, so the update is asked of it and not of the view.
    grid->viewport()->update();
    accountList->viewport()->update();
}
