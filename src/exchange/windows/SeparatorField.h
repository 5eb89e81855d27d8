// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>

class QLineEdit;
class QToolButton;
class QWidget;
class QLayout;

// The separator choice of both exchange windows: `Ed_Separator` holds the choice's name,
// `SeparateurBtn` (or Enter in the field) opens the pick list of the five choices, and `Edit1` takes the
// text of "Autre caractère".
class SeparatorField : public QObject {
    Q_OBJECT
public:
    explicit SeparatorField(QWidget* parent);

    QLayout* layout() const { return layout_; }
    const QString& separator() const { return separator_; }

    QLineEdit* Ed_Separator = nullptr;
    QToolButton* SeparateurBtn = nullptr;
    QLineEdit* Edit1 = nullptr;

Q_SIGNALS:
    void separatorChanged(const QString& separator);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void choiceChanged();
    void pick();

    QLayout* layout_ = nullptr;
    QString separator_ = QStringLiteral("\t");
};
