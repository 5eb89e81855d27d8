// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "legacyimport/windows/TLegacyImport.h"

#include "app/Core.h"
#include "data/Format.h"
#include "folders/Folders.h"
#include "folders/Password.h"
#include "folders/windows/TEnterPassWord.h"
#include "legacyimport/CommandLine.h"
#include "legacyimport/LegacyImport.h"
#include "ui/windows/DialogButtons.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/PrepareWindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace legacy;

namespace {

// Runs the import window from file choice to result. openFile reads the chosen file into file_,
// showFile fills the lists from it, and Btn_ImportClick gathers the ticked accounts and the target
// folder into options for importFile. The import runs on the window's own thread: its progress
// callback lets events through, so a cancel or close request sets cancelRequested_, which the
// callback hands back at the next step. importing_ guards against re-entry meanwhile, and
// updateState recomputes which controls are usable from these fields. runLegacyImportWindow opens
// the database first, then shows the window.
const QString fileFilter = QStringLiteral("Fichiers HomeBank ou Grisbi (*.xhb *.gsb);;HomeBank (*.xhb);;"
                                          "Grisbi (*.gsb);;Tous les fichiers (*)");

// The order must match the header labels given in the constructor. ColumnCount stays last, so that
// it equals the number of real columns, here 6.
enum AccountColumn { ColName, ColKind, ColCount, ColFirst, ColLast, ColBalance, ColumnCount };

} // namespace

