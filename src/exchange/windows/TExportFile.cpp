// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exchange/windows/TExportFile.h"

#include "exchange/Exchange.h"
#include "exchange/TextCodec.h"
#include "exchange/windows/ExchangeFlow.h"
#include "exchange/windows/SeparatorField.h"
#include "ui/TextLookup.h"
#include "ui/windows/DialogButtons.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/GuardedCommand.h"
#include "ui/windows/PrepareWindow.h"
#include "ui/windows/WindowContext.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace {

// Runs the text export dialog and the two export commands. The dialog keeps the field labels in
// two lists, available and to export, and those lists are its only record of the choice: buttons,
// double clicks and a loaded script move labels between them, and exportLabels reads the result
// back for saving a script or exporting. Each handler that changes the lists restores a current
// row and ends in updateButtons, because the buttons depend on that row. Both exports pass the
// account and the ledger filter to ExchangeFlow::runExport; the QIF one does so without the
// dialog.
QString text(const char* key, const QString& def) {
    return textLookup(QStringLiteral("ExportFile"), QLatin1String(key), def);
}

// Keeps a row current whenever the list has one. After row 3 of four is taken out, three rows
// remain and clamp(3, 0, 2) gives 2, the new last row. The empty list leaves first, as clamp is
// undefined when its upper bound, here -1, is below the lower one.
void selectRow(QListWidget* list, int row) {
    if (list->count() == 0) {
        list->setCurrentRow(-1);
        return;
    }
    list->setCurrentRow(std::clamp(row, 0, list->count() - 1));
}

} // namespace

TExportFile::TExportFile(WindowContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("TExportFile"));
    auto* lay = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(text("DBFields", QStringLiteral("Liste des champs disponibles")), this), 0, 0);
    grid->addWidget(new QLabel(text("ExportFields", QStringLiteral("Liste des champs à exporter")), this), 0, 2);
    ListBox_DBFields = new QListWidget(this);
    ListBox_DBFields->setObjectName(QStringLiteral("ListBox_DBFields"));
    ListBox_ExportFields = new QListWidget(this);
    ListBox_ExportFields->setObjectName(QStringLiteral("ListBox_ExportFields"));
    // Both lists must stay unsorted: the order of the rows is the order of the export, and move()
    // relies on an item staying where it is inserted.
    ListBox_DBFields->setSortingEnabled(false);
    ListBox_ExportFields->setSortingEnabled(false);
    grid->addWidget(ListBox_DBFields, 1, 0);
    grid->addWidget(ListBox_ExportFields, 1, 2);

    auto* moves = new QVBoxLayout;
    auto button = [this](const char* name, const QString& caption, const QString& tip) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        // Push buttons in a QDialog are auto-default, so a focused one would take the Enter key;
        // it is kept for Ok here.
        b->setAutoDefault(false);
        return b;
    };
    Btn_Add_ExportField = button("Btn_Add_ExportField", QStringLiteral("&Ajouter >>"),
                                 QStringLiteral("Ajouter le champ à la liste des champs à exporter"));
    Btn_Del_ExportField = button("Btn_Del_ExportField", QStringLiteral("<< &Retirer"),
                                 QStringLiteral("Retirer le champ de la liste des champs à exporter"));
    Btn_TopField = button("Btn_TopField", QStringLiteral("Monter"), QStringLiteral("Monter le champ d'un rang"));
    Btn_BottomField =
        button("Btn_BottomField", QStringLiteral("Descendre"), QStringLiteral("Descendre le champ d'un rang"));
    moves->addStretch();
    for (QPushButton* b : {Btn_Add_ExportField, Btn_Del_ExportField, Btn_TopField, Btn_BottomField}) {
        moves->addWidget(b);
    }
    moves->addStretch();
    grid->addLayout(moves, 1, 1);
    lay->addLayout(grid);

    sep_ = new SeparatorField(this);
    lay->addLayout(sep_->layout());

    auto* bottom = new QHBoxLayout;
    Btn_Open = button("Btn_Open", QStringLiteral("&Charger..."), QStringLiteral("Charger un script d'exportation"));
    Btn_Save = button("Btn_Save", QStringLiteral("&Sauvegarder..."),
                      QStringLiteral("Sauvegarder le script d'exportation"));
    bottom->addWidget(Btn_Open);
    bottom->addWidget(Btn_Save);
    // Sets Btn_Ok and Btn_Cancel, which are null until now; the connections below and
    // updateButtons use both pointers.
    addOkCancelButtons(bottom, this, EnterKey::PressesOk, Btn_Ok, Btn_Cancel);
    lay->addLayout(bottom);

    // Every label starts on the export side and the available list starts empty, so pressing Ok at
    // once exports all the fields in the order of fieldLabels.
    for (const QString& l : Exchange::fieldLabels()) {
        ListBox_ExportFields->addItem(l);
    }
    selectRow(ListBox_ExportFields, 0);

    connect(Btn_Add_ExportField, &QPushButton::clicked, this, &TExportFile::Btn_Add_ExportFieldClick);
    connect(Btn_Del_ExportField, &QPushButton::clicked, this, &TExportFile::Btn_Del_ExportFieldClick);
    // A double click also makes its item current, so the button handlers, which look at the
    // current row and not at the clicked item, serve here too.
    connect(ListBox_DBFields, &QListWidget::itemDoubleClicked, this, &TExportFile::Btn_Add_ExportFieldClick);
    connect(ListBox_ExportFields, &QListWidget::itemDoubleClicked, this, &TExportFile::Btn_Del_ExportFieldClick);
    connect(Btn_TopField, &QPushButton::clicked, this, &TExportFile::Btn_TopFieldClick);
    connect(Btn_BottomField, &QPushButton::clicked, this, &TExportFile::Btn_BottomFieldClick);
    connect(Btn_Open, &QPushButton::clicked, this, &TExportFile::Btn_OpenClick);
    connect(Btn_Save, &QPushButton::clicked, this, &TExportFile::Btn_SaveClick);
    connect(Btn_Ok, &QPushButton::clicked, this, &TExportFile::Btn_OkClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListBox_DBFields, &QListWidget::currentRowChanged, this, &TExportFile::updateButtons);
    connect(ListBox_ExportFields, &QListWidget::currentRowChanged, this, &TExportFile::updateButtons);
    // The first row was selected before the signals were connected, so the buttons have to be set
    // once by hand.
    updateButtons();
    prepareWindow(ctx_, this, text("Caption", QStringLiteral("  Exportation au format texte")));
    resize(520, 380);
}

