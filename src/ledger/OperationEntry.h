// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/Rows.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class Ledger;

// A title the account used, with the type and category of its latest operation.
struct TitleUse {
    QString title, type, category;
    qint64 idCategory = -1, idSubCategory = -1;
};

// The entry of one operation, shared by the in-grid panel of the main window and the dialog
// TEnterBankOperation: filling from a record, the debit/credit exclusion, the cheque-number proposal and
// the save steps. Windows only display its fields and forward what the user types.
class OperationEntry : public QObject {
    Q_OBJECT
public:
    explicit OperationEntry(Ledger& ledger, QObject* parent = nullptr);
    Ledger& ledger() const { return ledger_; }

    // AddOperation: a new record with the defaults of the current folder and account.
    void openNew();
    // ModifyOperation: false when the operation does not exist.
    bool openExisting(qint64 operationId);
    bool isOpen() const { return open_; }
    bool isNew() const { return new_; }
    bool isInitialBalance() const { return idAutomatic_ == OpeningBalanceMarker; }
    qint64 operationId() const { return id_; }
    // The folder and account of the open record.
    qint64 folderId() const { return record_.Id_File; }
    qint64 accountId() const { return record_.Id_Bank; }
    // The amount stored in the record when it was opened (0 for a new one).
    double storedAmount() const { return storedAmount_; }

    QString dateText() const { return dateText_; }
    QString title() const { return title_; }
    QString reference() const { return reference_; }
    QString type() const { return type_; }
    QString categoryText() const { return categoryText_; }
    qint64 idCategory() const { return idCategory_; }
    qint64 idSubCategory() const { return idSubCategory_; }
    double debit() const { return debit_; }
    double credit() const { return credit_; }
    bool checked() const { return checked_; }

    // The initial-balance operation keeps its title, reference, type, category and check: their setters
    // leave it unchanged.
    void setDateText(const QString& t) { dateText_ = t; }
    void setTitle(const QString& t);
    void setReference(const QString& t);
    // Runs the cheque-number proposal: the reference may change.
    void setType(const QString& t);
    void setCategory(qint64 idCategory, qint64 idSubCategory, const QString& text);
    // The titles of the open record's account, most recently used first (one per title, case and
    // accents aside), at most `limit`: what the entry proposes while a title is typed.
    std::vector<TitleUse> recentTitles(int limit = 400) const;
    // A proposed title chosen: the title, and the type and category of its latest operation.
    void useTitle(const TitleUse& use);
    void clearCategory();
    // Debit and credit exclude each other: setting one while the other is above 0 clears the other and
    // the category.
    void setDebit(double v);
    void setCredit(double v);
    void setChecked(bool c);
    // The signed amount of the dialog form (typed with its sign); a sign change clears the category.
    void setSignedAmount(double amount);
    double signedAmount() const { return debit_ > 0 ? -debit_ : credit_; }
    // The amount fields as typed. A text that is not an amount counts as 0 while it is being corrected,
    // and save refuses it.
    void setDebitText(const QString& t);
    void setCreditText(const QString& t);
    void setSignedAmountText(const QString& t);

    // A field whose typed text save refuses, and what the user is told.
    enum class Field { Date, Debit, Credit, Amount };
    struct Problem {
        Field field;
        QString message;
    };
    // The first field that save would refuse: a typed date that is not valid (an empty one is today),
    // an amount that does not read.
    std::optional<Problem> problem() const;

    // Writes the record and its balance update in one transaction, then reloads the ledger (the whole
    // ledger for a new operation or a new date, else only the row) and closes the entry; returns the
    // operation id. On a database error, or while problem() finds a field to refuse, nothing is written,
    // the entry stays open and DbError is thrown.
    qint64 save();
    void cancel();

Q_SIGNALS:
    // A rule changed fields (reference proposed, other amount or category cleared).
    void changed();

private:
    void fillFrom(const BankOperationRow& row, bool isNew);

    Ledger& ledger_;
    BankOperationRow record_; // the record as opened
    bool open_ = false;
    bool new_ = false;
    bool filling_ = false;
    qint64 id_ = -1;
    qint64 idAutomatic_ = -1;
    bool storedChecked_ = false;
    double storedAmount_ = 0;
    QString dateText_, title_, reference_, type_, categoryText_;
    qint64 idCategory_ = -1, idSubCategory_ = -1;
    double debit_ = 0, credit_ = 0;
    // The amount fields whose text does not read.
    bool badDebit_ = false, badCredit_ = false, badAmount_ = false;
    bool checked_ = false;
};
