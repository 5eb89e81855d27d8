// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reporting/ReportRenderer.h"

#include "data/Format.h"
#include "reporting/BankIdentity.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextLayout>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <map>
#include <optional>
#include <tuple>

// Turns a layout, its rows and a few variables into pages that can be painted on a screen, an
// image or a PDF. The constructor does the measuring in three steps that need one another's
// results: the cell texts and sums, then the column widths and row heights, then the list of
// blocks on each page. Painting walks through those blocks and changes none of them. Positions are
// kept in millimetres and multiplied by k, the device's pixels per millimetre, when something is
// drawn, so that a preview and a print break at the same places. Texts that do not hold in their
// place are given more room or a smaller size just before they are drawn.
int ReportData::column(const QString& name) const {
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

// A row or a field that does not exist gives a null value instead of an error. Callers count on
// it: the summary of a report without rows asks for row -1, and a layout may name a field the data
// lacks. The index is checked against the row's own length, which may be shorter than the list of
// columns.
QVariant ReportData::value(int row, const QString& name) const {
    const int c = column(name);
    if (row < 0 || row >= static_cast<int>(rows.size()) || c < 0 || c >= rows[row].size()) {
        return {};
    }
    return rows[row][c];
}

// The formats that work on the text come first, then nulls are settled, then the formats that need
// a number. A name that matches none of them prints the value as text.
QString formatReportValue(const QVariant& v, const QString& format, const QString& symbol) {
    const QString f = format.toLower();
    if (f.isEmpty() || f == QLatin1String("text")) {
        return v.toString();
    }
    if (f == QLatin1String("upper")) {
        return v.toString().toUpper();
    }
    if (f == QLatin1String("date")) {
        // The first ten characters are the day, so "2026-03-05T10:00:00" reads as 2026-03-05. What
        // is not an ISO date is shown as it came.
        const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
        return d.isValid() ? Format::date(d) : v.toString();
    }
    // A missing figure prints as a blank, not as zero. The two yes/no formats go on, and take null
    // as false: "Non" for one, nothing for the other.
    if (v.isNull() && f != QLatin1String("yesno") && f != QLatin1String("check")) {
        return {};
    }
    const double n = v.toDouble();
    if (f == QLatin1String("money")) {
        return Format::money(n, symbol);
    }
    if (f == QLatin1String("amount")) {
        return Format::amount(n);
    }
    // Debit and credit split one signed value over two columns, both printed without a sign: -12.5
    // shows as 12.5 under debit and leaves credit blank. Zero shows in neither.
    if (f == QLatin1String("debit")) {
        return n < 0 ? Format::money(-n, symbol) : QString();
    }
    if (f == QLatin1String("credit")) {
        return n > 0 ? Format::money(n, symbol) : QString();
    }
    if (f == QLatin1String("abs")) {
        return Format::money(std::abs(n), symbol);
    }
    // The value is already a percentage and is not multiplied by 100: 5.5 prints as five and a
    // half percent.
    if (f == QLatin1String("percent")) {
        return Format::amount(n) + QStringLiteral(" %");
    }
    if (f == QLatin1String("number")) {
        return QString::number(v.toLongLong());
    }
    if (f == QLatin1String("days")) {
        return QString::number(v.toLongLong()) + QStringLiteral(" jour(s)");
    }
    if (f == QLatin1String("yesno")) {
        return v.toBool() ? QStringLiteral("Oui") : QStringLiteral("Non");
    }
    if (f == QLatin1String("check")) {
        return v.toBool() ? QStringLiteral("X") : QString();
    }
    if (f == QLatin1String("iban")) {
        return BankIdentity::groupIban(v.toString());
    }
    return v.toString();
}

namespace {

// A total is money whatever side or sign its column shows.
QString totalFormat(const LayoutColumn& column) {
    const QString& f = column.format;
    // computeCells adds up debits as positive figures, and the debit format prints nothing for a
    // positive value: a debit total has to change to "money" to show at all.
    const bool money = f == QLatin1String("debit") || f == QLatin1String("credit") || f == QLatin1String("abs") ||
                       f == QLatin1String("running");
    return money ? QStringLiteral("money") : f;
}

// A text column wraps its values; figures, dates and codes never do.
bool wraps(const LayoutColumn& column) {
    return column.format.isEmpty() || column.format == QLatin1String("text") || column.format == QLatin1String("upper");
}

// Texts are laid out with a font of a large pixel size and drawn scaled down to their size, so that
// what fits is decided in millimetres, the same at every resolution (a font of whole pixels at the
// preview's 96 dpi would be up to a few percent larger than on paper).
constexpr double layoutPxPerMm = 40;
// The smallest size a text takes to fit: smaller than that, it wraps or stays too wide.
constexpr double smallestSize = 4;
// The room left and right of a cell's text, mm.
constexpr double cellPadding = 1;
constexpr double slack = 0.05; // mm: what rounding may add to a text that fits
// A text that grows beside its box stops this far from the next one (mm).
constexpr double neighbourGap = 3;

// A font together with the factor from its pixels to millimetres. Its measures come out in
// millimetres, whatever the device drawn on.
struct TextFont {
    QFont font;
    double mmPerPx = 1;
    std::optional<QFontMetricsF> metrics;

    TextFont(const QString& family, double points, bool bold, bool italic) : font(family) {
        // 9 points are 3.175 mm, or 127 px at 40 px per mm, and mmPerPx is 0.025. Dividing by the
        // rounded pixel count below puts the exact size back, so 10 points (141.1 px, rounded to
        // 141) are still drawn at 10 points.
        const double mm = points * 25.4 / 72.0;
        // At least one pixel: Qt refuses a pixel size of 0, and mmPerPx would divide by it.
        const int px = std::max(1, static_cast<int>(std::lround(mm * layoutPxPerMm)));
        font.setPixelSize(px);
        font.setBold(bold);
        font.setItalic(italic);
        // No ligatures: the text of a PDF reads and searches as it was written ("effectuer", not
        // "eﬀectuer").
        font.setStyleStrategy(QFont::PreferNoShaping);
        font.setHintingPreference(QFont::PreferNoHinting);
        mmPerPx = mm / px;
        // Built last because the metrics keep the font as it is at that moment; a setting changed
        // afterwards would not be measured. The optional is there because QFontMetricsF has no
        // default constructor.
        metrics.emplace(font);
    }
    double width(const QString& s) const { return metrics->horizontalAdvance(s) * mmPerPx; }
    double lineHeight() const { return metrics->height() * mmPerPx; }
    // The lines of the text wrapped within width mm: at the blanks, and inside a word only where the
    // word alone is wider. The renderer breaks the lines itself and draws them one by one, so that a
    // text laid out on one line is never wrapped again by a rounding of the device.
    QStringList lines(const QString& s, double width) const {
        QStringList out;
        // Most texts end here, without the cost of a QTextLayout. The test uses the same slack as
        // the line width below, so that a text which just fits is not broken by one and kept whole
        // by the other.
        if (!s.contains(QLatin1Char('\n')) && this->width(s) <= width + slack) {
            return {s};
        }
        for (const QString& paragraph : s.split(QLatin1Char('\n'))) {
            QTextLayout layout(paragraph, font);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            int count = 0;
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                // The layout works in the font's pixels, so the width in millimetres is converted
                // with the factor used for measuring.
                line.setLineWidth((width + slack) / mmPerPx);
                // The blank a line breaks at goes; an indent at the start of the text stays.
                QString text = paragraph.mid(line.textStart(), line.textLength());
                // Without this, a right-aligned line would stop short of its edge by the width of
                // the blank, and wrapped would measure the line too wide.
                while (!text.isEmpty() && text.back().isSpace()) {
                    text.chop(1);
                }
                out << text;
                ++count;
            }
            layout.endLayout();
            // An empty paragraph still takes a line: "a", a blank line and "b" must count as three
            // for the height to be right.
            if (count == 0) {
                out << QString();
            }
        }
        return out;
    }
    // The size of the text wrapped within width mm.
    QSizeF wrapped(const QString& s, double width) const {
        const QStringList l = lines(s, width);
        // The width returned is that of the widest line, not the width offered. fitItem uses the
        // difference to see how much of a box its neighbour leaves free.
        double w = 0;
        for (const QString& line : l) {
            w = std::max(w, this->width(line));
        }
        return {w, static_cast<double>(l.size()) * lineHeight()};
    }
};

// The fonts drawn with, kept from one text to the next: a page draws hundreds of texts in a few sizes
// (references stay valid, nothing is ever taken out). The program draws on one thread.
const TextFont& cachedFont(const QString& family, double points, bool bold, bool italic) {
    using Key = std::tuple<QString, long, bool, bool>;
    static std::map<Key, TextFont> fonts;
    // Sizes are told apart to a thousandth of a point, so two results of a calculation that differ
    // by less share one font: 9 and 9.0001 both give 9000.
    const Key key{family, std::lround(points * 1000), bold, italic};
    auto it = fonts.find(key);
    if (it == fonts.end()) {
        it = fonts.emplace(key, TextFont(family, points, bold, italic)).first;
    }
    return it->second;
}

// The widest word of a text: a wrapped column is never narrower.
double widestWord(const TextFont& f, const QString& s) {
    double w = 0;
    qsizetype start = 0;
    // The loop goes one step past the end so that the last word is closed like the others. Blanks
    // in a row make no word, and an empty text gives 0.
    for (qsizetype i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i].isSpace()) {
            if (i > start) {
                w = std::max(w, f.width(s.mid(start, i - start)));
            }
            start = i + 1;
        }
    }
    return w;
}

} // namespace

