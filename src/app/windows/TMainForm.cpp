// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/TMainForm.h"

#include "app/windows/AnalogClock.h"
#include "app/windows/AccountColumn.h"
#include "app/windows/EmptyDatabasePanel.h"
#include "app/windows/LedgerGridModel.h"
#include "app/windows/LedgerPanel.h"
#include "app/windows/PartWidgets.h"
#include "app/windows/TAccountChart.h"
#include "app/windows/TViewBankForecast.h"
#include "automatic/windows/AutomaticCommands.h"
#include "categories/windows/CategoryCommands.h"
#include "data/Theme.h"
#include "data/windows/DatabaseCommands.h"
#include "data/Format.h"
#include "data/Journal.h"
#include "data/ServerLink.h"
#include "exchange/windows/ExchangeCommands.h"
#include "folders/windows/FolderCommands.h"
#include "ledger/Ledger.h"
#include "ledger/OperationEntry.h"
#include "ledger/windows/LedgerCommands.h"
#include "reporting/windows/ReportCommands.h"
#include "reporting/windows/StatCommands.h"
#include "tools/windows/ToolCommands.h"
#include "ui/Placement.h"
#include "ui/windows/AccentMnemonics.h"
#include "ui/windows/BigFonts.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/PrepareWindow.h"

#include <QAction>
#include <QStatusBar>
#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <tuple>

namespace {

// Builds the main window and keeps its menus, buttons and panels in step with the open folder, the
// account and the selected line. The constructor makes the ledger and entry objects, then
// FormCreate builds the menus, the layout that borrows those menus, the session defaults and the
// commands, in that order. Actions and menus are kept by object name, and a further collection of
// names tells which commands have a handler. refreshState joins these with the session to enable
// or disable everything, and runs again after each command. The first show restores the placement
// and opens a folder; closing stores the placement and the settings.
const QString productTitle = QStringLiteral("Cartovanel");
// CARTOVANEL_VERSION has to expand to a string literal, because QStringLiteral builds its data at
// compile time and takes no run-time value.
const QString versionText = QStringLiteral(CARTOVANEL_VERSION);

} // namespace

// ledger_ and entry_ are made before FormCreate because buildLayout hands them by reference to the
// ledger panel and the account column. ctx_.bank is dereferenced at once, so it must be set by
// then, whereas ctx_.dm1 is passed on as a plain pointer and tested for null wherever this class
// uses it.
TMainForm::TMainForm(WindowContext& ctx, QWidget* parent) : QMainWindow(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("MainForm"));
    ledger_ = new Ledger(*ctx_.bank, ctx_.dm1.get(), this);
    entry_ = new OperationEntry(*ledger_, this);
    FormCreate();
    // A step stored, undone or redone by any command: the two items name the next ones.
    ctx_.db.addJournalListener(this, [this] { refreshJournalItems(); });
    // A folder on a server says when its connection is lost and when it is back; the bar is made at
    // once there, so the window does not change its height the first time.
    if (ctx_.db.dialect() == SqlDialect::PostgreSQL) {
        statusBar()->setObjectName(QStringLiteral("StatusBar"));
    }
    connect(&ctx_.db.link(), &ServerLink::connectionLost, this, [this] {
        // QMainWindow makes its status bar on the first call to statusBar(). With another dialect
        // than PostgreSQL the constructor has not made it, so the name is given here as well.
        statusBar()->setObjectName(QStringLiteral("StatusBar"));
        // Without a timeout the message stays until another one replaces it, so the user sees the
        // loss for as long as it lasts.
        statusBar()->showMessage(ServerLink::lostText());
    });
    connect(&ctx_.db.link(), &ServerLink::connectionRestored, this, [this] {
        statusBar()->setObjectName(QStringLiteral("StatusBar"));
        // Takes the place of the lasting message about the loss and goes away by itself after
        // 10000 ms, that is ten seconds.
        statusBar()->showMessage(ServerLink::restoredText(), 10000);
    });
}

// The listener registered by the constructor captures this, so it is withdrawn under the same key
// before the window goes; a later journal step would otherwise call into a destroyed object. The
// two ServerLink connections need nothing here, as Qt drops them with their context object.
TMainForm::~TMainForm() {
    ctx_.db.removeJournalListener(this);
}

// Asks the journal for the next step in each direction and puts it in the captions. It runs from
// the journal listener and at the end of the action loop in refreshState, where its result
// replaces the general rule for these two items.
void TMainForm::refreshJournalItems() {
    QAction* undo = action(cmd::OperationUndo);
    QAction* redo = action(cmd::OperationRedo);
    // The map is empty until buildMenus has run, and a lookup then gives null; there is nothing to
    // name yet.
    if (!undo || !redo) {
        return;
    }
    const qint64 folder = ctx_.session.folderId();
    // FormCreate sets the folder to -1 for "none". In that case, or with the database closed, the
    // journal is not queried: both steps stay empty, so both items are disabled and take the
    // caption made for an empty step.
    const bool open = folder >= 0 && ctx_.db.isOpen();
    const std::optional<JournalStep> toUndo = open ? Journal::nextUndo(ctx_.db, folder) : std::nullopt;
    const std::optional<JournalStep> toRedo = open ? Journal::nextRedo(ctx_.db, folder) : std::nullopt;
    undo->setText(Journal::undoCaption(toUndo));
    redo->setText(Journal::redoCaption(toRedo));
    // While an entry is being typed in the grid, the step it would undo is not the one the user sees.
    const bool free = !entryPanelOpen();
    // Three conditions must hold together: no entry open in the grid, a step to go back to, and a
    // command declared through commandReady. A stored step alone does not enable the item.
    undo->setEnabled(free && toUndo && ready_.contains(cmd::OperationUndo.text()));
    redo->setEnabled(free && toRedo && ready_.contains(cmd::OperationRedo.text()));
}

QAction* TMainForm::action(cmd::Action id) const {
    return action(id.text());
}
// Gives null for a name that was never added through addAction, so callers test the result.
// maxiAction_ is not in this map and cannot be found here.
QAction* TMainForm::action(const QString& objectName) const {
    return actions_.value(objectName, nullptr);
}
QMenu* TMainForm::menu(cmd::Menu id) const {
    return menu(id.text());
}
QMenu* TMainForm::menu(const QString& objectName) const {
    return menus_.value(objectName, nullptr);
}
// Unlike actions and menus, buttons are not kept in a map: findChild walks the whole widget tree
// by object name, so it also reaches those made inside the ledger panel or the account column. The
// result is null when no such button exists.
QPushButton* TMainForm::button(cmd::Button id) const {
    return findChild<QPushButton*>(id.text());
}

