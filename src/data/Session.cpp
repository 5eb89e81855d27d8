// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/Session.h"

// Each setter stores its values before emitting its signal, changed or not, so a slot that reads
// the session back finds the new state; folder names are cut to 255 characters.
void Session::setFolder(qint64 id, const QString& name) {
    folderId_ = id;
    folderName_ = name.left(255);
    Q_EMIT folderChanged(folderId_, folderName_);
}

void Session::setAccount(qint64 id) {
    accountId_ = id;
    Q_EMIT accountChanged(accountId_);
}

void Session::setBalances(double real, double estimated) {
    realBalance_ = real;
    estimatedBalance_ = estimated;
    Q_EMIT balancesChanged(real, estimated);
}