// Builds the controls first and connects them afterwards, so that the initial setChecked calls
// don't reach updateState before folderIds_ is filled. The context is kept by reference and must
// outlive the window.
TLegacyImport::TLegacyImport(WindowContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("TLegacyImport"));
    auto* v = new QVBoxLayout(this);

    auto* fileRow = new QHBoxLayout;
    auto* fileLabel = new QLabel(QStringLiteral("Fic&hier"), this);
    Ed_FileName = new QLineEdit(this);
    Ed_FileName->setObjectName(QStringLiteral("Ed_FileName"));
    Ed_FileName->setMinimumWidth(420);
    Ed_FileName->setToolTip(QStringLiteral("Le fichier HomeBank (.xhb) ou Grisbi (.gsb) à reprendre ; Entrée le lit"));
    fileLabel->setBuddy(Ed_FileName);
    Btn_Browse = new QPushButton(QStringLiteral("&Parcourir..."), this);
    Btn_Browse->setObjectName(QStringLiteral("Btn_Browse"));
    Btn_Browse->setToolTip(QStringLiteral("Choisir le fichier"));
    fileRow->addWidget(fileLabel);
    fileRow->addWidget(Ed_FileName, 1);
    fileRow->addWidget(Btn_Browse);
    v->addLayout(fileRow);

    Lbl_FileInfo = new QLabel(QStringLiteral("Choisissez un fichier HomeBank (.xhb) ou Grisbi (.gsb, version 0.5 "
                                             "ou plus récente)."),
                              this);
    Lbl_FileInfo->setObjectName(QStringLiteral("Lbl_FileInfo"));
    Lbl_FileInfo->setWordWrap(true);
    v->addWidget(Lbl_FileInfo);

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("Tab_Contents"));
    Grid_Accounts = new QTreeWidget(this);
    Grid_Accounts->setObjectName(QStringLiteral("Grid_Accounts"));
    Grid_Accounts->setRootIsDecorated(false);
    Grid_Accounts->setColumnCount(ColumnCount);
    Grid_Accounts->setHeaderLabels({QStringLiteral("Compte"), QStringLiteral("Type"), QStringLiteral("Opérations"),
                                    QStringLiteral("Du"), QStringLiteral("Au"), QStringLiteral("Solde")});
    Grid_Accounts->setToolTip(QStringLiteral("Cochez les comptes à importer (Espace coche ou décoche)"));
    Grid_Accounts->setMinimumHeight(150);
    tabs->addTab(Grid_Accounts, QStringLiteral("Comptes"));
    auto* categories = new QTreeWidget(this);
    // showFile finds this tree, and the payee list below, by object name: renaming either here
    // without changing showFile would give it a null pointer.
    categories->setObjectName(QStringLiteral("Tree_Categories"));
    categories->setHeaderLabels({QStringLiteral("Catégorie"), QStringLiteral("Type")});
    tabs->addTab(categories, QStringLiteral("Catégories"));
    auto* payees = new QListWidget(this);
    payees->setObjectName(QStringLiteral("List_Payees"));
    tabs->addTab(payees, QStringLiteral("Tiers"));
    v->addWidget(tabs, 1);
    Lbl_Contents = new QLabel(this);
    Lbl_Contents->setObjectName(QStringLiteral("Lbl_Contents"));
    Lbl_Contents->setWordWrap(true);
    v->addWidget(Lbl_Contents);

    auto* target = new QGroupBox(QStringLiteral("Dossier qui reçoit les comptes"), this);
    auto* g = new QGridLayout(target);
    // Radio buttons exclude each other among those with the same parent. This pair belongs to the
    // target box and the late pair to its own box, so the two choices stay independent.
    Rb_NewFolder = new QRadioButton(QStringLiteral("&Nouveau dossier"), target);
    Rb_NewFolder->setObjectName(QStringLiteral("Rb_NewFolder"));
    Rb_NewFolder->setChecked(true);
    Ed_NewFolder = new QLineEdit(target);
    Ed_NewFolder->setObjectName(QStringLiteral("Ed_NewFolder"));
    Ed_NewFolder->setMaxLength(Folders::textSize);
    Rb_ExistingFolder = new QRadioButton(QStringLiteral("Dossier &existant"), target);
    Rb_ExistingFolder->setObjectName(QStringLiteral("Rb_ExistingFolder"));
    Cb_Folder = new QComboBox(target);
    Cb_Folder->setObjectName(QStringLiteral("Cb_Folder"));
    g->addWidget(Rb_NewFolder, 0, 0);
    g->addWidget(Ed_NewFolder, 0, 1);
    g->addWidget(Rb_ExistingFolder, 1, 0);
    g->addWidget(Cb_Folder, 1, 1);
    g->setColumnStretch(1, 1);
    v->addWidget(target);

    // Only shown while the accounts ticked have scheduled operations whose occurrences fell due since the
    // other program was last opened: booking years of them without a word would invent the balance.
    Grp_LateOccurrences = new QGroupBox(QStringLiteral("Occurrences en retard"), this);
    Grp_LateOccurrences->setObjectName(QStringLiteral("Grp_LateOccurrences"));
    auto* late = new QVBoxLayout(Grp_LateOccurrences);
    Lbl_LateOccurrences = new QLabel(Grp_LateOccurrences);
    Lbl_LateOccurrences->setObjectName(QStringLiteral("Lbl_LateOccurrences"));
    Lbl_LateOccurrences->setWordWrap(true);
    Rb_LateSkip =
        new QRadioButton(QStringLiteral("&Commencer chaque ordre à sa première occurrence après aujourd'hui"),
                         Grp_LateOccurrences);
    Rb_LateSkip->setObjectName(QStringLiteral("Rb_LateSkip"));
    Rb_LateSkip->setChecked(true);
    Rb_LateBook = new QRadioButton(QStringLiteral("Les passer toutes à la première &ouverture du dossier"),
                                   Grp_LateOccurrences);
    Rb_LateBook->setObjectName(QStringLiteral("Rb_LateBook"));
    late->addWidget(Lbl_LateOccurrences);
    late->addWidget(Rb_LateSkip);
    late->addWidget(Rb_LateBook);
    Grp_LateOccurrences->setVisible(false);
    v->addWidget(Grp_LateOccurrences);

    Pb_Import = new QProgressBar(this);
    Pb_Import->setObjectName(QStringLiteral("Pb_Import"));
    // A range of 0 to 0 would make the gauge show a busy animation; 0 to 1 with value 0 leaves it
    // empty and still.
    Pb_Import->setRange(0, 1);
    Pb_Import->setValue(0);
    v->addWidget(Pb_Import);
    Ed_Summary = new QPlainTextEdit(this);
    Ed_Summary->setObjectName(QStringLiteral("Ed_Summary"));
    Ed_Summary->setReadOnly(true);
    Ed_Summary->setMaximumHeight(110);
    Ed_Summary->setPlaceholderText(QStringLiteral("Le compte rendu de l'import s'affichera ici."));
    v->addWidget(Ed_Summary);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Btn_Import = new QPushButton(QStringLiteral("&Importer"), this);
    Btn_Import->setObjectName(QStringLiteral("Btn_Import"));
    Btn_Cancel = new QPushButton(QStringLiteral(" &Annuler"), this);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    Btn_Cancel->setToolTip(QStringLiteral("Arrêter l'import en cours : rien n'est écrit"));
    buttons->addWidget(Btn_Import);
    buttons->addWidget(Btn_Cancel);
    Btn_Close = closeButton(this);
    buttons->addWidget(Btn_Close);
    v->addLayout(buttons);
    // Enter in the file field reads the file; it must never start an import as well.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        // Push buttons in a QDialog are auto-default unless told otherwise. The loop runs after
        // closeButton has made its button, so that one is covered too.
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    connect(Btn_Browse, &QPushButton::clicked, this, &TLegacyImport::Btn_BrowseClick);
    connect(Ed_FileName, &QLineEdit::returnPressed, this, [this] {
        if (!Ed_FileName->text().trimmed().isEmpty()) {
            openFile(Ed_FileName->text().trimmed());
        }
    });
    connect(Btn_Import, &QPushButton::clicked, this, &TLegacyImport::Btn_ImportClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TLegacyImport::Btn_CancelClick);
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::close);
    // One signal is enough for the pair: checking the other button unchecks this one, which also
    // toggles it.
    connect(Rb_NewFolder, &QRadioButton::toggled, this, &TLegacyImport::updateState);
    connect(Ed_NewFolder, &QLineEdit::textChanged, this, &TLegacyImport::updateState);
    connect(Grid_Accounts, &QTreeWidget::itemChanged, this, &TLegacyImport::updateState);
    // Must come before updateState, which offers the existing-folder choice only when folderIds_
    // holds something.
    fillFolders();
    prepareWindow(ctx_, this, QStringLiteral("  Reprise des données d'un autre programme"));
    resizeWithin(this, 760, 600);
    Ed_FileName->setFocus();
    updateState();
}

