// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tools/windows/TLoanTable.h"

#include "data/Format.h"
#include "tools/windows/LoanPrint.h"
#include "ui/windows/DialogButtons.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/PrepareWindow.h"

#include <QDateEdit>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QStringEncoder>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Shows a loan month by month and lets it be printed or exported. The input fields are the source:
// setTerms() writes them, and recompute() reads them back into a Loan::Terms, checks it and
// rebuilds table_, the labels and the grid. Printing, PDF and CSV take their figures from table_,
// not from the fields, so they match what is on screen. An input error empties table_, which
// disables the export buttons and makes their handlers return at once.
QLineEdit* numberField(QWidget* parent, const char* name, const QString& tip) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setToolTip(tip);
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(140);
    return e;
}

// The text can be selected with the mouse, so a figure can be copied out. The label starts empty;
// recompute() fills it.
QLabel* figure(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Writes a rate with a decimal comma and at most three decimals, in a form loanRate() reads back.
// 0.36 gives "0.360", then "0,36"; 3 gives "3.000", then "3." and "3". The point stops the first
// loop, so zeros of the whole part, as in 10, are kept.
QString rateText(double v) {
    QString s = QString::number(v, 'f', 3);
    while (s.endsWith(QLatin1Char('0'))) {
        s.chop(1);
    }
    if (s.endsWith(QLatin1Char('.'))) {
        s.chop(1);
    }
    return s.replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

double loanRate(const QString& text, bool* ok) {
    QString s = text.trimmed();
    // One percent sign is removed, and just at the end: "3,5%" is parsed as "3,5". Whatever else
    // is left in the text is for Format::parseNumber() to accept or refuse through ok.
    if (s.endsWith(QLatin1Char('%'))) {
        s.chop(1);
    }
    return Format::parseNumber(s, ok);
}

// Builds the window, gives it a first loan and connects the signals last, so that filling the
// fields computes the table a single time, through setTerms().
TLoanTable::TLoanTable(WindowContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("TLoanTable"));
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* form = new QFormLayout;
    Ed_Capital = numberField(this, "Ed_Capital", QStringLiteral("Montant emprunté"));
    Ed_Rate = numberField(this, "Ed_Rate", QStringLiteral("Taux nominal annuel, hors assurance"));
    Ed_Duration = new QSpinBox(this);
    Ed_Duration->setObjectName(QStringLiteral("Ed_Duration"));
    Ed_Duration->setRange(1, Loan::maxMonths);
    Ed_Duration->setSuffix(QStringLiteral(" mois"));
    Ed_Duration->setMaximumWidth(140);
    Ed_StartDate = new QDateEdit(this);
    Ed_StartDate->setObjectName(QStringLiteral("Ed_StartDate"));
    Ed_StartDate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    Ed_StartDate->setCalendarPopup(true);
    // Dates typed or set from code are held within these limits.
    Ed_StartDate->setDateRange(QDate(1900, 1, 1), QDate(2099, 12, 31));
    Ed_StartDate->setMaximumWidth(140);
    Ed_InsuranceRate = numberField(this, "Ed_InsuranceRate",
                                   QStringLiteral("Taux annuel de l'assurance, sur le capital emprunté"));
    form->addRow(QStringLiteral("&Capital emprunté :"), Ed_Capital);
    form->addRow(QStringLiteral("&Taux annuel (%) :"), Ed_Rate);
    form->addRow(QStringLiteral("&Durée :"), Ed_Duration);
    form->addRow(QStringLiteral("&Première échéance :"), Ed_StartDate);
    form->addRow(QStringLiteral("Taux de l'a&ssurance (%) :"), Ed_InsuranceRate);
    top->addLayout(form);
    top->addSpacing(24);

    auto* figures = new QGridLayout;
    Lab_Payment = figure(this, "Lab_Payment");
    Lab_PaymentWithInsurance = figure(this, "Lab_PaymentWithInsurance");
    Lab_TotalInterest = figure(this, "Lab_TotalInterest");
    Lab_TotalInsurance = figure(this, "Lab_TotalInsurance");
    Lab_TotalCost = figure(this, "Lab_TotalCost");
    Lab_TotalPaid = figure(this, "Lab_TotalPaid");
    // The captions are plain char strings holding accented letters, hence fromUtf8() below. The
    // order here is the order on screen.
    const std::pair<const char*, QLabel*> rows[] = {{"Mensualité :", Lab_Payment},
                                                    {"Mensualité avec assurance :", Lab_PaymentWithInsurance},
                                                    {"Total des intérêts :", Lab_TotalInterest},
                                                    {"Total de l'assurance :", Lab_TotalInsurance},
                                                    {"Coût total du crédit :", Lab_TotalCost},
                                                    {"Total remboursé :", Lab_TotalPaid}};
    int r = 0;
    for (const auto& [caption, label] : rows) {
        figures->addWidget(new QLabel(QString::fromUtf8(caption), this), r, 0);
        figures->addWidget(label, r, 1);
        ++r;
    }
    top->addLayout(figures);
    top->addStretch(1);
    lay->addLayout(top);
    Lab_Error = new QLabel(this);
    Lab_Error->setObjectName(QStringLiteral("Lab_Error"));
    // The red goes into a copy of the label's palette, which has no effect until it is set back.
    // recompute() hides the label when there is no error.
    QPalette ep = Lab_Error->palette();
    ep.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x20));
    Lab_Error->setPalette(ep);
    lay->addWidget(Lab_Error);

    Grid_Amortisation = new QTableWidget(this);
    Grid_Amortisation->setObjectName(QStringLiteral("Grid_Amortisation"));
    // The seven columns must match the header labels below and the texts array in recompute(), in
    // number and in order.
    Grid_Amortisation->setColumnCount(7);
    Grid_Amortisation->setHorizontalHeaderLabels(
        {QStringLiteral("N°"), QStringLiteral("Date"), QStringLiteral("Mensualité"), QStringLiteral("Intérêts"),
         QStringLiteral("Capital remboursé"), QStringLiteral("Assurance"), QStringLiteral("Capital restant dû")});
    Grid_Amortisation->verticalHeader()->setVisible(false);
    Grid_Amortisation->verticalHeader()->setDefaultSectionSize(Grid_Amortisation->fontMetrics().height() + 8);
    Grid_Amortisation->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_Amortisation->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_Amortisation->setAlternatingRowColors(true);
    // Stretch is set for the whole header first, then column 0 is made an exception; the other way
    // round, the general call would undo it.
    Grid_Amortisation->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    Grid_Amortisation->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    Grid_Amortisation->setMinimumSize(760, 300);
    lay->addWidget(Grid_Amortisation, 1);

    auto* buttons = new QHBoxLayout;
    Btn_Print = new QPushButton(QStringLiteral("&Imprimer..."), this);
    Btn_Print->setObjectName(QStringLiteral("Btn_Print"));
    Btn_Pdf = new QPushButton(QStringLiteral("Exporter en P&DF..."), this);
    Btn_Pdf->setObjectName(QStringLiteral("Btn_Pdf"));
    Btn_Csv = new QPushButton(QStringLiteral("Exporter en CS&V..."), this);
    Btn_Csv->setObjectName(QStringLiteral("Btn_Csv"));
    // Enter in a field must not start a print or an export, so these buttons give up autoDefault.
    for (QPushButton* b : {Btn_Print, Btn_Pdf, Btn_Csv}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    Btn_Close = addCloseButton(buttons, this);
    lay->addLayout(buttons);

    // A first loan to start from: 100 000 over 20 years, first paid next month.
    const QDate today = ctx_.clock.today();
    Loan::Terms t;
    t.capital = 100000;
    t.annualRate = 3;
    t.months = 240;
    // Going back to the 1st before adding a month keeps the day stable: 31 January gives 1
    // February, and a day in December gives 1 January of the next year.
    t.start = QDate(today.year(), today.month(), 1).addMonths(1);
    setTerms(t);

    prepareWindow(ctx_, this, QStringLiteral("  Tableau d'amortissement"), true);
    // These fields recompute at each keystroke, so recompute() must cope with half-typed text; it
    // reports it in Lab_Error instead of opening a message box.
    for (QLineEdit* e : {Ed_Capital, Ed_Rate, Ed_InsuranceRate}) {
        connect(e, &QLineEdit::textChanged, this, &TLoanTable::recompute);
    }
    connect(Ed_Duration, &QSpinBox::valueChanged, this, &TLoanTable::recompute);
    connect(Ed_StartDate, &QDateEdit::dateChanged, this, &TLoanTable::recompute);
    connect(Btn_Print, &QPushButton::clicked, this, &TLoanTable::Btn_PrintClick);
    connect(Btn_Pdf, &QPushButton::clicked, this, &TLoanTable::Btn_PdfClick);
    connect(Btn_Csv, &QPushButton::clicked, this, &TLoanTable::Btn_CsvClick);
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::accept);
    resizeWithin(this, 880, 600);
}

