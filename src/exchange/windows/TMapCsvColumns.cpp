// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exchange/windows/TMapCsvColumns.h"

#include "exchange/CsvProfiles.h"
#include "exchange/Fields.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/GuardedCommand.h"
#include "ui/windows/PrepareWindow.h"
#include "ui/windows/WindowContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The lines of the file the view shows: enough to see the account lines, the header and a few
// operations.
constexpr int shownLines = 30;
// Each line is cut to this many cells before the columns are counted, so the column boxes offer at
// most 40 columns, and a mapping that points further shows as "(aucune)".
constexpr int shownColumns = 40;

// The label is what the user reads; the character after it is stored as the item's data, and
// showMapping() and separator() work on that data alone. The first entry is also the fallback for
// a separator missing from this list.
const std::pair<const char*, const char*> separators[] = {
    {"Point-virgule", ";"}, {"Virgule", ","}, {"Tabulation", "\t"}, {"Barre verticale", "|"}};

} // namespace

// Builds the controls, chooses the mapping to start from, shows it, and only then connects the
// signals. The order matters: the starting mapping needs lines_ and the filled separator and date
// order boxes, and connecting last keeps the handlers quiet during the first filling.
TMapCsvColumns::TMapCsvColumns(WindowContext& ctx, const QByteArray& bytes, QWidget* parent)
    : QDialog(parent), ctx_(ctx), bytes_(bytes) {
    setObjectName(QStringLiteral("TMapCsvColumns"));
    // The split lines serve the view, the detection of the layout and the shape saved with a
    // profile; refresh() goes back to bytes_ for the real reading.
    lines_ = Statement::csvLines(bytes_);

    Grid_Preview = new QTableWidget(this);
    Grid_Preview->setObjectName(QStringLiteral("Grid_Preview"));
    Grid_Preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_Preview->verticalHeader()->setDefaultSectionSize(22);

    auto combo = [this](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    Cmb_Separator = combo("Cmb_Separator");
    for (const auto& [label, sep] : separators) {
        Cmb_Separator->addItem(QString::fromUtf8(label), QString::fromUtf8(sep));
    }
    Spin_Skip = new QSpinBox(this);
    Spin_Skip->setObjectName(QStringLiteral("Spin_Skip"));
    Spin_Skip->setRange(0, 999);
    Cmb_DateOrder = combo("Cmb_DateOrder");
    // The enum value travels as item data, so the items may be reordered or reworded without
    // changing what mapping() returns.
    Cmb_DateOrder->addItem(QStringLiteral("Trouvé d'après le fichier"), int(Values::DateOrder::Auto));
    Cmb_DateOrder->addItem(QStringLiteral("Jour puis mois (31/01/2024)"), int(Values::DateOrder::DayMonth));
    Cmb_DateOrder->addItem(QStringLiteral("Mois puis jour (01/31/2024)"), int(Values::DateOrder::MonthDay));
    Cmb_Date = combo("Cmb_Date");
    Cmb_ValueDate = combo("Cmb_ValueDate");
    Cmb_Label = combo("Cmb_Label");
    Cmb_Memo = combo("Cmb_Memo");
    Cmb_Amount = combo("Cmb_Amount");
    Cmb_Debit = combo("Cmb_Debit");
    Cmb_Credit = combo("Cmb_Credit");
    Cmb_Category = combo("Cmb_Category");
    Cmb_Reference = combo("Cmb_Reference");

    Chk_CardDate = new QCheckBox(QStringLiteral("Dater un paiement par &carte du jour écrit dans son libellé"), this);
    Chk_CardDate->setObjectName(QStringLiteral("Chk_CardDate"));
    Chk_CardDate->setToolTip(QStringLiteral("« CARTE X7527 15/11 » : l'opération est datée du 15/11, le jour du "
                                            "paiement, plutôt que du jour où la banque l'a passée."));
    Lab_Profile = new QLabel(this);
    Lab_Profile->setObjectName(QStringLiteral("Lab_Profile"));
    Lab_Result = new QLabel(this);
    Lab_Result->setObjectName(QStringLiteral("Lab_Result"));
    Lab_Result->setWordWrap(true);
    Chk_SaveProfile = new QCheckBox(QStringLiteral("&Enregistrer ces colonnes comme profil :"), this);
    Chk_SaveProfile->setObjectName(QStringLiteral("Chk_SaveProfile"));
    Ed_ProfileName = new QLineEdit(this);
    Ed_ProfileName->setObjectName(QStringLiteral("Ed_ProfileName"));
    Ed_ProfileName->setMaxLength(60);
    Btn_Ok = new QPushButton(QStringLiteral(" &Ok"), this);
    Btn_Ok->setObjectName(QStringLiteral("Btn_Ok"));
    Btn_Ok->setDefault(true);
    Btn_Cancel = new QPushButton(QStringLiteral(" &Annuler"), this);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));

    auto* file = new QFormLayout;
    file->addRow(QStringLiteral("&Séparateur :"), Cmb_Separator);
    file->addRow(QStringLiteral("&Lignes avant les opérations :"), Spin_Skip);
    file->addRow(QStringLiteral("&Ordre des dates :"), Cmb_DateOrder);
    file->addRow(Chk_CardDate);
    auto* columns = new QGridLayout;
    const std::pair<const char*, QComboBox*> roles[] = {
        {"&Date :", Cmb_Date},         {"Date de &valeur :", Cmb_ValueDate}, {"L&ibellé :", Cmb_Label},
        {"&Complément :", Cmb_Memo},   {"&Montant :", Cmb_Amount},           {"Dé&bit :", Cmb_Debit},
        {"C&rédit :", Cmb_Credit},     {"Ca&tégorie :", Cmb_Category},       {"Ré&férence :", Cmb_Reference}};
    int i = 0;
    for (const auto& [label, box] : roles) {
        auto* l = new QLabel(QString::fromUtf8(label), this);
        // The buddy makes the label's Alt shortcut move the focus to its box, so the letters
        // marked with & should stay distinct within the window.
        l->setBuddy(box);
        // Five roles fill one pair of grid columns, label then box. "Crédit", at i = 6, goes to
        // row 1, with its label in column 2 and its box in column 3.
        columns->addWidget(l, i % 5, (i / 5) * 2);
        columns->addWidget(box, i % 5, (i / 5) * 2 + 1);
        ++i;
    }
    auto* save = new QHBoxLayout;
    save->addWidget(Chk_SaveProfile);
    save->addWidget(Ed_ProfileName, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Btn_Ok);
    buttons->addWidget(Btn_Cancel);
    auto* top = new QHBoxLayout;
    top->addLayout(file);
    top->addSpacing(16);
    top->addLayout(columns, 1);
    auto* all = new QVBoxLayout(this);
    all->addWidget(Lab_Profile);
    all->addWidget(Grid_Preview, 1);
    all->addLayout(top);
    all->addWidget(Lab_Result);
    all->addLayout(save);
    all->addLayout(buttons);

    // The window opens on the profile saved for files of this shape, else on what the reader found.
    Statement::CsvMapping start;
    // Profiles belong to a folder, so none is looked up without one. The result of the guarded
    // call is not needed: when no profile comes back, proposed_ stays empty and the detected
    // layout below is used.
    if (ctx_.session.hasFolder() && ctx_.obj) {
        runGuarded(ctx_.dialogs, this, [&] {
            if (const auto p = Statement::CsvProfileStore(*ctx_.obj, ctx_.session.folderId()).proposedFor(lines_)) {
                proposed_ = p->name;
                start = p->mapping;
            }
        });
    }
    // Detection runs even when a profile was found, because a profile saved without a separator
    // borrows the detected one.
    const Statement::CsvLayout found = Statement::detectCsvLayout(lines_);
    if (proposed_.isEmpty()) {
        // The separator is copied from the layout itself into the mapping, since showMapping()
        // looks only at the mapping.
        start = found.mapping;
        start.separator = found.separator;
    } else if (start.separator.isEmpty()) {
        start.separator = found.separator;
    }
    // A saved profile takes precedence over a recognised bank, in this text as in the starting
    // mapping.
    Lab_Profile->setText(!proposed_.isEmpty() ? QStringLiteral("Profil proposé pour ce fichier : %1").arg(proposed_)
                         : !found.bank.isEmpty() ? QStringLiteral("Fichier reconnu : export de %1").arg(found.bank)
                                                 : QStringLiteral("Indiquez ce que tient chaque colonne du fichier."));
    Ed_ProfileName->setText(proposed_);
    // Ends with a refresh(), so the result line and the Ok button already match the starting
    // mapping when the window opens.
    showMapping(start);

    for (QComboBox* c : {Cmb_Separator, Cmb_DateOrder, Cmb_Date, Cmb_ValueDate, Cmb_Label, Cmb_Memo, Cmb_Amount,
                         Cmb_Debit, Cmb_Credit, Cmb_Category, Cmb_Reference}) {
        connect(c, &QComboBox::currentIndexChanged, this, [this, c] {
            // Another separator cuts the lines differently, so the view and the names in the
            // column boxes must be rebuilt. The chosen columns are kept by position: "Débit" on
            // column 4 falls back to "(aucune)" if the new cut gives a single column. The loading_
            // test stops showMapping() from calling itself through its own change of this box.
            if (c == Cmb_Separator && !loading_) {
                Statement::CsvMapping m = mapping();
                m.separator = separator();
                showMapping(m);
            }
            refresh();
        });
    }
    connect(Spin_Skip, &QSpinBox::valueChanged, this, &TMapCsvColumns::refresh);
    connect(Chk_CardDate, &QCheckBox::toggled, this, &TMapCsvColumns::refresh);
    connect(Chk_SaveProfile, &QCheckBox::toggled, Ed_ProfileName, &QWidget::setEnabled);
    // The field already holds the proposed profile's name, so saving under that name again takes
    // only a tick of the box.
    Ed_ProfileName->setEnabled(false);
    connect(Btn_Ok, &QPushButton::clicked, this, &TMapCsvColumns::Btn_OkClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    prepareWindow(ctx_, this, QStringLiteral("Colonnes du fichier"));
    resize(900, 600);
}

