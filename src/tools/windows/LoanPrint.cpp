// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tools/windows/LoanPrint.h"

#include "data/Format.h"
#include "tools/Loan.h"

#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace {

// Paints a computed loan table onto a paged device, measuring everything in the device's own
// units. paintLoanTable sets the fonts and takes the line height from them, draws the title and
// summary, then works out how many rows fit under that block and on the later pages. The page
// total is known before the first table row is drawn, so every footer can show it. One row index
// runs across all the pages, and cells turns each month into texts that are placed by the shared
// column layout.
struct Column {
    const char* caption;
    double width; // share of the line
    Qt::Alignment align;
};

// The shares add up to 1.00, so widening one column means narrowing another. The order must match
// that of the texts in cells, since both are read by the same index.
const Column columns[] = {{"N°", 0.06, Qt::AlignRight},
                          {"Date", 0.13, Qt::AlignHCenter},
                          {"Mensualité", 0.14, Qt::AlignRight},
                          {"Intérêts", 0.13, Qt::AlignRight},
                          {"Capital remboursé", 0.20, Qt::AlignRight},
                          {"Assurance", 0.13, Qt::AlignRight},
                          {"Capital restant dû", 0.21, Qt::AlignRight}};

// Must return at least one text per entry of columns: drawLine indexes the list by column number.
QStringList cells(const Loan::Row& r, const QString& currency) {
    return {QString::number(r.number),          Format::date(r.date),
            Format::money(r.payment, currency), Format::money(r.interest, currency),
            Format::money(r.principal, currency), Format::money(r.insurance, currency),
            Format::money(r.remaining, currency)};
}

} // namespace

bool paintLoanTable(QPagedPaintDevice& device, const Loan::Table& table, const QString& currency) {
    QPainter p(&device);
    // The constructor has already tried to begin painting, so an inactive painter means the device
    // could not be opened.
    if (!p.isActive()) {
        return false;
    }
    const QRect page = p.viewport();
    const int margin = page.width() / 16;
    const QRect area = page.adjusted(margin, margin, -margin, -margin);

    QFont body(QStringLiteral("DejaVu Sans"));
    body.setPointSizeF(8);
    QFont bold = body;
    bold.setBold(true);
    QFont title = bold;
    title.setPointSizeF(15);
    p.setFont(body);
    // Measured through the painter after setFont, so the height is in the device's resolution; the
    // extra 3/10 is the spacing between lines.
    const int line = p.fontMetrics().height() * 13 / 10;

    // The header of the first page: what was borrowed and what it costs.
    int y = area.top();
    p.setFont(title);
    p.drawText(QRect(area.left(), y, area.width(), line * 2), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Tableau d'amortissement"));
    y += line * 2;
    p.setFont(body);
    const Loan::Terms& t = table.terms;
    const QString money = currency;
    // Two strings given to one arg call fill %1 and %2 together; the chained calls then take the
    // lowest marker left, %3 then %4. A rate of 3.5 prints as "3,500".
    const QStringList summary = {
        QStringLiteral("Capital emprunté : %1    Taux annuel : %2 %    Durée : %3 mois    Première échéance : %4")
            .arg(Format::money(t.capital, money), QString::number(t.annualRate, 'f', 3).replace('.', ','))
            .arg(t.months)
            .arg(Format::date(t.start)),
        QStringLiteral("Mensualité : %1    Assurance : %2 par mois (%3 % l'an)")
            .arg(Format::money(table.payment, money), Format::money(table.insurance, money),
                 QString::number(t.insuranceRate, 'f', 3).replace('.', ',')),
        QStringLiteral("Total des intérêts : %1    Total de l'assurance : %2")
            .arg(Format::money(table.totalInterest, money), Format::money(table.totalInsurance, money)),
        QStringLiteral("Coût total du crédit : %1    Total remboursé : %2")
            .arg(Format::money(table.totalCost(), money), Format::money(table.totalPaid, money))};
    for (const QString& s : summary) {
        p.drawText(QRect(area.left(), y, area.width(), line), Qt::AlignLeft | Qt::AlignVCenter, s);
        y += line;
    }
    y += line / 2;

    const int footer = line * 2;
    const int firstRows = std::max(1, (area.bottom() - footer - y) / line - 1);
    const int otherRows = std::max(1, (area.height() - footer) / line - 1);
    const int count = static_cast<int>(table.rows.size());
    // Rounds the remaining rows up to whole pages: 120 rows with 40 and 47 give 1 + 126 / 47 = 3.
    const int pages = count <= firstRows ? 1 : 1 + (count - firstRows + otherRows - 1) / otherRows;

    const auto drawLine = [&](int top, const QStringList& texts, bool header) {
        double x = area.left();
        p.setFont(header ? bold : body);
        if (header) {
            p.fillRect(QRect(area.left(), top, area.width(), line), QColor(0xE8, 0xE8, 0xE8));
        }
        for (int c = 0; c < static_cast<int>(std::size(columns)); ++c) {
            const int w = static_cast<int>(columns[c].width * area.width());
            p.drawText(QRect(static_cast<int>(x) + 4, top, w - 8, line), columns[c].align | Qt::AlignVCenter,
                       texts[c]);
            x += w;
        }
        // Grey is for the rule only; black must come back before the next text is drawn.
        p.setPen(QColor(0xC0, 0xC0, 0xC0));
        p.drawLine(area.left(), top + line, area.right(), top + line);
        p.setPen(Qt::black);
    };
    QStringList captions;
    for (const Column& c : columns) {
        captions << QString::fromUtf8(c.caption);
    }

    int row = 0;
    for (int pageNo = 1; pageNo <= pages; ++pageNo) {
        if (pageNo > 1) {
            // The painter starts on page one, so a new page is asked for only from the second on.
            device.newPage();
            y = area.top();
        }
        drawLine(y, captions, true);
        y += line;
        const int rows = pageNo == 1 ? firstRows : otherRows;
        for (int i = 0; i < rows && row < count; ++i, ++row) {
            drawLine(y, cells(table.rows[static_cast<size_t>(row)], currency), false);
            y += line;
        }
        // With no rows, the captions' bold font would still be set here.
        p.setFont(body);
        p.drawText(QRect(area.left(), area.bottom() - line, area.width(), line), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Page %1 / %2").arg(pageNo).arg(pages));
    }
    return p.end();
}
