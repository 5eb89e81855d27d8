// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reporting/ReportLayout.h"

#include <QStringList>

#include <cmath>

namespace {

// Copies of a form for each row: a few slips on a page, not a count that would fill memory with pages.
constexpr int maxCopies = 100;

// An empty or unknown word falls back to left, where number and colour stop the report with an
// error: a mistyped alignment still prints.
Qt::Alignment alignment(const QString& s) {
    const QString a = s.trimmed().toLower();
    if (a == QLatin1String("right")) {
        return Qt::AlignRight;
    }
    if (a == QLatin1String("center") || a == QLatin1String("centre")) {
        return Qt::AlignHCenter;
    }
    return Qt::AlignLeft;
}

// Reads the values of one layout line and reports what does not read. It keeps a reference to the
// layout's name, so that string must outlive the reader, and parse advances lineNo before it looks
// at a line, so that fail names the right one.
struct LineReader {
    const QString& name;
    int lineNo = 0;

    // Marked noreturn because the callers carry on after a failed check as if the value were good;
    // it must leave by the exception.
    [[noreturn]] void fail(const QString& why) const {
        throw ReportError(QStringLiteral("La mise en page de l'état %1 est illisible (ligne %2 : %3).")
                              .arg(name)
                              .arg(lineNo)
                              .arg(why));
    }
    double number(const QString& s) const {
        bool ok = false;
        const double v = s.trimmed().toDouble(&ok);
        // "inf" and "nan" read as numbers, and would make sizes and counts of nothing.
        if (!ok || !std::isfinite(v)) {
            fail(QStringLiteral("nombre attendu au lieu de « %1 »").arg(s.trimmed()));
        }
        return v;
    }
    // A blank value gives an invalid colour, which the renderer takes as no shading or no box
    // fill, so "shade=" turns the shading off. The "#" may be left out: "F3F3F3" and "#F3F3F3" are
    // the same. A name such as "red" becomes "#red" and is refused.
    QColor colour(const QString& s) const {
        const QString t = s.trimmed();
        if (t.isEmpty()) {
            return {};
        }
        QColor c(t.startsWith(QLatin1Char('#')) ? t : QLatin1Char('#') + t);
        if (!c.isValid()) {
            fail(QStringLiteral("couleur attendue au lieu de « %1 »").arg(t));
        }
        return c;
    }
    // x|y|w|h|align|size|style|text: the text is the rest, so it may hold "|".
    LayoutItem text(const QString& v) const {
        const QStringList f = v.split(QLatin1Char('|'));
        // The text itself may be empty as long as its seven bars are there: "1|2|30|5|left|||"
        // splits into eight fields.
        if (f.size() < 8) {
            fail(QStringLiteral("un texte a huit champs : x|y|largeur|hauteur|alignement|taille|style|texte"));
        }
        LayoutItem it;
        it.kind = LayoutItem::Kind::Text;
        it.x = number(f[0]);
        it.y = number(f[1]);
        it.w = number(f[2]);
        it.h = number(f[3]);
        it.align = alignment(f[4]);
        // number refuses a blank, so an empty size is turned into 0 here.
        it.size = f[5].trimmed().isEmpty() ? 0 : number(f[5]);
        const QString style = f[6].trimmed().toLower();
        // The words are looked for in the whole lower-cased style, so their order and what
        // separates them do not matter.
        it.bold = style.contains(QLatin1String("bold"));
        it.italic = style.contains(QLatin1String("italic"));
        it.wrap = style.contains(QLatin1String("wrap"));
        // A colour has to stand between blanks, as in "bold #C00000"; of several, the last one
        // wins.
        for (const QString& part : style.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (part.startsWith(QLatin1Char('#'))) {
                it.colour = colour(part);
            }
        }
        // Puts back the bars that the split took out of the text: "a|b" came as fields 7 and 8.
        // The fields are not trimmed, so blanks after the seventh bar indent the text.
        it.text = f.mid(7).join(QLatin1Char('|'));
        return it;
    }
    // Lines and boxes share this reader. The third and fourth numbers go to w and h untouched: a
    // size for a box, the end point for a line. The fill may be left out, and what follows it is
    // ignored.
    LayoutItem shape(LayoutItem::Kind kind, const QString& v) const {
        const QStringList f = v.split(QLatin1Char('|'));
        if (f.size() < 4) {
            fail(QStringLiteral("quatre nombres attendus"));
        }
        LayoutItem it;
        it.kind = kind;
        it.x = number(f[0]);
        it.y = number(f[1]);
        it.w = number(f[2]);
        it.h = number(f[3]);
        if (f.size() > 4) {
            it.fill = colour(f[4]);
        }
        return it;
    }
    LayoutColumn column(const QString& v) const {
        const QStringList f = v.split(QLatin1Char('|'));
        if (f.size() < 5) {
            fail(QStringLiteral("une colonne a au moins cinq champs : champ|titre|largeur|alignement|format"));
        }
        LayoutColumn c;
        c.field = f[0].trimmed();
        c.caption = f[1].trimmed();
        c.width = number(f[2]);
        c.align = alignment(f[3]);
        QString format = f[4].trimmed().toLower();
        const qsizetype open = format.indexOf(QLatin1Char('('));
        // Splits "running(Start)": the bracket is at 7 and the length is 14, so mid(8, 5) gives
        // "Start" and left(7) gives "running". The argument is cut from the field before
        // lower-casing and keeps its case.
        if (open > 0 && format.endsWith(QLatin1Char(')'))) {
            c.formatArg = f[4].trimmed().mid(open + 1, f[4].trimmed().size() - open - 2).trimmed();
            format = format.left(open);
        }
        // Stored in lower case because the renderer compares it as it is with lower-case names. An
        // unknown format is not refused here; formatReportValue prints it as plain text.
        c.format = format;
        c.sum = f.size() > 5 && f[5].trimmed().toLower() == QLatin1String("sum");
        return c;
    }
};

} // namespace