// Everything is laid out before the first page is painted, which is how a header on page 1 can
// print ${PAGES}.
ReportRenderer::ReportRenderer(ReportLayout layout, ReportData data, ReportVariables vars)
    : layout_(std::move(layout)), data_(std::move(data)), vars_(std::move(vars)) {
    computeCells();
    layoutColumns();
    paginate();
}

// Fills what the later steps read: for each row its texts in the order of the layout's columns,
// the figures that count in the totals, its group and, where currencies differ, its symbol. cells_
// and values_ have one entry per row and column, and the other methods index them without
// checking.
void ReportRenderer::computeCells() {
    const int nc = static_cast<int>(layout_.columns.size());
    const int nr = static_cast<int>(data_.rows.size());
    cells_.assign(nr, QStringList());
    values_.assign(nr, std::vector<double>(nc, 0));
    sums_.assign(nc, 0);
    groupOf_.assign(nr, 0);
    symbols_.clear();
    // symbols_ is filled when at least one row has another currency than the report's. Left empty,
    // it tells symbolOf and totalText that a single currency is in use. A blank symbol counts as
    // the report's own.
    if (const int sc = data_.column(QStringLiteral("CurrencySymbol")); sc >= 0) {
        bool several = false;
        std::vector<QString> symbols(static_cast<size_t>(nr));
        for (int r = 0; r < nr; ++r) {
            // value() rather than an index: a row shorter than the columns gives a blank.
            const QString s = data_.rows[r].value(sc).toString().trimmed();
            symbols[static_cast<size_t>(r)] = s.isEmpty() ? vars_.currencySymbol : s;
            several = several || symbols[static_cast<size_t>(r)] != vars_.currencySymbol;
        }
        if (several) {
            symbols_ = std::move(symbols);
        }
    }
    std::vector<double> balance(nc, 0);
    for (int c = 0; c < nc; ++c) {
        const LayoutColumn& col = layout_.columns[c];
        // The opening balance comes from the first row's field; a missing field reads as 0. From
        // 100, rows of -30 and 50 show 70 and then 120.
        if (col.format == QLatin1String("running") && nr > 0) {
            balance[c] = data_.value(0, col.formatArg).toDouble();
        }
    }
    int group = 0;
    QString groupValue;
    for (int r = 0; r < nr; ++r) {
        if (!layout_.groupField.isEmpty()) {
            const QString v = data_.value(r, layout_.groupField).toString();
            // A group is a run of neighbouring rows with the same value, not all the rows that
            // share it: A, A, B, A gives groups 0, 0, 1, 2. The rows must come sorted by this
            // field to get one group per value.
            if (r > 0 && v != groupValue) {
                ++group;
            }
            groupValue = v;
        }
        groupOf_[r] = group;
        for (int c = 0; c < nc; ++c) {
            const LayoutColumn& col = layout_.columns[c];
            const QVariant v = data_.value(r, col.field);
            const double n = v.toDouble();
            // What goes into the totals may differ from the raw value. Under debit, -20 counts as
            // 20 and +5 as 0, so the total agrees with the figures printed above it.
            double counted = n;
            QString text;
            if (col.format == QLatin1String("running")) {
                balance[c] += n;
                counted = balance[c];
                text = Format::money(balance[c], symbolOf(r));
            } else {
                text = formatReportValue(v, col.format, symbolOf(r));
                if (col.format == QLatin1String("debit")) {
                    counted = n < 0 ? -n : 0;
                } else if (col.format == QLatin1String("credit")) {
                    counted = n > 0 ? n : 0;
                } else if (col.format == QLatin1String("abs")) {
                    counted = std::abs(n);
                }
            }
            cells_[r] << text;
            values_[r][c] = counted;
            sums_[c] += counted;
        }
    }
    // Made once the number of groups is known. Without a group field the rows all fall in group 0,
    // and without rows there is no group at all.
    groupSums_.assign(nr > 0 ? group + 1 : 0, std::vector<double>(nc, 0));
    for (int r = 0; r < nr; ++r) {
        for (int c = 0; c < nc; ++c) {
            groupSums_[groupOf_[r]][c] += values_[r][c];
        }
    }
}