// Declares that these commands have a handler. refreshState keeps an undeclared one disabled
// whatever the session holds, and a declaration shows only at the next refreshState. Declaring a
// name twice changes nothing.
void TMainForm::commandReady(const QList<cmd::Action>& ids) {
    for (cmd::Action id : ids) {
        ready_.insert(id.text());
    }
}
void TMainForm::commandReady(const QStringList& names) {
    for (const QString& n : names) {
        ready_.insert(n);
    }
}

// Lets each group of commands attach itself to the window. FormCreate calls it once the menus, the
// buttons and the session defaults exist, and before it connects refreshState to the actions, so
// that a command's own handler runs first. A new group of commands has to be added to this list.
void installCommands(CommandHost& host) {
    installFolderCommands(host);
    installDatabaseCommands(host);
    installAccountCommands(host);
    installOperationCommands(host);
    installUndoCommands(host);
    installReconcileCommands(host);
    installCategoryCommands(host);
    installLedgerCommands(host);
    installToolCommands(host);
    installReportCommands(host);
    installStatCommands(host);
    installExchangeCommands(host);
    installAutomaticCommands(host);
    installForecastCommands(host);
}

void TMainForm::OpenFolder(qint64 id, const QString& name) {
    openFolder(*this, id, name);
}
void TMainForm::CloseFolder() {
    closeFolder(*this);
}
bool TMainForm::Popup_File_OpenClick() {
    return chooseAndOpenFolder(*this);
}
// The leading :: in the call is required: inside the class the bare name means this member, which
// takes no argument and hides the free function of the same name.
void TMainForm::autoOpenFirstFolder() {
    ::autoOpenFirstFolder(*this);
}

void TMainForm::reconcileWith(double closingBalance) { ReconcileAccount(*this, closingBalance); }

// Used after a command that changed stored operations. It works in three steps: balances, then the
// operation list of the current account, then the enabled states, which come last because they
// depend on the line selected once the list is rebuilt.
void TMainForm::refreshLedger() {
    // The stored balances may have moved under the command (transfers, imports, generated operations):
    // the figures and the account list are read back before the ledger is.
    ledger_->reloadStoredBalances();
    // The selection is handed over as an operation id rather than a row number, since rows shift
    // when the command has added or removed lines.
    ledger_->RefreshOperationList(ctx_.session.accountId(), ledgerModel()->selectedOperationId(), true);
    refreshState();
}

// A negative id means that no stored operation is selected; refreshState tests it with >= 0.
qint64 TMainForm::selectedOperationId() const {
    return ledgerModel()->selectedOperationId();
}

// Can be null when the selected row has no line behind it, so the result is tested before it is
// read.
const LedgerLine* TMainForm::selectedLine() const {
    return ledgerModel()->line(ledgerModel()->selectedRow());
}

void TMainForm::selectEntryRow() {
    ledgerModel()->selectEntryRow();
}

// The model answers with a row, negative when the operation is not listed. Row 0 is a valid find,
// hence the >= 0.
bool TMainForm::goToOperation(qint64 operationId) {
    return ledgerModel()->goToOperation(operationId) >= 0;
}

// The object name doubles as the key in actions_, so each id may be used for one item only: a
// second item with the same id would take the first one's place in the map and refreshState would
// no longer reach the first. The action belongs to the window, not to the menu.
QAction* TMainForm::addAction(QMenu* m, cmd::Action id, const QString& caption) {
    auto* a = new QAction(caption, this);
    a->setObjectName(id.text());
    m->addAction(a);
    actions_.insert(a->objectName(), a);
    return a;
}

