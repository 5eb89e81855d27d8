// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/TAccountChart.h"

#include "data/Format.h"
#include "ledger/AccountEvolution.h"
#include "reporting/Statistics.h"
#include "reporting/windows/ChartOutput.h"
#include "ui/windows/PrepareWindow.h"

#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <unordered_map>
#include <cmath>

namespace {

// The last one is the balance forecast, drawn dashed where the balance line stops.
constexpr int seriesCount = 5;
constexpr int forecastSeries = 4;
// Up to this many days the forecast is drawn by steps (see setForecast).
constexpr std::size_t stepDays = 100;
const char* const seriesTitles[] = {"Débit", "Crédit", "Solde", "Solde (inter.)", "Prévision"};
const QColor seriesColors[] = {QColor(0xC6, 0x28, 0x28), QColor(0x2E, 0x7D, 0x32), QColor(0x15, 0x65, 0xC0),
                               QColor(0xEF, 0x8C, 0x00), QColor(0xEF, 0x8C, 0x00)};

// Noon of the day in local time, as the date axis reads it. The conversion asks the C library for the
// time zone on every call, so each day is converted once and kept: a redraw after one operation
// finds its year's days already there.
qreal msecs(const QDate& d) {
    static std::unordered_map<qint64, qreal> known;
    const qint64 day = d.toJulianDay();
    if (const auto it = known.find(day); it != known.end()) {
        return it->second;
    }
    if (known.size() > 4000) {
        known.clear(); // a few years of days at most
    }
    const auto v = static_cast<qreal>(QDateTime(d, QTime(12, 0)).toMSecsSinceEpoch());
    known.emplace(day, v);
    return v;
}

// A balance moves by steps: it stays flat from one day with operations to the next and changes on
// that day. The line starts at the opening balance on the year's first day and runs flat to `end`.
std::vector<AccountEvolution::Point> balanceSteps(const AccountEvolution& ev, const QDate& end) {
    std::vector<AccountEvolution::Point> out;
    out.reserve(ev.dailyBalance.size() * 2 + 2);
    const QDate yearStart(ev.year, 1, 1);
    if (ev.dailyBalance.empty() || ev.dailyBalance.front().date > yearStart) {
        out.push_back({yearStart, ev.openingBalance});
    }
    for (const AccountEvolution::Point& p : ev.dailyBalance) {
        if (!out.empty() && out.back().value != p.value) {
            out.push_back({p.date, out.back().value});
        }
        out.push_back(p);
    }
    if (end.isValid() && end > out.back().date) {
        out.push_back({end, out.back().value});
    }
    return out;
}

} // namespace

struct AccountChartView::Impl {
    QChartView* view = nullptr;
    QChart* chart = nullptr;
    QLineSeries* series[seriesCount] = {};
    QDateTimeAxis* axisX = nullptr;
    QValueAxis* axisY = nullptr;
    bool compact = false;
    // The ranges last given to the axes: a redraw that keeps them leaves the axes and their layout
    // alone, which is most of a redraw's cost.
    QDate xFirst, xLast;
    double yLo = 0, yHi = 0;
    // What the figures of the evolution span, so that a forecast drawn later widens the axes from them.
    QDate evFirst, evLast;
    double evLo = 0, evHi = 0;
    bool evKnown = false;
    // The forecast's span, kept while the evolution is redrawn.
    QDate fcFirst, fcLast;
    // The last day of the evolution with operations: the known balance is drawn at least to there.
    QDate evDataEnd;
    double fcLo = 0, fcHi = 0;
    QString currency = QStringLiteral("€");
    QString lastTip;
};