// Measures what the columns need, lets tryColumns share out the width, then works out the row
// heights. The order matters: the number of lines in a cell depends on the final widths and on the
// final size of the font.
void ReportRenderer::layoutColumns() {
    const size_t nc = layout_.columns.size();
    colX_.assign(nc, 0);
    colW_.assign(nc, 0);
    colWraps_.assign(nc, false);
    rowHeights_.assign(data_.rows.size(), layout_.rowHeight);
    // A form draws no table. The arrays above still get their sizes, so code that indexes them by
    // column or row stays within bounds.
    if (nc == 0 || layout_.form.present) {
        return;
    }
    // What each column needs at the table's own size; widths follow the size of the font.
    const TextFont cellFont(layout_.fontFamily, layout_.fontSize, false, false);
    const TextFont boldFont(layout_.fontFamily, layout_.fontSize, true, false);
    std::vector<ColumnNeed> needs(nc);
    double layoutLeft = 0;
    for (size_t c = 0; c < nc; ++c) {
        const LayoutColumn& col = layout_.columns[c];
        const qsizetype ci = static_cast<qsizetype>(c);
        ColumnNeed& n = needs[c];
        colWraps_[c] = wraps(col);
        n.text = boldFont.width(col.caption);
        // The caption of a column that does not wrap must hold on one line, so its narrowest width
        // is the whole caption.
        n.word = colWraps_[c] ? widestWord(boldFont, col.caption) : n.text;
        for (const QStringList& row : cells_) {
            n.text = std::max(n.text, cellFont.width(row[ci]));
            if (colWraps_[c]) {
                n.word = std::max(n.word, widestWord(cellFont, row[ci]));
            }
        }
        // The totals are bold and often longer than any value above them, above all with several
        // currencies side by side. The subtotal of each group is measured as well when it will be
        // printed; -1 asks for the whole report.
        if (col.sum) {
            n.text = std::max(n.text, boldFont.width(totalText(static_cast<int>(c), -1)));
            if (layout_.groupTotals) {
                for (size_t g = 0; g < groupSums_.size(); ++g) {
                    n.text = std::max(n.text, boldFont.width(totalText(static_cast<int>(c), static_cast<int>(g))));
                }
            }
        }
        // A text of the summary that sits under the column (its total, its last balance) grows with it.
        if (layout_.summary.present) {
            for (const LayoutItem& it : layout_.summary.items) {
                // An item belongs to the column when it lies between the column's edges as the
                // layout gives them, with 1.5 mm to spare. Under a column from 40 to 65, an item
                // from 39 to 66 counts and one from 38 does not.
                if (it.kind != LayoutItem::Kind::Text || it.w <= 0 || it.x < layoutLeft - 1.5 ||
                    it.x + it.w > layoutLeft + col.width + 1.5) {
                    continue;
                }
                const QString text = expand(it.text, static_cast<int>(data_.rows.size()) - 1, 0);
                // The item's box stretches in step with its column, so its need is scaled by the
                // ratio of the two. A text of 28 mm in a box of 20 under a column of 25 gives (28
                // + 2) x 25 / 20 - 2 = 35.5. tryColumns adds 2 mm, and at 37.5 the box measures
                // 30, which is the text and its padding.
                const TextFont f(layout_.fontFamily, it.size > 0 ? it.size : layout_.fontSize, it.bold, it.italic);
                // With room for a gap to the text before it, as the cells have.
                n.summary = std::max(n.summary, (f.width(text) + 2 * cellPadding) * col.width / it.w - 2 * cellPadding);
            }
        }
        layoutLeft += col.width;
    }
    // The figures too wide for the page even with the text columns wrapped: the whole table takes a
    // smaller font, down to half its size.
    tableScale_ = 1;
    // tryColumns comes first in the condition so that colW_ matches the scale kept, even when the
    // loop gives up. The scale goes 1, 0.9, 0.81 and so on; the last one tried is about 0.48, the
    // first below one half.
    while (!tryColumns(tableScale_, needs) && tableScale_ > 0.5) {
        tableScale_ *= 0.9;
    }
    // The left edges are sums of the final widths, measured from the left margin.
    double x = 0;
    for (size_t c = 0; c < nc; ++c) {
        colX_[c] = x;
        x += colW_[c];
    }
    const TextFont cell(layout_.fontFamily, tableSize(), false, false);
    const double extra = cell.lineHeight();
    for (size_t r = 0; r < data_.rows.size(); ++r) {
        int lines = 1;
        for (size_t c = 0; c < nc; ++c) {
            const QString& text = cells_[r][static_cast<qsizetype>(c)];
            const double width = colW_[c] - 2 * cellPadding;
            // Most values hold on one line: only the others are broken into lines.
            if (colWraps_[c] && (text.contains(QLatin1Char('\n')) || cell.width(text) > width + slack)) {
                lines = std::max(lines, static_cast<int>(cell.lines(text, width).size()));
            }
        }
        // The layout's row height covers the first line, and each further line adds one line of
        // the font. Three lines take rowHeight plus two line heights.
        rowHeights_[r] = layout_.rowHeight + (lines - 1) * extra;
    }
}