// Fills menus_ and actions_, which the rest of the set-up looks up by name, so it runs before
// buildLayout and installCommands. Most items get no handler here; they stay disabled until a
// command group declares them ready.
void TMainForm::buildMenus() {
    auto newMenu = [this](QMenu* parent, cmd::Menu id, const QString& caption) {
        // A null parent means a menu of the menu bar; otherwise the new menu becomes a submenu of
        // the parent.
        QMenu* m = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
        m->setObjectName(id.text());
        acceptPlainLetterMnemonics(m);
        menus_.insert(m->objectName(), m);
        return m;
    };

    QMenu* file = newMenu(nullptr, cmd::FileMenu, QStringLiteral("&Fichier"));
    addAction(file, cmd::FileOpen, QStringLiteral("&Ouvrir un dossier"));
    addAction(file, cmd::FileClose, QStringLiteral("&Fermer ce dossier"));
    file->addSeparator();
    addAction(file, cmd::FileCreate, QStringLiteral("&Créer un dossier"));
    addAction(file, cmd::FileModify, QStringLiteral("&Modifier ce dossier"));
    addAction(file, cmd::FileDelete, QStringLiteral("&Supprimer ce dossier"));
    file->addSeparator();
    addAction(file, cmd::FileProperties, QStringLiteral("&Propriétés"));
    QAction* autoOpen = addAction(file, cmd::FileAutoOpen, QStringLiteral("&Ouverture auto. du 1er dossier"));
    autoOpen->setCheckable(true);
    file->addSeparator();
    QAction* quit = addAction(file, cmd::FileQuit, QStringLiteral("&Quitter"));
    quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    // Quitting goes through close() so that closeEvent runs and the folder is closed and the
    // placement stored, as with the frame's own close button.
    connect(quit, &QAction::triggered, this, &QWidget::close);
    // The window itself handles quitting, above, and the documentation, at the end of this
    // function. Without this call refreshState would keep these items disabled.
    commandReady({cmd::FileQuit, cmd::FileAutoOpen, cmd::HelpDoc});

    // The native frame carries its own maximise button; this action gives the same toggle from the
    // keyboard and keeps the hint of what it does next.
    maxiAction_ = new QAction(QStringLiteral("Agrandir"), this);
    // This action is left out of actions_, so refreshState does not touch it and F11 keeps working
    // without a folder and while an entry is open.
    maxiAction_->setObjectName(cmd::Maximise.text());
    maxiAction_->setShortcut(QKeySequence(Qt::Key_F11));
    maxiAction_->setShortcutContext(Qt::WindowShortcut);
    maxiAction_->setToolTip(QStringLiteral("Agrandir"));
    connect(maxiAction_, &QAction::triggered, this, [this] { toggleMaximise(); });
    // The qualifier is needed because the class's own addAction hides the one of QWidget.
    // Attaching the action to the window makes its shortcut work although no menu shows it.
    QWidget::addAction(maxiAction_);

    QMenu* budget = newMenu(nullptr, cmd::BudgetMenu, QStringLiteral("&Budget"));
    addAction(budget, cmd::BudgetExpense, QStringLiteral("Catégories de dépenses"));
    addAction(budget, cmd::BudgetIncome, QStringLiteral("Catégories de recettes"));
    addAction(budget, cmd::BudgetAssignmentRules, QStringLiteral("Règles d'&affectation..."));
    budget->addSeparator();
    QMenu* bExp =
        newMenu(budget, cmd::BudgetExpenseBoardMenu, QStringLiteral("Tableau de bord des &dépenses"));
    addAction(bExp, cmd::BudgetExpenseGeneral, QStringLiteral("&Général"));
    addAction(bExp, cmd::BudgetExpenseDetail, QStringLiteral("&Détaillé"));
    QMenu* bInc =
        newMenu(budget, cmd::BudgetIncomeBoardMenu, QStringLiteral("Tableau de bord des &recettes"));
    addAction(bInc, cmd::BudgetIncomeGeneral, QStringLiteral("&Général"));
    addAction(bInc, cmd::BudgetIncomeDetail, QStringLiteral("&Détaillé"));

    QMenu* actionsMenu = newMenu(nullptr, cmd::ActionsMenu, QStringLiteral("&Actions"));
    addAction(actionsMenu, cmd::ActionsDebits, QStringLiteral("Prélèvements automatiques"));
    addAction(actionsMenu, cmd::ActionsTransfers, QStringLiteral("Virements automatiques"));
    actionsMenu->addSeparator();
    addAction(actionsMenu, cmd::ActionsTransferA2A, QStringLiteral("&Virement compte à compte"));
    addAction(actionsMenu, cmd::ActionsSchedule, QStringLiteral("&Échéancier"));
    addAction(actionsMenu, cmd::ActionsForecast, QStringLiteral("&Prévision du solde"));

    QMenu* stat = newMenu(nullptr, cmd::StatMenu, QStringLiteral("&Statistiques"));
    // Captions are paired with cmd::Stats by position: index 2 gives cmd::Stats[2] the caption
    // "Dépenses par sous-catégorie". Adding a statistic means extending this array, the loop bound
    // of 8 and the list in readsOnly together.
    const QString statCaptions[] = {
        QStringLiteral("Dépenses par catégorie"),
        QStringLiteral("Recettes par catégorie"),
        QStringLiteral("Dépenses par sous-catégorie"),
        QStringLiteral("Dépenses et recettes par mois"),
        QStringLiteral("Évolution du solde"),
        QStringLiteral("Évolution du solde d'une année sur l'autre"),
        QStringLiteral("Budget et réalisé par catégorie"),
        QStringLiteral("Dépenses par type d'opération")};
    for (int i = 0; i < 8; ++i) {
        addAction(stat, cmd::Stats[i], statCaptions[i]);
    }

    QMenu* print = newMenu(nullptr, cmd::PrintMenu, QStringLiteral("&Impression"));
    addAction(print, cmd::PrintStatement, QStringLiteral("&Relevé de compte"));
    QMenu* pExp = newMenu(print, cmd::PrintExpenseBoardMenu, QStringLiteral("Tableau de bord des &dépenses"));
    addAction(pExp, cmd::PrintExpenseGeneral, QStringLiteral("&Général"));
    addAction(pExp, cmd::PrintExpenseDetail, QStringLiteral("&Détaillé"));
    QMenu* pInc = newMenu(print, cmd::PrintIncomeBoardMenu, QStringLiteral("Tableau de bord des &recettes"));
    addAction(pInc, cmd::PrintIncomeGeneral, QStringLiteral("&Général"));
    addAction(pInc, cmd::PrintIncomeDetail, QStringLiteral("&Détaillé"));
    addAction(print, cmd::PrintDebits, QStringLiteral("&Prélèvements automatiques"));
    addAction(print, cmd::PrintTransfers, QStringLiteral("&Virements automatiques"));
    addAction(print, cmd::PrintSchedule, QStringLiteral("&Échéances"));
    addAction(print, cmd::PrintChequeNote, QStringLiteral("&Bordereau de remise de chèques"));
    addAction(print, cmd::PrintRib, QStringLiteral("Relevé d'&identité bancaire"));

    QMenu* tools = newMenu(nullptr, cmd::ToolsMenu, QStringLiteral("&Outils"));
    QAction* search = addAction(tools, cmd::ToolsSearch, QStringLiteral("&Recherche"));
    search->setShortcut(QKeySequence::Find);
    tools->addSeparator();
    QMenu* dbm = newMenu(tools, cmd::ToolsDataBaseMenu, QStringLiteral("&Base de données"));
    addAction(dbm, cmd::ToolsBackup, QStringLiteral("&Sauvegarde"));
    addAction(dbm, cmd::ToolsRestore, QStringLiteral("&Restauration"));
    addAction(dbm, cmd::ToolsHistory, QStringLiteral("&Historique"));
    addAction(dbm, cmd::ToolsCompact, QStringLiteral("&Compacter/Réparer"));
    dbm->addSeparator();
    addAction(dbm, cmd::ToolsSharedDatabase, QStringLiteral("Base de données partagée..."));
    QMenu* loan = newMenu(tools, cmd::ToolsLoanMenu, QStringLiteral("&Calcul d'emprunt"));
    addAction(loan, cmd::ToolsLoanTable, QStringLiteral("&Tableau d'amortissement"));
    addAction(loan, cmd::ToolsLoanSimulation, QStringLiteral("&Simulation"));
    addAction(tools, cmd::ToolsWords, QStringLiteral("C&onversion de chiffres en lettres"));
    tools->addSeparator();
    addAction(tools, cmd::ToolsImportStatement, QStringLiteral("Importer un &relevé bancaire..."));
    addAction(tools, cmd::ToolsImports, QStringLiteral("Imports de relevés..."));
    QMenu* imp = newMenu(tools, cmd::ToolsImportMenu, QStringLiteral("&Importation (format texte)"));
    addAction(imp, cmd::ToolsImportText, QStringLiteral("Format &texte (*.txt ou *.csv)"));
    addAction(imp, cmd::ToolsImportQif, QStringLiteral("Format &QIF (*.qif)"));
    QMenu* exp = newMenu(tools, cmd::ToolsExportMenu, QStringLiteral("&Exportation (format texte)"));
    addAction(exp, cmd::ToolsExportText, QStringLiteral("Format &texte (*.txt ou *.csv)"));
    addAction(exp, cmd::ToolsExportQif, QStringLiteral("Format &QIF (*.qif)"));
    tools->addSeparator();
    // The account menu offers the same caption under an id of its own, AccountTotals, because
    // actions_ holds one action per name.
    addAction(tools, cmd::ToolsTotals, QStringLiteral("&Totaux des comptes banques"));

    QMenu* account = newMenu(nullptr, cmd::AccountMenu, QStringLiteral("&Compte banque"));
    addAction(account, cmd::AccountAdd, QStringLiteral("&Ajouter un compte banque"));
    addAction(account, cmd::AccountModify, QStringLiteral("&Modifier le compte banque"));
    addAction(account, cmd::AccountDelete, QStringLiteral("&Supprimer le compte banque"));
    addAction(account, cmd::AccountFirst, QStringLiteral("&Placer en tête de liste"));
    account->addSeparator();
    addAction(account, cmd::AccountRecompute, QStringLiteral("&Calcul des soldes du compte banque"));
    addAction(account, cmd::AccountTotals, QStringLiteral("&Totaux des comptes banques"));

    QMenu* ops = newMenu(nullptr, cmd::OperationMenu, QStringLiteral("O&pérations"));
    // These two captions only last until the first refreshJournalItems, which writes the texts
    // given by the journal for the next steps.
    QAction* undo = addAction(ops, cmd::OperationUndo, QStringLiteral("&Annuler"));
    undo->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    QAction* redo = addAction(ops, cmd::OperationRedo, QStringLiteral("&Rétablir"));
    redo->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence(QStringLiteral("Ctrl+Shift+Z"))});
    ops->addSeparator();
    QAction* addOp = addAction(ops, cmd::OperationAdd, QStringLiteral("Ajouter une opération"));
    addOp->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    addAction(ops, cmd::OperationModify, QStringLiteral("Modifier l'opération"));
    addAction(ops, cmd::OperationDelete, QStringLiteral("Supprimer l'opération"));
    addAction(ops, cmd::OperationCheck, QStringLiteral("Pointer l'opération"));
    ops->addSeparator();
    addAction(ops, cmd::OperationFilter, QStringLiteral("Filtres"));
    ops->addSeparator();
    addAction(ops, cmd::OperationReconcile, QStringLiteral("&Rapprocher avec un relevé..."));
    addAction(ops, cmd::OperationStatements, QStringLiteral("Relevés du compte..."));

    QMenu* help = newMenu(nullptr, cmd::HelpMenu, QStringLiteral("&Aide"));
    QAction* doc = addAction(help, cmd::HelpDoc, QStringLiteral("&Documentation"));
    doc->setShortcut(QKeySequence::HelpContents);
    addAction(help, cmd::HelpAbout, QStringLiteral("&À propos"));

    // Asked makes openGuide report a failure in a box, since the user is waiting for the guide;
    // the opening at start only logs it.
    connect(doc, &QAction::triggered, this, [this] { openGuide(GuideRequest::Asked); });
}