void TLoanTable::setTerms(const Loan::Terms& t) {
    // Each setter below can fire a change signal. Without this flag, recompute() would run on a
    // mix of old and new terms, such as the new capital with the old rate, and rebuild the grid
    // several times.
    filling_ = true;
    Ed_Capital->setText(Format::amount(t.capital));
    Ed_Rate->setText(rateText(t.annualRate));
    // The spin box brings a duration outside its range back to the nearest limit, and recompute()
    // takes the value from there, not from t.
    Ed_Duration->setValue(t.months);
    Ed_StartDate->setDate(t.start);
    Ed_InsuranceRate->setText(rateText(t.insuranceRate));
    filling_ = false;
    // Called by hand because the signals were ignored above, and because setting equal values
    // sends none. The terms are read back from the fields, so rates count with the three decimals
    // shown.
    recompute();
}

// The session's symbol comes first; the system's is used when the session has none. It is asked
// for at each use rather than stored.
QString TLoanTable::currency() const {
    const QString& s = ctx_.session.currencySymbol;
    return s.isEmpty() ? Format::systemCurrencySymbol() : s;
}

void TLoanTable::recompute() {
    if (filling_) {
        return;
    }
    Loan::Terms t;
    // Each flag starts false and is raised by its own parser, so each field can be reported with
    // its own message.
    bool okCapital = false, okRate = false, okInsurance = false;
    t.capital = Format::parseAmount(Ed_Capital->text(), &okCapital);
    t.annualRate = loanRate(Ed_Rate->text(), &okRate);
    // No insurance typed is no insurance.
    t.insuranceRate = Ed_InsuranceRate->text().trimmed().isEmpty() ? (okInsurance = true, 0.0)
                                                                  : loanRate(Ed_InsuranceRate->text(), &okInsurance);
    t.months = Ed_Duration->value();
    t.start = Ed_StartDate->date();
    QString error;
    // One error is shown at a time, in the order of the fields. Loan::check() comes last because
    // it judges the terms as a whole and needs values that were really read.
    if (!okCapital) {
        error = Format::invalidAmountText();
    } else if (!okRate) {
        error = QStringLiteral("Le taux annuel n'est pas un nombre.");
    } else if (!okInsurance) {
        error = QStringLiteral("Le taux de l'assurance n'est pas un nombre.");
    } else {
        error = Loan::check(t);
    }
    // On an error the previous table is dropped rather than kept, so old figures cannot be printed
    // or exported under new, unreadable terms.
    table_ = error.isEmpty() ? Loan::amortisation(t) : Loan::Table{};
    Lab_Error->setText(error);
    Lab_Error->setVisible(!error.isEmpty());
    const bool ok = error.isEmpty();
    const QString cur = currency();
    // With an error the figures go blank; formatting the empty table would show zero amounts as if
    // they were results.
    const auto show = [&](QLabel* l, double v) { l->setText(ok ? Format::money(v, cur) : QString()); };
    show(Lab_Payment, table_.payment);
    // table_.insurance is the monthly part, added here to the monthly payment; the total over the
    // loan is shown separately.
    show(Lab_PaymentWithInsurance, table_.payment + table_.insurance);
    show(Lab_TotalInterest, table_.totalInterest);
    show(Lab_TotalInsurance, table_.totalInsurance);
    show(Lab_TotalCost, table_.totalCost());
    show(Lab_TotalPaid, table_.totalPaid);

    // Repainting is held back while the cells change: 240 months make 1680 of them. It must be
    // switched on again after the loop, or the grid would stay frozen.
    Grid_Amortisation->setUpdatesEnabled(false);
    // Shrinking deletes the surplus rows with their items; rows that remain keep theirs, which the
    // loop reuses.
    Grid_Amortisation->setRowCount(static_cast<int>(table_.rows.size()));
    int row = 0;
    for (const Loan::Row& r : table_.rows) {
        const QString texts[] = {QString::number(r.number),   Format::date(r.date),
                                 Format::money(r.payment, cur), Format::money(r.interest, cur),
                                 Format::money(r.principal, cur), Format::money(r.insurance, cur),
                                 Format::money(r.remaining, cur)};
        for (int c = 0; c < 7; ++c) {
            // item() is null for a cell that was not filled yet, as after the grid grows from 240
            // to 300 rows. A new item belongs to the grid once setItem() has it, so it is not
            // deleted here.
            QTableWidgetItem* item = Grid_Amortisation->item(row, c);
            if (!item) {
                item = new QTableWidgetItem;
                Grid_Amortisation->setItem(row, c, item);
            }
            item->setText(texts[c]);
            // The date is centred; the number and the amounts are aligned right so that their
            // digits line up.
            item->setTextAlignment(c == 1 ? Qt::AlignCenter : (Qt::AlignRight | Qt::AlignVCenter));
        }
        ++row;
    }
    Grid_Amortisation->setUpdatesEnabled(true);
    for (QPushButton* b : {Btn_Print, Btn_Pdf, Btn_Csv}) {
        b->setEnabled(ok);
    }
}