// Tries to share the page's width between the columns at this scale and leaves the result in
// colW_. It returns false when even the narrowest widths are too wide; layoutColumns then calls
// again with a smaller scale.
bool ReportRenderer::tryColumns(double scale, const std::vector<ColumnNeed>& needs) {
    const size_t nc = layout_.columns.size();
    std::vector<double> need(nc, 0), least(nc, 0), want(nc, 0);
    for (size_t c = 0; c < nc; ++c) {
        const ColumnNeed& n = needs[c];
        // need holds the widest value on one line. The summary's part is not scaled, because its
        // items keep their own font size when the table shrinks.
        need[c] = std::max(n.text * scale, n.summary) + 2 * cellPadding;
        // A wrapped column may shrink to its widest word, but not under 12 mm unless its values
        // need less. With a text of 60 mm and a word of 14, need is 62 and least is 16; with a
        // text of 5 mm, both are 7.
        least[c] = colWraps_[c] ? std::min(need[c], std::max(n.word * scale + 2 * cellPadding, 12.0)) : need[c];
        want[c] = std::max(layout_.columns[c].width, need[c]);
    }
    const double room = layout_.contentWidth();
    const auto total = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); };
    // The layout's widths where they hold everything; else the room a column has beyond its widest
    // value is given back first, in proportion.
    if (total(want) <= room + 1e-9) {
        colW_ = want;
        return true;
    }
    if (total(need) <= room + 1e-9) {
        // Say the columns want 40, 30 and 50, need 30, 30 and 20, and have 100 mm. The excess is
        // 20 and the spare 40, so they give back 5, 0 and 15 and end at 35, 30 and 35. No column
        // goes under its need, since the excess is at most the spare.
        const double spare = total(want) - total(need);
        const double excess = total(want) - room;
        for (size_t c = 0; c < nc; ++c) {
            colW_[c] = want[c] - (spare > 0 ? excess * (want[c] - need[c]) / spare : 0);
        }
        return true;
    }
    if (total(least) > room + 1e-9) {
        // The widths are set even on failure: after the last scale they are the ones the table is
        // drawn with, wider than the page.
        colW_ = least;
        return false;
    }
    // The text columns share what the others leave, in proportion to what they would take, none
    // narrower than its widest word.
    colW_ = need;
    // A column pushed under its least width is held there, and the others share again what is
    // left. With 40 mm for two columns that need 90 and 30, the shares are 30 and 10. If the
    // second cannot go under 15 it is held, and the first gets 25 in the next pass.
    std::vector<bool> held(nc, false);
    // A pass that asks for another one has held at least one more column, so this many passes are
    // enough for the widths to settle.
    for (int pass = 0; pass < static_cast<int>(nc) + 1; ++pass) {
        double fixed = 0, shared = 0;
        for (size_t c = 0; c < nc; ++c) {
            if (!colWraps_[c] || held[c]) {
                fixed += colWraps_[c] ? least[c] : need[c];
            } else {
                shared += need[c];
            }
        }
        const double left = room - fixed;
        bool again = false;
        for (size_t c = 0; c < nc; ++c) {
            if (colWraps_[c] && !held[c]) {
                colW_[c] = shared > 0 ? need[c] * left / shared : least[c];
                if (colW_[c] < least[c]) {
                    colW_[c] = least[c];
                    held[c] = true;
                    again = true;
                }
            } else if (colWraps_[c]) {
                colW_[c] = least[c];
            }
        }
        if (!again) {
            break;
        }
    }
    return true;
}

// Moves a position given with the layout's column widths to the place it has with the widths in
// use. With columns of 20 and 30 that became 25 and 40, x = 35 is halfway through the second one
// and maps to 25 + 20 = 45. Left of the table nothing moves.
double ReportRenderer::mapX(double x) const {
    const size_t nc = layout_.columns.size();
    if (colW_.empty() || layout_.form.present) {
        return x;
    }
    double left = 0;
    for (size_t c = 0; c < nc; ++c) {
        const double w = layout_.columns[c].width;
        // A point on the border of two columns belongs to the right-hand one and maps to its left
        // edge. The last column also takes what lies beyond the table, which keeps its distance:
        // in the same example, 55 becomes 70.
        if (x < left + w || c + 1 == nc) {
            if (x < left) {
                return x;
            }
            if (x <= left + w) {
                return colX_[c] + (w > 0 ? (x - left) * colW_[c] / w : 0);
            }
            return colX_[c] + colW_[c] + (x - left - w);
        }
        left += w;
    }
    return x;
}

// Falls back to the report's symbol both when the rows share one currency and for a row that does
// not exist, such as -1 in a report without rows.
const QString& ReportRenderer::symbolOf(int row) const {
    return row >= 0 && row < static_cast<int>(symbols_.size()) ? symbols_[static_cast<size_t>(row)]
                                                              : vars_.currencySymbol;
}

// A negative group asks for the total of the whole report. With several currencies, money is added
// up separately for each one and the results are joined by " ; ", since euros and dollars make no
// common sum. Other totals, such as a number of items, stay a single figure.
QString ReportRenderer::totalText(int column, int group) const {
    const QString format = totalFormat(layout_.columns[column]);
    const bool money = format == QLatin1String("money") || format == QLatin1String("amount");
    if (symbols_.empty() || !money) {
        const double sum = group < 0 ? sums_[column] : groupSums_[group][column];
        return formatReportValue(sum, format, vars_.currencySymbol);
    }
    // In the order the currencies first come in the rows.
    std::vector<std::pair<QString, double>> sums;
    // symbols_ has one entry per row when it is not empty, so r also indexes values_ and groupOf_.
    for (size_t r = 0; r < symbols_.size(); ++r) {
        if (group >= 0 && groupOf_[r] != group) {
            continue;
        }
        auto it = std::find_if(sums.begin(), sums.end(),
                               [&](const auto& s) { return s.first == symbols_[r]; });
        if (it == sums.end()) {
            sums.emplace_back(symbols_[r], 0.0);
            it = sums.end() - 1;
        }
        it->second += values_[r][column];
    }
    QStringList texts;
    for (const auto& [symbol, sum] : sums) {
        texts << formatReportValue(sum, format, symbol);
    }
    return texts.join(QStringLiteral(" ; "));
}