// Rebuilds the combo box and folderIds_ together, entry i of one standing for entry i of the
// other. When no profile has the ID in select, the first folder stays current, as Qt selects the
// first item added to an empty combo box.
void TLegacyImport::fillFolders(qint64 select) {
    Cb_Folder->clear();
    folderIds_.clear();
    for (const ProfileRow& p : ctx_.dm1->profiles()) {
        Cb_Folder->addItem(Folders::hasPassword(p) ? p.LoginName + QStringLiteral(" (mot de passe)") : p.LoginName);
        folderIds_.push_back(p.ID);
        if (p.ID == select) {
            Cb_Folder->setCurrentIndex(Cb_Folder->count() - 1);
        }
    }
}

void TLegacyImport::Btn_BrowseClick() {
    // Starts from the folder of the path already typed, so "/data/comptes.xhb" opens the dialog in
    // "/data". An empty field or a folder that doesn't exist falls back to the home folder.
    QString dir = QFileInfo(Ed_FileName->text().trimmed()).absolutePath();
    if (Ed_FileName->text().trimmed().isEmpty() || !QFileInfo(dir).isDir()) {
        dir = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    }
    const QString path = ctx_.dialogs.openFile(this, QStringLiteral("Fichier à reprendre"), dir, fileFilter);
    // An empty path means the dialog was cancelled: the file already shown stays as it is.
    if (!path.isEmpty()) {
        openFile(path);
    }
}

// Replaces file_ by the new reading, or empties it on a refusal, so a refused file never leaves
// the previous one ready to import. The reason is kept in refusal and shown only after the wait
// cursor is gone and the lists are cleared.
bool TLegacyImport::openFile(const QString& path) {
    // Setting the text doesn't emit returnPressed, so this doesn't start a second reading.
    Ed_FileName->setText(QDir::toNativeSeparators(path));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString refusal;
    try {
        file_ = readLegacyFile(path);
    } catch (const LegacyError& e) {
        file_.reset();
        refusal = e.text();
    } catch (const std::bad_alloc&) {
        file_.reset();
        refusal = QStringLiteral("Le fichier est trop volumineux pour être lu.");
    }
    QApplication::restoreOverrideCursor();
    showFile();
    if (!refusal.isEmpty()) {
        // After showFile, which leaves this label alone when there is no file.
        Lbl_FileInfo->setText(refusal);
        ctx_.dialogs.error(this, refusal);
        return false;
    }
    return true;
}

