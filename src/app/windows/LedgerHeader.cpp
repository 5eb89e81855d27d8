// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/LedgerHeader.h"

#include "app/windows/LedgerGridModel.h"
#include "app/windows/LedgerView.h"
#include "ledger/Ledger.h"
#include "ui/windows/PrepareWindow.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>

namespace {

// Builds the clickable, resizable title row above the ledger grid and keeps it aligned with the
// grid's columns. Captions and arrows are measured first and their widths handed to the view, then
// each panel is placed from the view's column positions, a narrow one taking its short caption.
// That path runs again when the ledger resets or the font changes; a new column layout or a resize
// only places the panels again. Mouse events on panels and captions pass through one event filter,
// which either drags a column border or reports a click for sorting.
const char* const panelNames[] = {"Pan_BankOperationDate",      "Pan_BankOperationTitle",
                                  "Pan_BankOperationReference", "Pan_BankOperationType",
                                  "Pan_BankOperationFlow",      "Pan_BankOperationCredit",
                                  "Pan_BankOperationBalance"};
const char* const labelNames[] = {"Lab_BankOperationDate",      "Lab_BankOperationTitle",
                                  "Lab_BankOperationReference", "Lab_BankOperationType",
                                  "Lab_BankOperationFlow",      "Lab_BankOperationCredit",
                                  "Lab_BankOperationBalance"};
// Like the other tables here, indexed by LedgerGridModel::Column. The accented texts need
// QString::fromUtf8, while the object names are plain ASCII and go through QLatin1String.
const char* const captions[] = {"Date", "Titre", "Référence", "Type", "Débit", "Crédit", "Solde"};
// The caption a column too narrow for its own shows instead, cut at a word's end.
const char* const shortCaptions[] = {nullptr, nullptr, "Réf.", nullptr, nullptr, nullptr, nullptr};
constexpr int panelMargin = 3; // the grid draws its texts 3 pixels in: the captions line up with them
constexpr int arrowWidth = 10;
constexpr int arrowSpacing = 4;
// The header names the ledger's sort arrows are asked for (the running balance sorts nothing).
const char* const arrowHeaders[] = {"Date", "Title", "Reference", "Type", "Flow", "Credit", "Balance"};
// A column added to the model without an entry in each table stops the build here, instead of
// letting the loops read past a table's end.
static_assert(std::size(panelNames) == LedgerHeader::Columns && std::size(labelNames) == LedgerHeader::Columns &&
              std::size(captions) == LedgerHeader::Columns && std::size(shortCaptions) == LedgerHeader::Columns &&
              std::size(arrowHeaders) == LedgerHeader::Columns);

// Draws a filled triangle on a transparent 10 by 8 pixmap, the size of the picture's place in the
// arrow label. The half-pixel inset keeps the smoothed edges inside the pixmap.
QPixmap sortArrowPicture(bool up, const QColor& color) {
    QPixmap px(10, 8);
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    QPainterPath path;
    if (up) {
        path.moveTo(5, 0.5);
        path.lineTo(9.5, 7.5);
        path.lineTo(0.5, 7.5);
    } else {
        path.moveTo(0.5, 0.5);
        path.lineTo(9.5, 0.5);
        path.lineTo(5, 7.5);
    }
    path.closeSubpath();
    p.drawPath(path);
    return px;
}

} // namespace