// Fills pages_ with blocks that say what to draw, for which row and at which height. Both lambdas
// share y, the top of the free room on the current page. The page footer is not a block:
// paintPageTo puts it at the foot of the page.
void ReportRenderer::paginate() {
    pages_.clear();
    const double pageHeight = layout_.pageSizeMm().height();
    // The height where blocks must stop. A portrait A4 page with a bottom margin of 12 mm and a
    // footer of 10 gives 297 - 12 - 10 = 275.
    const double bottom = pageHeight - layout_.margins.bottom() -
                          (layout_.pageFooter.present ? layout_.pageFooter.height : 0);
    const bool table = !layout_.columns.empty() && !layout_.form.present;
    const bool grouped = table && !layout_.groupField.isEmpty();
    double y = 0;
    auto newPage = [&] {
        pages_.emplace_back();
        y = layout_.margins.top();
        if (layout_.pageHeader.present) {
            pages_.back().push_back({Block::PageHeader, -1, -1, y});
            y += layout_.pageHeader.height;
        }
        // The report's header comes once, under the page header of the first page, while the
        // column captions return on each page of a table.
        if (pages_.size() == 1 && layout_.reportHeader.present) {
            pages_.back().push_back({Block::ReportHeader, 0, -1, y});
            y += layout_.reportHeader.height;
        }
        if (table) {
            pages_.back().push_back({Block::ColumnHeader, -1, -1, y});
            y += layout_.headerHeight;
        }
    };
    auto place = [&](Block b, double height) {
        // A block taller than a whole page is drawn anyway rather than looping for ever.
        const bool fresh = pages_.back().empty() || pages_.back().back().kind == Block::ColumnHeader ||
                           pages_.back().back().kind == Block::PageHeader ||
                           pages_.back().back().kind == Block::ReportHeader;
        if (y + height > bottom + 1e-6 && !fresh) {
            newPage();
        }
        // The caller cannot know the height before the page is chosen, so it passes 0 and the real
        // one is set here.
        b.y = y;
        pages_.back().push_back(b);
        y += height;
    };
    // Made before the loop because place looks at the last page, and so that a report without rows
    // still has one.
    newPage();
    const int nr = static_cast<int>(data_.rows.size());
    for (int r = 0; r < nr; ++r) {
        if (layout_.form.present) {
            for (int copy = 0; copy < layout_.form.copies; ++copy) {
                // In a form block the third value is the number of the copy, not a group. The gap
                // is counted in the height, so a copy has to fit together with the gap that
                // follows it.
                place({Block::Form, r, copy, 0}, layout_.form.height + layout_.form.gap);
            }
            continue;
        }
        if (!table) {
            continue;
        }
        const bool groupStart = grouped && (r == 0 || groupOf_[r] != groupOf_[r - 1]);
        // The subtotal closes the group before, so it is placed ahead of the new heading and
        // carries the previous row and group.
        if (grouped && r > 0 && groupStart && layout_.groupTotals) {
            place({Block::GroupFooter, r - 1, groupOf_[r - 1], 0}, layout_.rowHeight + 1);
        }
        if (groupStart) {
            // A heading is never left alone at the foot of a page.
            if (y + layout_.rowHeight + 1 + rowHeights_[static_cast<size_t>(r)] > bottom) {
                newPage();
            }
            place({Block::GroupHeader, r, groupOf_[r], 0}, layout_.rowHeight + 1);
        }
        place({Block::Row, r, groupOf_[r], 0}, rowHeights_[static_cast<size_t>(r)]);
    }
    // No change of value follows the last group, so the loop has not placed its subtotal.
    if (grouped && nr > 0 && layout_.groupTotals) {
        place({Block::GroupFooter, nr - 1, groupOf_[nr - 1], 0}, layout_.rowHeight + 1);
    }
    if (layout_.summary.present) {
        // The summary reads its fields from the last row. Without rows that is -1, and the fields
        // come out blank.
        place({Block::Summary, nr - 1, -1, 0}, layout_.summary.height);
    }
}

// The reserved names are tried before the fields of the row, so a field called Title, Date or
// Count cannot be reached from a text. A name found in neither gives a blank.
QString ReportRenderer::variable(const QString& name, const QString& format, int row, int page) const {
    const QString n = name.trimmed().toUpper();
    if (n == QLatin1String("TITLE")) {
        return vars_.title;
    }
    if (n == QLatin1String("CURRENCYSYMBOL")) {
        return vars_.currencySymbol;
    }
    if (n == QLatin1String("VAR1")) {
        return QString::number(vars_.var1);
    }
    if (n == QLatin1String("DATE")) {
        return Format::date(vars_.date);
    }
    // Pages are counted from 0 in the code and from 1 on paper.
    if (n == QLatin1String("PAGE")) {
        return QString::number(page + 1);
    }
    if (n == QLatin1String("PAGES")) {
        return QString::number(pageCount());
    }
    if (n == QLatin1String("COUNT")) {
        return QString::number(data_.rows.size());
    }
    if (n == QLatin1String("SUM") || n == QLatin1String("LAST")) {
        // What follows the colon is the number of a column, counted from 1: ${SUM:3} is the total
        // of the third one and ${LAST:4} the text of the last row in the fourth, such as a closing
        // balance. Without a number, toInt gives 0, c is -1 and nothing is printed.
        const int c = format.toInt() - 1;
        if (c < 0 || c >= static_cast<int>(layout_.columns.size())) {
            return {};
        }
        if (n == QLatin1String("LAST")) {
            return cells_.empty() ? QString() : cells_.back()[c];
        }
        return totalText(c, -1);
    }
    return formatReportValue(data_.value(row, name.trimmed()), format, symbolOf(row));
}

// Copies the text and replaces the references as it meets them. It makes a single pass: a value
// that itself contains "${...}" is printed as it is. What does not match the pattern, such as
// "${}" or a reference left open, stays in the text.
QString ReportRenderer::expand(const QString& text, int row, int page) const {
    static const QRegularExpression ref(QStringLiteral("\\$\\{([^}:]+)(?::([^}]*))?\\}"));
    QString out;
    qsizetype last = 0;
    auto it = ref.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        out += variable(m.captured(1), m.captured(2), row, page);
        last = m.capturedEnd();
    }
    out += text.mid(last);
    return out;
}

// Draws one text in a box given in millimetres. It does not shrink or move anything: the callers
// settle the box, the size and the wrapping first.
void ReportRenderer::drawText(QPainter& p, const QRectF& box, int flags, const QString& text, double size,
                              bool bold, bool italic, bool wrap, double k) const {
    const TextFont& f = cachedFont(layout_.fontFamily, size, bold, italic);
    // log_ is set while drawnTexts runs. The entry records the box, the place the text takes in it
    // and whether it fits. The height is compared for wrapped texts alone, and the width also
    // against the page's margins.
    if (log_) {
        const QSizeF used = wrap ? f.wrapped(text, box.width()) : QSizeF(f.width(text), f.lineHeight());
        const double left = layout_.margins.left();
        const bool fits = used.width() <= box.width() + slack && (!wrap || used.height() <= box.height() + slack) &&
                          box.left() >= left - slack && box.right() <= left + layout_.contentWidth() + slack;
        QRectF ink(box.topLeft(), used);
        // The ink rectangle starts at the box's top left corner and is moved as the alignment
        // flags will move the text.
        if (flags & Qt::AlignRight) {
            ink.moveRight(box.right());
        } else if (flags & Qt::AlignHCenter) {
            ink.moveLeft(box.center().x() - used.width() / 2);
        }
        if (flags & Qt::AlignVCenter) {
            ink.moveTop(box.center().y() - used.height() / 2);
        }
        log_->push_back({text, box, text.isEmpty() ? QRectF() : ink, size, wrap, fits});
    }
    // Only the transform changes and comes back: a whole save and restore of the painter for each text
    // costs more than the text itself on a long statement.
    const QTransform before = p.transform();
    // Goes from the font's pixels to the device's. At 9 points mmPerPx is 0.025, and at 300 dpi k
    // is 11.81, so the scale is about 0.295. Under this transform the painter expects font pixels,
    // which is why the boxes below are multiplied by toPx.
    const double scale = k * f.mmPerPx;
    p.setTransform(QTransform::fromScale(scale, scale), true);
    p.setFont(f.font);
    const double toPx = 1 / f.mmPerPx;
    const QStringList lines = wrap ? f.lines(text, box.width()) : QStringList();
    if (lines.size() <= 1) {
        // One line: placed in the box as asked, a wrapped text from the top on its first line.
        QRectF r(box.x() * toPx, box.y() * toPx, box.width() * toPx, box.height() * toPx);
        int one = flags;
        if (wrap && !(flags & Qt::AlignVCenter)) {
            // Limits the box to one line and centres the text in it, which is how the lines of a
            // longer text are drawn below. A wrapped text then starts at the same height whether
            // it has one line or several.
            r.setHeight(f.lineHeight() * toPx);
            one = (flags & ~Qt::AlignVertical_Mask) | Qt::AlignVCenter;
        }
        p.drawText(r, one, text);
    } else {
        const double lh = f.lineHeight();
        double y = box.y();
        if (flags & Qt::AlignVCenter) {
            y += (box.height() - lh * static_cast<double>(lines.size())) / 2;
        }
        const int across = flags & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter);
        for (const QString& line : lines) {
            p.drawText(QRectF(box.x() * toPx, y * toPx, box.width() * toPx, lh * toPx), across | Qt::AlignVCenter,
                       line);
            y += lh;
        }
    }
    // Must come back before the next text, whose scale is combined with the transform in place.
    p.setTransform(before);
}