QString TLoanTable::proposedPath(const QString& extension) const {
    // The root is joined without a separator, so it has to end with one.
    const QString folder = ctx_.paths.root + QStringLiteral("Export/");
    // Creates the folder with any missing parents before the dialog proposes it, which means that
    // asking for a path touches the disk even if the user then cancels.
    QDir().mkpath(folder);
    return folder + QStringLiteral("Tableau d'amortissement.") + extension;
}

void TLoanTable::Btn_PrintClick() {
    // The button is disabled without a table, but this method is public and can be called without
    // it.
    if (table_.rows.empty()) {
        return;
    }
    // The preview works on this printer without owning it. Declared first, it is destroyed after
    // the dialog.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Tableau d'amortissement"));
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(QStringLiteral("Tableau d'amortissement"));
    // The preview can ask for the pages again, for instance after a change of paper or
    // orientation, so the table is painted anew on the printer it hands over. table_ stays valid
    // for that time because exec() returns after the dialog closes.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* p) { paintLoanTable(*p, table_, currency()); });
    preview.exec();
}

bool TLoanTable::writePdf(const QString& path) {
    QPdfWriter pdf(path);
    pdf.setTitle(QStringLiteral("Tableau d'amortissement"));
    pdf.setCreator(QStringLiteral("Cartovanel"));
    // Page size and resolution are set before painting starts, since the layout is computed from
    // them.
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setResolution(300);
    // The same routine paints the preview and the PDF, so a change to the layout is made in one
    // place.
    if (!paintLoanTable(pdf, table_, currency())) {
        ctx_.dialogs.error(this, QStringLiteral("Impossible d'écrire le fichier %1").arg(path));
        return false;
    }
    return true;
}