// Creates the panels, captions and arrows before the first showSortArrows(), which reads the
// labels' palette and fonts and so needs them all in place. The ledger and the view are held by
// reference and must outlive the header's use of them.
LedgerHeader::LedgerHeader(Ledger& ledger, LedgerView& view, QWidget* parent)
    : QWidget(parent), ledger_(ledger), view_(view) {
    static_assert(Columns == LedgerGridModel::ColumnCount);
    setObjectName(QStringLiteral("Pan_BankOperationHeader"));
    setFixedHeight(Height);
    for (int i = 0; i < Columns; ++i) {
        auto* panel = new QFrame(this);
        panel->setObjectName(QLatin1String(panelNames[i]));
        const bool sorts = i != LedgerGridModel::BalanceColumn;
        if (sorts) {
            panel->setCursor(Qt::PointingHandCursor);
        }
        // Kept as well as set, because layoutPanels() puts the full caption in front of this text
        // while the short one is shown.
        tips_[i] = i == 0   ? QStringLiteral("Trier par date de l'opération, de pointage ou par pointage")
                   : i == 1 ? QStringLiteral("Trier par titre ou par catégorie")
                   : sorts  ? QStringLiteral("Trier sur cette colonne")
                            : QStringLiteral("Le solde du compte après chaque opération");
        panel->setToolTip(tips_[i]);
        auto* pl = new QHBoxLayout(panel);
        pl->setContentsMargins(panelMargin, 0, panelMargin, 0);
        pl->setSpacing(0); // the arrow's box keeps its own gap, so a caption without one takes no room for it
        auto* label = new QLabel(QString::fromUtf8(captions[i]), panel);
        label->setObjectName(QLatin1String(labelNames[i]));
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
        auto* arrow = new QLabel(panel);
        arrow->setObjectName(QLatin1String(labelNames[i]) + QStringLiteral("Arrow"));
        arrow->setFixedSize(arrowWidth + arrowSpacing, 8);
        // The box is 14 pixels wide for a 10 pixel picture. Aligning the picture away from the
        // caption leaves the spare 4 pixels between the two: the arrow stands before the caption
        // in the amount columns and after it in the others.
        arrow->setAlignment(i >= LedgerGridModel::DebitColumn ? Qt::AlignLeft : Qt::AlignRight);
        arrow->hide(); // shown with an arrow only, so that the others take no room for it
        if (i >= LedgerGridModel::DebitColumn) {
            pl->addStretch(1);
            pl->addWidget(arrow);
            pl->addWidget(label);
        } else {
            pl->addWidget(label);
            pl->addWidget(arrow);
            pl->addStretch(1);
        }
        // The caption covers part of its panel and receives the mouse there, so both are filtered.
        // Mouse tracking delivers moves with no button held, which the border cursor depends on.
        panel->installEventFilter(this);
        label->installEventFilter(this);
        panel->setMouseTracking(true);
        label->setMouseTracking(true);
        panels_[i] = panel;
        labels_[i] = label;
        arrows_[i] = arrow;
    }
    connect(&view_, &LedgerView::columnsLaidOut, this, &LedgerHeader::layoutPanels);
    connect(&ledger_, &Ledger::ledgerReset, this, &LedgerHeader::showSortArrows);
    showSortArrows();
}

void LedgerHeader::layoutPanels() {
    // The header and the grid share their parent: the grid's viewport gives the columns' left edge.
    const int x0 = view_.geometry().left() + view_.viewport()->geometry().left() - geometry().left();
    // Hidden columns at the end are skipped, so that the last visible panel is the one stretched.
    // The search stops at column 0 even if that one is hidden too.
    int lastShown = Columns - 1;
    while (lastShown > 0 && view_.isColumnHidden(lastShown)) {
        --lastShown;
    }
    for (int i = 0; i < Columns; ++i) {
        panels_[i]->setVisible(!view_.isColumnHidden(i));
        const int left = x0 + view_.columnViewportPosition(i);
        int w = view_.columnWidth(i);
        if (i == lastShown) {
            // With a header 800 wide and a last column starting at 700 and 80 wide, the panel
            // becomes 100 wide. A column reaching past the header's edge keeps its own width.
            w = std::max(w, width() - left);
        }
        panels_[i]->setGeometry(left, 0, w, Height);
        // The full caption while it fits, else the short one, the full one then told by the tooltip.
        const bool cut = shortCaptions[i] && w < captionWidth(i, false);
        const QString shown = QString::fromUtf8(cut ? shortCaptions[i] : captions[i]);
        // The tooltip changes only together with the text, so a layout that leaves the caption as
        // it is touches neither. A shortened reference column reads "Référence : Trier sur cette
        // colonne".
        if (labels_[i]->text() != shown) {
            labels_[i]->setText(shown);
            setHint(panels_[i], cut ? QString::fromUtf8(captions[i]) + QStringLiteral(" : ") + tips_[i] : tips_[i]);
        }
    }
}

// A column with no short caption gives its full width in both cases. A text 50 pixels wide in a
// frameless panel needs 56 with the margins, and 70 once its arrow shows.
int LedgerHeader::captionWidth(int column, bool shortened) const {
    const char* text = shortened && shortCaptions[column] ? shortCaptions[column] : captions[column];
    // The label's own measure, and the exact advance rounded up: neither may exceed the room given.
    const QString t = QString::fromUtf8(text);
    const QFontMetrics fm = labels_[column]->fontMetrics();
    const int drawn = std::max(fm.boundingRect(QRect(0, 0, 2000, Height), Qt::AlignLeft | Qt::TextSingleLine, t).width(),
                               static_cast<int>(std::ceil(QFontMetricsF(labels_[column]->font()).horizontalAdvance(t))));
    int w = drawn + 2 * (panelMargin + panels_[column]->frameWidth());
    // isHidden() tells whether the arrow itself was hidden; isVisible() would also be false while
    // the window is not yet shown, and the arrow's room would be missed.
    if (!arrows_[column]->isHidden()) {
        w += arrowWidth + arrowSpacing;
    }
    return w;
}

void LedgerHeader::measureCaptions() {
    std::array<int, Columns> full{};
    std::array<int, Columns> shortest{};
    for (int i = 0; i < Columns; ++i) {
        full[static_cast<size_t>(i)] = captionWidth(i, false);
        shortest[static_cast<size_t>(i)] = captionWidth(i, true);
    }
    // The view gets the widths before the panels are placed. The layout is then run directly,
    // since an arrow appearing can change which caption fits even where no column moved.
    view_.setCaptionWidths(full, shortest);
    layoutPanels();
}