QString TMapCsvColumns::separator() const { return Cmb_Separator->currentData().toString(); }

// Puts a mapping into the controls, in dependent steps: the separator decides the cut, the cut
// decides how many columns there are, and these fill the boxes before one is selected. loading_
// holds back refresh() meanwhile, which would otherwise read half-filled controls.
void TMapCsvColumns::showMapping(const Statement::CsvMapping& m) {
    loading_ = true;
    const int sepIndex = Cmb_Separator->findData(m.separator);
    // A separator missing from the list selects the first item. The cut below then uses the box's
    // value rather than m.separator, so the view agrees with what mapping() returns.
    Cmb_Separator->setCurrentIndex(sepIndex < 0 ? 0 : sepIndex);
    const QString sep = separator();
    // The view of the first lines, cut into the separator's columns.
    const int rows = std::min<int>(lines_.size(), shownLines);
    // Starting at 1 keeps one column in the view even when the file has no line.
    int columns = 1;
    std::vector<QStringList> cells;
    for (int r = 0; r < rows; ++r) {
        cells.push_back(Fields::split(lines_[r], sep).mid(0, shownColumns));
        // Lines may have different lengths; the longest one shown sets the width, and the shorter
        // ones leave cells without an item.
        columns = std::max<int>(columns, cells.back().size());
    }
    // clear() also removes the header labels, so they are set again after it.
    Grid_Preview->clear();
    Grid_Preview->setRowCount(rows);
    Grid_Preview->setColumnCount(columns);
    QStringList headers;
    for (int c = 0; c < columns; ++c) {
        headers << QStringLiteral("Colonne %1").arg(c + 1);
    }
    Grid_Preview->setHorizontalHeaderLabels(headers);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cells[r].size(); ++c) {
            Grid_Preview->setItem(r, c, new QTableWidgetItem(cells[r][c]));
        }
    }
    // Each column is named by its number and by what the line before the operations (the header, when
    // there is one) or the first operation writes in it.
    const int namedBy = m.skip > 0 ? m.skip - 1 : 0;
    // This first entry shifts the others by one: a box's index is the column number plus one, and
    // index 0 means that no column holds the role.
    QStringList names{QStringLiteral("(aucune)")};
    for (int c = 0; c < columns; ++c) {
        // The skip count can go past the lines shown: with 45 lines skipped, namedBy is 44 and no
        // cell is at hand, so the columns bear their numbers only. value() gives an empty text
        // where the naming line is shorter than the others.
        const QString sample = namedBy < rows ? cells[namedBy].value(c).trimmed().left(30) : QString();
        // The sample is inserted last, so a "%1" written in the file itself is not taken for a
        // place to fill.
        names << (sample.isEmpty() ? QString::number(c + 1) : QStringLiteral("%1 : %2").arg(c + 1).arg(sample));
    }
    const std::pair<QComboBox*, int> boxes[] = {
        {Cmb_Date, m.date},     {Cmb_ValueDate, m.valueDate}, {Cmb_Label, m.label},       {Cmb_Memo, m.memo},
        {Cmb_Amount, m.amount}, {Cmb_Debit, m.debit},         {Cmb_Credit, m.credit},     {Cmb_Category, m.category},
        {Cmb_Reference, m.reference}};
    for (const auto& [box, column] : boxes) {
        box->clear();
        box->addItems(names);
        // With 6 columns, column 2 selects index 3, while -1 or 7 selects "(aucune)".
        box->setCurrentIndex(column >= 0 && column < columns ? column + 1 : 0);
    }
    Spin_Skip->setValue(m.skip);
    // findData() gives -1 for an order that is not listed; the first item, which leaves the order
    // to be found from the file, is then taken.
    Cmb_DateOrder->setCurrentIndex(std::max(0, Cmb_DateOrder->findData(int(m.order))));
    Chk_CardDate->setChecked(m.cardDate);
    // Lowered before the call below, because refresh() returns at once while it is set.
    loading_ = false;
    refresh();
}

