// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/ChangeSet.h"
#include "data/Database.h"

#include <QList>
#include <QSet>

#include <algorithm>

namespace testsupport {

// The change sets a database tells while it lives, merged in the order they came.
struct Told {
    explicit Told(Database& db) : db_(db) {
        db.addChangeListener(this, [this](const ChangeSet& c) {
            all.merge(c);
            ++times;
        });
    }
    ~Told() { db_.removeChangeListener(this); }
    Told(const Told&) = delete;
    Told& operator=(const Told&) = delete;
    Database& db_;
    ChangeSet all;
    int times = 0;
};

// Ids in order, for comparing sets.
inline QList<qint64> sorted(const QSet<qint64>& ids) {
    QList<qint64> out(ids.begin(), ids.end());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace testsupport
