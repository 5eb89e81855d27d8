// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exchange/BankCsv.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class TDataModuleObject;

// The column mappings a user saved for the CSV files of a bank the program does not know, by name, in
// the folder's settings (the attribute store), so that the next file of the same shape is read the
// same way.
namespace Statement {

struct CsvProfile {
    QString name;
    CsvMapping mapping;
    QString shape; // csvShape() of the file it was made for
};

class CsvProfileStore {
public:
    CsvProfileStore(TDataModuleObject& attributes, qint64 folder);

    std::vector<CsvProfile> profiles() const;
    std::optional<CsvProfile> find(const QString& name) const; // case aside
    // Saves the profile, replacing the one of the same name (case aside).
    void save(const CsvProfile& profile);
    void remove(const QString& name);
    // The profile saved for a file of the same shape as these lines, if any.
    std::optional<CsvProfile> proposedFor(const QStringList& lines) const;

private:
    void write(const std::vector<CsvProfile>& all);

    TDataModuleObject& attributes_;
    qint64 folder_;
};

} // namespace Statement