// Lays out three columns: the left bar, the ledger panel and the account column. Only the ledger
// has a stretch factor, so it takes the width the other two leave. The menus must exist already,
// because the buttons of the left bar open them, and connectParts comes last, when all three
// columns are there.
void TMainForm::buildLayout() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("Pan_Main"));
    auto* root = new QHBoxLayout(central);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(4);

    QFont bold = font();
    bold.setBold(true);
    leftBar_ = buildLeftBar(central, bold);
    root->addWidget(leftBar_);
    ledgerPanel_ = new LedgerPanel(ctx_, *ledger_, *entry_, bold, central);
    ledgerPanel_->setPlaceholder(new EmptyDatabasePanel(*this, ledgerPanel_));
    root->addWidget(ledgerPanel_, 1);
    accountColumn_ = new AccountColumn(ctx_, *ledger_, bold, central);
    root->addWidget(accountColumn_);

    setCentralWidget(central);
    // 800 is under the limit of 1100 in fitSideColumns, so the window starts with its narrow
    // columns and a small minimum size; restorePlacement fits them again to the real width.
    fitSideColumns(800);
    connectParts();
}

// Builds the left bar from top to bottom. The title, the alarm button and the digital time are
// kept in members because they are updated later; the clock and the calendar are not.
QWidget* TMainForm::buildLeftBar(QWidget* parent, const QFont& bold) {
    auto* left = new QFrame(parent);
    left->setObjectName(QStringLiteral("Pan_LeftBar"));
    auto* leftLay = new QVBoxLayout(left);
    leftLay->setContentsMargins(4, 4, 4, 4);
    leftLay->setSpacing(4);
    title_ = parts::label(left, "Title", QStringLiteral(" ") + productTitle + QStringLiteral(" ") + versionText);
    title_->setFont(bold);
    title_->setAlignment(Qt::AlignCenter);
    leftLay->addWidget(title_);
    struct BarButton {
        cmd::Button id;
        QString caption;
        std::optional<cmd::Menu> menu;
    };
    // Buttons without a menu are wired to their command by the subsystem's install hook.
    const BarButton buttons[] = {
        {cmd::BtnBudget, QStringLiteral("Budget"), cmd::BudgetMenu},
        {cmd::BtnActions, QStringLiteral("Actions"), cmd::ActionsMenu},
        {cmd::BtnStat, QStringLiteral("Stat."), cmd::StatMenu},
        {cmd::BtnPrint, QStringLiteral("Imprimer"), cmd::PrintMenu},
        {cmd::BtnSchedule, QStringLiteral("Échéanc."), std::nullopt},
        {cmd::BtnSearch, QStringLiteral("Chercher"), std::nullopt},
        {cmd::BtnImportStatement, QStringLiteral("Relevé"), std::nullopt},
    };
    for (const BarButton& b : buttons) {
        QPushButton* btn = parts::button(left, b.id.name, b.caption);
        btn->setMinimumHeight(30);
        // A button with a menu opens it by itself and needs no handler. The menu is shared with
        // the menu bar, so both places show the same items in the same state.
        if (b.menu) {
            btn->setMenu(menu(*b.menu));
        }
        leftLay->addWidget(btn);
    }
    alarmButton_ = parts::button(left, cmd::BtnScheduleAlarm.name, QStringLiteral("Échéances"));
    QPushButton* alarm = alarmButton_;
    // Stays disabled until refreshState finds a folder open, scheduleAlarm_ set and no entry being
    // typed.
    alarm->setEnabled(false);
    leftLay->addWidget(alarm);
    leftLay->addStretch(1);
    auto* clock = new AnalogClock(left);
    // The size suits the narrow bar too: 108 wide less the two margins of 4 leaves 100, enough for
    // 96.
    clock->setFixedSize(96, 96);
    leftLay->addWidget(clock, 0, Qt::AlignHCenter);
    digitalTime_ = parts::label(left, "DigitalTime");
    QFont clockFont = digitalTime_->font();
    clockFont.setPixelSize(26);
    clockFont.setBold(true);
    clockFont.setStyleHint(QFont::Monospace);
    digitalTime_->setFont(clockFont);
    digitalTime_->setAlignment(Qt::AlignCenter);
    leftLay->addWidget(digitalTime_);
    auto* calendar = new QCalendarWidget(left);
    // fitSideColumns finds the calendar by this name to hide it in a narrow window; under another
    // name it would stay visible there.
    calendar->setObjectName(QStringLiteral("Calendar"));
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    calendar->setLocale(QLocale(QLocale::French, QLocale::France));
    QFont calFont = calendar->font();
    calFont.setPixelSize(10);
    calendar->setFont(calFont);
    calendar->setFixedHeight(150);
    leftLay->addWidget(calendar);
    return left;
}