// Reads the labels from top to bottom; a saved script and the exported file both take their field
// order from here.
QStringList TExportFile::exportLabels() const {
    QStringList out;
    for (int i = 0; i < ListBox_ExportFields->count(); ++i) {
        out << ListBox_ExportFields->item(i)->text();
    }
    return out;
}

QString TExportFile::separator() const { return sep_->separator(); }

// Derives every button from the current rows. As selectRow leaves no filled list without a current
// row, `exporting` amounts to having at least one field to export.
void TExportFile::updateButtons() {
    Btn_Add_ExportField->setEnabled(ListBox_DBFields->count() > 0 && ListBox_DBFields->currentRow() >= 0);
    const bool exporting = ListBox_ExportFields->count() > 0 && ListBox_ExportFields->currentRow() >= 0;
    Btn_Del_ExportField->setEnabled(exporting);
    Btn_Ok->setEnabled(exporting);
    Btn_Save->setEnabled(exporting);
    Btn_TopField->setEnabled(exporting && ListBox_ExportFields->currentRow() > 0);
    // The last row cannot go down: with seven labels, row 6 fails 6 < 6.
    Btn_BottomField->setEnabled(exporting && ListBox_ExportFields->currentRow() < ListBox_ExportFields->count() - 1);
}

void TExportFile::Btn_Add_ExportFieldClick() {
    const int row = ListBox_DBFields->currentRow();
    if (row < 0) {
        return;
    }
    // takeItem hands over ownership and addItem takes it, so the same item changes lists and
    // nothing is to be deleted.
    ListBox_ExportFields->addItem(ListBox_DBFields->takeItem(row));
    selectRow(ListBox_ExportFields, ListBox_ExportFields->count() - 1);
    // The same number now names the label that followed the one taken, so repeated clicks walk
    // down the list.
    selectRow(ListBox_DBFields, row);
    updateButtons();
}

void TExportFile::Btn_Del_ExportFieldClick() {
    const int row = ListBox_ExportFields->currentRow();
    if (row < 0) {
        return;
    }
    // A removed label goes to the end of the available list, not back to its place in fieldLabels.
    ListBox_DBFields->addItem(ListBox_ExportFields->takeItem(row));
    selectRow(ListBox_DBFields, 0);
    selectRow(ListBox_ExportFields, row);
    updateButtons();
}

// Moves the current label by delta rows and does nothing past either end, or when no row is
// current.
void TExportFile::move(int delta) {
    const int row = ListBox_ExportFields->currentRow();
    const int to = row + delta;
    if (row < 0 || to < 0 || to >= ListBox_ExportFields->count()) {
        return;
    }
    QListWidgetItem* item = ListBox_ExportFields->takeItem(row);
    // The target is right in both directions, although the removal shifts rows: in A B C D, moving
    // B from row 1 to 2 leaves A C D, and inserting at 2 gives A C B D.
    ListBox_ExportFields->insertItem(to, item);
    // Taking the item out made another row current; without this, a second click would move a
    // different label.
    selectRow(ListBox_ExportFields, to);
    updateButtons();
}

void TExportFile::Btn_TopFieldClick() { move(-1); }
void TExportFile::Btn_BottomFieldClick() { move(+1); }

