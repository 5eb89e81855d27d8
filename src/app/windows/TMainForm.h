#pragma once

#include "ui/windows/WindowContext.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QMainWindow>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class QTimer;
class QWidget;
class Ledger;
class OperationEntry;

// The main window: menus, the left button bar, the ledger "GRAND LIVRE" and the account column.
// Commands of each subsystem are wired by its install hook, defined in that subsystem's windows folder.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(WindowContext& ctx, QWidget* parent = nullptr);
    ~TMainForm() override;

    WindowContext& context() const { return ctx_; }
    Ledger& ledger() const { return *ledger_; }
    // A menu item or button by its objectName; nullptr when there is none.
    QAction* action(const QString& objectName) const;
    QMenu* menu(const QString& objectName) const;
    // Marks menu items whose command is wired; the others stay disabled in every state.
    void commandReady(const QStringList& objectNames);

    // The enabled-state rules of the three states (no folder, folder without account, account current).
    void refreshState();
    void setBusy(bool busy); // disables the window during a long command

    // ---- folders (folders/windows/FolderCommands.cpp)
    void OpenFolder(qint64 id, const QString& name);
    void CloseFolder();
    // The "&Ouvrir un dossier" command: folder list, password; false when nothing was opened.
    bool Popup_File_OpenClick();
    // At show: opens the first folder when the program's OpenFirstFile is on and it has no password.
    void autoOpenFirstFolder();
    // Applies a colour theme text (the Properties/StringList form).
    void applyTheme(const QString& themeText);

    // Title: " Cartovanel 1.59" and, with a folder, " - " and its name.
    void updateTitle();

    // ---- ledger grid and its in-grid entry panel (MainFormLedger.cpp)
    OperationEntry& operationEntry() const { return *entry_; }
    // Shows Pan_EnterBankOperation over the selected row, filled from operationEntry().
    void openEntryPanel();
    void closeEntryPanel();
    bool entryPanelOpen() const;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FormCreate();
    void FormShow();
    void buildMenus();
    void buildLayout();
    void restorePlacement();
    void savePlacement();
    void toggleMaximise();
    void startupTimerTick();
    void clockTick();
    QAction* addAction(QMenu* menu, const char* objectName, const QString& caption);

    // Install hooks, one per subsystem.
    void installFolderCommands();
    void installDatabaseCommands();
    void installAccountCommands();
    void installOperationCommands();
    void installCategoryCommands();
    void installLedgerCommands();

    WindowContext& ctx_;
    Ledger* ledger_;
    OperationEntry* entry_;
    QHash<QString, QAction*> actions_;
    QHash<QString, QMenu*> menus_;
    QSet<QString> ready_;
    QTimer* startupTimer_ = nullptr;
    QTimer* clockTimer_ = nullptr;
    bool clockColon_ = true;
    bool shownOnce_ = false;
    bool closing_ = false;

public:
    // Widgets other windows' files reach by name.
    QLabel* DigitalTime = nullptr;
    QLabel* Title = nullptr;
    QWidget* Pan_Ledger = nullptr;
    QWidget* Pan_BankAccount = nullptr;
    QTableView* Grid_BankOperationList = nullptr;
    QTableView* Grid_BankAccountList = nullptr;
    QLabel* Lab_BankAccount_Title = nullptr;
    QLabel* Lab_BankAccount_Name = nullptr;
    QLabel* Lab_BankAccount_Number = nullptr;
    QLabel* Img_Bank = nullptr;
    QPushButton* Btn_BankAccount_Title = nullptr;
    QLabel* Lab_RealBalance = nullptr;
    QLabel* Lab_EstimatedBalance = nullptr;
    QLabel* Lab_NotChecked = nullptr;
    QLabel* Lab_BankOperationCount = nullptr;
    QLabel* Lab_Chart_BankMini = nullptr;
    QWidget* Chart_BankMini = nullptr;
    QPushButton* Btn_BankScheduleAlarm = nullptr;
};