// Sets up the window once, in an order that matters. The font comes first because buildLayout
// derives its bold font from it, the settings are read before they decide about the guide, and the
// session is reset before the commands are installed. The final refreshState needs all of these.
void TMainForm::FormCreate() {
    // Fonts of a modern system: Segoe UI one point larger, else Tahoma, else the desktop's own.
    const QStringList families = QFontDatabase::families();
    QFont f = font();
    if (f.family() != QLatin1String("Segoe UI")) {
        if (families.contains(QStringLiteral("Segoe UI"))) {
            f.setFamily(QStringLiteral("Segoe UI"));
            f.setPointSize(f.pointSize() + 1);
            setFont(f);
        } else if (families.contains(QStringLiteral("Tahoma"))) {
            f.setFamily(QStringLiteral("Tahoma"));
            setFont(f);
        }
    }
    buildMenus();
    buildLayout();

    ctx_.reloadIni();
    // Takes the stored flag and gives back the value to keep, which saveIni below writes to the
    // settings.
    ctx_.ini.HideBigFontMsg = largeFontCheck(this, ctx_.ini.HideBigFontMsg);
    ctx_.ini.TestMdac = false;
    ctx_.ini.FirstLaunch = false;
    // Without the key in compte.ini the guide opens on this start only; from then on the properties
    // window's "Afficher le guide au démarrage" decides.
    showGuideAtStart_ = !ctx_.ini.ShowStartWebSiteStored || ctx_.ini.ShowStartWebSite;
    // showGuideAtStart_ has to be worked out before this block, which changes both values it
    // reads. With no key stored it becomes true, then false is stored as the choice, so the next
    // start reads false and opens no guide unless the user has asked for it in the meantime.
    if (!ctx_.ini.ShowStartWebSiteStored) {
        ctx_.ini.ShowStartWebSite = false;
        ctx_.ini.ShowStartWebSiteStored = true;
    }
    // Saved now and not only at closing, so that the choice about the guide is kept even if this
    // run does not reach closeEvent.
    ctx_.saveIni();

    // The application's name, not its display name: X11 window managers append a display name to
    // every window title ("Cartovanel 1.59 — Cartovanel").
    QApplication::setApplicationName(productTitle);
    updateTitle();
    // The folder name is appended directly, so paths.root must end with a separator. mkpath also
    // makes missing parents and succeeds when the folder is already there, so this can run at
    // every start.
    QDir().mkpath(ctx_.paths.root + QStringLiteral("Export"));
    QDir().mkpath(ctx_.paths.root + QStringLiteral("Backup"));
    QDir().mkpath(ctx_.imagesFolder());

    ctx_.writableSession.currencySymbol = Format::systemCurrencySymbol();
    // -1 stands for no folder and, below, for no account. The automatic opening in FormShow comes
    // later and replaces these values.
    ctx_.writableSession.setFolder(-1, QString());
    ctx_.writableSession.setAccount(-1);
    ctx_.writableSession.ledgerFilter = OperationCriteria::cleared(ctx_.clock.today());
    // The search starts from the same cleared criteria as the ledger's filter, both built on
    // today's date from the context's clock.
    ctx_.writableSession.searchCriteria = ctx_.writableSession.ledgerFilter;
    ctx_.writableSession.sortColumn = SortColumn::OperationDate;
    ctx_.writableSession.sortDirection = SortDirection::Ascending;

    installCommands(*this);
    // Every command ends with the enabled states recomputed (connected last, so it runs after it).
    for (QAction* a : std::as_const(actions_)) {
        // Covers the actions present in the map at this moment. One added later would need a
        // connection of its own, or the states would go stale after it runs.
        connect(a, &QAction::triggered, this, [this] { refreshState(); });
    }

    clockTimer_ = new QTimer(this);
    connect(clockTimer_, &QTimer::timeout, this, &TMainForm::clockTick);
    clockTimer_->start(1000);
    // Fills in the time at once; otherwise the label would stay blank until the first tick, a
    // second later.
    clockTick();

    // Only prepared here. FormShow starts it, so that startupTimerTick does not run before the
    // window has been shown.
    startupTimer_ = new QTimer(this);
    startupTimer_->setSingleShot(true);
    connect(startupTimer_, &QTimer::timeout, this, &TMainForm::startupTimerTick);

    refreshState();
}

