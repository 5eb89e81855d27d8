// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/ChangeSet.h"

#include <algorithm>
#include <cmath>

namespace {
// Below a millionth of a cent a sum of moves is their rounding, not money.
constexpr double noMove = 1e-8;
} // namespace

void ChangeSet::merge(const ChangeSet& inner) {
    for (const qint64 id : inner.added_) {
        operationAdded(id);
    }
    for (const qint64 id : inner.changed_) {
        operationChanged(id);
    }
    for (const qint64 id : inner.removed_) {
        operationRemoved(id);
    }
    for (const auto& [id, d] : inner.deltas_) {
        balanceMoved(id, d.first, d.second);
    }
    accounts_.unite(inner.accounts_);
    categories_ = categories_ || inner.categories_;
    remote_ = remote_ || inner.remote_;
    elsewhere_.unite(inner.elsewhere_);
    reload_.unite(inner.reload_);
}

QList<qint64> ChangeSet::balancesChanged() const {
    QList<qint64> out; // in id order, as the map keeps them
    for (const auto& [id, d] : deltas_) {
        if ((std::abs(d.first) > noMove || std::abs(d.second) > noMove) && !elsewhere_.contains(id)) {
            out << id;
        }
    }
    if (!elsewhere_.isEmpty()) {
        for (const qint64 id : elsewhere_) {
            out << id;
        }
        std::sort(out.begin(), out.end());
    }
    return out;
}

bool ChangeSet::empty() const {
    return !operationsTouched() && balancesChanged().isEmpty() && accounts_.isEmpty() && !categories_ &&
           reload_.isEmpty();
}