QRectF ReportRenderer::itemBox(const LayoutBand&, const LayoutItem& it, double y, bool followColumns) const {
    const double x0 = layout_.margins.left();
    if (!followColumns) {
        return {x0 + it.x, y + it.y, it.w, it.h};
    }
    const double left = mapX(it.x);
    // Both edges are mapped, not the width, so that an item lying across several columns stretches
    // with all of them. The width is kept from going below zero.
    return {x0 + left, y + it.y, std::max(0.0, mapX(it.x + it.w) - left), it.h};
}

// Tries three remedies in turn and stops at the first that works: the box as given, the box
// widened into the free room beside it, then a smaller size. y, row, page and followColumns must
// be those the band is painted with, since the neighbours are measured from their real texts and
// places.
ReportRenderer::Fit ReportRenderer::fitItem(const LayoutBand& band, const LayoutItem& it, const QRectF& box,
                                            const QString& text, int row, int page, bool followColumns) const {
    const double size = it.size > 0 ? it.size : layout_.fontSize;
    Fit fit{box, size, it.wrap};
    const TextFont& f = cachedFont(layout_.fontFamily, size, it.bold, it.italic);
    if (it.wrap) {
        const QSizeF used = f.wrapped(text, box.width());
        if (used.width() <= box.width() + slack && used.height() <= box.height() + slack) {
            return fit;
        }
    } else if (f.width(text) <= box.width() + slack) {
        return fit;
    }
    // The free room beside the box: up to the page's content, the next text or box on the same
    // height, or the edge of a box drawn round it.
    const double y = box.top() - it.y;
    // lo and hi are the limits the box may grow to. They start at the page's content and close in
    // with each neighbour.
    double lo = layout_.margins.left(), hi = layout_.margins.left() + layout_.contentWidth();
    for (const LayoutItem& o : band.items) {
        // The item is recognised by its address, so it has to be the one stored in the band and
        // not a copy; a copy would find itself as a neighbour.
        if (&o == &it || o.kind == LayoutItem::Kind::Line) {
            continue;
        }
        QRectF ob = itemBox(band, o, y, followColumns);
        // Items wholly above or below do not matter. The slack lets boxes touch at their edges
        // without counting as side by side.
        if (ob.bottom() <= box.top() + slack || ob.top() >= box.bottom() - slack) {
            continue;
        }
        if (o.kind == LayoutItem::Kind::Text) {
            const QString other = expand(o.text, row, page);
            // A neighbour that prints nothing for this row leaves its place free.
            if (other.isEmpty()) {
                continue;
            }
            // A shorter text leaves the rest of its box free; one that needs all of it keeps it.
            const double used = cachedFont(layout_.fontFamily, o.size > 0 ? o.size : layout_.fontSize, o.bold, o.italic)
                                    .wrapped(other, ob.width())
                                    .width();
            if (used < ob.width()) {
                // Keeps the part of the neighbour's box that its text covers. A text of 20 mm in a
                // box from 100 to 150 takes 130 to 150 when aligned right, 115 to 135 when centred
                // and 100 to 120 otherwise.
                if (o.align & Qt::AlignRight) {
                    ob.setLeft(ob.right() - used);
                } else if (o.align & Qt::AlignHCenter) {
                    ob = QRectF(ob.center().x() - used / 2, ob.top(), used, ob.height());
                } else {
                    ob.setWidth(used);
                }
            }
        }
        if (o.kind == LayoutItem::Kind::Box && ob.left() <= box.left() + slack && ob.right() >= box.right() - slack) {
            // Inside a frame, as far from its edge as the text is on its own side.
            const double inset = std::clamp(box.left() - ob.left(), cellPadding, neighbourGap);
            // In a frame from 10 to 110 with the text starting at 12, the inset is 2 and the text
            // may run to 108. The inner min and max keep the limits from cutting into the box the
            // layout gave.
            lo = std::max(lo, std::min(box.left(), ob.left() + inset));
            hi = std::min(hi, std::max(box.right(), ob.right() - inset));
        } else if (ob.right() <= box.left() + slack) {
            lo = std::max(lo, std::min(box.left(), ob.right() + neighbourGap));
        } else if (ob.left() >= box.right() - slack) {
            hi = std::min(hi, std::max(box.right(), ob.left() - neighbourGap));
        }
    }
    // For a wrapped text this is the width it takes with all the free room on offer, which may be
    // less than that room.
    const double width = it.wrap ? f.wrapped(text, hi - lo).width() : f.width(text);
    QRectF wide = box;
    // The box grows away from the edge the text is aligned on, so that figures stay lined up on
    // the right and words on the left.
    if (it.align & Qt::AlignRight) {
        wide.setLeft(std::max(lo, box.right() - width));
    } else if (it.align & Qt::AlignHCenter) {
        // Half of the missing width goes to each side, each within its own limit. With a neighbour
        // close on one side, the text ends a little off centre.
        const double grow = (width - box.width()) / 2;
        wide.setLeft(box.left() - std::min(grow, box.left() - lo));
        wide.setRight(box.right() + std::min(grow, hi - box.right()));
    } else {
        wide.setRight(std::min(hi, box.left() + width));
    }
    fit.box = wide;
    if (width <= wide.width() + slack &&
        (!it.wrap || f.wrapped(text, wide.width()).height() <= wide.height() + slack)) {
        return fit;
    }
    // Still too wide: the largest size at which the text holds in its box, on one line or, where the
    // box is tall enough, wrapped over several.
    const double oneLine = std::max(smallestSize, size * wide.width() / std::max(width, 1e-6));
    // The size that holds on one line follows from the widths: 10 points for a text of 60 mm in 45
    // mm gives 7.5. It is not taken under 4 points, even if the text then stays too wide.
    double best = it.wrap ? smallestSize : oneLine;
    bool wrap = it.wrap;
    // Makes its own font instead of asking cachedFont: the search tries many sizes that are not
    // drawn, and the cache does not let go of its entries.
    const auto holds = [&](double s) {
        const TextFont t(layout_.fontFamily, s, it.bold, it.italic);
        const QSizeF used = t.wrapped(text, wide.width());
        return used.width() <= wide.width() + slack && used.height() <= wide.height() + slack;
    };
    if (holds(std::max(best, smallestSize))) {
        // Halves the interval between a size that holds and the full size, which does not. Twelve
        // steps from 4 to 10 points leave less than 0.002 point. When even the starting size does
        // not hold, the search is skipped and best stays as it was.
        double low = std::max(best, smallestSize), high = size;
        for (int i = 0; i < 12; ++i) {
            const double mid = (low + high) / 2;
            (holds(mid) ? low : high) = mid;
        }
        // A text meant for one line is broken over several when that makes it more than 2 percent
        // larger: against 7.5 points on one line, wrapping has to allow over 7.65.
        if (low > best * 1.02 || it.wrap) {
            best = low;
            wrap = true;
        }
    }
    fit.size = best;
    fit.wrap = wrap;
    return fit;
}

