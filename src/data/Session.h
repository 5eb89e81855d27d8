// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/Values.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

// One record of ledger criteria: the ledger filter and the search criteria are two of them. A range's
// dates count only while its box is on.
struct OperationCriteria {
    // The record the program starts from and the "Défaut" button brings back: nothing filtered, the
    // four dates today (the core clock's day, so that tests run on a fixed one).
    static OperationCriteria cleared(const QDate& today) {
        OperationCriteria c;
        c.dateFrom = c.dateTo = c.checkedDateFrom = c.checkedDateTo = today;
        return c;
    }

    bool dateOn = false;
    QDate dateFrom, dateTo;
    bool checkedDateOn = false;
    QDate checkedDateFrom, checkedDateTo;
    bool checkedWanted = true;
    bool uncheckedWanted = true;
    QString title, reference, type, category; // up to 255 characters each
    bool debitOn = false;
    double debitFrom = 0, debitTo = 0;
    bool creditOn = false;
    double creditFrom = 0, creditTo = 0;

    bool operator==(const OperationCriteria&) const = default;
};

// The state of one running program: the open folder, the current account and its two balances, the
// ledger sort and the two criteria records. Windows redraw on its signals.
class Session : public QObject {
    Q_OBJECT
public:
    explicit Session(QObject* parent = nullptr) : QObject(parent) {}

    qint64 folderId() const { return folderId_; }
    const QString& folderName() const { return folderName_; }
    bool hasFolder() const { return folderId_ >= 0; }
    void setFolder(qint64 id, const QString& name);

    qint64 accountId() const { return accountId_; }
    bool hasAccount() const { return accountId_ >= 0; }
    void setAccount(qint64 id);

    double realBalance() const { return realBalance_; }
    double estimatedBalance() const { return estimatedBalance_; }
    void setBalances(double real, double estimated);

    SortColumn sortColumn = SortColumn::OperationDate;
    SortDirection sortDirection = SortDirection::Ascending;
    OperationCriteria ledgerFilter;
    OperationCriteria searchCriteria;
    // The search's "Tous les comptes": like its criteria, kept while the program runs.
    bool searchAllAccounts = false;

    // Standing-order occurrences (order id -> dates) whose catch-up the user put off at this opening of
    // the folder: the passes leave them until the folder is opened again, when they are asked about.
    QHash<qint64, QSet<QDate>> putOffOccurrences;

    bool hints = true;                         // the folder's HintBubble setting
    QString currencySymbol = QStringLiteral("€"); // fixed at start by the currency rule

Q_SIGNALS:
    void folderChanged(qint64 id, const QString& name);
    void accountChanged(qint64 id);
    // The balances of the current account changed; the texts are ready to show.
    void balancesChanged(double real, double estimated);

private:
    qint64 folderId_ = -1;
    QString folderName_;
    qint64 accountId_ = -1;
    double realBalance_ = 0;
    double estimatedBalance_ = 0;
};

// Points the session at another folder for the length of a scope, with no account current, and puts
// back the folder, account and balances it held when the scope ends (also on an exception). For core
// routines that fill a folder nobody has open through the commands that work on the current folder.
class SessionFolderScope {
public:
    SessionFolderScope(Session& session, qint64 folder, const QString& name)
        : session_(session), folder_(session.folderId()), name_(session.folderName()),
          account_(session.accountId()), real_(session.realBalance()), estimated_(session.estimatedBalance()) {
        session_.setFolder(folder, name);
        session_.setAccount(-1);
    }
    ~SessionFolderScope() {
        session_.setFolder(folder_, name_);
        session_.setAccount(account_);
        session_.setBalances(real_, estimated_);
    }
    SessionFolderScope(const SessionFolderScope&) = delete;
    SessionFolderScope& operator=(const SessionFolderScope&) = delete;

private:
    Session& session_;
    qint64 folder_;
    QString name_;
    qint64 account_;
    double real_, estimated_;
};
