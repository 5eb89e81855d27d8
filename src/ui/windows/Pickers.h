// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDate>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

class QLineEdit;
class QToolButton;
class QWidget;

// The shared pickers. Each opens under its anchor (a field or button) and returns what was picked.

// Where a pop-up of that size opens under its anchor so that all of it stays inside the available area of
// the anchor's screen: moved left at the right edge, above the anchor when there is no room below.
QRect placedUnder(const QWidget* anchor, QSize size);

// A pop-up list of the items with an empty item first; nullopt when dismissed.
std::optional<QString> pickFromList(QWidget* anchor, const QStringList& items);
// A pop-up list of account titles; the index picked, or -1.
int pickAccount(QWidget* anchor, const QStringList& titles);
// A month calendar; nullopt when dismissed.
std::optional<QDate> pickDate(QWidget* anchor, const QDate& initial);
// The calendar under a dd/mm/yyyy field, opened on its date (today when it holds none); the day picked
// is written into the field. False when dismissed.
bool pickDateInto(QLineEdit* field);
// Every date field: the dd/mm/yyyy input mask and room for its ten digits. A field left alone reads "//"
// (Format::isBlankDateText).
void makeDateField(QLineEdit* field);
// The calendar button beside a date field, named name: opens pickDateInto on the field.
QToolButton* calendarButton(QWidget* parent, const QString& name, QLineEdit* field);
// TListEditor: the whole list in a memo titled " " + title; true and the new items on OK.
bool editList(QWidget* parent, const QString& title, QStringList& items);