// Draws the items in the order of the layout, so a filled box must come before the texts it lies
// under. y is the top of the band in millimetres; row and page feed the references in the texts.
void ReportRenderer::paintBand(QPainter& p, const LayoutBand& band, double y, int row, int page, double k,
                               bool followColumns) const {
    for (const LayoutItem& it : band.items) {
        switch (it.kind) {
        case LayoutItem::Kind::Line: {
            const double x0 = layout_.margins.left();
            const double x1 = followColumns ? mapX(it.x) : it.x;
            const double x2 = followColumns ? mapX(it.w) : it.w;
            // A quarter of a millimetre, but at least one device pixel: at 96 dpi it would be
            // 0.94.
            p.setPen(QPen(Qt::black, std::max(1.0, 0.25 * k)));
            p.drawLine(QPointF((x0 + x1) * k, (y + it.y) * k), QPointF((x0 + x2) * k, (y + it.h) * k));
            break;
        }
        case LayoutItem::Kind::Box: {
            const QRectF mm = itemBox(band, it, y, followColumns);
            const QRectF r(mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k);
            if (it.fill.isValid()) {
                p.fillRect(r, it.fill);
            }
            p.setPen(QPen(Qt::black, std::max(1.0, 0.3 * k)));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
            break;
        }
        case LayoutItem::Kind::Text: {
            const QString s = expand(it.text, row, page);
            // An empty text is left out before fitItem, which costs the most here, and does not
            // appear in the log either.
            if (s.isEmpty()) {
                break;
            }
            const Fit fit = fitItem(band, it, itemBox(band, it, y, followColumns), s, row, page, followColumns);
            p.setPen(it.colour);
            // drawText takes the vertical flag as part of the layout: wrapped lines start at the
            // top of the box, and a single line is centred in its height.
            const int flags = static_cast<int>(it.align) | (fit.wrap ? Qt::AlignTop : Qt::AlignVCenter);
            drawText(p, fit.box, flags, s, fit.size, it.bold, it.italic, fit.wrap, k);
            break;
        }
        }
    }
}

void ReportRenderer::paintColumnHeader(QPainter& p, double y, double k) const {
    const double x0 = layout_.margins.left();
    const double width = colX_.empty() ? layout_.contentWidth() : colX_.back() + colW_.back();
    // The last millimetre of the header's height is left unfilled, as a gap above the first row.
    // The captions below are centred in the same reduced height.
    p.fillRect(QRectF(x0 * k, y * k, width * k, (layout_.headerHeight - 1) * k), layout_.headerFill);
    p.setPen(Qt::black);
    const TextFont& bold = cachedFont(layout_.fontFamily, tableSize(), true, false);
    for (size_t c = 0; c < layout_.columns.size(); ++c) {
        const LayoutColumn& col = layout_.columns[c];
        const QRectF r(x0 + colX_[c] + cellPadding, y, colW_[c] - 2 * cellPadding, layout_.headerHeight - 1);
        // A caption wider than its wrapped column takes a smaller size.
        const double w = bold.width(col.caption);
        // The width is proportional to the size, so one division gives the size that fits: a
        // caption of 30 mm in 24 takes 80 percent of the table's size, with 4 points as the
        // lowest.
        const double size = w > r.width() ? std::max(smallestSize, tableSize() * r.width() / w) : tableSize();
        drawText(p, r, static_cast<int>(col.align) | Qt::AlignVCenter, col.caption, size, true, false, false, k);
    }
}

// Draws one row of the table from what was prepared: the height, the widths and the texts are the
// ones pagination counted with. Measuring anything differently here would make rows overlap.
void ReportRenderer::paintRow(QPainter& p, const Block& b, double k) const {
    const double x0 = layout_.margins.left();
    const double width = colX_.empty() ? layout_.contentWidth() : colX_.back() + colW_.back();
    const double height = rowHeights_[static_cast<size_t>(b.row)];
    const QRectF line(x0 * k, b.y * k, width * k, height * k);
    // Rows shade in turn within the page, so that a long line is followed with the eye.
    if (layout_.shade.isValid() && b.row % 2 == 1) {
        p.fillRect(line, layout_.shade);
    }
    p.setPen(Qt::black);
    // A row of several lines starts each value on the first one, where a one-line row centres it.
    const bool tall = height > layout_.rowHeight + slack;
    const double lineHeight = cachedFont(layout_.fontFamily, tableSize(), false, false).lineHeight();
    // Moves the first line down to where it would be in a row of one line. With a row height of
    // 5.5 mm and lines of 3.7 mm, that is 0.9 mm under the top of the row.
    const double top = tall ? b.y + std::max(0.0, (layout_.rowHeight - lineHeight) / 2) : b.y;
    for (size_t c = 0; c < layout_.columns.size(); ++c) {
        const LayoutColumn& col = layout_.columns[c];
        const QRectF r(x0 + colX_[c] + cellPadding, top, colW_[c] - 2 * cellPadding, height - (top - b.y));
        const int flags = static_cast<int>(col.align) | (tall ? Qt::AlignTop : Qt::AlignVCenter);
        drawText(p, r, flags, cells_[b.row][static_cast<qsizetype>(c)], tableSize(), false, false, colWraps_[c], k);
    }
}