// The leading space is dropped by trimmed(). With a folder named Maison and version 1.59 the title
// reads "Cartovanel 1.59 - Maison", and without a folder "Cartovanel 1.59".
void TMainForm::updateTitle() {
    QString t = QStringLiteral(" ") + productTitle + QStringLiteral(" ") + versionText;
    if (ctx_.session.hasFolder()) {
        t += QStringLiteral(" - ") + ctx_.session.folderName();
    }
    setWindowTitle(t.trimmed());
}

void TMainForm::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (!shownOnce_) {
        // Qt sends a show event each time the window comes back after being hidden, but the
        // start-up work must run once. The flag is set before FormShow, so a show event caused by
        // that work does not enter it again.
        shownOnce_ = true;
        FormShow();
    }
}

// The placement is restored first so that a folder opens in a window of its final size. The
// program's own theme is applied only when no folder was opened; otherwise the theme is left as
// opening the folder set it.
void TMainForm::FormShow() {
    restorePlacement();
    autoOpenFirstFolder();
    if (!ctx_.session.hasFolder() && ctx_.obj) {
        applyTheme(Theme::programTheme(*ctx_.obj));
    }
    refreshState();
    // The short delay lets the event loop show the window before startupTimerTick opens a box or
    // the guide over it.
    startupTimer_->start(100);
}

// Offers the choice of a folder only when the automatic opening is switched off, none is open and
// at least one exists. The option is read with true as its default, so a database that has never
// stored it counts as opening automatically and no choice is offered.
void TMainForm::startupTimerTick() {
    const bool autoOpen =
        ctx_.obj ? ctx_.obj->getBoolean(-1, QStringLiteral("OpenFirstFile"), QStringLiteral("Logical"), true)
                 : true;
    if (!autoOpen && !ctx_.session.hasFolder() && ctx_.dm1 && ctx_.dm1->hasProfiles()) {
        Popup_File_OpenClick();
    }
    // The file is looked for first, so a missing guide is passed over silently here, whereas
    // openGuide would show a box about it.
    if (showGuideAtStart_ && QFile::exists(ctx_.paths.helpFile())) {
        openGuide(GuideRequest::AtStart);
    }
}

void TMainForm::openGuide(GuideRequest request) {
    const QString help = ctx_.paths.helpFile();
    if (!QFile::exists(help)) {
        ctx_.dialogs.information(this, QStringLiteral("Le fichier d'aide est introuvable !"));
        return;
    }
    if (ctx_.dialogs.openUrl(QUrl::fromLocalFile(help))) {
        return;
    }
    // The guide opened at start is a page the user did not ask for: a box about it would greet every
    // start on a machine without a browser, so start.log keeps the failure instead.
    if (request == GuideRequest::AtStart) {
        ctx_.log.trace(QStringLiteral("Aucun navigateur n'a pu ouvrir le guide de l'utilisateur : %1")
                                .arg(QDir::toNativeSeparators(help)));
        return;
    }
    // Without a browser the desktop opens nothing: the user is told where the guide is.
    ctx_.dialogs.information(this, QStringLiteral("Aucun navigateur n'a pu ouvrir le guide de l'utilisateur.\n"
                                                  "Vous pouvez l'ouvrir vous-même : %1")
                                       .arg(QDir::toNativeSeparators(help)));
}

// Runs every second and keeps the first five characters of the time: 14:05:09 gives "14:05". The
// colon becomes a space on every other tick, so the label alternates between "14:05" and "14 05"
// and shows that the clock is running.
void TMainForm::clockTick() {
    QString t = QTime::currentTime().toString(QStringLiteral("hh:mm:ss")).left(5);
    if (!clockColon_) {
        t.replace(':', ' ');
    }
    clockColon_ = !clockColon_;
    digitalTime_->setText(t);
}

void TMainForm::restorePlacement() {
    const QScreen* screen = QApplication::primaryScreen();
    // When Qt reports no screen, a work area of 1024 by 768 stands in, so the computations below
    // always have a rectangle to work with.
    const QRect wa = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const CompteIni& ini = ctx_.ini;
    // Nothing stored yet: the first start uses the whole screen, whatever its size; later starts
    // come back at the size the window was left, maximised again when it was.
    const bool neverSaved = ini.Width < 0;
    const QRect r = neverSaved ? wa : Placement::restore(ini.Left, ini.Top, ini.Width, ini.Height, wa);
    // The stored rectangle is the client area, as savePlacement reads it: moving the frame to it
    // instead would shift the window by its frame at every start.
    fitSideColumns(r.width());
    // Set before the maximised state, so that this rectangle is the one the window returns to when
    // it leaves that state.
    setGeometry(r);
    if (neverSaved || ini.Maximized) {
        // The flag is added to the current state instead of replacing it, which keeps any other
        // state flag already set.
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    updateMaximiseHint();
}

// Only fills in the settings held in memory; closeEvent writes them with saveIni right after.
void TMainForm::savePlacement() {
    CompteIni& ini = ctx_.ini;
    // A maximised window keeps the rectangle it returns to, so that the next start can give both.
    ini.Maximized = isMaximized();
    // For a maximised window normalGeometry() is the rectangle it had before. If Qt has no valid
    // one, the current geometry is stored instead. Both leave out the frame, as restorePlacement
    // expects.
    const QRect g = ini.Maximized && normalGeometry().isValid() ? normalGeometry() : geometry();
    ini.Left = g.left();
    ini.Top = g.top();
    ini.Width = g.width();
    ini.Height = g.height();
}

// The new rectangle and the hint are computed from the state before the change, then applied.
// Placement decides between covering the work area and going back to a smaller rectangle; the
// window is given that size directly and not the desktop's maximised state.
void TMainForm::toggleMaximise() {
    const QScreen* screen = QApplication::primaryScreen();
    const QRect wa = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // A window the desktop maximised counts as covering the work area, whatever its frame leaves.
    const QRect client = isMaximized() ? wa : geometry();
    const Placement::Toggle t = Placement::toggleMaximise(client, wa);
    // The maximised state is left before the geometry is set, as a window manager may ignore a
    // size given to a maximised window.
    if (isMaximized()) {
        showNormal();
    }
    fitSideColumns(t.client.width());
    setGeometry(t.client);
    maxiAction_->setToolTip(t.hint);
    maxiAction_->setText(t.hint);
}

void TMainForm::updateMaximiseHint() {
    const QScreen* screen = QApplication::primaryScreen();
    const QRect wa = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // A window that fills the work area without being maximised counts too, since toggleMaximise
    // produces exactly that. The hint names what the next use of the action does: "Réduire" when
    // the window covers the area, "Agrandir" otherwise.
    const bool covers = isMaximized() || Placement::coversWorkArea(geometry(), wa);
    const QString hint = covers ? QStringLiteral("Réduire") : QStringLiteral("Agrandir");
    maxiAction_->setToolTip(hint);
    maxiAction_->setText(hint);
}

// maxiAction_ is tested along with the event type because change events can arrive before
// buildMenus has made the action.
void TMainForm::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    // The frame's own maximise button (or a double click on the title bar) changes the state too.
    if (e->type() == QEvent::WindowStateChange && maxiAction_) {
        updateMaximiseHint();
    }
}

