// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFrame>

class EntryEditor;
class Ledger;
class LedgerHeader;
class LedgerView;
class OperationEntry;
class QLabel;
class QPushButton;
struct WindowContext;

// The ledger column `Pan_Ledger` ("GRAND LIVRE"): the title bar with the operation counter
// `Lab_BankOperationCount`, the column header, the grid, the entry line laid over it, and the bar of
// operation buttons. The counter follows the ledger by itself; the header's clicks and the grid's
// requests go to the window, which owns the menus.
class LedgerPanel : public QFrame {
    Q_OBJECT
public:
    LedgerPanel(WindowContext& ctx, Ledger& ledger, OperationEntry& entry, const QFont& bold,
                QWidget* parent = nullptr);

    LedgerView* view() const { return view_; }
    LedgerHeader* header() const { return header_; }
    EntryEditor* editor() const { return editor_; }
    QLabel* counter() const { return counter_; }
    // "Filtre actif" and its one-click reset, shown while the ledger filter hides something.
    QLabel* filterMark() const { return filterMark_; }
    QPushButton* filterReset() const { return filterReset_; }
    // The enabled states: an account current, and the entry line open (the grid and its header wait
    // for it to be saved or cancelled). With showPlaceholder, the placeholder stands where the header
    // and the grid stand, enabled.
    void setState(bool account, bool entryOpen, bool showPlaceholder = false);
    // The widget shown in the grid's place when setState asks for it (the panel of a first start).
    void setPlaceholder(QWidget* placeholder);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void showCount();
    // The title bar's texts, each whole, "GRAND LIVRE" first.
    void fitTitleBar();
    // The reset beside "Filtre actif": the ledger filter back to its defaults, the lines reloaded.
    void clearFilter();

    WindowContext& ctx_;
    Ledger& ledger_;
    QLabel* title_;
    QLabel* counter_;
    QLabel* filterMark_;
    QPushButton* filterReset_;
    LedgerHeader* header_;
    LedgerView* view_;
    EntryEditor* editor_;
    QWidget* box_;
    QWidget* placeholder_ = nullptr;
    bool filtered_ = false;
};