void TLoanTable::Btn_PdfClick() {
    if (table_.rows.empty()) {
        return;
    }
    const QString path = ctx_.dialogs.saveFile(this, QStringLiteral("Exporter le tableau d'amortissement"),
                                               proposedPath(QStringLiteral("pdf")),
                                               QStringLiteral("Document PDF (*.pdf)"));
    // An empty path means that the user cancelled, and nothing is said. A failed write was already
    // reported by writePdf(), so the confirmation appears just on success.
    if (!path.isEmpty() && writePdf(path)) {
        ctx_.dialogs.information(this, QStringLiteral("Le tableau d'amortissement a été enregistré dans %1").arg(path));
    }
}

void TLoanTable::Btn_CsvClick() {
    if (table_.rows.empty()) {
        return;
    }
    const QString path = ctx_.dialogs.saveFile(this, QStringLiteral("Exporter le tableau d'amortissement"),
                                               proposedPath(QStringLiteral("csv")),
                                               QStringLiteral("Texte délimité (*.csv)"));
    if (path.isEmpty()) {
        return;
    }
    // UTF-8 with its mark, which spreadsheets read as such; the file replaces the old one whole or not at all.
    QSaveFile f(path);
    // Nothing has been written at this point, and an existing file of that name is left as it is.
    if (!f.open(QIODevice::WriteOnly)) {
        ctx_.dialogs.error(this, QStringLiteral("Impossible d'écrire le fichier %1").arg(path));
        return;
    }
    f.write("\xEF\xBB\xBF");
    f.write(Loan::csv(table_).toUtf8());
    // Writing goes to a temporary file until here. An error in either write above also makes
    // commit() fail, which is why their results are not tested one by one.
    if (!f.commit()) {
        ctx_.dialogs.error(this, QStringLiteral("Impossible d'écrire le fichier %1").arg(path));
        return;
    }
    ctx_.dialogs.information(this, QStringLiteral("Le tableau d'amortissement a été enregistré dans %1").arg(path));
}