// Switches between two layouts at a width of 1100. At 1099 the bar is 108 wide, without the
// calendar, and the title is 11 pixels high; at 1100 they become 176, with the calendar, and 14.
// Each part is tested for null because a resize can arrive while the window is still being built.
void TMainForm::fitSideColumns(int w) {
    // On a small window the side columns give room to the ledger; the calendar leaves the narrow bar.
    const bool wide = w >= 1100;
    if (accountColumn_) {
        accountColumn_->fit(w);
    }
    if (leftBar_) {
        leftBar_->setFixedWidth(wide ? 176 : 108);
        if (auto* cal = leftBar_->findChild<QWidget*>(QStringLiteral("Calendar"))) {
            cal->setVisible(wide);
        }
    }
    if (title_) {
        QFont f = title_->font();
        f.setPixelSize(wide ? 14 : 11);
        title_->setFont(f);
    }
    // The window's minimum size follows at once, so that a geometry set right after is not held to
    // the wider columns of before.
    if (centralWidget() && centralWidget()->layout()) {
        centralWidget()->layout()->activate();
    }
    // The window's own layout comes after the central one, because its minimum size is derived
    // from the minimum the central widget has just recomputed.
    if (layout()) {
        layout()->activate();
    }
}

void TMainForm::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    // width() already gives the new size when the resize event arrives, so the columns follow a
    // drag of the border across the limit at once.
    fitSideColumns(width());
}

void TMainForm::closeEvent(QCloseEvent* e) {
    // A second close event finds the flag set and is simply accepted, so the folder is closed and
    // the settings are written once. The placement is put into the settings before saveIni, which
    // would otherwise write the old one.
    if (!closing_) {
        closing_ = true;
        if (ctx_.session.hasFolder()) {
            CloseFolder();
        }
        savePlacement();
        ctx_.saveIni();
    }
    e->accept();
}

