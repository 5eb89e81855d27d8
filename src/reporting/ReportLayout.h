// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/AppError.h"

#include <QColor>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <QString>

#include <stdexcept>
#include <vector>

// A report that cannot be made (a missing or unreadable definition), with the French text to show.
class ReportError : public AppError {
public:
    using AppError::AppError;
};

// One thing drawn in a band, placed in millimetres from the band's top left corner.
struct LayoutItem {
    enum class Kind { Text, Line, Box };
    Kind kind = Kind::Text;
    double x = 0, y = 0, w = 0, h = 0; // a line runs from (x, y) to (w, h)
    Qt::Alignment align = Qt::AlignLeft;
    double size = 0; // points; 0 for the page's size
    bool bold = false, italic = false, wrap = false;
    QColor colour = Qt::black;
    QColor fill; // a box's fill; invalid for none
    QString text; // with ${NAME} and ${NAME:format} references
};

struct LayoutBand {
    bool present = false;
    double height = 0;
    int copies = 1;  // a form band is drawn this many times for each row
    double gap = 0;  // between two copies
    std::vector<LayoutItem> items;
};

// One column of the table of rows.
struct LayoutColumn {
    QString field;
    QString caption;
    double width = 20;
    Qt::Alignment align = Qt::AlignLeft;
    QString format;    // text, date, money, amount, debit, credit, abs, yesno, check, number, percent,
                       // iban, days, running
    QString formatArg; // running(Start): the field whose first value the balance starts from
    bool sum = false;  // added up in the group and summary totals
};

// The text layout of a report (Reports/NAME.layout), described in the README.
struct ReportLayout {
    QPageSize::PageSizeId pageSize = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{15, 12, 15, 12}; // left, top, right, bottom, mm
    QString fontFamily = QStringLiteral("DejaVu Sans");
    double fontSize = 9;

    LayoutBand pageHeader, reportHeader, form, summary, pageFooter;

    std::vector<LayoutColumn> columns;
    double rowHeight = 5.5, headerHeight = 7;
    QColor shade = QColor(0xF3, 0xF3, 0xF3); // every other row
    QColor headerFill = QColor(0xDD, 0xDD, 0xDD);
    QString groupField;  // a new group starts where this field changes
    QString groupText;   // its heading, with ${...} references to the group's first row
    bool groupTotals = false;

    // Reads a layout; throws ReportError naming the line that does not read.
    static ReportLayout parse(const QString& text, const QString& name);
    // Width of the page inside its margins, in mm.
    double contentWidth() const;
    QSizeF pageSizeMm() const;
};
