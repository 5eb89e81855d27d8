// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exchange/windows/TImportFile.h"

#include "exchange/Exchange.h"
#include "exchange/Fields.h"
#include "exchange/TextCodec.h"
#include "exchange/QifStatement.h"
#include "exchange/StatementFormats.h"
#include "exchange/windows/TImportStatement.h"
#include "exchange/windows/SeparatorField.h"
#include "ui/TextLookup.h"
#include "ui/windows/DialogButtons.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/GuardedCommand.h"
#include "ui/windows/PrepareWindow.h"
#include "ui/windows/WindowContext.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringListModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Imports operations from a text file through a two-page dialog, or from a QIF file without it. On
// page 1 each separator change rebuilds lines_ from the untouched fileLines_ and refreshes both
// previews. Next splits the first line as the header, links columns named like a field, and opens
// page 2, where link and unlink move names between the pick lists and LinkList. The links exist
// only as "label = column" texts, which Ok passes to the planner. Both imports end in previewFile,
// which settles the date order, prepares a plan and hands it to previewAndBook; an empty optional
// means nothing came of it.
QString text(const char* key, const QString& def) {
    return textLookup(QStringLiteral("ImportFile"), QLatin1String(key), def);
}

} // namespace

// The formatted preview: a number cell, then the fields of each line split by the separator. Lines are
// split as they are drawn, so that a large file costs nothing until it is scrolled.
class ImportPreviewModel : public QAbstractTableModel {
public:
    explicit ImportPreviewModel(QObject* parent) : QAbstractTableModel(parent) {}

    // Keeps a pointer to the caller's list and not a copy, so the list must outlive its use here,
    // and any change to it calls for a new reset before the view draws again.
    void reset(const QStringList* lines, const QString& separator) {
        beginResetModel();
        lines_ = lines;
        separator_ = separator;
        // The cached fields were split from the old lines with the old separator, so they must not
        // be served again.
        cachedRow_ = -1;
        // The columns are those of the header and of the first lines; a grid of more would be unreadable.
        columns_ = 0;
        // Only the first 200 lines are split here, to keep a reset quick on a large file. A later
        // line with more fields shows just those that fit the columns found.
        for (qsizetype i = 0; i < std::min<qsizetype>(lines->size(), 200); ++i) {
            columns_ = std::max(columns_, static_cast<int>(Fields::split(lines->at(i), separator).size()));
        }
        columns_ = std::min(columns_, Fields::maxFields);
        endResetModel();
    }

    // Until the first reset there is no list, and the grid is empty.
    int rowCount(const QModelIndex& = {}) const override { return lines_ ? static_cast<int>(lines_->size()) : 0; }
    // One column more than the fields, for the line number in column 0.
    int columnCount(const QModelIndex& = {}) const override { return lines_ ? columns_ + 1 : 0; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) {
            return {};
        }
        const int row = index.row();
        if (role == Qt::BackgroundRole) {
            // The header line and the number column share one grey; the other cells have a light
            // tint.
            return QBrush(row == 0 || index.column() == 0 ? QColor(0xE6, 0xE6, 0xE6) : QColor(0xF2, 0xFF, 0xFF));
        }
        if (role != Qt::DisplayRole) {
            return {};
        }
        if (index.column() == 0) {
            // The number is padded to four digits: row 7 shows " 0007". Row 0 is the header, so
            // row n is the nth record.
            return QStringLiteral(" %1").arg(row, 4, 10, QLatin1Char('0'));
        }
        // A view asks for a line cell by cell, so the last split line is kept and a row of ten
        // fields is split once, not ten times. The cache is mutable because data() is const.
        if (cachedRow_ != row) {
            cachedFields_ = Fields::split(lines_->at(row), separator_);
            cachedRow_ = row;
        }
        // Column 1 shows field 0. A line shorter than the widest one gives blank cells at its end.
        const int f = index.column() - 1;
        return f < cachedFields_.size() ? cachedFields_[f] : QString();
    }
    QVariant headerData(int, Qt::Orientation, int) const override { return {}; }