void LedgerHeader::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        measureCaptions();
    }
}

void LedgerHeader::showSortArrows() {
    const QColor c = labels_[0]->palette().color(QPalette::WindowText);
    for (int i = 0; i < Columns; ++i) {
        const SortArrow arrow = ledger_.sortArrow(QLatin1String(arrowHeaders[i]));
        arrows_[i]->setVisible(arrow != SortArrow::None);
        if (arrow == SortArrow::None) {
            arrows_[i]->clear();
            arrows_[i]->setProperty("arrow", QString());
        } else {
            const bool up = arrow == SortArrow::Up;
            arrows_[i]->setPixmap(sortArrowPicture(up, c));
            arrows_[i]->setProperty("arrow", up ? QStringLiteral("up") : QStringLiteral("down"));
        }
    }
    // Must come after the loop: captionWidth() counts an arrow's room only once its visibility is
    // set.
    measureCaptions();
}

void LedgerHeader::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The last panel depends on the header's own width, so it has to follow a resize even when the
    // columns stay put.
    layoutPanels();
}

// The position is in the panel's coordinates. In a panel 100 wide, x from 95 up gives the panel's
// own column, and x below 5 gives the nearest visible column to the left, passing over hidden
// ones. The first visible panel has no border on its left, so the result there is -1.
int LedgerHeader::borderColumn(int panel, const QPoint& pos) const {
    constexpr int grip = 5;
    int lastShown = Columns - 1;
    while (lastShown > 0 && view_.isColumnHidden(lastShown)) {
        --lastShown;
    }
    if (pos.x() >= panels_[panel]->width() - grip && panel < lastShown) {
        return panel;
    }
    if (pos.x() < grip) {
        for (int c = panel - 1; c >= 0; --c) {
            if (!view_.isColumnHidden(c)) {
                return c;
            }
        }
    }
    return -1;
}

bool LedgerHeader::eventFilter(QObject* watched, QEvent* e) {
    const QEvent::Type type = e->type();
    if (type == QEvent::MouseMove || type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) {
        int panel = -1;
        for (int i = 0; i < Columns; ++i) {
            if (watched == panels_[i] || watched == labels_[i]) {
                panel = i;
            }
        }
        if (panel >= 0) {
            auto* me = static_cast<QMouseEvent*>(e);
            // A caption does not start at its panel's left edge, so its positions are converted
            // before being compared with the panel's borders.
            const QPoint pos = static_cast<QWidget*>(watched)->mapTo(panels_[panel], me->position().toPoint());
            // Taken on the screen because the panels move while a column is resized, which would
            // shift a position measured inside them.
            const int x = qRound(me->globalPosition().x());
            if (type == QEvent::MouseMove) {
                if (dragColumn_ >= 0) {
                    // Computed from the start of the drag, not from the previous move, so no error
                    // builds up: a column 120 wide grabbed at x 400 is asked to be 150 wide at 430
                    // and 100 at 380.
                    view_.resizeColumn(dragColumn_, dragStartWidth_ + x - dragStartX_);
                    return true;
                }
                const bool border = borderColumn(panel, pos) >= 0;
                const Qt::CursorShape shape = border ? Qt::SplitHCursor
                                              : panel == LedgerGridModel::BalanceColumn ? Qt::ArrowCursor
                                                                                        : Qt::PointingHandCursor;
                panels_[panel]->setCursor(shape);
                // The caption gets its own cursor too, so that both show the same shape as the
                // mouse crosses from one to the other.
                labels_[panel]->setCursor(shape);
                return false;
            }
            if (type == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
                if (const int c = borderColumn(panel, pos); c >= 0) {
                    dragColumn_ = c;
                    dragStartX_ = x;
                    dragStartWidth_ = view_.columnWidth(c);
                    // Consuming the press keeps it from the widget; the moves and the release that
                    // follow are then handled as a drag through dragColumn_.
                    return true;
                }
            }
            if (type == QEvent::MouseButtonRelease && dragColumn_ >= 0) {
                // A border drag never sorts: the release ends it and the widths are kept.
                dragColumn_ = -1;
                view_.keepColumnWidths();
                return true;
            }
        }
    }
    // Reached only by a release that ended no drag. The balance column reports no click, as it
    // sorts nothing.
    if (e->type() == QEvent::MouseButtonRelease) {
        for (int i = 0; i < Columns; ++i) {
            if (watched == panels_[i] || watched == labels_[i]) {
                if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton &&
                    i != LedgerGridModel::BalanceColumn) {
                    Q_EMIT columnClicked(i);
                }
                // Stops the release here: left unhandled by the caption, it would go on to the
                // parent panel, which is filtered as well, and the click would be told twice.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, e);
}