// Draws a rule, the sums under their columns and a caption in the first column that has no sum.
// When every column is summed, there is no place for a caption and none is drawn.
void ReportRenderer::paintTotals(QPainter& p, double y, int group, const QString& caption, double k) const {
    const double x0 = layout_.margins.left();
    const double width = colX_.empty() ? layout_.contentWidth() : colX_.back() + colW_.back();
    p.setPen(QPen(Qt::black, std::max(1.0, 0.25 * k)));
    p.drawLine(QPointF(x0 * k, y * k), QPointF((x0 + width) * k, y * k));
    p.setPen(Qt::black);
    bool captionDrawn = false;
    for (size_t c = 0; c < layout_.columns.size(); ++c) {
        const LayoutColumn& col = layout_.columns[c];
        const QRectF r(x0 + colX_[c] + cellPadding, y, colW_[c] - 2 * cellPadding, layout_.rowHeight);
        if (col.sum) {
            drawText(p, r, static_cast<int>(col.align) | Qt::AlignVCenter, totalText(static_cast<int>(c), group),
                     tableSize(), true, false, false, k);
        } else if (!captionDrawn) {
            // The caption runs over the columns up to the first total.
            double right = width;
            for (size_t n = c; n < layout_.columns.size(); ++n) {
                // Starting from the caption's own column, which has no sum, the first one found
                // lies to its right. Without one, the caption runs to the table's edge.
                if (layout_.columns[n].sum) {
                    right = colX_[n];
                    break;
                }
            }
            drawText(p, QRectF(x0 + colX_[c] + cellPadding, y, right - colX_[c] - 2 * cellPadding, layout_.rowHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, caption, tableSize(), true, false, false, k);
            captionDrawn = true;
        }
    }
}

void ReportRenderer::paintPage(QPainter& p, int page, double k) const {
    paintPageTo(p, page, k);
}

// Paints the page for the sake of the log, on an image of one pixel. The log is written in
// millimetres, so the scale of 1 has no effect on it. Going through the real painting code keeps
// the log in step with what is printed.
std::vector<DrawnText> ReportRenderer::drawnTexts(int page) const {
    std::vector<DrawnText> texts;
    QImage img(1, 1, QImage::Format_RGB32);
    QPainter p(&img);
    log_ = &texts;
    paintPageTo(p, page, 1);
    // log_ points to the local vector and has to be cleared before it goes, or the next painting
    // would write into freed memory.
    log_ = nullptr;
    return texts;
}

void ReportRenderer::paintPageTo(QPainter& p, int page, double k) const {
    // A page that does not exist draws nothing, and the painter is left untouched.
    if (page < 0 || page >= pageCount()) {
        return;
    }
    // Paired with the restore at the end, so the caller gets back its pen, brush, font and hints.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    for (const Block& b : pages_[page]) {
        switch (b.kind) {
        case Block::PageHeader:
            // The header of each page takes its fields from the first row of the report, not from
            // the first row of that page.
            paintBand(p, layout_.pageHeader, b.y, data_.rows.empty() ? -1 : 0, page, k);
            break;
        case Block::ReportHeader:
            paintBand(p, layout_.reportHeader, b.y, 0, page, k);
            break;
        case Block::ColumnHeader:
            paintColumnHeader(p, b.y, k);
            break;
        case Block::Row:
            paintRow(p, b, k);
            break;
        case Block::GroupHeader: {
            const QString text = layout_.groupText.isEmpty()
                                     ? data_.value(b.row, layout_.groupField).toString()
                                     : expand(layout_.groupText, b.row, page);
            p.setPen(Qt::black);
            // The heading is given the form of a layout item so that fitItem can treat it like a
            // text of a band. It goes with an empty band because nothing stands beside it: it may
            // take the width of the page, then a smaller size.
            LayoutItem heading;
            heading.x = cellPadding;
            heading.y = 0.5;
            heading.w = layout_.contentWidth() - cellPadding;
            heading.h = layout_.rowHeight;
            heading.bold = true;
            heading.size = tableSize();
            const LayoutBand none;
            const Fit fit = fitItem(none, heading, itemBox(none, heading, b.y, false), text, b.row, page, false);
            drawText(p, fit.box, Qt::AlignLeft | (fit.wrap ? Qt::AlignTop : Qt::AlignVCenter), text, fit.size,
                     true, false, fit.wrap, k);
            break;
        }
        case Block::GroupFooter:
            paintTotals(p, b.y, b.group, QStringLiteral("Sous-total"), k);
            break;
        case Block::Form:
            paintBand(p, layout_.form, b.y, b.row, page, k);
            break;
        case Block::Summary:
            // The summary follows the widths the columns ended with, so that its totals stay under
            // their figures. The other bands keep the places the layout gives them.
            paintBand(p, layout_.summary, b.y, b.row, page, k, !colW_.empty());
            break;
        }
    }
    if (layout_.pageFooter.present) {
        // Counted up from the bottom margin, so the footer stays at the same height on a page that
        // is half empty.
        const double y = layout_.pageSizeMm().height() - layout_.margins.bottom() - layout_.pageFooter.height;
        paintBand(p, layout_.pageFooter, y, data_.rows.empty() ? -1 : 0, page, k);
    }
    p.restore();
}

// k is the number of pixels per millimetre. At 96 dpi it is 3.78, and an A4 page gives 793 x 1122
// pixels, the fractions being dropped.
QImage ReportRenderer::pageImage(int page, double dpi) const {
    const double k = dpi / 25.4;
    const QSizeF mm = pageSizeMm();
    QImage img(static_cast<int>(mm.width() * k), static_cast<int>(mm.height() * k), QImage::Format_RGB32);
    img.setDotsPerMeterX(static_cast<int>(dpi / 0.0254));
    img.setDotsPerMeterY(static_cast<int>(dpi / 0.0254));
    // A new QImage holds whatever was in memory, so the paper has to be painted first.
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(p, page, k);
    return img;
}

bool ReportRenderer::writePdf(const QString& path) const {
    QPdfWriter pdf(path);
    // The writer gets no margins because the positions already include the layout's; with both,
    // the content would be shifted twice.
    if (!pdf.setPageLayout(QPageLayout(QPageSize(layout_.pageSize), layout_.orientation, QMarginsF(0, 0, 0, 0)))) {
        return false;
    }
    pdf.setResolution(300);
    pdf.setTitle(vars_.title);
    pdf.setCreator(QStringLiteral("Cartovanel"));
    QPainter p;
    // Fails when the file cannot be opened for writing.
    if (!p.begin(&pdf)) {
        return false;
    }
    const double k = pdf.resolution() / 25.4;
    for (int i = 0; i < pageCount(); ++i) {
        // begin has already opened the first page, so asking for one here too would put a blank
        // page in front.
        if (i > 0) {
            pdf.newPage();
        }
        paintPage(p, i, k);
    }
    // Ending the painter finishes the document, so its result is the answer and not just that of
    // the drawing before it.
    return p.end();
}
