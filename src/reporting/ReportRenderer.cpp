#include "reporting/ReportRenderer.h"

#include "data/Format.h"
#include "reporting/BankIdentity.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

int ReportData::column(const QString& name) const {
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

QVariant ReportData::value(int row, const QString& name) const {
    const int c = column(name);
    if (row < 0 || row >= static_cast<int>(rows.size()) || c < 0 || c >= rows[row].size()) {
        return {};
    }
    return rows[row][c];
}

QString formatReportValue(const QVariant& v, const QString& format, const QString& symbol) {
    const QString f = format.toLower();
    if (f.isEmpty() || f == QLatin1String("text")) {
        return v.toString();
    }
    if (f == QLatin1String("upper")) {
        return v.toString().toUpper();
    }
    if (f == QLatin1String("date")) {
        const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
        return d.isValid() ? Format::date(d) : v.toString();
    }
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
    if (f == QLatin1String("debit")) {
        return n < 0 ? Format::money(-n, symbol) : QString();
    }
    if (f == QLatin1String("credit")) {
        return n > 0 ? Format::money(n, symbol) : QString();
    }
    if (f == QLatin1String("abs")) {
        return Format::money(std::abs(n), symbol);
    }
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
    const bool money = f == QLatin1String("debit") || f == QLatin1String("credit") || f == QLatin1String("abs") ||
                       f == QLatin1String("running");
    return money ? QStringLiteral("money") : f;
}

} // namespace

ReportRenderer::ReportRenderer(ReportLayout layout, ReportData data, ReportVariables vars)
    : layout_(std::move(layout)), data_(std::move(data)), vars_(std::move(vars)) {
    computeCells();
    paginate();
}