// Writes the script as one label per line, in Windows-1252 with CRLF ends; the separator is not
// part of it.
void TExportFile::Btn_SaveClick() {
    const QString exportDir = ctx_.paths.exportDir();
    QString path = ctx_.dialogs.saveFile(this, QStringLiteral("Sauvegarder le script d'exportation"),
                                         exportDir + QStringLiteral("*.xpt"),
                                         QStringLiteral("Script d'exportation (*.xpt)"));
    if (path.isEmpty()) {
        return;
    }
    path = ExchangeFlow::withExtension(path, QStringLiteral("xpt"));
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing script as
    // it was.
    QSaveFile f(path);
    QByteArray bytes;
    for (const QString& l : exportLabels()) {
        bytes += TextCodec::encodeWindows1252(l) + "\r\n";
    }
    // The tests stop at the first failure: a file that did not open is not written, and a short
    // write is never committed.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        ctx_.dialogs.error(this, QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(path, f.errorString()));
    }
}

void TExportFile::Btn_OpenClick() {
    const QString path = ctx_.dialogs.openFile(this, QStringLiteral("Charger un script d'exportation"),
                                               ctx_.paths.exportDir(),
                                               QStringLiteral("Script d'exportation (*.xpt)"));
    if (path.isEmpty()) {
        return;
    }
    QStringList lines;
    // The lists are still untouched here, so a failed read keeps the user's current choice.
    if (!runGuarded(ctx_.dialogs, this, [&] { lines = TextCodec::readLines(path); })) {
        return;
    }
    // Only the seven labels can be exported; other lines of a script name nothing, and a label named
    // twice is exported once.
    QStringList chosen;
    for (const QString& l : lines) {
        // Spaces around a label are dropped, but its case must match exactly.
        const QString t = l.trimmed();
        if (Exchange::fieldLabels().contains(t) && !chosen.contains(t)) {
            chosen << t;
        }
    }
    ListBox_ExportFields->clear();
    ListBox_DBFields->clear();
    ListBox_ExportFields->addItems(chosen);
    // Labels that the script does not name become available, so each label ends up in exactly one
    // list. A script without a known label leaves the export list empty, with Ok and Save
    // disabled.
    for (const QString& l : Exchange::fieldLabels()) {
        if (!chosen.contains(l)) {
            ListBox_DBFields->addItem(l);
        }
    }
    selectRow(ListBox_ExportFields, 0);
    selectRow(ListBox_DBFields, 0);
    updateButtons();
}

void TExportFile::Btn_OkClick() {
    QString path = ctx_.dialogs.saveFile(this, QStringLiteral("Exportation au format texte"),
                                         ctx_.paths.exportDir() + QStringLiteral("*.txt"),
                                         QStringLiteral("Fichier texte (TXT) (*.txt);;Fichier texte (CSV) (*.csv)"));
    if (path.isEmpty()) {
        return;
    }
    path = ExchangeFlow::withExtension(path, QStringLiteral("txt"));
    const QStringList labels = exportLabels();
    const QString sep = separator();
    const qint64 account = ctx_.session.accountId();
    // The filter is copied before the export starts, which then works on this copy and not on the
    // session's own.
    const OperationCriteria criteria = ctx_.session.ledgerFilter;
    const auto r = ExchangeFlow::runExport(ctx_, this, [&](const Exchange::Progress& progress) {
        return Exchange::ExportOperationsText(ctx_.db, account, criteria, labels, sep, path, progress);
    });
    // Without a result the dialog stays open with its lists intact, ready for another try.
    if (!r) {
        return;
    }
    ctx_.dialogs.information(this, Exchange::exportMessage(*r));
    accept();
}

// The exec result is not needed, since the dialog exports by itself before it accepts.
void ExportOperationsTextCommand(WindowContext& ctx, QWidget* parent) {
    TExportFile w(ctx, parent);
    w.exec();
}

// Exports to QIF with no field list or separator to choose, so a file name is all it asks for.
void ExportOperationsQifCommand(WindowContext& ctx, QWidget* parent) {
    QString path = ctx.dialogs.saveFile(parent, QStringLiteral("Exportation au format Qif"),
                                        ctx.paths.root + QStringLiteral("*.qif"),
                                        QStringLiteral("Exportation au format Qif (*.qif)"));
    if (path.isEmpty()) {
        return;
    }
    path = ExchangeFlow::withExtension(path, QStringLiteral("qif"));
    const qint64 account = ctx.session.accountId();
    const OperationCriteria criteria = ctx.session.ledgerFilter;
    const auto r = ExchangeFlow::runExport(ctx, parent, [&](const Exchange::Progress& progress) {
        return Exchange::ExportOperationsQif(ctx.db, account, criteria, path, progress);
    });
    if (r) {
        ctx.dialogs.information(parent, Exchange::exportMessage(*r));
    }
}