// Calls are not counted: one setBusy(false) enables the window again however many times true was
// given, so nested use would end the busy state early.
void TMainForm::setBusy(bool busy) {
    busy_ = busy;
    centralWidget()->setEnabled(!busy);
    menuBar()->setEnabled(!busy);
    // Lets the disabled look be painted before the long work starts. Keystrokes and clicks are
    // held back and not handled inside this call, so no command can start from here.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

namespace {

// The objectNames of a group of menu items, for the enabled-state rules.
QStringList names(std::initializer_list<cmd::Action> ids) {
    QStringList l;
    for (cmd::Action id : ids) {
        l << id.text();
    }
    return l;
}

// The commands that change nothing stored: they may run while an entry is open in the grid.
bool readsOnly(const QString& action) {
    static const QStringList exact =
        names({cmd::FileQuit, cmd::FileAutoOpen, cmd::HelpDoc, cmd::HelpAbout, cmd::ToolsWords,
               cmd::ToolsLoanTable, cmd::ToolsLoanSimulation, cmd::ToolsTotals, cmd::AccountTotals,
               cmd::ToolsBackup, cmd::ToolsExportText, cmd::ToolsExportQif, cmd::BudgetExpenseGeneral,
               cmd::BudgetExpenseDetail, cmd::BudgetIncomeGeneral, cmd::BudgetIncomeDetail,
               // every statistic and every printed report
               cmd::Stats[0], cmd::Stats[1], cmd::Stats[2], cmd::Stats[3], cmd::Stats[4], cmd::Stats[5],
               cmd::Stats[6], cmd::Stats[7], cmd::PrintStatement, cmd::PrintExpenseGeneral,
               cmd::PrintExpenseDetail, cmd::PrintIncomeGeneral, cmd::PrintIncomeDetail, cmd::PrintDebits,
               cmd::PrintTransfers, cmd::PrintSchedule, cmd::PrintChequeNote, cmd::PrintRib});
    // A command missing from the list counts as one that changes data and is disabled during an
    // entry. A new command that only reads must be added here to stay available.
    return exact.contains(action);
}

} // namespace

// Recomputes every enabled state from the session, the selected line and the open entry, keeping
// nothing from the previous run, so it can be called at any time. Actions are settled first, then
// undo and redo, then the menus and panels, and last the buttons, which copy the state of their
// action.
void TMainForm::refreshState() {
    const Session& s = ctx_.session;
    const bool folder = s.hasFolder();
    // An account counts only inside an open folder, so the rules below that ask for an account
    // need not test the folder again.
    const bool account = folder && s.hasAccount();
    // The database is checked to be open before the folders are asked for, and the test stops at
    // the first condition that fails.
    const bool hasProfiles = ctx_.dm1 && ctx_.db.isOpen() && ctx_.dm1->hasProfiles();
    const qint64 selectedOp = ledgerModel()->selectedOperationId();
    // A line without a stored operation, such as a row with a negative id, does not allow
    // modifying, deleting or checking.
    const bool realRow = account && selectedOp >= 0;
    const bool panelOpen = entryPanelOpen();
    // Deleting and checking do nothing on the initial balance: their items say so by being disabled.
    const LedgerLine* selectedLine = ledgerModel()->line(ledgerModel()->selectedRow());
    const bool initialRow = realRow && selectedLine && selectedLine->isInitialBalance();

    // Commands whose subsystem has landed; the others stay disabled.
    static const QStringList needFolder = names(
        {cmd::FileClose, cmd::FileModify, cmd::FileDelete, cmd::AccountAdd, cmd::BudgetExpense,
         cmd::BudgetIncome, cmd::BudgetAssignmentRules, cmd::ToolsTotals, cmd::AccountTotals, cmd::FileProperties, cmd::ActionsDebits,
         cmd::ActionsTransfers, cmd::ActionsSchedule, cmd::ActionsForecast, cmd::ToolsImportStatement, cmd::ToolsImports,
         // The folder's dashboards and reports: the dashboards ask for their account, and may take all.
         cmd::BudgetExpenseGeneral, cmd::BudgetExpenseDetail, cmd::BudgetIncomeGeneral,
         cmd::BudgetIncomeDetail, cmd::PrintExpenseGeneral, cmd::PrintExpenseDetail, cmd::PrintIncomeGeneral,
         cmd::PrintIncomeDetail, cmd::PrintDebits, cmd::PrintTransfers, cmd::PrintSchedule});
    static const QStringList needAccount =
        names({cmd::AccountModify, cmd::AccountDelete, cmd::AccountFirst, cmd::AccountRecompute,
               cmd::OperationAdd, cmd::OperationFilter, cmd::ToolsSearch, cmd::ActionsTransferA2A,
               cmd::OperationReconcile, cmd::OperationStatements});
    static const QStringList needRow =
        names({cmd::OperationModify, cmd::OperationDelete, cmd::OperationCheck});
    // Free of any condition on the session, but not of the other two rules: a command listed here
    // must still be declared ready, and one that changes data is still disabled during an entry.
    // ToolsRestore is such a case, ToolsBackup is not, as readsOnly lists it.
    static const QStringList always =
        names({cmd::FileQuit, cmd::FileAutoOpen, cmd::HelpDoc, cmd::HelpAbout, cmd::FileCreate,
               cmd::ToolsBackup, cmd::ToolsRestore, cmd::ToolsHistory, cmd::ToolsCompact,
               cmd::ToolsSharedDatabase, cmd::ToolsWords,
               cmd::ToolsLoanTable, cmd::ToolsLoanSimulation});

    // The first rule that matches decides, so readiness comes before any list and an action found
    // in two lists would follow the earlier test.
    for (auto it = actions_.cbegin(); it != actions_.cend(); ++it) {
        const QString& n = it.key();
        bool on = false;
        if (!ready_.contains(n)) {
            on = false; // no command behind it yet
        } else if (n == cmd::FileOpen.text()) {
            on = hasProfiles;
        } else if (always.contains(n)) {
            on = true;
        } else if (needRow.contains(n)) {
            // On the initial balance, modifying stays possible while deleting and checking are
            // off; on another stored operation all three are on.
            on = realRow &&
                 !(initialRow && (n == cmd::OperationDelete.text() || n == cmd::OperationCheck.text()));
        } else if (needAccount.contains(n)) {
            on = account;
        } else if (needFolder.contains(n)) {
            on = folder;
        } else {
            // An action named in none of the lists needs an account. The statistics, the printed
            // statement and the text and QIF exchanges fall here, and so does a new command until
            // it is added to a list.
            on = account;
        }
        // An entry being typed in the grid is saved or cancelled before any command that changes data
        // (a category it points to, the folder, the database under it); only what reads stays on.
        if (panelOpen && !readsOnly(n)) {
            on = false;
        }
        it.value()->setEnabled(on);
    }
    // Has to follow the loop, which has just set undo and redo by the account alone; this call
    // replaces that with the real state of the journal.
    refreshJournalItems();
    // These four menus are disabled as a whole without a folder. The others keep items that work
    // without one, such as creating a folder or restoring a backup, so their titles stay enabled.
    for (cmd::Menu m : {cmd::BudgetMenu, cmd::ActionsMenu, cmd::StatMenu, cmd::PrintMenu}) {
        if (QMenu* mm = menu(m)) {
            mm->menuAction()->setEnabled(folder);
        }
    }
    const bool panel = entryPanelOpen();
    // A database without any folder shows, where the grid stands, how to begin.
    ledgerPanel_->setState(account, panel, ctx_.dm1 && ctx_.db.isOpen() && !hasProfiles);
    accountColumn_->setState(folder, panel);
    // Copies the state already settled for the action, so a button and its menu item cannot
    // disagree. It must therefore run after the loop above. A missing button or action is passed
    // over.
    const auto syncButton = [this](cmd::Button buttonId, cmd::Action actionId) {
        if (QPushButton* b = button(buttonId)) {
            if (QAction* a = action(actionId)) {
                b->setEnabled(a->isEnabled());
            }
        }
    };
    syncButton(cmd::BtnAccountAdd, cmd::AccountAdd);
    syncButton(cmd::BtnAccountModify, cmd::AccountModify);
    syncButton(cmd::BtnAccountDelete, cmd::AccountDelete);
    syncButton(cmd::BtnOperationAdd, cmd::OperationAdd);
    syncButton(cmd::BtnOperationModify, cmd::OperationModify);
    syncButton(cmd::BtnOperationDelete, cmd::OperationDelete);
    syncButton(cmd::BtnOperationCheck, cmd::OperationCheck);
    syncButton(cmd::BtnOperationFilter, cmd::OperationFilter);
    syncButton(cmd::BtnOperationReconcile, cmd::OperationReconcile);
    syncButton(cmd::BtnSearch, cmd::ToolsSearch);
    syncButton(cmd::BtnImportStatement, cmd::ToolsImportStatement);
    // These buttons open the four menus handled above and follow the same condition, having no
    // single action to copy from.
    for (cmd::Button b : {cmd::BtnBudget, cmd::BtnActions, cmd::BtnStat, cmd::BtnPrint}) {
        if (QPushButton* w = button(b)) {
            w->setEnabled(folder);
        }
    }
    syncButton(cmd::BtnSchedule, cmd::ActionsSchedule);
    // No action stands behind this button, so the rule about an open entry, which the others
    // inherit through their action, is written out here.
    alarmButton_->setEnabled(folder && scheduleAlarm_ && !panelOpen);

    // While the entry line is open, the account buttons wait for it to be saved or cancelled.
    if (panel) {
        for (cmd::Button b : {cmd::BtnAccountAdd, cmd::BtnAccountModify, cmd::BtnAccountDelete}) {
            if (QPushButton* w = button(b)) {
                w->setEnabled(false);
            }
        }
    }
}