// Goes through the lines once, with the current section and band as its state. band points into
// the result being built and is null outside the sections that draw a band. Section names and keys
// are read in any case, while values such as the font or the group text keep theirs.
ReportLayout ReportLayout::parse(const QString& text, const QString& name) {
    ReportLayout l;
    LineReader r{name};
    QString section;
    LayoutBand* band = nullptr;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        ++r.lineNo;
        const QString line = raw.trimmed();
        // The line is already trimmed, so an indented comment is skipped too, and so is the "\r"
        // of a Windows line end. A "#" further along belongs to the value.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';'))) {
            continue;
        }
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            band = nullptr;
            if (section == QLatin1String("pageheader")) {
                band = &l.pageHeader;
            } else if (section == QLatin1String("reportheader")) {
                band = &l.reportHeader;
            } else if (section == QLatin1String("form")) {
                band = &l.form;
            } else if (section == QLatin1String("summary")) {
                band = &l.summary;
            } else if (section == QLatin1String("pagefooter")) {
                band = &l.pageFooter;
            } else if (section != QLatin1String("page") && section != QLatin1String("columns")) {
                r.fail(QStringLiteral("section inconnue [%1]").arg(section));
            }
            if (band) {
                // The heading alone makes the band present, even with no key under it. For [form]
                // this turns the table off in the renderer.
                band->present = true;
            }
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Refuses a line without "=" and one with nothing before it. The first "=" is the one that
        // splits, so a text may hold others.
        if (eq <= 0) {
            r.fail(QStringLiteral("« clé=valeur » attendu"));
        }
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        if (section == QLatin1String("page")) {
            if (key == QLatin1String("size")) {
                const QString v = value.toUpper();
                // Another size than these falls back to A4, as another orientation falls back to
                // portrait below.
                l.pageSize = v == QLatin1String("A5")       ? QPageSize::A5
                             : v == QLatin1String("LETTER") ? QPageSize::Letter
                                                            : QPageSize::A4;
            } else if (key == QLatin1String("orientation")) {
                l.orientation = value.toLower() == QLatin1String("landscape") ? QPageLayout::Landscape
                                                                              : QPageLayout::Portrait;
            } else if (key == QLatin1String("margins")) {
                const QStringList m = value.split(QLatin1Char(','));
                if (m.size() != 4) {
                    r.fail(QStringLiteral("quatre marges attendues : gauche,haut,droite,bas"));
                }
                l.margins = QMarginsF(r.number(m[0]), r.number(m[1]), r.number(m[2]), r.number(m[3]));
            } else if (key == QLatin1String("font")) {
                l.fontFamily = value;
            } else if (key == QLatin1String("fontsize")) {
                l.fontSize = r.number(value);
            } else {
                r.fail(QStringLiteral("clé inconnue %1").arg(key));
            }
        } else if (section == QLatin1String("columns")) {
            if (key == QLatin1String("column")) {
                l.columns.push_back(r.column(value));
            } else if (key == QLatin1String("rowheight")) {
                l.rowHeight = r.number(value);
            } else if (key == QLatin1String("headerheight")) {
                l.headerHeight = r.number(value);
            } else if (key == QLatin1String("shade")) {
                l.shade = r.colour(value);
            } else if (key == QLatin1String("headerfill")) {
                l.headerFill = r.colour(value);
            } else if (key == QLatin1String("group")) {
                l.groupField = value;
            } else if (key == QLatin1String("grouptext")) {
                l.groupText = value;
            } else if (key == QLatin1String("grouptotals")) {
                l.groupTotals = value.toLower() == QLatin1String("yes");
            } else {
                r.fail(QStringLiteral("clé inconnue %1").arg(key));
            }
        } else if (band) {
            if (key == QLatin1String("height")) {
                band->height = r.number(value);
            } else if (key == QLatin1String("copies")) {
                const double copies = r.number(value);
                // Compared while still a double, since casting a number too large for an int is
                // undefined. Below, 2.7 gives two copies and 0 gives one.
                if (copies > maxCopies) {
                    r.fail(QStringLiteral("au plus %1 exemplaires").arg(maxCopies));
                }
                band->copies = std::max(1, static_cast<int>(copies));
            } else if (key == QLatin1String("gap")) {
                band->gap = r.number(value);
            } else if (key == QLatin1String("text")) {
                band->items.push_back(r.text(value));
            } else if (key == QLatin1String("line")) {
                band->items.push_back(r.shape(LayoutItem::Kind::Line, value));
            } else if (key == QLatin1String("box")) {
                band->items.push_back(r.shape(LayoutItem::Kind::Box, value));
            } else {
                r.fail(QStringLiteral("clé inconnue %1").arg(key));
            }
        } else {
            // Reached by a key placed before the first section heading, while section is still
            // empty.
            r.fail(QStringLiteral("clé hors de toute section"));
        }
    }
    return l;
}

QSizeF ReportLayout::pageSizeMm() const {
    // QPageSize gives the portrait size, so landscape swaps the sides: A4 goes from 210 x 297 to
    // 297 x 210.
    QSizeF s = QPageSize(pageSize).size(QPageSize::Millimeter);
    if (orientation == QPageLayout::Landscape) {
        s.transpose();
    }
    return s;
}

double ReportLayout::contentWidth() const {
    // With the default margins of 15 mm, a portrait A4 page leaves 210 - 15 - 15 = 180 mm for the
    // table.
    return pageSizeMm().width() - margins.left() - margins.right();
}
