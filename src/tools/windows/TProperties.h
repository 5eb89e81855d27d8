// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/AttributeStore.h"
#include "data/Theme.h"
#include "ui/windows/WindowContext.h"

#include <QColor>
#include <QDialog>
#include <QString>

#include <vector>

class QCheckBox;
class QLabel;
class QColorDialog;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class ThemePreview;

// "  Propriétés": the open folder's own settings, kept in its attribute store: the options (operations
// typed in the grid's entry line or in a window of their own, the controls' hints), and the colours of
// the main window, item by item in Tree_Colors with a picker (Btn_Color opens Color_Picker), the bold flag of the ledger's texts and
// a preview. Nothing is stored before Ok; "Valeurs par défaut" puts back the program's own settings.
class TProperties : public QDialog {
    Q_OBJECT
public:
    TProperties(WindowContext& ctx, QWidget* parent);

    void Btn_OkClick();
    void Btn_CancelClick();
    void Btn_DefaultsClick();
    // Opens the colour picker on the item chosen.
    void Btn_ColorClick();

    // The theme text stored by Ok (the Properties/StringList form), for the main window to apply.
    const QString& themeText() const { return themeText_; }
    // The colour being edited of a theme item (0x00BBGGRR), and its bold flag.
    quint32 color(const QString& item) const { return colors_.of(item); }
    bool bold(const QString& item) const { return colors_.boldOf(item); }
    // Selects a theme item in Tree_Colors; false when it is none.
    bool selectItem(const QString& item);

    // The French name shown for a theme item; empty for a name that is none.
    static QString label(const QString& item);

private:
    // One yes/no setting of the folder, stored as the boolean Logical of its class.
    struct Option {
        QCheckBox* box;
        QString cls;
        bool byDefault;
    };
    void addOption(const char* objectName, const QString& caption, const char* cls, bool byDefault);
    void load();
    void itemChosen();
    void colorPicked(const QColor& c);
    void boldToggled(bool on);
    void showCurrent();
    void showSwatch();
    void refreshSwatches();
    QString currentItem() const;

    WindowContext& ctx_;
    Theme::Colors colors_;
    QString themeText_;
    std::vector<Option> options_;
    bool showing_ = false; // true while the controls are set from colors_, not by the user
    QVBoxLayout* optionsLayout_ = nullptr;
    QCheckBox* Check_GridEnter = nullptr;
    QCheckBox* Check_HintBubble = nullptr;
    QCheckBox* Check_ShowStartWebSite = nullptr;
    QTreeWidget* Tree_Colors = nullptr;
    QColorDialog* Color_Picker = nullptr;
    QLabel* Lab_Color = nullptr;
    QPushButton* Btn_Color = nullptr;
    QColor before_; // the colour when the picker opened
    QCheckBox* Check_Bold = nullptr;
    ThemePreview* Pan_Preview = nullptr;
    QPushButton* Btn_Defaults = nullptr;
    QPushButton* Btn_Ok = nullptr;
    QPushButton* Btn_Cancel = nullptr;
};