private:
    const QStringList* lines_ = nullptr;
    QString separator_;
    int columns_ = 0;
    mutable int cachedRow_ = -1;
    mutable QStringList cachedFields_;
};

// Keeps the lines as read in fileLines_ and builds both pages at once; page 2 gets its lists
// filled only when Next is pressed.
TImportFile::TImportFile(WindowContext& ctx, const QString& path, const QStringList& fileLines, QWidget* parent)
    : QDialog(parent), ctx_(ctx), path_(path), fileLines_(fileLines) {
    setObjectName(QStringLiteral("TImportFile"));
    auto* lay = new QVBoxLayout(this);
    Lab_Page = new QLabel(this);
    Lab_Page->setObjectName(QStringLiteral("Lab_Page"));
    Lab_Page->setWordWrap(true);
    lay->addWidget(Lab_Page);

    PageControl = new QStackedWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    lay->addWidget(PageControl, 1);

    // ---- page 1
    auto* page1 = new QWidget(PageControl);
    page1->setObjectName(QStringLiteral("TabSheet1"));
    auto* p1 = new QVBoxLayout(page1);
    sep_ = new SeparatorField(page1);
    p1->addLayout(sep_->layout());
    Lab_ImportFile = new QLabel(page1);
    Lab_ImportFile->setObjectName(QStringLiteral("Lab_ImportFile"));
    p1->addWidget(Lab_ImportFile);
    Grid_ImportFile = new QTableView(page1);
    Grid_ImportFile->setObjectName(QStringLiteral("Grid_ImportFile"));
    // setModel does not take ownership, so the dialog is made the parent of this model, as of raw_
    // below.
    preview_ = new ImportPreviewModel(this);
    Grid_ImportFile->setModel(preview_);
    Grid_ImportFile->horizontalHeader()->hide();
    Grid_ImportFile->verticalHeader()->hide();
    Grid_ImportFile->horizontalHeader()->setDefaultSectionSize(100);
    Grid_ImportFile->verticalHeader()->setDefaultSectionSize(22);
    Grid_ImportFile->setEditTriggers(QAbstractItemView::NoEditTriggers);
    p1->addWidget(Grid_ImportFile, 2);
    Lab_FormatFile = new QLabel(page1);
    Lab_FormatFile->setObjectName(QStringLiteral("Lab_FormatFile"));
    p1->addWidget(Lab_FormatFile);
    List_ImportFile = new QListView(page1);
    List_ImportFile->setObjectName(QStringLiteral("List_ImportFile"));
    // Spares the view from measuring every line of a large file.
    List_ImportFile->setUniformItemSizes(true);
    List_ImportFile->setEditTriggers(QAbstractItemView::NoEditTriggers);
    raw_ = new QStringListModel(this);
    List_ImportFile->setModel(raw_);
    p1->addWidget(List_ImportFile, 1);
    PageControl->addWidget(page1);

    // ---- page 2
    auto* page2 = new QWidget(PageControl);
    page2->setObjectName(QStringLiteral("TabSheet2"));
    auto* p2 = new QGridLayout(page2);
    p2->addWidget(new QLabel(text("DestinationFieldlist", QStringLiteral("Liste des champs disponibles")), page2), 0, 0);
    p2->addWidget(new QLabel(text("SourceFieldlist", QStringLiteral("Liste des colonnes à importer")), page2), 0, 2);
    DestinationFieldlist = new QListWidget(page2);
    DestinationFieldlist->setObjectName(QStringLiteral("DestinationFieldlist"));
    SourceFieldlist = new QListWidget(page2);
    SourceFieldlist->setObjectName(QStringLiteral("SourceFieldlist"));
    // Sorted, so a column given back by unlink returns to its alphabetical place. The rows
    // therefore do not follow the order of the columns in the file.
    SourceFieldlist->setSortingEnabled(true);
    p2->addWidget(DestinationFieldlist, 1, 0);
    p2->addWidget(SourceFieldlist, 1, 2);
    auto* mid = new QVBoxLayout;
    auto button = [this](QWidget* parent, const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, parent);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    Btn_Add = button(page2, "Btn_Add", QStringLiteral("<< Lier >>"));
    mid->addStretch();
    mid->addWidget(Btn_Add);
    mid->addStretch();
    p2->addLayout(mid, 1, 1);
    p2->addWidget(new QLabel(text("LinkList", QStringLiteral("Liste des champs liés pour l'importation")), page2), 2, 0,
                  1, 3);
    LinkList = new QListWidget(page2);
    LinkList->setObjectName(QStringLiteral("LinkList"));
    LinkList->setFixedHeight(95);
    p2->addWidget(LinkList, 3, 0, 1, 3);
    auto* linkButtons = new QHBoxLayout;
    Btn_Delete = button(page2, "Btn_Delete", QStringLiteral("Supprimer"));
    Btn_DeleteAll = button(page2, "Btn_DeleteAll", QStringLiteral("Effacer"));
    linkButtons->addStretch();
    linkButtons->addWidget(Btn_Delete);
    linkButtons->addWidget(Btn_DeleteAll);
    p2->addLayout(linkButtons, 4, 0, 1, 3);
    PageControl->addWidget(page2);

    auto* bottom = new QHBoxLayout;
    Btn_Prior = button(this, "Btn_Prior", QStringLiteral(" Précédent"));
    Btn_Next = button(this, "Btn_Next", QStringLiteral("Suivant"));
    bottom->addWidget(Btn_Prior);
    bottom->addWidget(Btn_Next);
    // Sets Btn_Ok and Btn_Cancel, which the connections and updateButtons need.
    addOkCancelButtons(bottom, this, EnterKey::LeftToWindow, Btn_Ok, Btn_Cancel);
    lay->addLayout(bottom);

    connect(sep_, &SeparatorField::separatorChanged, this, &TImportFile::separatorChanged);
    connect(Btn_Next, &QPushButton::clicked, this, &TImportFile::Btn_NextClick);
    connect(Btn_Prior, &QPushButton::clicked, this, &TImportFile::Btn_PriorClick);
    connect(Btn_Add, &QPushButton::clicked, this, &TImportFile::Btn_AddClick);
    connect(Btn_Delete, &QPushButton::clicked, this, &TImportFile::Btn_DeleteClick);
    connect(Btn_DeleteAll, &QPushButton::clicked, this, &TImportFile::Btn_DeleteAllClick);
    connect(Btn_Ok, &QPushButton::clicked, this, &TImportFile::Btn_OkClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Add, Delete and Ok depend on the current rows of these three lists.
    for (QListWidget* l : {DestinationFieldlist, SourceFieldlist, LinkList}) {
        connect(l, &QListWidget::currentRowChanged, this, &TImportFile::updateButtons);
    }

    Lab_FormatFile->setText(text("FormatFile", QStringLiteral("Aperçu du fichier texte (%1)")).arg(path_));
    // The first preview is asked for by hand, since no separator change has been signalled yet. It
    // ends in updateButtons, so every widget and button must exist by now.
    separatorChanged();
    showPage(0);
    prepareWindow(ctx_, this, text("Caption", QStringLiteral("  Importation d'un fichier texte")));
    resize(760, 560);
}

TImportFile::~TImportFile() = default;

QString TImportFile::separator() const { return sep_->separator(); }

int TImportFile::page() const { return PageControl->currentIndex(); }

// Gives the links in the order they were made, as the "label = column" texts that planText
// receives.
QStringList TImportFile::links() const {
    QStringList out;
    for (int i = 0; i < LinkList->count(); ++i) {
        out << LinkList->item(i)->text();
    }
    return out;
}

void TImportFile::separatorChanged() {
    // Starts again from the lines as read: how broken lines are joined depends on the separator,
    // so lines_ joined for one separator is no base for another.
    lines_ = Fields::rejoinBrokenLines(fileLines_, separator());
    // The model looks into lines_ itself, so it has to be reset after each assignment to it.
    preview_->reset(&lines_, separator());
    raw_->setStringList(lines_);
    // The first line is the header and does not count: 11 lines are 10 records. An empty file
    // gives 0 and not -1.
    const qsizetype records = std::max<qsizetype>(0, lines_.size() - 1);
    Lab_ImportFile->setText(
        (records > 1 ? text("ImportFile", QStringLiteral("Aperçu du fichier formaté avec le séparateur sélectionné "
                                                         "(%1 Enregistrements)"))
                     : text("ImportFileOne", QStringLiteral("Aperçu du fichier formaté avec le séparateur "
                                                            "sélectionné (%1 Enregistrement)")))
            .arg(records));
    // Column 0 does not exist before the model has its lines, so its width is set after the reset.
    Grid_ImportFile->setColumnWidth(0, 50);
    updateButtons();
}

void TImportFile::showPage(int page) {
    PageControl->setCurrentIndex(page);
    Lab_Page->setText(page == 0
                          ? text("Page1", QStringLiteral("Cette étape vous permet de choisir les séparateurs contenus dans vos "
                                                         "données. Vous pouvez voir les changements sur votre texte dans "
                                                         "l'aperçu ci-dessous."))
                          : text("Page2", QStringLiteral("Cette étape vous permet de lier les colonnes du fichier texte à "
                                                         "importer aux champs disponibles dans le logiciel. "
                                                         "Cliquez sur le bouton [Ok] pour lancer l'importation.")));
    // The buttons depend on the page, so they are set after the switch.
    updateButtons();
}

// Next works on page 1 with at least one line, Ok on page 2 with a current link. An empty LinkList
// has no current row, so nothing can be imported without a link.
void TImportFile::updateButtons() {
    const bool first = page() == 0;
    Btn_Next->setEnabled(first && !lines_.isEmpty());
    Btn_Prior->setEnabled(!first);
    Btn_Ok->setEnabled(!first && LinkList->currentRow() >= 0);
    Btn_Add->setEnabled(DestinationFieldlist->currentRow() >= 0 && SourceFieldlist->currentRow() >= 0);
    Btn_Delete->setEnabled(LinkList->currentRow() >= 0);
    Btn_DeleteAll->setEnabled(LinkList->count() > 0);
}

// Records the link, then takes both names out of the pick lists so that neither is offered again.
// unlink reverses this.
void TImportFile::link(const QString& label, const QString& column) {
    LinkList->addItem(label + QStringLiteral(" = ") + column);
    const auto labels = DestinationFieldlist->findItems(label, Qt::MatchExactly);
    if (!labels.isEmpty()) {
        // takeItem gives the item up to the caller, so it must be deleted here.
        delete DestinationFieldlist->takeItem(DestinationFieldlist->row(labels.first()));
    }
    // Columns are matched with their case, so "Date" does not remove "DATE". When two columns have
    // the same name, one entry goes and the other stays on offer.
    const auto columns = SourceFieldlist->findItems(column, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (!columns.isEmpty()) {
        delete SourceFieldlist->takeItem(SourceFieldlist->row(columns.first()));
    }
}

void TImportFile::Btn_NextClick() {
    if (lines_.isEmpty()) {
        return;
    }
    // Each passage from page 1 starts afresh, as another separator may have changed the columns;
    // links made earlier are dropped.
    DestinationFieldlist->clear();
    SourceFieldlist->clear();
    LinkList->clear();
    QStringList header = Fields::split(lines_.first(), separator());
    // The same limit as in the preview; columns beyond it cannot be linked.
    header = header.mid(0, Fields::maxFields);
    SourceFieldlist->addItems(header);
    DestinationFieldlist->addItems(Exchange::fieldLabels());
    for (const QString& column : header) {
        for (int i = 0; i < DestinationFieldlist->count(); ++i) {
            const QString label = DestinationFieldlist->item(i)->text();
            // Case is ignored when pairing, but the link keeps the column's own spelling.
            if (label.compare(column, Qt::CaseInsensitive) == 0) {
                link(label, column);
                // link has just removed this label, so the row numbers have moved and the search
                // must stop. A second column of the same name finds the label gone and stays
                // unlinked.
                break;
            }
        }
    }
    for (QListWidget* l : {DestinationFieldlist, SourceFieldlist, LinkList}) {
        // With a first row current in each filled list, Add, Delete and Ok are usable at once.
        l->setCurrentRow(l->count() > 0 ? 0 : -1);
    }
    showPage(1);
}

// Only turns the page; the links remain until Next rebuilds them.
void TImportFile::Btn_PriorClick() { showPage(0); }

void TImportFile::Btn_AddClick() {
    QListWidgetItem* label = DestinationFieldlist->currentItem();
    QListWidgetItem* column = SourceFieldlist->currentItem();
    if (!label || !column) {
        return;
    }
    // text() returns copies, so link may delete both items. The two pointers must not be used
    // after this call.
    link(label->text(), column->text());
    // The new link is the last row; making it current also enables Ok.
    LinkList->setCurrentRow(LinkList->count() - 1);
    updateButtons();
}

// Undoes one link: cuts its text in two and puts each name back in its list. The row must exist.
void TImportFile::unlink(int row) {
    const QString l = LinkList->item(row)->text();
    // Cuts at the first " = ": "A = x = y" gives the label "A" and the column "x = y". A column
    // name may thus contain the sign with its spaces, but a label may not.
    const qsizetype at = l.indexOf(QStringLiteral(" = "));
    SourceFieldlist->addItem(l.mid(at + 3));
    DestinationFieldlist->addItem(l.left(at));
    delete LinkList->takeItem(row);
}

void TImportFile::Btn_DeleteClick() {
    const int row = LinkList->currentRow();
    if (row < 0) {
        return;
    }
    unlink(row);
    updateButtons();
}

void TImportFile::Btn_DeleteAllClick() {
    // An empty list returns before the question is asked.
    if (LinkList->count() == 0 ||
        !ctx_.dialogs.confirm(this, QStringLiteral("Confirmez-vous la suppression de l'ensemble des liaisons ?"))) {
        return;
    }
    while (LinkList->count() > 0) {
        // The rows close up after each removal, so row 0 is always the next link.
        unlink(0);
    }
    updateButtons();
}

// Plans the import from the links and shows it through previewFile. The dialog closes only with a
// result; otherwise it stays on page 2 with its links.
void TImportFile::Btn_OkClick() {
    if (!ctx_.dialogs.confirm(this, QStringLiteral("Confirmez-vous l'importation ?"))) {
        return;
    }
    const QStringList l = links();
    const QString sep = separator();
    // previewFile may call this reader twice, the second time with the order the user chose, so
    // the plan is worked out anew on each call and changes nothing in the dialog.
    const auto r = previewFile(ctx_, this, path_, Statement::Format::Text, [&](Values::DateOrder order, bool* ambiguous) {
        const Exchange::ImportPlan plan = Exchange::planText(lines_, l, sep, order, ctx_.clock.today());
        *ambiguous = plan.dateOrderAmbiguous;
        return Statement::fromPlan(plan, Statement::Format::Text);
    });
    if (r) {
        result_ = r;
        accept();
    }
}

namespace {

// Asks for the file to import and reads its lines; false when cancelled or refused (said to the user).
bool askFile(WindowContext& ctx, QWidget* parent, const QString& title, const QString& dir, const QString& filter,
             QString& path, QStringList& lines) {
    // The path is set even when the read below fails, so callers go by the returned value alone.
    path = ctx.dialogs.openFile(parent, title, dir, filter);
    if (path.isEmpty()) {
        return false;
    }
    return runGuarded(ctx.dialogs, parent, [&] { lines = TextCodec::readLines(path); });
}

} // namespace

std::optional<StatementImport::Result> ImportOperationsTextCommand(WindowContext& ctx, QWidget* parent) {
    QString path;
    QStringList lines;
    if (!askFile(ctx, parent, QStringLiteral("Sélectionnez le fichier texte contenant les opérations à importer"),
                 ctx.paths.exportDir(), QStringLiteral("Fichiers texte (*.txt *.csv *.tab *.asc)"), path, lines)) {
        return std::nullopt;
    }
    TImportFile w(ctx, path, lines, parent);
    // An accepted dialog that imported nothing counts as no import, so a caller that gets a value
    // knows there is something new.
    if (w.exec() != QDialog::Accepted || w.importedCount() == 0) {
        return std::nullopt;
    }
    return w.importResult();
}

std::optional<StatementImport::Result> ImportOperationsQifCommand(WindowContext& ctx, QWidget* parent) {
    QString path;
    QStringList lines;
    if (!askFile(ctx, parent, QStringLiteral("Importation au format Qif"), ctx.paths.root,
                 QStringLiteral("Importation au format Qif (*.qif)"), path, lines)) {
        return std::nullopt;
    }
    // Looked up once, before the reader that may run twice.
    const QSet<QString> known = Exchange::knownSubCategories(*ctx.bank);
    const auto r = previewFile(ctx, parent, path, Statement::Format::Qif, [&](Values::DateOrder order, bool* ambiguous) {
        return Statement::readQifLines(lines, order, {}, known, ambiguous);
    });
    // A result with nothing booked and nothing pointed is reported like a cancelled import.
    if (!r || r->booked + r->pointed == 0) {
        return std::nullopt;
    }
    return r;
}

// The common end of both imports. It reads the file through the given reader, asks about the dates
// if need be, prepares the plan, and stops with a message when there is no line to show.
std::optional<StatementImport::Result> previewFile(WindowContext& ctx, QWidget* parent, const QString& path,
                                                   Statement::Format format, const FileReader& read) {
    // Declared outside the guarded block, which fills it; it stays empty if an exception ends the
    // block early.
    std::optional<StatementImport::Plan> plan;
    const bool ok = runGuarded(ctx.dialogs, parent, [&] {
        bool ambiguous = false;
        Statement::File file = read(Values::DateOrder::Auto, &ambiguous);
        if (ambiguous) {
            const bool dayFirst = ctx.dialogs.confirm(
                parent, QStringLiteral("Les dates du fichier peuvent se lire jour/mois ou mois/jour.{CR}"
                                       "Faut-il les lire jour/mois/année (03/04/2008 : 3 avril 2008) ?{CR}"
                                       "Non : mois/jour/année (03/04/2008 : 4 mars 2008)."));
            // The whole file is read again with the chosen order, replacing the first reading.
            file = read(dayFirst ? Values::DateOrder::DayMonth : Values::DateOrder::MonthDay, &ambiguous);
        }
        // Set after the last reading, since a second one replaces the whole object.
        file.format = format;
        QFile f(path);
        // The raw bytes are passed along with the parsed file; if it cannot be opened at this
        // point, they are empty.
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        plan = StatementImport::prepare(*ctx.bank, std::move(file), path, bytes);
    });
    if (!ok || !plan) {
        return std::nullopt;
    }
    // Counts over all targets, so one target with a line is enough to go on to the preview.
    qint64 lines = 0;
    for (const StatementImport::Target& t : plan->targets) {
        lines += static_cast<qint64>(t.lines.size());
    }
    if (lines == 0) {
        QStringList said = plan->warnings;
        for (const QString& u : Exchange::describe(plan->unreadable)) {
            said << QStringLiteral("Non importée, ") + u;
        }
        // At most 15 reasons are shown, warnings first: with 12 warnings and 9 unreadable lines,
        // the user sees the 12 and the first 3 of the others.
        ctx.dialogs.information(parent, QStringLiteral("Le fichier ne contient aucune opération à importer.") +
                                            (said.isEmpty() ? QString()
                                                            : QStringLiteral("{CR}{CR}") + said.mid(0, 15).join(QStringLiteral("{CR}"))));
        return std::nullopt;
    }
    // The plan is moved out here and must not be used afterwards.
    return previewAndBook(ctx, parent, std::move(*plan), ctx.session.accountId());
}
