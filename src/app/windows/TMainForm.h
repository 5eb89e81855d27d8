// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/Values.h"
#include "ui/windows/CommandHost.h"
#include "ui/windows/WindowContext.h"

#include <QHash>
#include <QMainWindow>

#include <QSet>
#include <QStringList>
#include <vector>

class AccountChartView;
class AccountColumn;
class AccountListModel;
class EntryEditor;
class Ledger;
class LedgerGridDelegate;
class LedgerGridModel;
class LedgerPanel;
class LedgerView;
class OperationEntry;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QWidget;

// The main window: menus, the left button bar, and two parts that own their controls and events:
// the ledger column (LedgerPanel: header, LedgerView grid, EntryEditor line) and the account column
// (AccountColumn: account header, BalancePanel, account list, MiniChart). The window composes them,
// keeps the menus, and turns the parts' requests into its commands. Commands of each subsystem are
// wired by its installer, defined in that subsystem's windows folder, which sees the window only as
// a CommandHost.
// Every subsystem's command installer, run on the window at its creation: each is handed the window
// as a CommandHost and wires its menu items.
void installCommands(CommandHost& host);

class TMainForm : public QMainWindow, public CommandHost {
    Q_OBJECT
public:
    explicit TMainForm(WindowContext& ctx, QWidget* parent = nullptr);
    ~TMainForm() override;

    // ---- CommandHost
    QWidget* widget() override { return this; }
    WindowContext& context() const override { return ctx_; }
    Ledger& ledger() const override { return *ledger_; }
    QAction* action(cmd::Action id) const override;
    QMenu* menu(cmd::Menu id) const override;
    QPushButton* button(cmd::Button id) const override;
    void commandReady(const QList<cmd::Action>& ids) override;
    void refreshState() override;
    void refreshLedger() override;
    void reconcileWith(double closingBalance) override;
    void setBusy(bool busy) override;
    bool isBusy() const { return busy_; } // a long command is under way
    void updateTitle() override;
    void applyTheme(const QString& themeText) override;
    void setScheduleAlarm(bool on) override { scheduleAlarm_ = on; }
    void OpenFolder(qint64 id, const QString& name) override;
    void CloseFolder() override;
    qint64 selectedOperationId() const override;
    const LedgerLine* selectedLine() const override;
    void selectEntryRow() override;
    bool goToOperation(qint64 operationId) override;
    bool entryPanelOpen() const override;
    OperationEntry& operationEntry() const override { return *entry_; }
    void openEntryPanel() override;
    void saveEntryPanel() override;
    void closeEntryPanel() override;

    // The same by the objectName that a test or a benchmark spells.
    QAction* action(const QString& objectName) const;
    QMenu* menu(const QString& objectName) const;
    void commandReady(const QStringList& objectNames);

    // The "&Ouvrir un dossier" command: folder list, password; false when nothing was opened.
    bool Popup_File_OpenClick();
    // At show: opens the first folder when the program's OpenFirstFile is on (asking its password).
    void autoOpenFirstFolder();

    // The parts the window is made of.
    LedgerView* ledgerView() const;
    EntryEditor* entryEditor() const;
    LedgerGridModel* ledgerModel() const;
    LedgerGridDelegate* ledgerDelegate() const;
    AccountListModel* accountModel() const;
    AccountChartView* miniChart() const;
    // The ledger grid's context menu for a row (the caller owns it): the ledger commands, without
    // "Supprimer l'opération" and "Pointer l'opération" on the initial-balance row.
    QMenu* ledgerContextMenu(int row);
    // The larger evolution chart of the current account (modal).
    void openAccountChart();
    // The "&Propriétés" command: the open folder's entry and hint settings (modal).

    // The maximise / restore toggle (action `SysMaxiBtn`, F11): a window covering the work area goes
    // back to 800 x 600 centred, any other is laid over the work area; the action's hint says which
    // comes next.
    void toggleMaximise();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // "Annuler : ..." and "Rétablir : ...": the captions name the folder's next steps, and the items are
    // enabled while there is one.
    void refreshJournalItems();
    void FormCreate();
    void FormShow();
    void buildMenus();
    void buildLayout();
    QWidget* buildLeftBar(QWidget* parent, const QFont& bold);
    void restorePlacement();
    void savePlacement();
    // Widths of the left bar and the account column for a window of the given client width, so that
    // even 800 pixels leave the ledger room for all its columns.
    void fitSideColumns(int windowWidth);
    void updateMaximiseHint();
    void startupTimerTick();
    // "Documentation" and F1: the user guide in the browser, or where it is when none opens. Opened by
    // itself at start, a failure only goes to start.log.
    enum class GuideRequest { Asked, AtStart };
    void openGuide(GuideRequest request);
    void clockTick();
    QAction* addAction(QMenu* menu, cmd::Action id, const QString& caption);

    // The parts' requests and the ledger's signals wired to the window's commands (MainFormLedger.cpp).
    void connectParts();
    void sortHeaderClicked(int column);
    QMenu* headerSortMenu(int column); // Popup_BankOperationDate, Popup_BankOperationTitle
    void sortLedgerBy(SortColumn column);
    void triggerCommand(cmd::Action id);

    WindowContext& ctx_;
    Ledger* ledger_;
    OperationEntry* entry_;
    QHash<QString, QAction*> actions_;
    QHash<QString, QMenu*> menus_;
    QSet<QString> ready_;
    QAction* maxiAction_ = nullptr;
    QTimer* startupTimer_ = nullptr;
    QTimer* clockTimer_ = nullptr;
    bool clockColon_ = true;
    bool shownOnce_ = false;
    bool closing_ = false;
    bool scheduleAlarm_ = false;
    bool showGuideAtStart_ = false;
    bool busy_ = false;

    // The parts
    QWidget* leftBar_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* digitalTime_ = nullptr;
    QPushButton* alarmButton_ = nullptr; // Btn_BankScheduleAlarm
    LedgerPanel* ledgerPanel_ = nullptr;
    AccountColumn* accountColumn_ = nullptr;
};