// Clears everything before looking at file_, so that without a file the window is left empty and
// Importer disabled. With one, it fills the three tabs, then resets the target name and the late
// choice for the new file.
void TLegacyImport::showFile() {
    Grid_Accounts->clear();
    auto* categories = findChild<QTreeWidget*>(QStringLiteral("Tree_Categories"));
    auto* payees = findChild<QListWidget*>(QStringLiteral("List_Payees"));
    categories->clear();
    payees->clear();
    Lbl_Contents->clear();
    Ed_Summary->clear();
    Pb_Import->setValue(0);
    if (!file_) {
        updateState();
        return;
    }
    const LegacyFile& f = *file_;
    QString info = QStringLiteral("Fichier %1").arg(f.programName);
    if (!f.version.isEmpty()) {
        info += QStringLiteral(" (version %1)").arg(f.version);
    }
    if (!f.title.isEmpty()) {
        info += QStringLiteral(" « %1 »").arg(f.title);
    }
    info += QLatin1Char('.');
    // Tells at once when folders were already made from this file; Btn_ImportClick looks again and
    // asks before making another.
    if (const std::vector<FolderFromFile> made = foldersMadeFrom(*ctx_.dm1, f); !made.empty()) {
        info += QLatin1Char(' ') + madeFromText(f, made);
    }
    Lbl_FileInfo->setText(info);

    // Each setText or setCheckState below would emit itemChanged and run updateState on a
    // half-filled grid. The block lasts until the function returns, hence the explicit updateState
    // at the end.
    const QSignalBlocker blocker(Grid_Accounts);
    const QString symbol = ctx_.session.currencySymbol;
    for (const AccountOverview& a : overview(f)) {
        // The overview holds the figures and the account itself the name and kind; a.index links
        // the two.
        const Account& acc = f.accounts[static_cast<size_t>(a.index)];
        auto* item = new QTreeWidgetItem(Grid_Accounts);
        item->setText(ColName, acc.name);
        item->setText(ColKind, acc.closed ? acc.kind + QStringLiteral(" (clos)") : acc.kind);
        item->setText(ColCount, QString::number(a.operations));
        item->setText(ColFirst, a.first.isValid() ? Format::date(a.first) : QString());
        item->setText(ColLast, a.last.isValid() ? Format::date(a.last) : QString());
        item->setText(ColBalance, balanceText(f, a, symbol));
        item->setTextAlignment(ColCount, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(ColBalance, Qt::AlignRight | Qt::AlignVCenter);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The box is drawn only once a check state is set. Closed accounts start ticked like the
        // others, so importing without touching the grid brings every account listed.
        item->setCheckState(ColName, Qt::Checked);
    }
    for (int c = 0; c < ColumnCount; ++c) {
        Grid_Accounts->resizeColumnToContents(c);
    }

    // Runs parallel to f.categories; a null entry is a category not placed yet.
    std::vector<QTreeWidgetItem*> items(f.categories.size(), nullptr);
    // Parents may come after their children in a file: place each category once its parent is placed.
    for (bool placed = true; placed;) {
        placed = false;
        for (size_t i = 0; i < f.categories.size(); ++i) {
            const Category& c = f.categories[i];
            if (items[i]) {
                continue;
            }
            // A negative parent, or one beyond the end of the list, puts the category at the top
            // level instead of indexing outside items.
            const bool top = c.parent < 0 || static_cast<size_t>(c.parent) >= items.size();
            QTreeWidgetItem* parent = top ? nullptr : items[static_cast<size_t>(c.parent)];
            if (!top && !parent) {
                continue;
            }
            items[i] = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(categories);
            items[i]->setText(0, c.name);
            items[i]->setText(1, c.income ? QStringLiteral("Recette") : QStringLiteral("Dépense"));
            placed = true;
        }
    }
    categories->expandAll();
    categories->resizeColumnToContents(0);
    for (const QString& p : f.payees) {
        payees->addItem(p);
    }

    QStringList contents;
    contents << QStringLiteral("%1 compte(s)").arg(f.accounts.size())
             << QStringLiteral("%1 opération(s)").arg(f.operations.size())
             << QStringLiteral("%1 catégorie(s)").arg(f.categories.size())
             << QStringLiteral("%1 tiers").arg(f.payees.size());
    if (!f.scheduled.empty()) {
        contents << QStringLiteral("%1 opération(s) planifiée(s)").arg(f.scheduled.size());
    }
    QString text = contents.join(QStringLiteral(", ")) + QLatin1Char('.');
    if (!f.warnings.isEmpty()) {
        text += QStringLiteral(" %1 remarque(s) de lecture, données dans le compte rendu.").arg(f.warnings.size());
        // The remarks stay until an import starts, when setImporting writes over them.
        Ed_Summary->setPlainText(f.warnings.join(QLatin1Char('\n')));
    }
    Lbl_Contents->setText(text);

    fillFolders();
    // Emits textChanged, and so updateState, only if the name differs from the one in the field;
    // the direct call below covers the other case.
    Ed_NewFolder->setText(defaultFolderName(*ctx_.dm1, f.path));
    // A choice to book late occurrences made for one file must not carry over to the next.
    Rb_LateSkip->setChecked(true);
    updateState();
}

// Returns row numbers, which importFile and lateOccurrences receive as account numbers. The grid
// must therefore keep the order of file_->accounts: sorting it or adding other rows would pick the
// wrong accounts.
std::vector<int> TLegacyImport::chosenAccounts() const {
    std::vector<int> accounts;
    for (int i = 0; i < Grid_Accounts->topLevelItemCount(); ++i) {
        if (Grid_Accounts->topLevelItem(i)->checkState(ColName) == Qt::Checked) {
            accounts.push_back(i);
        }
    }
    return accounts;
}

// Works the text out again for the accounts now ticked, as of today's date; an empty text hides
// the whole group. Hiding it doesn't change which of its two buttons is checked.
void TLegacyImport::showLateOccurrences() {
    const std::vector<int> accounts = chosenAccounts();
    // No account ticked is no import at all, not an import of every account.
    const QString text = file_ && !accounts.empty()
                             ? lateText(lateOccurrences(*file_, accounts, ctx_.clock.today()))
                             : QString();
    Lbl_LateOccurrences->setText(text);
    Grp_LateOccurrences->setVisible(!text.isEmpty());
}

// Says itself why it refuses, so the caller only has to stop on nullopt. Called before
// setImporting, while the window is still in its normal state.
std::optional<qint64> TLegacyImport::targetFolder() {
    const int i = Cb_Folder->currentIndex();
    // The index is -1 when the combo box is empty.
    if (i < 0 || i >= static_cast<int>(folderIds_.size())) {
        ctx_.dialogs.error(this, QStringLiteral("Choisissez le dossier qui reçoit les comptes."));
        return std::nullopt;
    }
    const qint64 id = folderIds_[static_cast<size_t>(i)];
    // Read again from the database, as the folder may have been deleted since the list was filled;
    // the list is then refreshed.
    const std::optional<ProfileRow> p = ctx_.dm1->profile(id);
    if (!p) {
        ctx_.dialogs.error(this, QStringLiteral("Le dossier choisi n'existe plus."));
        fillFolders();
        return std::nullopt;
    }
    if (Folders::hasPassword(*p)) {
        // Counted with the program's and compte-cli's wrong tries: past five in a row the check waits.
        Password::Tries tries(Password::Tries::fileIn(ctx_.paths.root));
        // The dialog gets the wait as a function, so it can ask for the current value while open.
        // tries is captured by reference and is declared first so that it outlives the dialog.
        TEnterPassWord pw(ctx_, this, {}, [&] { return tries.waitSeconds(id, ctx_.clock.now()); });
        // Giving up is not counted as a wrong try.
        if (pw.exec() != QDialog::Accepted) {
            return std::nullopt;
        }
        if (!Folders::checkPassword(*ctx_.dm1, id, pw.password())) {
            tries.failed(id, ctx_.clock.now());
            ctx_.dialogs.information(this, QStringLiteral("Mot de passe incorrect !"));
            return std::nullopt;
        }
        tries.succeeded(id);
    }
    return id;
}

// Makes every check and asks every question before setImporting(true), so an early return leaves
// nothing to restore. After that point each handled outcome calls setImporting(false) before its
// message box, so the box opens with the normal cursor and controls.
void TLegacyImport::Btn_ImportClick() {
    // processEvents runs inside the import, so this method could be entered again while its first
    // call is still in progress.
    if (!file_ || importing_) {
        return;
    }
    ImportOptions options;
    options.accounts = chosenAccounts();
    options.late = Rb_LateBook->isChecked() ? LateOccurrences::Book : LateOccurrences::Skip;
    if (options.accounts.empty()) {
        ctx_.dialogs.error(this, QStringLiteral("Cochez au moins un compte à importer."));
        Grid_Accounts->setFocus();
        return;
    }
    if (Rb_NewFolder->isChecked()) {
        // Trims the ends and reduces inner runs of spaces to one: "  Mes   comptes " gives "Mes
        // comptes". Done before the tests below, so a name made of spaces counts as empty.
        options.newFolderName = Ed_NewFolder->text().simplified();
        if (options.newFolderName.isEmpty()) {
            ctx_.dialogs.error(this, QStringLiteral("Donnez un nom au nouveau dossier."));
            Ed_NewFolder->setFocus();
            return;
        }
        // A negative result means that no folder has this name.
        if (folderNamed(*ctx_.dm1, options.newFolderName) >= 0) {
            ctx_.dialogs.error(this, QStringLiteral("Un dossier « %1 » existe déjà : choisissez un autre nom, ou "
                                                    "« Dossier existant » pour y ajouter les comptes.")
                                         .arg(options.newFolderName));
            Ed_NewFolder->setFocus();
            return;
        }
        // A second folder from the same file holds the same accounts twice over.
        const std::vector<FolderFromFile> made = foldersMadeFrom(*ctx_.dm1, *file_);
        if (!made.empty() && !ctx_.dialogs.confirm(this, madeFromText(*file_, made) +
                                                             QStringLiteral("{CR}Faire quand même le nouveau "
                                                                            "dossier « %1 » ?")
                                                                 .arg(options.newFolderName))) {
            return;
        }
    } else {
        const std::optional<qint64> folder = targetFolder();
        if (!folder) {
            return;
        }
        options.folder = *folder;
    }

    // Also clears cancelRequested_, so it must come before importFile first calls the callback.
    setImporting(true);
    QString failure;
    try {
        // The gauge is redrawn and " &Annuler" heard ten times a second: redrawing the window at every
        // step would cost more than the writing itself.
        QElapsedTimer sinceRedraw;
        const ImportResult r = importFile(*ctx_.dm1, *ctx_.bank, *file_, options, [&](int done, int total) {
            // The first call always draws, the timer not being started yet, and so does the last,
            // so that the gauge ends full. The steps skipped in between still return the cancel
            // flag.
            if (sinceRedraw.isValid() && sinceRedraw.elapsed() < 100 && done < total) {
                return !cancelRequested_;
            }
            sinceRedraw.start();
            // At least 1, even for a total of 0, to keep the busy animation away; the value is
            // capped because QProgressBar ignores one above its maximum.
            Pb_Import->setMaximum(std::max(1, total));
            Pb_Import->setValue(std::min(done, std::max(1, total)));
            // Every other control is disabled meanwhile.
            QCoreApplication::processEvents();
            return !cancelRequested_;
        });
        QString summary = r.summaryLine();
        for (const QString& note : r.notes) {
            summary += QStringLiteral("\n• ") + note;
        }
        Ed_Summary->setPlainText(summary);
        setImporting(false);
        // Lists the folder just made, if there was one, and selects the one that received the
        // accounts, ready for another import into it.
        fillFolders(r.folder);
        // Worked out again because the folders may have changed with this import.
        Ed_NewFolder->setText(defaultFolderName(*ctx_.dm1, file_->path));
        ctx_.dialogs.information(this, r.summaryLine());
        return;
    } catch (const ImportCancelled&) {
        Pb_Import->setValue(0);
        Ed_Summary->setPlainText(QStringLiteral("Import interrompu : rien n'a été écrit."));
        setImporting(false);
        return;
    } catch (const LegacyError& e) {
        failure = e.text();
    } catch (const DbError& e) {
        failure = e.text();
        // The detail goes to the log only; the user sees the short text.
        if (!e.detail().isEmpty()) {
            ctx_.log.trace(QStringLiteral("LegacyImport : ") + e.detail());
        }
    } catch (const std::bad_alloc&) {
        failure = QStringLiteral("La mémoire manque pour cet import.");
    }
    // Shared end of the three failures above; success and cancellation have already returned.
    Pb_Import->setValue(0);
    const QString text = QStringLiteral("L'import a échoué, rien n'a été écrit : %1").arg(failure);
    Ed_Summary->setPlainText(text);
    setImporting(false);
    ctx_.dialogs.error(this, text);
}

// Only raises the flag: the import stops when the callback next returns it.
void TLegacyImport::Btn_CancelClick() {
    if (importing_) {
        cancelRequested_ = true;
    }
}

// Called in pairs around an import, since the override cursor set by true is taken off by false.
// The flag is cleared both times, so a late click on Annuler can't stop the next import.
void TLegacyImport::setImporting(bool on) {
    importing_ = on;
    cancelRequested_ = false;
    for (QWidget* w : std::initializer_list<QWidget*>{Ed_FileName, Btn_Browse, Grid_Accounts, Rb_NewFolder,
                                                       Ed_NewFolder, Rb_ExistingFolder, Cb_Folder, Btn_Close}) {
        // On the way back this enables the whole list, even the fields of the target not chosen;
        // updateState, called last, disables those again.
        w->setEnabled(!on);
    }
    if (on) {
        Ed_Summary->setPlainText(QStringLiteral("Import en cours..."));
        Btn_Cancel->setFocus();
        QApplication::setOverrideCursor(Qt::BusyCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
    updateState();
}

// Safe to call at any moment, as it works only from the fields and the controls. It runs after
// each tick, each change of name or target, each file and each start or end of an import.
void TLegacyImport::updateState() {
    const bool any = !chosenAccounts().empty();
    Btn_Import->setEnabled(!importing_ && file_ && any);
    Btn_Cancel->setEnabled(importing_);
    // During an import these controls stay as setImporting left them; enabling them here would let
    // the user change the target midway.
    if (!importing_) {
        Ed_NewFolder->setEnabled(Rb_NewFolder->isChecked());
        Cb_Folder->setEnabled(Rb_ExistingFolder->isChecked());
        Rb_ExistingFolder->setEnabled(!folderIds_.empty());
        showLateOccurrences();
    }
    // Outside the test because setImporting doesn't list these two: here is where they are
    // disabled and enabled again.
    Rb_LateSkip->setEnabled(!importing_);
    Rb_LateBook->setEnabled(!importing_);
}

void TLegacyImport::closeEvent(QCloseEvent* event) {
    // Closing during an import stops it; the window closes once nothing is being written.
    if (importing_) {
        cancelRequested_ = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape calls this without going through closeEvent, so the same guard is needed here.
void TLegacyImport::reject() {
    if (importing_) {
        cancelRequested_ = true;
        return;
    }
    QDialog::reject();
}

// A database that can't be opened gives Failure. Once the window has been shown and closed the
// result is Success, even if nothing was imported or an import failed: the window has already told
// the user.
int runLegacyImportWindow(const AppPaths& paths, Dialogs& dialogs) {
    try {
        Core core(paths);
        // Counts the refusals so far. Refusals 0, 1 and 2 each ask for a password, the last two
        // saying that the previous one was not accepted; a fourth refusal ends in the error box.
        for (int refusals = 0;; ++refusals) {
            try {
                openForImport(core);
                break;
            } catch (const DbError& e) {
                // A server whose password libpq's file does not hold: typed here, kept for this run only.
                if (core.dbIni.isServer() && isPasswordRefusal(e) && refusals < 3) {
                    const ServerSettings s = core.dbIni.serverSettings();
                    const std::optional<QString> typed = dialogs.askSecret(
                        nullptr, QStringLiteral("Connexion au serveur"),
                        (refusals > 0 ? QStringLiteral("Le mot de passe n'a pas été accepté.\n") : QString()) +
                            QStringLiteral("Mot de passe de %1 sur le serveur %2 (base %3) :")
                                .arg(s.user, s.host, s.database));
                    if (typed) {
                        // Kept in core, which the next turn passes to openForImport again.
                        core.serverPassword = *typed;
                        continue;
                    }
                }
                // Reached for other database errors, after too many refusals, or when the user
                // cancels the password box.
                dialogs.error(nullptr, e.text(), e.detail());
                return Failure;
            }
        }
        // Declared before the window, which keeps a reference to it.
        WindowContext ctx = makeWindowContext(core, dialogs);
        TLegacyImport window(ctx);
        window.exec();
        return Success;
    } catch (const DbError& e) {
        dialogs.error(nullptr, e.text(), e.detail());
    }
    return Failure;
}