// The inverse of showMapping(): everything is read from the controls at the time of the call, so
// no second copy has to be kept in step.
Statement::CsvMapping TMapCsvColumns::mapping() const {
    Statement::CsvMapping m;
    // Undoes the shift made by the "(aucune)" entry: index 3 is column 2, and index 0 gives -1, no
    // column.
    auto column = [](const QComboBox* c) { return c->currentIndex() - 1; };
    m.date = column(Cmb_Date);
    m.valueDate = column(Cmb_ValueDate);
    m.label = column(Cmb_Label);
    m.memo = column(Cmb_Memo);
    m.amount = column(Cmb_Amount);
    m.debit = column(Cmb_Debit);
    m.credit = column(Cmb_Credit);
    m.category = column(Cmb_Category);
    m.reference = column(Cmb_Reference);
    m.skip = Spin_Skip->value();
    m.order = Values::DateOrder(Cmb_DateOrder->currentData().toInt());
    m.cardDate = Chk_CardDate->isChecked();
    m.separator = separator();
    return m;
}

// Tries the current mapping on the whole file and reports the outcome, so the counts go beyond the
// few lines in the view. It runs after each change of a mapping control and decides whether Ok can
// be pressed.
void TMapCsvColumns::refresh() {
    if (loading_) {
        return;
    }
    // The skipped lines are greyed in the view.
    const int skip = Spin_Skip->value();
    for (int r = 0; r < Grid_Preview->rowCount(); ++r) {
        for (int c = 0; c < Grid_Preview->columnCount(); ++c) {
            // Cells past the end of a short line have no item.
            if (QTableWidgetItem* item = Grid_Preview->item(r, c)) {
                item->setForeground(r < skip ? palette().color(QPalette::Disabled, QPalette::Text)
                                             : palette().color(QPalette::Text));
            }
        }
    }
    const Statement::CsvMapping m = mapping();
    // Checked before reading, so that an incomplete choice gets a hint on what to pick instead of
    // a reading error.
    if (!m.usable()) {
        Lab_Result->setText(QStringLiteral("Choisissez au moins la colonne de la date et celle du montant "
                                           "(ou celles du débit et du crédit)."));
        Btn_Ok->setEnabled(false);
        return;
    }
    // What these columns read, as the import will read it.
    try {
        const Statement::File f = Statement::readBankCsv(bytes_, &m);
        qint64 n = 0;
        // The reader may return several accounts for one file; their operations are added up.
        for (const Statement::Account& a : f.accounts) {
            n += qint64(a.lines.size());
        }
        QString text = n == 1 ? QStringLiteral("1 opération lue") : QStringLiteral("%1 opérations lues").arg(n);
        if (!f.unreadable.empty()) {
            const Exchange::Unreadable& u = f.unreadable.front();
            text += f.unreadable.size() == 1 ? QStringLiteral(", 1 ligne illisible (ligne %1 : %2)").arg(u.line).arg(u.reason)
                                             : QStringLiteral(", %1 lignes illisibles (la première, ligne %2 : %3)")
                                                   .arg(f.unreadable.size())
                                                   .arg(u.line)
                                                   .arg(u.reason);
        }
        Lab_Result->setText(text + QLatin1Char('.'));
        // Columns that read without an error but give no operation do not allow Ok either.
        Btn_Ok->setEnabled(n > 0);
    } catch (const Statement::StatementError& e) {
        // Shown in the window rather than in an error box, since this can happen at each change
        // while the user is still choosing.
        Lab_Result->setText(e.text());
        Btn_Ok->setEnabled(false);
    }
}

