// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "reporting/ReportLayout.h"

#include <QDate>
#include <QImage>
#include <QRectF>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <vector>

class QPainter;

// The rows a report draws: named columns, one list of values per row.
struct ReportData {
    QStringList columns;
    std::vector<QVariantList> rows;

    // The index of a column, compared without case; -1 when there is none.
    int column(const QString& name) const;
    QVariant value(int row, const QString& name) const;
    // Adds a column whose value is computed from each row.
    template <typename F> void addColumn(const QString& name, F valueOf) {
        columns << name;
        for (size_t i = 0; i < rows.size(); ++i) {
            rows[i].append(valueOf(static_cast<int>(i)));
        }
    }
};

// The named values a layout may ask for besides the fields: TITLE, CURRENCYSYMBOL, VAR1 and DATE
// (names compared without case); PAGE, PAGES, COUNT, SUM:n and LAST:n come from the drawing.
struct ReportVariables {
    QString title;
    QString currencySymbol = QStringLiteral("€");
    int var1 = 0;
    QDate date; // the day the report is made, from the core clock
};

// A text as the renderer drew it: whole, in the room it was given (mm on the page, after a column or
// a box grew for it), at the size it took (points), and whether it lies inside that room and inside
// the page's margins.
struct DrawnText {
    QString text;
    QRectF box;
    QRectF ink; // what the text covers inside its box, aligned as drawn
    double size = 0;
    bool wrapped = false;
    bool fits = true;
};

// Lays a report's rows out on pages and draws any page with QPainter, on a screen image, a printer or
// a PDF file alike. Positions are in millimetres; a page is drawn at pxPerMm device pixels per mm.
//
// No text is ever cut. A column of the table is as wide as its widest value, caption or total needs
// (the layout's width is the least it gets); when the columns need more than the page, the text
// columns give way and wrap their values over several lines, the row growing with them, and only when
// the figures alone are too wide does the table's font get smaller. A total of the summary placed under
// a column moves and grows with it. Any other text too wide for its box takes the free room beside it,
// then wraps where its box is tall enough, else takes a smaller size. Whether a text fits is measured in
// millimetres, so it is the same on the screen, on paper and in a PDF file.
class ReportRenderer {
public:
    ReportRenderer(ReportLayout layout, ReportData data, ReportVariables vars);

    int pageCount() const { return static_cast<int>(pages_.size()); }
    QSizeF pageSizeMm() const { return layout_.pageSizeMm(); }
    const ReportLayout& layout() const { return layout_; }
    const ReportData& data() const { return data_; }

    // The painter's origin is the page's top left corner.
    void paintPage(QPainter& p, int page, double pxPerMm) const;
    // A page as an image at dpi dots per inch (the preview).
    QImage pageImage(int page, double dpi) const;
    // Every page into a PDF file; false when it could not be written.
    bool writePdf(const QString& path) const;

    // The text of a cell as drawn (column index, row index).
    QString cellText(int row, int column) const { return cells_[row][column]; }
    // The width of a column of the table as laid out, in mm.
    double columnWidth(int column) const { return colW_[static_cast<size_t>(column)]; }
    // Every text a page draws, with the room it had.
    std::vector<DrawnText> drawnTexts(int page) const;
    // The value of ${...} in a band, for a row (-1 for none).
    QString expand(const QString& text, int row, int page) const;

private:
    struct Block {
        enum Kind { PageHeader, ReportHeader, ColumnHeader, Row, GroupHeader, GroupFooter, Form, Summary };
        Kind kind;
        int row = -1;   // the row drawn, or the group's first row
        int group = -1; // the group of a group footer
        double y = 0;   // mm from the page top
    };

    // Where a text goes and at what size: its box on the page (mm), its size (points), wrapped or not.
    struct Fit {
        QRectF box;
        double size = 0;
        bool wrap = false;
    };

    void paginate();
    void computeCells();
    void layoutColumns();
    // What a column's values need at the table's own size (mm): the widest one on one line, its widest
    // word, and the summary's text under it (which keeps its own size).
    struct ColumnNeed {
        double text = 0, word = 0, summary = 0;
    };
    // The columns' widths for a table font scaled by scale; false when the figures do not fit.
    bool tryColumns(double scale, const std::vector<ColumnNeed>& needs);
    double tableSize() const { return layout_.fontSize * tableScale_; }
    // A band item's x in the table's columns as laid out (the summary's totals follow their column).
    double mapX(double x) const;
    QRectF itemBox(const LayoutBand& band, const LayoutItem& it, double y, bool followColumns) const;
    Fit fitItem(const LayoutBand& band, const LayoutItem& it, const QRectF& box, const QString& text, int row,
                int page, bool followColumns) const;
    QString variable(const QString& name, const QString& format, int row, int page) const;
    void paintBand(QPainter& p, const LayoutBand& band, double y, int row, int page, double k,
                   bool followColumns = false) const;
    void paintColumnHeader(QPainter& p, double y, double k) const;
    void paintRow(QPainter& p, const Block& b, double k) const;
    void paintTotals(QPainter& p, double y, int group, const QString& caption, double k) const;
    // The currency of a row's amounts: its CurrencySymbol field when the rows carry one, else the
    // report's.
    const QString& symbolOf(int row) const;
    // The total of a column over the rows (group -1) or one group: one figure per currency when the
    // rows are kept in several, never a sum across currencies.
    QString totalText(int column, int group) const;
    // Draws a text in a box (mm on the page) and notes it for drawnTexts.
    void drawText(QPainter& p, const QRectF& box, int flags, const QString& text, double size, bool bold,
                  bool italic, bool wrap, double k) const;
    void paintPageTo(QPainter& p, int page, double k) const;

    ReportLayout layout_;
    ReportData data_;
    ReportVariables vars_;
    std::vector<std::vector<Block>> pages_;
    std::vector<QStringList> cells_;          // per row, per column
    std::vector<std::vector<double>> values_; // per row, per column: the number a sum adds
    std::vector<double> sums_;                // per column over all rows
    std::vector<std::vector<double>> groupSums_;
    std::vector<int> groupOf_;                // per row
    std::vector<QString> symbols_;            // per row, when the rows are in several currencies
    double tableScale_ = 1;                   // the table's font against the page's
    std::vector<double> colX_, colW_;         // the columns as laid out, mm from the left margin
    std::vector<bool> colWraps_;              // a text column whose values wrap
    std::vector<double> rowHeights_;          // per row, mm
    mutable std::vector<DrawnText>* log_ = nullptr;
};

// Formats one value as a layout format asks ("money", "date", "debit" ...).
QString formatReportValue(const QVariant& v, const QString& format, const QString& currencySymbol);
