#include "data/Format.h"

#include <QLocale>

#include <cmath>

namespace Format {

QString amount(double value) {
    QString s = QString::number(value, 'f', 2).trimmed();
    s.replace('.', ',');
    // A value that rounds to zero is shown without a sign.
    if (s == QLatin1String("-0,00")) {
        s = QStringLiteral("0,00");
    }
    return s;
}

QString money(double value, const QString& symbol) { return amount(value) + ' ' + symbol; }

double parseAmount(const QString& text, bool* ok) {
    QString s = text;
    s.remove(QChar(0x00A0));
    s.remove(QChar(0x202F));
    s.remove(' ');
    s.remove('\t');
    s.replace(',', '.');
    if (s.isEmpty()) {
        // An empty field is a zero amount.
        if (ok) {
            *ok = true;
        }
        return 0.0;
    }
    // A trailing currency sign typed with the amount is tolerated; text without digits is no amount.
    if (s.endsWith(QLatin1String("EUR"), Qt::CaseInsensitive)) {
        s.chop(3);
    }
    while (!s.isEmpty() && s.back().category() == QChar::Symbol_Currency) {
        s.chop(1);
    }
    bool good = false;
    const double v = s.toDouble(&good);
    good = good && std::isfinite(v);
    if (ok) {
        *ok = good;
    }
    return good ? v : 0.0;
}

QString plainNumber(double value) { return QString::number(value, 'g', 15); }

QString currencySymbol(const QString& systemSymbol) {
    const QString up = systemSymbol.trimmed().toUpper();
    if (up.isEmpty() || up == QLatin1String("FF") || up == QLatin1String("FR") || up == QLatin1String("F")) {
        return QStringLiteral("€");
    }
    return systemSymbol.trimmed();
}

QString systemCurrencySymbol() { return currencySymbol(QLocale::system().currencySymbol()); }

QString date(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

QDate parseDate(const QString& text) {
    if (text.size() != 10 || text[2] != '/' || text[5] != '/') {
        return {};
    }
    bool okD = false, okM = false, okY = false;
    const int d = text.mid(0, 2).toInt(&okD);
    const int m = text.mid(3, 2).toInt(&okM);
    const int y = text.mid(6, 4).toInt(&okY);
    if (!okD || !okM || !okY || y < 1900 || y > 2099 || m < 1 || m > 12) {
        return {};
    }
    const QDate result(y, m, d);
    return result.isValid() ? result : QDate();
}

bool isValidDateText(const QString& text) { return parseDate(text).isValid(); }

QString invalidDateText(const QString& typed) {
    return QStringLiteral("'%1' n'est pas une date correcte").arg(typed);
}

QString invalidAmountText(const QString& typed) {
    return QStringLiteral("'%1' n'est pas un montant correct").arg(typed);
}

} // namespace Format