AccountChartView::AccountChartView(bool compact, int year, QWidget* parent) : QWidget(parent), d_(new Impl) {
    d_->compact = compact;
    d_->chart = new QChart;
    d_->chart->setLocale(QLocale(QLocale::French, QLocale::France));
    d_->chart->setLocalizeNumbers(true);
    d_->chart->setAnimationOptions(QChart::NoAnimation);
    d_->chart->setBackgroundRoundness(compact ? 0 : 4);
    if (compact) {
        d_->chart->setMargins(QMargins(2, 2, 2, 2));
    }
    QFont small = font();
    small.setPixelSize(compact ? 9 : 12);

    d_->axisX = new QDateTimeAxis;
    d_->axisX->setFormat(QStringLiteral("dd/MM/yyyy"));
    d_->axisX->setTickCount(compact ? 3 : 7);
    d_->axisX->setLabelsFont(small);
    d_->axisY = new QValueAxis;
    d_->axisY->setLabelFormat(QStringLiteral("%.0f"));
    d_->axisY->setLabelsFont(small);
    d_->axisY->setTickCount(compact ? 4 : 8);
    d_->chart->addAxis(d_->axisX, Qt::AlignBottom);
    d_->chart->addAxis(d_->axisY, Qt::AlignLeft);
    for (int i = 0; i < seriesCount; ++i) {
        auto* s = new QLineSeries;
        s->setName(QString::fromUtf8(seriesTitles[i]));
        QPen pen(seriesColors[i]);
        pen.setWidthF(compact ? 1.5 : 2.0);
        if (i == forecastSeries) {
            pen.setStyle(Qt::DashLine);
        }
        s->setPen(pen);
        d_->chart->addSeries(s);
        s->attachAxis(d_->axisX);
        s->attachAxis(d_->axisY);
        d_->series[i] = s;
        connect(s, &QLineSeries::hovered, this, [this, i](const QPointF& p, bool on) {
            d_->lastTip = on ? tipAt(i, p) : QString();
            if (on) {
                QToolTip::showText(QCursor::pos(), d_->lastTip, d_->view);
            } else {
                QToolTip::hideText();
            }
        });
    }
    d_->chart->legend()->setFont(small);
    d_->chart->legend()->setAlignment(Qt::AlignBottom);

    d_->view = new QChartView(d_->chart, this);
    d_->view->setRenderHint(QPainter::Antialiasing);
    d_->view->setCursor(Qt::PointingHandCursor);
    d_->view->viewport()->installEventFilter(this);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(d_->view);
    clear(year);
}

AccountChartView::~AccountChartView() {
    delete d_;
}