void ReportRenderer::computeCells() {
    const int nc = static_cast<int>(layout_.columns.size());
    const int nr = static_cast<int>(data_.rows.size());
    cells_.assign(nr, QStringList());
    values_.assign(nr, std::vector<double>(nc, 0));
    sums_.assign(nc, 0);
    groupOf_.assign(nr, 0);
    symbols_.clear();
    if (const int sc = data_.column(QStringLiteral("CurrencySymbol")); sc >= 0) {
        bool several = false;
        std::vector<QString> symbols(static_cast<size_t>(nr));
        for (int r = 0; r < nr; ++r) {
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
        if (col.format == QLatin1String("running") && nr > 0) {
            balance[c] = data_.value(0, col.formatArg).toDouble();
        }
    }
    int group = 0;
    QString groupValue;
    for (int r = 0; r < nr; ++r) {
        if (!layout_.groupField.isEmpty()) {
            const QString v = data_.value(r, layout_.groupField).toString();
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
    groupSums_.assign(nr > 0 ? group + 1 : 0, std::vector<double>(nc, 0));
    for (int r = 0; r < nr; ++r) {
        for (int c = 0; c < nc; ++c) {
            groupSums_[groupOf_[r]][c] += values_[r][c];
        }
    }
}

const QString& ReportRenderer::symbolOf(int row) const {
    return row >= 0 && row < static_cast<int>(symbols_.size()) ? symbols_[static_cast<size_t>(row)]
                                                              : vars_.currencySymbol;
}

QString ReportRenderer::totalText(int column, int group) const {
    const QString format = totalFormat(layout_.columns[column]);
    const bool money = format == QLatin1String("money") || format == QLatin1String("amount");
    if (symbols_.empty() || !money) {
        const double sum = group < 0 ? sums_[column] : groupSums_[group][column];
        return formatReportValue(sum, format, vars_.currencySymbol);
    }
    // In the order the currencies first come in the rows.
    std::vector<std::pair<QString, double>> sums;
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

void ReportRenderer::paginate() {
    pages_.clear();
    const double pageHeight = layout_.pageSizeMm().height();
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
        b.y = y;
        pages_.back().push_back(b);
        y += height;
    };
    newPage();
    const int nr = static_cast<int>(data_.rows.size());
    for (int r = 0; r < nr; ++r) {
        if (layout_.form.present) {
            for (int copy = 0; copy < layout_.form.copies; ++copy) {
                place({Block::Form, r, copy, 0}, layout_.form.height + layout_.form.gap);
            }
            continue;
        }
        if (!table) {
            continue;
        }
        const bool groupStart = grouped && (r == 0 || groupOf_[r] != groupOf_[r - 1]);
        if (grouped && r > 0 && groupStart && layout_.groupTotals) {
            place({Block::GroupFooter, r - 1, groupOf_[r - 1], 0}, layout_.rowHeight + 1);
        }
        if (groupStart) {
            // A heading is never left alone at the foot of a page.
            if (y + 2 * layout_.rowHeight + 1 > bottom) {
                newPage();
            }
            place({Block::GroupHeader, r, groupOf_[r], 0}, layout_.rowHeight + 1);
        }
        place({Block::Row, r, groupOf_[r], 0}, layout_.rowHeight);
    }
    if (grouped && nr > 0 && layout_.groupTotals) {
        place({Block::GroupFooter, nr - 1, groupOf_[nr - 1], 0}, layout_.rowHeight + 1);
    }
    if (layout_.summary.present) {
        place({Block::Summary, nr - 1, -1, 0}, layout_.summary.height);
    }
}

QFont ReportRenderer::font(double size, bool bold, bool italic, double k) const {
    QFont f(layout_.fontFamily);
    const double pt = size > 0 ? size : layout_.fontSize;
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(pt * 25.4 / 72.0 * k))));
    f.setBold(bold);
    f.setItalic(italic);
    // No ligatures: the text of a PDF reads and searches as it was written ("effectuer", not "eﬀectuer").
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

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

void ReportRenderer::paintBand(QPainter& p, const LayoutBand& band, double y, int row, int page, double k) const {
    const double x0 = layout_.margins.left();
    for (const LayoutItem& it : band.items) {
        switch (it.kind) {
        case LayoutItem::Kind::Line:
            p.setPen(QPen(Qt::black, std::max(1.0, 0.25 * k)));
            p.drawLine(QPointF((x0 + it.x) * k, (y + it.y) * k), QPointF((x0 + it.w) * k, (y + it.h) * k));
            break;
        case LayoutItem::Kind::Box: {
            const QRectF r((x0 + it.x) * k, (y + it.y) * k, it.w * k, it.h * k);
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
            if (s.isEmpty()) {
                break;
            }
            p.setFont(font(it.size, it.bold, it.italic, k));
            p.setPen(it.colour);
            const QRectF r((x0 + it.x) * k, (y + it.y) * k, it.w * k, it.h * k);
            const int flags = static_cast<int>(it.align) | (it.wrap ? Qt::TextWordWrap | Qt::AlignTop
                                                                    : Qt::AlignVCenter);
            p.drawText(r, flags, it.wrap ? s : QFontMetricsF(p.font()).elidedText(s, Qt::ElideRight, r.width()));
            break;
        }
        }
    }
}

void ReportRenderer::paintColumnHeader(QPainter& p, double y, double k) const {
    double x = layout_.margins.left();
    const double width = layout_.contentWidth();
    p.fillRect(QRectF(x * k, y * k, width * k, (layout_.headerHeight - 1) * k), layout_.headerFill);
    p.setFont(font(0, true, false, k));
    p.setPen(Qt::black);
    const QFontMetricsF fm(p.font());
    for (const LayoutColumn& c : layout_.columns) {
        const QRectF r((x + 1) * k, y * k, (c.width - 2) * k, (layout_.headerHeight - 1) * k);
        p.drawText(r, static_cast<int>(c.align) | Qt::AlignVCenter, fm.elidedText(c.caption, Qt::ElideRight, r.width()));
        x += c.width;
    }
}

void ReportRenderer::paintRow(QPainter& p, const Block& b, double k) const {
    double x = layout_.margins.left();
    const double width = layout_.contentWidth();
    const QRectF line(x * k, b.y * k, width * k, layout_.rowHeight * k);
    // Rows shade in turn within the page, so that a long line is followed with the eye.
    if (layout_.shade.isValid() && b.row % 2 == 1) {
        p.fillRect(line, layout_.shade);
    }
    p.setFont(font(0, false, false, k));
    p.setPen(Qt::black);
    const QFontMetricsF fm(p.font());
    for (int c = 0; c < static_cast<int>(layout_.columns.size()); ++c) {
        const LayoutColumn& col = layout_.columns[c];
        const QRectF r((x + 1) * k, b.y * k, (col.width - 2) * k, layout_.rowHeight * k);
        p.drawText(r, static_cast<int>(col.align) | Qt::AlignVCenter,
                   fm.elidedText(cells_[b.row][c], Qt::ElideRight, r.width()));
        x += col.width;
    }
}

void ReportRenderer::paintTotals(QPainter& p, double y, int group, const QString& caption, double k) const {
    double x = layout_.margins.left();
    p.setPen(QPen(Qt::black, std::max(1.0, 0.25 * k)));
    p.drawLine(QPointF(x * k, y * k), QPointF((x + layout_.contentWidth()) * k, y * k));
    p.setFont(font(0, true, false, k));
    bool captionDrawn = false;
    for (int c = 0; c < static_cast<int>(layout_.columns.size()); ++c) {
        const LayoutColumn& col = layout_.columns[c];
        const QRectF r((x + 1) * k, y * k, (col.width - 2) * k, layout_.rowHeight * k);
        if (col.sum) {
            p.drawText(r, static_cast<int>(col.align) | Qt::AlignVCenter, totalText(c, group));
        } else if (!captionDrawn) {
            p.drawText(QRectF((x + 1) * k, y * k, 80 * k, layout_.rowHeight * k), Qt::AlignLeft | Qt::AlignVCenter,
                       caption);
            captionDrawn = true;
        }
        x += col.width;
    }
}

void ReportRenderer::paintPage(QPainter& p, int page, double k) const {
    if (page < 0 || page >= pageCount()) {
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    for (const Block& b : pages_[page]) {
        switch (b.kind) {
        case Block::PageHeader:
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
            p.setFont(font(0, true, false, k));
            p.setPen(Qt::black);
            p.drawText(QRectF((layout_.margins.left() + 1) * k, (b.y + 0.5) * k, layout_.contentWidth() * k,
                              layout_.rowHeight * k),
                       Qt::AlignLeft | Qt::AlignVCenter, text);
            break;
        }
        case Block::GroupFooter:
            paintTotals(p, b.y, b.group, QStringLiteral("Sous-total"), k);
            break;
        case Block::Form:
            paintBand(p, layout_.form, b.y, b.row, page, k);
            break;
        case Block::Summary:
            paintBand(p, layout_.summary, b.y, b.row, page, k);
            break;
        }
    }
    if (layout_.pageFooter.present) {
        const double y = layout_.pageSizeMm().height() - layout_.margins.bottom() - layout_.pageFooter.height;
        paintBand(p, layout_.pageFooter, y, data_.rows.empty() ? -1 : 0, page, k);
    }
    p.restore();
}

QImage ReportRenderer::pageImage(int page, double dpi) const {
    const double k = dpi / 25.4;
    const QSizeF mm = pageSizeMm();
    QImage img(static_cast<int>(mm.width() * k), static_cast<int>(mm.height() * k), QImage::Format_RGB32);
    img.setDotsPerMeterX(static_cast<int>(dpi / 0.0254));
    img.setDotsPerMeterY(static_cast<int>(dpi / 0.0254));
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(p, page, k);
    return img;
}

bool ReportRenderer::writePdf(const QString& path) const {
    QPdfWriter pdf(path);
    if (!pdf.setPageLayout(QPageLayout(QPageSize(layout_.pageSize), layout_.orientation, QMarginsF(0, 0, 0, 0)))) {
        return false;
    }
    pdf.setResolution(300);
    pdf.setTitle(vars_.title);
    pdf.setCreator(QStringLiteral("Cartovanel"));
    QPainter p;
    if (!p.begin(&pdf)) {
        return false;
    }
    const double k = pdf.resolution() / 25.4;
    for (int i = 0; i < pageCount(); ++i) {
        if (i > 0) {
            pdf.newPage();
        }
        paintPage(p, i, k);
    }
    return p.end();
}
