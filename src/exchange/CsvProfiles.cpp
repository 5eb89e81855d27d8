// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exchange/CsvProfiles.h"

#include "data/AttributeStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Statement {

namespace {

// Keeps named CSV column mappings as one JSON array in a single text attribute of a folder.
// Nothing is cached: each lookup parses the attribute again, and a change reads the whole list,
// alters it and writes it all back. Array order matters, since the first profile whose shape fits
// a file is the one proposed.
const QString settingsClass = QStringLiteral("ImportReleve");
const QString profilesAttribute = QStringLiteral("ProfilsCsv");

QString orderText(Values::DateOrder o) {
    return o == Values::DateOrder::DayMonth   ? QStringLiteral("jma")
           : o == Values::DateOrder::MonthDay ? QStringLiteral("mja")
                                              : QString();
}
// Reverses orderText(); a missing or unknown code gives Auto, so the order is then left to
// detection.
Values::DateOrder orderOf(const QString& t) {
    return t == QLatin1String("jma")   ? Values::DateOrder::DayMonth
           : t == QLatin1String("mja") ? Values::DateOrder::MonthDay
                                       : Values::DateOrder::Auto;
}

} // namespace

CsvProfileStore::CsvProfileStore(TDataModuleObject& attributes, qint64 folder)
    : attributes_(attributes), folder_(folder) {}

// Entries without a name or with columns that do not parse are skipped one by one, and the others
// still load.
std::vector<CsvProfile> CsvProfileStore::profiles() const {
    const QString text = attributes_.getText(folder_, settingsClass, profilesAttribute, QStringLiteral("[]"));
    std::vector<CsvProfile> out;
    // A value that does not read (written by hand, cut) holds no profile rather than stopping the import.
    for (const QJsonValue& v : QJsonDocument::fromJson(text.toUtf8()).array()) {
        const QJsonObject o = v.toObject();
        QString error;
        std::optional<CsvMapping> m =
            parseCsvColumns(o.value(QLatin1String("colonnes")).toString(), o.value(QLatin1String("lignes")).toInt(), &error);
        const QString name = o.value(QLatin1String("nom")).toString();
        if (!m || name.isEmpty()) {
            continue;
        }
        // The order and separator are not part of the columns text, so they are set on the mapping
        // after it parses; the separator is cut to one character.
        m->order = orderOf(o.value(QLatin1String("dates")).toString());
        m->separator = o.value(QLatin1String("separateur")).toString().left(1);
        out.push_back({name, *m, o.value(QLatin1String("forme")).toString()});
    }
    return out;
}

std::optional<CsvProfile> CsvProfileStore::find(const QString& name) const {
    for (const CsvProfile& p : profiles()) {
        if (p.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
            return p;
        }
    }
    return std::nullopt;
}

// Replaces the whole attribute, so the list passed must hold every profile to keep.
void CsvProfileStore::write(const std::vector<CsvProfile>& all) {
    QJsonArray a;
    for (const CsvProfile& p : all) {
        QJsonObject o;
        o.insert(QLatin1String("nom"), p.name);
        o.insert(QLatin1String("colonnes"), csvColumnsText(p.mapping));
        o.insert(QLatin1String("lignes"), p.mapping.skip);
        o.insert(QLatin1String("dates"), orderText(p.mapping.order));
        o.insert(QLatin1String("separateur"), p.mapping.separator);
        o.insert(QLatin1String("forme"), p.shape);
        a.append(o);
    }
    attributes_.setText(folder_, settingsClass, profilesAttribute,
                        QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact)));
}

// The saved profile goes to the end of the list, even when it replaces one: saving " Banque "
// drops "banque" and appends "Banque".
void CsvProfileStore::save(const CsvProfile& profile) {
    std::vector<CsvProfile> all = profiles();
    std::erase_if(all, [&](const CsvProfile& p) { return p.name.compare(profile.name.trimmed(), Qt::CaseInsensitive) == 0; });
    CsvProfile p = profile;
    p.name = p.name.trimmed();
    all.push_back(std::move(p));
    write(all);
}

// An unknown name removes nothing, but the list is still written back.
void CsvProfileStore::remove(const QString& name) {
    std::vector<CsvProfile> all = profiles();
    std::erase_if(all, [&](const CsvProfile& p) { return p.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0; });
    write(all);
}

// The shape is computed again for each profile because it depends on that profile's own mapping. A
// profile stored without a shape is never proposed.
std::optional<CsvProfile> CsvProfileStore::proposedFor(const QStringList& lines) const {
    for (const CsvProfile& p : profiles()) {
        if (!p.shape.isEmpty() && csvShape(lines, p.mapping) == p.shape) {
            return p;
        }
    }
    return std::nullopt;
}

} // namespace Statement