bool AccountChartView::eventFilter(QObject* watched, QEvent* e) {
    if (watched == d_->view->viewport() && e->type() == QEvent::MouseButtonRelease) {
        Q_EMIT clicked();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

void AccountChartView::clear(int year) {
    for (QLineSeries* s : d_->series) {
        s->clear();
    }
    d_->axisX->setRange(QDateTime(QDate(year, 1, 1), QTime(0, 0)),
                        QDateTime(QDate(year, 12, 31), QTime(0, 0)));
    d_->axisY->setRange(0, 100);
    d_->xFirst = d_->xLast = QDate();
    d_->yLo = d_->yHi = 0;
    d_->evKnown = false;
    d_->fcFirst = d_->fcLast = QDate();
}

void AccountChartView::setEvolution(const AccountEvolution& ev, bool keepScale) {
    // The month points end on the last month shown; the balance steps run flat to that day.
    const std::vector<AccountEvolution::Point> steps =
        balanceSteps(ev, ev.balance.empty() ? QDate() : ev.balance.back().date);
    const std::vector<AccountEvolution::Point>* sources[] = {&ev.debit, &ev.credit, &ev.balance, &steps};
    double lo = 0, hi = 0;
    QDate first, last;
    for (int i = 0; i < 4; ++i) {
        QList<QPointF> pts;
        pts.reserve(static_cast<qsizetype>(sources[i]->size()));
        for (const AccountEvolution::Point& p : *sources[i]) {
            pts.append(QPointF(msecs(p.date), p.value));
            lo = std::min(lo, p.value);
            hi = std::max(hi, p.value);
            if (!first.isValid() || p.date < first) {
                first = p.date;
            }
            if (!last.isValid() || p.date > last) {
                last = p.date;
            }
        }
        d_->series[i]->replace(pts);
    }
    d_->evDataEnd = ev.dailyBalance.empty() ? QDate() : ev.dailyBalance.back().date;
    stopStepsAtForecast();
    const QDate yearStart(ev.year, 1, 1);
    if (!first.isValid() || first > yearStart) {
        first = yearStart;
    }
    if (!last.isValid() || last <= first) {
        last = first.addMonths(1);
    }
    d_->evFirst = first;
    d_->evLast = last;
    d_->evLo = lo;
    d_->evHi = hi;
    d_->evKnown = true;
    fitAxes(keepScale);
}

void AccountChartView::setForecast(const std::vector<BalanceForecast::Point>& days) {
    // By steps, as the balance line: flat from one day to the next, changing on the day it moves. Over
    // a long horizon a day is about a pixel wide and a step looks like a slope: one point per day then,
    // half the points to lay out and stroke.
    const bool steps = days.size() <= stepDays;
    QList<QPointF> pts;
    pts.reserve(static_cast<qsizetype>(days.size()) * (steps ? 2 : 1));
    double lo = 0, hi = 0;
    for (std::size_t i = 0; i < days.size(); ++i) {
        const BalanceForecast::Point& p = days[i];
        if (i == 0 || p.balance != days[i - 1].balance) {
            if (i > 0 && steps) {
                pts.append(QPointF(msecs(p.date), days[i - 1].balance));
            }
            pts.append(QPointF(msecs(p.date), p.balance));
        } else if (i + 1 == days.size()) {
            pts.append(QPointF(msecs(p.date), p.balance));
        }
        lo = std::min(lo, p.balance);
        hi = std::max(hi, p.balance);
    }
    // Dashed where it goes on from the balance known; drawn alone (the forecast window) there is nothing
    // to tell it from, and a solid line costs far less to draw than thousands of dashes.
    QLineSeries* forecast = d_->series[forecastSeries];
    QPen pen = forecast->pen();
    const Qt::PenStyle style = d_->evKnown ? Qt::DashLine : Qt::SolidLine;
    if (pen.style() != style) {
        pen.setStyle(style);
        forecast->setPen(pen);
    }
    forecast->replace(pts);
    if (days.empty()) {
        d_->fcFirst = d_->fcLast = QDate();
    } else {
        d_->fcFirst = days.front().date;
        d_->fcLast = days.back().date;
        d_->fcLo = lo;
        d_->fcHi = hi;
    }
    stopStepsAtForecast();
    fitAxes(true);
}

void AccountChartView::stopStepsAtForecast() {
    // The balance known runs to the day the forecast takes over (or to its last operation booked
    // ahead), and the forecast goes on from there dashed: both over the rest of the month would hide
    // the dashes.
    QLineSeries* steps = d_->series[3];
    if (!d_->fcFirst.isValid() || steps->count() == 0) {
        return;
    }
    const qreal start = msecs(d_->evDataEnd.isValid() ? std::max(d_->fcFirst, d_->evDataEnd) : d_->fcFirst);
    if (steps->at(steps->count() - 1).x() <= start) {
        return;
    }
    QList<QPointF> kept;
    for (const QPointF& p : steps->points()) {
        if (p.x() > start) {
            break;
        }
        kept.append(p);
    }
    if (!kept.isEmpty() && kept.last().x() < start) {
        kept.append(QPointF(start, kept.last().y()));
    }
    steps->replace(kept);
}

void AccountChartView::fitAxes(bool keepScale) {
    // The legend names what is drawn: the forecast window has no figures of the past, a chart without
    // a forecast no dashed line.
    for (QLineSeries* s : d_->series) {
        for (QLegendMarker* m : d_->chart->legend()->markers(s)) {
            m->setVisible(s->count() > 0);
        }
    }
    QDate first = d_->evKnown ? d_->evFirst : d_->fcFirst;
    QDate last = d_->evKnown ? d_->evLast : d_->fcLast;
    double lo = d_->evKnown ? d_->evLo : d_->fcLo, hi = d_->evKnown ? d_->evHi : d_->fcHi;
    if (d_->fcFirst.isValid()) {
        first = std::min(first, d_->fcFirst);
        last = std::max(last, d_->fcLast);
        lo = std::min(lo, d_->fcLo);
        hi = std::max(hi, d_->fcHi);
    }
    if (!first.isValid()) {
        return; // nothing drawn: the axes cleared stay
    }
    if (!last.isValid() || last <= first) {
        last = first.addMonths(1);
    }
    if (first != d_->xFirst || last != d_->xLast) {
        d_->axisX->setRange(QDateTime(first, QTime(0, 0)), QDateTime(last, QTime(23, 59)));
        d_->xFirst = first;
        d_->xLast = last;
    }
    if (hi - lo < 1) {
        hi = lo + 100;
    }
    // Asked to keep its scale (one operation moved the figures), the chart keeps it while they stay
    // inside it and fill most of it: the axis does not jump, and a change of scale that matters
    // redraws it.
    const double margin = (hi - lo) * 0.05;
    const double yLo = std::floor(lo - (lo < 0 ? margin : 0)), yHi = std::ceil(hi + margin);
    const double shownLo = d_->axisY->min(), shownHi = d_->axisY->max();
    const bool fits = keepScale && d_->yHi > d_->yLo && yLo >= shownLo && yHi <= shownHi &&
                      (yHi - yLo) >= 0.7 * (d_->yHi - d_->yLo) && std::abs(yLo - d_->yLo) <= 0.3 * (d_->yHi - d_->yLo) &&
                      std::abs(yHi - d_->yHi) <= 0.3 * (d_->yHi - d_->yLo);
    if (!fits) {
        d_->axisY->setRange(yLo, yHi);
        d_->axisY->applyNiceNumbers();
        d_->yLo = yLo;
        d_->yHi = yHi;
    }
}

void AccountChartView::setCurrency(const QString& symbol) {
    d_->currency = symbol;
    // The small chart keeps whole units to stay legible.
    d_->axisY->setLabelFormat(d_->compact ? QStringLiteral("%.0f")
                                          : QStringLiteral("%.2f ") + QString(symbol).replace(QLatin1Char('%'), QStringLiteral("%%")));
}

QString AccountChartView::tipAt(int series, const QPointF& near) const {
    if (series < 0 || series >= seriesCount) {
        return {};
    }
    const QLineSeries* s = d_->series[series];
    if (s->count() == 0) {
        return {};
    }
    // The point of the series closest in time to where the pointer is.
    qsizetype best = 0;
    for (qsizetype i = 1; i < s->count(); ++i) {
        if (std::abs(s->at(i).x() - near.x()) < std::abs(s->at(best).x() - near.x())) {
            best = i;
        }
    }
    const QPointF p = s->at(best);
    const QDate day = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(p.x())).date();
    return QStringLiteral("%1 – %2 : %3")
        .arg(day.toString(QStringLiteral("dd/MM/yyyy")), s->name(), Stats::chartAmount(p.y(), d_->currency));
}

QString AccountChartView::lastTip() const {
    return d_->lastTip;
}

QGraphicsView& AccountChartView::view() const {
    return *d_->view;
}

QStringList AccountChartView::seriesNames() const {
    QStringList names;
    for (const QLineSeries* s : d_->series) {
        names << s->name();
    }
    return names;
}

int AccountChartView::pointCount(const QString& seriesName) const {
    for (const QLineSeries* s : d_->series) {
        if (s->name() == seriesName) {
            return static_cast<int>(s->count());
        }
    }
    return -1;
}

double AccountChartView::lastValue(const QString& seriesName) const {
    for (const QLineSeries* s : d_->series) {
        if (s->name() == seriesName && s->count() > 0) {
            return s->at(s->count() - 1).y();
        }
    }
    return 0;
}

QList<QPointF> AccountChartView::points(const QString& seriesName) const {
    for (const QLineSeries* s : d_->series) {
        if (s->name() == seriesName) {
            return s->points();
        }
    }
    return {};
}

TAccountChart::TAccountChart(WindowContext& ctx, int year, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("AccountChart"));
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Lab_Caption = new QLabel(this);
    Lab_Caption->setObjectName(QStringLiteral("Lab_Caption"));
    QFont f = Lab_Caption->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    Lab_Caption->setFont(f);
    top->addWidget(Lab_Caption, 1);
    auto* yearLabel = new QLabel(QStringLiteral("Année :"), this);
    top->addWidget(yearLabel);
    Ed_Year = new QSpinBox(this);
    Ed_Year->setObjectName(QStringLiteral("Ed_Year"));
    Ed_Year->setRange(1900, 2099);
    Ed_Year->setValue(std::clamp(year, 1900, 2099));
    yearLabel->setBuddy(Ed_Year);
    top->addWidget(Ed_Year);
    lay->addLayout(top);
    chart_ = new AccountChartView(false, Ed_Year->value(), this);
    chart_->setObjectName(QStringLiteral("Chart_Bank"));
    chart_->setMinimumSize(720, 420);
    lay->addWidget(chart_, 1);
    // The account's own currency: an account kept in pounds shows pounds on its axis and points.
    const std::optional<BankAccountRow> account = ctx_.bank->bankAccount(ctx_.session.accountId());
    chart_->setCurrency(account ? Format::accountSymbol(account->CurrencySymbol)
                                : ctx_.session.currencySymbol);
    auto* bottom = new QHBoxLayout;
    Btn_Print = new QPushButton(QStringLiteral(" &Imprimer"), this);
    Btn_Print->setObjectName(QStringLiteral("Btn_Print"));
    Btn_SavePng = new QPushButton(QStringLiteral(" &Enregistrer en PNG"), this);
    Btn_SavePng->setObjectName(QStringLiteral("Btn_SavePng"));
    for (QPushButton* b : {Btn_Print, Btn_SavePng}) {
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    connect(Btn_Print, &QPushButton::clicked, this,
            [this] { ChartOutput::print(ctx_, this, Lab_Caption->text(), chart_->view(), Lab_Caption->text()); });
    connect(Btn_SavePng, &QPushButton::clicked, this, [this] {
        ChartOutput::savePng(ctx_, this, Lab_Caption->text(), ChartOutput::picture(chart_->view(), chart_->size()));
    });
    bottom->addStretch(1);
    auto* close = new QPushButton(QStringLiteral(" &Fermer"), this);
    close->setObjectName(QStringLiteral("Btn_Close"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(close);
    lay->addLayout(bottom);
    connect(Ed_Year, &QSpinBox::valueChanged, this, [this] { reload(); });
    prepareWindow(ctx_, this, QStringLiteral("  Évolution du compte"), true);
    reload();
}

int TAccountChart::year() const {
    return Ed_Year->value();
}

void TAccountChart::reload() {
    const Session& s = ctx_.session;
    chart_->setEvolution(accountEvolution(ctx_.db, s.folderId(), s.accountId(), year(),
                                             ctx_.clock.today()));
    Lab_Caption->setText(QStringLiteral("Évolution du compte en %1").arg(year()));
}