// Checks the mapping, saves the profile if asked, then closes the window. Each refusal returns
// before accept(), leaving the window open with the user's choices intact. The check is repeated
// here because this method is public and can run without the button.
void TMapCsvColumns::Btn_OkClick() {
    const Statement::CsvMapping m = mapping();
    if (!m.usable()) {
        ctx_.dialogs.error(this, QStringLiteral("Choisissez au moins la colonne de la date et celle du montant "
                                                "(ou celles du débit et du crédit)."));
        return;
    }
    if (Chk_SaveProfile->isChecked()) {
        const QString name = Ed_ProfileName->text().trimmed();
        if (name.isEmpty()) {
            ctx_.dialogs.error(this, QStringLiteral("Donnez un nom au profil."));
            Ed_ProfileName->setFocus();
            return;
        }
        // Only saving needs a folder; with the box unticked, the mapping is accepted without one.
        if (!ctx_.session.hasFolder() || !ctx_.obj) {
            ctx_.dialogs.error(this, QStringLiteral("Un profil s'enregistre dans un dossier : ouvrez-en un d'abord."));
            return;
        }
        // The shape of the file is stored beside the mapping so that a later file can be matched
        // with this profile.
        const bool saved = runGuarded(ctx_.dialogs, this, [&] {
            Statement::CsvProfileStore(*ctx_.obj, ctx_.session.folderId())
                .save({name, m, Statement::csvShape(lines_, m)});
        });
        // After a failed save the window stays open: the user can try again, or untick the box and
        // go on without a profile.
        if (!saved) {
            return;
        }
    }
    accept();
}
