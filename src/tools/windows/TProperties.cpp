// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tools/windows/TProperties.h"

#include "data/Database.h"
#include "ui/windows/DialogButtons.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/GuardedCommand.h"
#include "ui/windows/PrepareWindow.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Edits the yes/no options of a folder and the colours of the main window, with a live preview.
// colors_ is the working copy: load() fills it, the picker and the bold box change it for the item
// current in the tree, and the preview paints straight from it. Nothing reaches the database until
// Btn_OkClick() stores options and colours in one transaction. The itemLabels table ties the tree
// to the theme, each leaf carrying its theme item name as user data.
const QString logical = QStringLiteral("Logical");

// Where each colour of the main window is shown, and what it is called there.
struct ItemLabel {
    // The group and subgroup texts are the two heading levels of the tree; entries with the same
    // texts share a heading.
    const char* group;
    const char* subgroup;
    // The name under which the theme knows the colour. This is the key used in code; the label is
    // display text and is not unique, as "Fond du titre (haut)" appears several times.
    const char* item;
    const char* label;
};

// The order here is the order in the tree, and the first entry is the one selected when the window
// opens. A name that Theme::item() does not know would still be listed, but with its colour and
// bold controls disabled.
const ItemLabel itemLabels[] = {
    {"Colonne des comptes", "Fond et titre", "BankAccountBackground", "Fond de la colonne"},
    {"Colonne des comptes", "Fond et titre", "BankAccountImgBackground", "Fond de l'image du compte"},
    {"Colonne des comptes", "Fond et titre", "BankAccountTitle", "Titre « COMPTE BANQUE »"},
    {"Colonne des comptes", "Fond et titre", "BankAccountTitleBackgroundBegin", "Fond du titre (haut)"},
    {"Colonne des comptes", "Fond et titre", "BankAccountTitleBackgroundEnd", "Fond du titre (bas)"},
    {"Colonne des comptes", "En-tête du compte", "BankAccountTitleLabel", "Libellé « Titre »"},
    {"Colonne des comptes", "En-tête du compte", "BankAccountTitleData", "Titre du compte"},
    {"Colonne des comptes", "En-tête du compte", "BankAccountTitleDataBackground", "Fond du titre du compte"},
    {"Colonne des comptes", "En-tête du compte", "BankAccountNameLabel", "Libellé « Banque »"},
    {"Colonne des comptes", "En-tête du compte", "BankAccountNameData", "Nom de la banque"},
    {"Colonne des comptes", "En-tête du compte", "BankAccountNameDataBackground", "Fond du nom de la banque"},
    {"Colonne des comptes", "En-tête du compte", "BankAccountNumberLabel", "Libellé « Numéro »"},
    {"Colonne des comptes", "En-tête du compte", "BankAccountNumberData", "Numéro du compte"},
    {"Colonne des comptes", "En-tête du compte", "BankAccountNumberDataBackground", "Fond du numéro du compte"},
    {"Colonne des comptes", "Liste des comptes", "BankAccountListFont", "Texte de la liste"},
    {"Colonne des comptes", "Liste des comptes", "BankAccountListBackground", "Fond de la liste"},
    {"Colonne des comptes", "Soldes", "BankAccountRealBalanceLabel", "Libellé « SOLDE RÉEL »"},
    {"Colonne des comptes", "Soldes", "BankAccountRealBalanceLabelBackground", "Fond du libellé « SOLDE RÉEL »"},
    {"Colonne des comptes", "Soldes", "BankAccountRealBalanceData", "Solde réel"},
    {"Colonne des comptes", "Soldes", "BankAccountRealBalanceDataBackground", "Fond du solde réel"},
    {"Colonne des comptes", "Soldes", "BankAccountEstimatedBalanceLabel", "Libellé « SOLDE PRÉVISIONNEL »"},
    {"Colonne des comptes", "Soldes", "BankAccountEstimatedBalanceLabelBackground",
     "Fond du libellé « SOLDE PRÉVISIONNEL »"},
    {"Colonne des comptes", "Soldes", "BankAccountEstimatedBalanceData", "Solde prévisionnel"},
    {"Colonne des comptes", "Soldes", "BankAccountEstimatedBalanceDataBackground", "Fond du solde prévisionnel"},
    {"Colonne des comptes", "Soldes", "BankAccountNotCheckedLabel", "Libellé « À POINTER »"},
    {"Colonne des comptes", "Soldes", "BankAccountNotCheckedLabelBackground", "Fond du libellé « À POINTER »"},
    {"Colonne des comptes", "Soldes", "BankAccountNotCheckedData", "Montant à pointer"},
    {"Colonne des comptes", "Soldes", "BankAccountNotCheckedDataBackground", "Fond du montant à pointer"},
    {"Colonne des comptes", "Mini graphique", "BankAccountTitleMiniChartBackgroundBegin", "Fond du titre (haut)"},
    {"Colonne des comptes", "Mini graphique", "BankAccountTitleMiniChartBackgroundEnd", "Fond du titre (bas)"},
    {"Colonne des comptes", "Boutons", "BankAccountButtonLabel", "Texte des boutons"},
    {"Colonne des comptes", "Boutons", "BankAccountButtonBackgroundBegin", "Fond des boutons (haut)"},
    {"Colonne des comptes", "Boutons", "BankAccountButtonBackgroundEnd", "Fond des boutons (bas)"},
    {"Grand livre", "Fond et titre", "BankOperationsBackground", "Fond du grand livre"},
    {"Grand livre", "Fond et titre", "BankOperationTitle", "Titre « GRAND LIVRE »"},
    {"Grand livre", "Fond et titre", "BankOperationTitleBackgroundBegin", "Fond du titre (haut)"},
    {"Grand livre", "Fond et titre", "BankOperationTitleBackgroundEnd", "Fond du titre (bas)"},
    {"Grand livre", "Fond et titre", "BankOperationsCounter", "Nombre d'opérations"},
    {"Grand livre", "En-têtes des colonnes", "BankOperationColTitle", "Texte des en-têtes"},
    {"Grand livre", "En-têtes des colonnes", "BankOperationColTitleBackgroundBegin", "Fond des en-têtes (haut)"},
    {"Grand livre", "En-têtes des colonnes", "BankOperationColTitleBackgroundEnd", "Fond des en-têtes (bas)"},
    {"Grand livre", "En-têtes des colonnes", "BankOperationsSeparator", "Cadre des en-têtes"},
    {"Grand livre", "Grille", "BankOperationGridCol1", "Fond des lignes impaires"},
    {"Grand livre", "Grille", "BankOperationGridCol2", "Fond des lignes paires"},
    {"Grand livre", "Grille", "BankOperationGridSel", "Fond de la ligne choisie"},
    {"Grand livre", "Grille", "BankOperationGridDateOperation", "Date de l'opération"},
    {"Grand livre", "Grille", "BankOperationGridDateChecked", "Date de pointage"},
    {"Grand livre", "Grille", "BankOperationGridTitle", "Libellé"},
    {"Grand livre", "Grille", "BankOperationGridReference", "Référence"},
    {"Grand livre", "Grille", "BankOperationGridTypeOperation", "Type"},
    {"Grand livre", "Grille", "BankOperationGridFlow", "Débit"},
    {"Grand livre", "Grille", "BankOperationGridCredit", "Crédit"},
    {"Grand livre", "Grille", "BankOperationGridCategory", "Catégorie"},
    {"Grand livre", "Boutons", "BankOperationButtonLabel", "Texte des boutons"},
    {"Grand livre", "Boutons", "BankOperationButtonBackgroundBegin", "Fond des boutons (haut)"},
    {"Grand livre", "Boutons", "BankOperationButtonBackgroundEnd", "Fond des boutons (bas)"},
};

// Theme colours are stored as 0x00BBGGRR.
QColor rgb(quint32 bgr) {
    return QColor::fromRgb(Theme::toRgb(bgr));
}

// The inverse of rgb() above: red goes in the low byte and blue in the third. Red 0x10, green 0x20
// and blue 0x30 give 0x00302010. Any transparency is dropped.
quint32 bgr(const QColor& c) {
    return static_cast<quint32>(c.red()) | (static_cast<quint32>(c.green()) << 8) |
           (static_cast<quint32>(c.blue()) << 16);
}

// The gradient runs between the corners of r in painter coordinates, so it has to be given the
// same rectangle that is then filled; another one would show just a part of the gradient or a flat
// colour.
QBrush vertical(const QRectF& r, const QColor& top, const QColor& bottom) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return QBrush(g);
}

} // namespace

// A small drawing of the main window in the colours being edited: the account column with its header,
// balances and list, and the ledger with its titles, two operations, the selected row and a button.
class ThemePreview : public QWidget {
public:
    ThemePreview(const Theme::Colors& colors, QWidget* parent) : QWidget(parent), colors_(colors) {
        // Below this size the fixed-height rows of the drawing would run into each other. At 190
        // pixels high the account list is down to 13 pixels.
        setMinimumSize(560, 190);
    }

protected:
    // Draws from top to bottom with running positions, y for the account column and ry for the
    // ledger rows, so a change of height in one block moves those after it. Colours are looked up
    // at each paint; update() is enough to show an edit.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto c = [this](const char* item) { return rgb(colors_.of(QLatin1String(item))); };
        QFont base = font();
        // A size in pixels, because the rows and boxes below are laid out in fixed pixels; a size
        // in points could outgrow them on some screens.
        base.setPixelSize(11);
        p.setFont(base);
        // One pixel less on the right and at the bottom, so that outlines drawn on the edge stay
        // inside the widget.
        const QRectF all = QRectF(rect()).adjusted(0, 0, -1, -1);
        const qreal accountWidth = all.width() * 0.36;

        // Account column
        QRectF col(all.left(), all.top(), accountWidth, all.height());
        p.fillRect(col, c("BankAccountBackground"));
        QRectF title(col.left(), col.top(), col.width(), 18);
        p.fillRect(title, vertical(title, c("BankAccountTitleBackgroundBegin"), c("BankAccountTitleBackgroundEnd")));
        bold(p, true);
        p.setPen(c("BankAccountTitle"));
        p.drawText(title, Qt::AlignCenter, QStringLiteral("COMPTE BANQUE"));
        bold(p, false);
        qreal y = title.bottom() + 4;
        // The item is a prefix: the loop adds "Label", "Data" and "DataBackground" to get the
        // three colours of the line, as in BankAccountNumberDataBackground. All three names must
        // exist in the theme for each prefix listed.
        const struct {
            const char* label;
            const char* item;
            const char* text;
        } header[] = {{"Titre", "BankAccountTitle", "Compte courant"},
                      {"Banque", "BankAccountName", "Banque Postale"},
                      {"Numéro", "BankAccountNumber", "0123456789"}};
        for (const auto& h : header) {
            const QByteArray item(h.item);
            p.setPen(c((item + "Label").constData()));
            p.drawText(QRectF(col.left() + 4, y, 52, 16), Qt::AlignVCenter, QString::fromUtf8(h.label));
            // Starts 58 pixels in and is 62 narrower than the column, which leaves a margin of 4
            // on the right, as on the left.
            QRectF data(col.left() + 58, y, col.width() - 62, 16);
            p.fillRect(data, c((item + "DataBackground").constData()));
            p.setPen(c((item + "Data").constData()));
            p.drawText(data.adjusted(3, 0, 0, 0), Qt::AlignVCenter, QString::fromUtf8(h.text));
            y += 18;
        }
        // Same scheme with four suffixes, since the label of a balance has a background of its own
        // as well.
        const struct {
            const char* label;
            const char* item;
            const char* amount;
        } balances[] = {{"SOLDE RÉEL", "BankAccountRealBalance", "1234,56 €"},
                        {"SOLDE PRÉVISIONNEL", "BankAccountEstimatedBalance", "1180,06 €"},
                        {"À POINTER", "BankAccountNotChecked", "-54,50 €"}};
        y += 2;
        for (const auto& b : balances) {
            const QByteArray item(b.item);
            QRectF label(col.left() + 4, y, col.width() * 0.55, 16);
            p.fillRect(label, c((item + "LabelBackground").constData()));
            p.setPen(c((item + "Label").constData()));
            p.drawText(label.adjusted(3, 0, 0, 0), Qt::AlignVCenter, QString::fromUtf8(b.label));
            // A gap of 2 after the label, and 6 less in width, so the box also ends 4 pixels
            // before the edge of the column.
            QRectF data(label.right() + 2, y, col.right() - label.right() - 6, 16);
            p.fillRect(data, c((item + "DataBackground").constData()));
            p.setPen(c((item + "Data").constData()));
            p.drawText(data.adjusted(0, 0, -3, 0), Qt::AlignVCenter | Qt::AlignRight, QString::fromUtf8(b.amount));
            y += 18;
        }
        QRectF mini(col.left() + 4, y + 2, col.width() - 8, 14);
        p.fillRect(mini, vertical(mini, c("BankAccountTitleMiniChartBackgroundBegin"),
                                  c("BankAccountTitleMiniChartBackgroundEnd")));
        // The mini chart has theme items for its background alone, so its title borrows the text
        // colour of the account title.
        p.setPen(c("BankAccountTitleData"));
        p.drawText(mini.adjusted(3, 0, 0, 0), Qt::AlignVCenter, QStringLiteral("Évolution du compte"));
        // Takes the height left between the mini chart and the button: it starts 4 pixels under
        // the one and ends 4 above the other, which is drawn 20 pixels from the bottom.
        QRectF list(col.left() + 4, mini.bottom() + 4, col.width() - 8, col.bottom() - mini.bottom() - 28);
        p.fillRect(list, c("BankAccountListBackground"));
        p.setPen(c("BankAccountListFont"));
        p.drawText(list.adjusted(4, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("Compte courant\nLivret A"));
        button(p, QRectF(col.left() + 4, col.bottom() - 20, 70, 17), c("BankAccountButtonLabel"),
               c("BankAccountButtonBackgroundBegin"), c("BankAccountButtonBackgroundEnd"), QStringLiteral("Ajouter"));

        // Ledger
        QRectF led(col.right() + 3, all.top(), all.right() - col.right() - 3, all.height());
        p.fillRect(led, c("BankOperationsBackground"));
        QRectF ltitle(led.left(), led.top(), led.width(), 18);
        p.fillRect(ltitle,
                   vertical(ltitle, c("BankOperationTitleBackgroundBegin"), c("BankOperationTitleBackgroundEnd")));
        bold(p, true);
        p.setPen(c("BankOperationTitle"));
        p.drawText(ltitle, Qt::AlignCenter, QStringLiteral("GRAND LIVRE"));
        bold(p, false);
        // Column header panels: date, title, debit, credit.
        const qreal widths[] = {0.22, 0.42, 0.18, 0.18};
        const char* captions[] = {"Date", "Libellé", "Débit", "Crédit"};
        qreal x = led.left() + 2;
        const qreal inner = led.width() - 4;
        QRectF head(x, ltitle.bottom() + 4, inner, 17);
        for (int i = 0; i < 4; ++i) {
            QRectF cell(x, head.top(), inner * widths[i], head.height());
            p.fillRect(cell, vertical(cell, c("BankOperationColTitleBackgroundBegin"),
                                      c("BankOperationColTitleBackgroundEnd")));
            p.setPen(c("BankOperationsSeparator"));
            // Outlines the cell without covering its gradient, which relies on the painter having
            // no brush at this point.
            p.drawRect(cell);
            p.setPen(c("BankOperationColTitle"));
            p.drawText(cell, Qt::AlignCenter, QString::fromUtf8(captions[i]));
            x += cell.width();
        }
        // Three operations: the first and third alternate, the second is the selected one.
        const struct {
            const char* date;
            const char* checked;
            const char* title;
            const char* category;
            const char* amount;
            bool credit;
        } rows[] = {{"02/01/2026", "05/01/2026", "Salaire", "Salaire", "2150,00 €", true},
                    {"03/01/2026", "", "Boulangerie", "Alimentation/Pain", "4,80 €", false},
                    {"04/01/2026", "", "Loyer", "Logement", "650,00 €", false}};
        qreal ry = head.bottom() + 1;
        // Room for two text lines of 15 pixels, placed 1 and 16 pixels down: date, title and
        // amount on the first, checked date and category on the second.
        const qreal rowHeight = 32;
        for (int r = 0; r < 3; ++r) {
            QRectF row(led.left() + 2, ry, inner, rowHeight);
            p.fillRect(row, r == 1 ? c("BankOperationGridSel")
                                   : (r % 2 == 0 ? c("BankOperationGridCol1") : c("BankOperationGridCol2")));
            // Takes both the colour and the bold setting from the theme, so the effect of the bold
            // box is visible here. It leaves the painter in the weight of the last text drawn.
            const auto text = [&](const char* item, const QRectF& where, int align, const char* what) {
                bold(p, colors_.boldOf(QLatin1String(item)));
                p.setPen(c(item));
                p.drawText(where, align, QString::fromUtf8(what));
            };
            const QRectF top(row.left(), row.top() + 1, row.width(), 15);
            const QRectF second(row.left(), row.top() + 16, row.width(), 15);
            text("BankOperationGridDateOperation", top.adjusted(3, 0, 0, 0), Qt::AlignVCenter, rows[r].date);
            // An operation not checked yet has an empty date, and its second line is left blank
            // there.
            if (*rows[r].checked) {
                text("BankOperationGridDateChecked", second.adjusted(3, 0, 0, 0), Qt::AlignVCenter,
                     rows[r].checked);
            }
            const qreal titleLeft = row.left() + inner * widths[0];
            text("BankOperationGridTitle", QRectF(titleLeft + 3, top.top(), inner * widths[1], 15),
                 Qt::AlignVCenter, rows[r].title);
            text("BankOperationGridCategory", QRectF(titleLeft + 3, second.top(), inner * widths[1], 15),
                 Qt::AlignVCenter, rows[r].category);
            // Debit and credit have the same width, so a credit is just one column further right.
            // For an inner width of 100, a debit starts at 64 and a credit at 82.
            const qreal amountLeft = titleLeft + inner * widths[1] + (rows[r].credit ? inner * widths[2] : 0);
            text(rows[r].credit ? "BankOperationGridCredit" : "BankOperationGridFlow",
                 QRectF(amountLeft, top.top(), inner * widths[2] - 3, 15), Qt::AlignVCenter | Qt::AlignRight,
                 rows[r].amount);
            ry += rowHeight;
        }
        // The last amount may have left the painter in bold; the counter and the button are drawn
        // in normal weight.
        bold(p, false);
        p.setPen(c("BankOperationsCounter"));
        p.drawText(QRectF(led.left() + 4, led.bottom() - 20, 120, 17), Qt::AlignVCenter,
                   QStringLiteral("3 opérations"));
        button(p, QRectF(led.right() - 84, led.bottom() - 20, 80, 17), c("BankOperationButtonLabel"),
               c("BankOperationButtonBackgroundBegin"), c("BankOperationButtonBackgroundEnd"),
               QStringLiteral("Ajouter"));
    }

private:
    // Changes the weight alone: the font is taken from the painter, so the pixel size set at the
    // start of the paint is kept.
    static void bold(QPainter& p, bool on) {
        QFont f = p.font();
        f.setBold(on);
        p.setFont(f);
    }
    static void button(QPainter& p, const QRectF& r, const QColor& text, const QColor& top,
                       const QColor& bottom, const QString& caption) {
        p.setPen(bottom);
        p.setBrush(vertical(r, top, bottom));
        p.drawRoundedRect(r, 3, 3);
        // The brush is put back to none because the painter is shared: the header cells outlined
        // after the first button would otherwise be filled with its gradient.
        p.setBrush(Qt::NoBrush);
        p.setPen(text);
        p.drawText(r, Qt::AlignCenter, caption);
    }

    // A reference to the dialog's own colours, not a copy, so edits show at the next paint. The
    // owner has to outlive this widget and to assign into the same object rather than replace it.
    const Theme::Colors& colors_;
};

// Gives the French name of a theme item, or an empty string when the table does not list it.
QString TProperties::label(const QString& item) {
    for (const ItemLabel& l : itemLabels) {
        if (item == QLatin1String(l.item)) {
            return QString::fromUtf8(l.label);
        }
    }
    return {};
}

TProperties::TProperties(WindowContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("TProperties"));
    // Gives the preview a complete set of colours from the start; load() replaces it further down.
    colors_ = Theme::defaults();
    auto* lay = new QVBoxLayout(this);
    // The colour picker and the preview make a tall window: on a small screen its content scrolls and
    // the buttons stay in sight.
    QScrollArea* scroll = wholeScrollArea(this);
    scroll->setObjectName(QStringLiteral("Scroll_Properties"));
    auto* content = new QWidget(scroll);
    auto* contentLay = new QVBoxLayout(content);
    contentLay->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(content);
    lay->addWidget(scroll, 1);

    auto* optionsBox = new QGroupBox(QStringLiteral("Options"), content);
    optionsLayout_ = new QVBoxLayout(optionsBox);
    contentLay->addWidget(optionsBox);
    // A new yes/no setting of the folder is one more line here.
    addOption("Check_GridEnter", QStringLiteral("Saisie des opérations dans la grille"), "GridEnter", true);
    addOption("Check_HintBubble", QStringLiteral("Afficher les bulles d'aide"), "HintBubble", true);
    // Taken by position, so these two lines depend on the order of the addOption() calls above. A
    // new option goes after them, or the indexes must follow.
    Check_GridEnter = options_[0].box;
    Check_HintBubble = options_[1].box;
    // A setting of the program, not of the folder: it lives in compte.ini.
    Check_ShowStartWebSite = new QCheckBox(QStringLiteral("Afficher le guide au démarrage"), optionsBox);
    Check_ShowStartWebSite->setObjectName(QStringLiteral("Check_ShowStartWebSite"));
    // Read from the program settings here and written back in Btn_OkClick(); it is not in
    // options_, so load() does not touch it.
    Check_ShowStartWebSite->setChecked(ctx_.ini.ShowStartWebSite);
    optionsLayout_->addWidget(Check_ShowStartWebSite);

    auto* colorsBox = new QGroupBox(QStringLiteral("Couleurs de la fenêtre principale"), content);
    auto* colorsLay = new QVBoxLayout(colorsBox);
    auto* editRow = new QHBoxLayout;
    Tree_Colors = new QTreeWidget(colorsBox);
    Tree_Colors->setObjectName(QStringLiteral("Tree_Colors"));
    Tree_Colors->setHeaderHidden(true);
    Tree_Colors->setMinimumWidth(290);
    Tree_Colors->setToolTip(QStringLiteral("Choisissez l'élément à colorer"));
    editRow->addWidget(Tree_Colors, 1);
    // The colour of the item chosen, and the picker that changes it. The picker is a window of its
    // own: beside the tree and over the preview it would make the window taller than a screen of
    // 800 x 600. The preview follows it while it is open; Annuler there puts the colour back.
    auto* pickLay = new QVBoxLayout;
    Lab_Color = new QLabel(colorsBox);
    Lab_Color->setObjectName(QStringLiteral("Lab_Color"));
    Lab_Color->setFixedSize(120, 40);
    Lab_Color->setFrameShape(QFrame::Box);
    Lab_Color->setAutoFillBackground(true);
    pickLay->addWidget(Lab_Color);
    Btn_Color = new QPushButton(QStringLiteral("&Couleur..."), colorsBox);
    Btn_Color->setObjectName(QStringLiteral("Btn_Color"));
    Btn_Color->setAutoDefault(false);
    Btn_Color->setToolTip(QStringLiteral("Choisir la couleur de l'élément"));
    pickLay->addWidget(Btn_Color);
    Check_Bold = new QCheckBox(QStringLiteral("Texte en &gras"), colorsBox);
    Check_Bold->setObjectName(QStringLiteral("Check_Bold"));
    pickLay->addWidget(Check_Bold);
    pickLay->addStretch(1);
    editRow->addLayout(pickLay);
    colorsLay->addLayout(editRow, 1);
    Color_Picker = new QColorDialog(this);
    Color_Picker->setObjectName(QStringLiteral("Color_Picker"));
    // Uses the dialog drawn by Qt rather than the one of the platform.
    Color_Picker->setOptions(QColorDialog::DontUseNativeDialog);
    Color_Picker->setWindowTitle(QStringLiteral("Couleur"));
    auto* previewLabel = new QLabel(QStringLiteral("Aperçu :"), colorsBox);
    colorsLay->addWidget(previewLabel);
    // The preview keeps a reference to colors_, which is why the rest of the class assigns to that
    // member or edits it in place.
    Pan_Preview = new ThemePreview(colors_, colorsBox);
    Pan_Preview->setObjectName(QStringLiteral("Pan_Preview"));
    colorsLay->addWidget(Pan_Preview);
    contentLay->addWidget(colorsBox, 1);

    // The items, grouped as they sit on the main window.
    QHash<QString, QTreeWidgetItem*> parents;
    for (const ItemLabel& l : itemLabels) {
        const QString group = QString::fromUtf8(l.group);
        const QString sub = group + QLatin1Char('/') + QString::fromUtf8(l.subgroup);
        if (!parents.contains(group)) {
            auto* g = new QTreeWidgetItem(Tree_Colors, QStringList{group});
            // Enabled but not selectable: a heading can be opened and closed, but has no colour of
            // its own. It also carries no item name, and the code recognises it by that.
            g->setFlags(Qt::ItemIsEnabled);
            parents.insert(group, g);
            g->setExpanded(true);
        }
        if (!parents.contains(sub)) {
            auto* s = new QTreeWidgetItem(parents.value(group), QStringList{QString::fromUtf8(l.subgroup)});
            s->setFlags(Qt::ItemIsEnabled);
            parents.insert(sub, s);
        }
        auto* it = new QTreeWidgetItem(parents.value(sub), QStringList{QString::fromUtf8(l.label)});
        // The link from the tree to the theme, read back by currentItem(), selectItem() and
        // refreshSwatches().
        it->setData(0, Qt::UserRole, QString::fromLatin1(l.item));
    }

    auto* buttons = new QHBoxLayout;
    Btn_Defaults = new QPushButton(QStringLiteral("&Valeurs par défaut"), this);
    Btn_Defaults->setObjectName(QStringLiteral("Btn_Defaults"));
    Btn_Defaults->setAutoDefault(false);
    Btn_Defaults->setToolTip(QStringLiteral("Remet les options et les couleurs du programme"));
    buttons->addWidget(Btn_Defaults);
    addOkCancelButtons(buttons, this, EnterKey::PressesOk, Btn_Ok, Btn_Cancel);
    lay->addLayout(buttons);

    // The order counts: the colours are loaded first, then shown in the tree, then the first item
    // is selected and its colour put in the controls. The signals are connected later, so none of
    // this is taken for an edit by the user.
    load();
    refreshSwatches();
    if (!Tree_Colors->topLevelItem(0)->child(0)->isExpanded()) {
        Tree_Colors->topLevelItem(0)->child(0)->setExpanded(true);
    }
    selectItem(QString::fromLatin1(itemLabels[0].item));

    prepareWindow(ctx_, this, QStringLiteral("  Propriétés"));
    // Wide enough for the preview to read as the main window does, within the screen.
    const QSize wanted = sizeHint().expandedTo(QSize(800, 640));
    resizeWithin(this, wanted.width(), wanted.height());
    connect(Tree_Colors, &QTreeWidget::currentItemChanged, this, [this] { itemChosen(); });
    connect(Color_Picker, &QColorDialog::currentColorChanged, this, &TProperties::colorPicked);
    connect(Btn_Color, &QPushButton::clicked, this, &TProperties::Btn_ColorClick);
    // Setting the old colour again sends currentColorChanged, and colorPicked() then stores it
    // like any other choice. The colour is thus undone in colors_, the tree and the preview
    // together.
    connect(Color_Picker, &QDialog::rejected, this, [this] { Color_Picker->setCurrentColor(before_); });
    connect(Check_Bold, &QCheckBox::toggled, this, &TProperties::boldToggled);
    connect(Btn_Defaults, &QPushButton::clicked, this, &TProperties::Btn_DefaultsClick);
    connect(Btn_Ok, &QPushButton::clicked, this, &TProperties::Btn_OkClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TProperties::Btn_CancelClick);
}

// Creates the check box and records it in options_ with the name and default of its setting.
// Loading, saving and resetting loop over that list, so they need no change for a new option.
// optionsLayout_ must exist before the first call.
void TProperties::addOption(const char* objectName, const QString& caption, const char* cls, bool byDefault) {
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(QLatin1String(objectName));
    optionsLayout_->addWidget(box);
    options_.push_back({box, QLatin1String(cls), byDefault});
}

void TProperties::load() {
    const qint64 folder = ctx_.session.folderId();
    // The lambda may stop halfway, with some boxes already set from the folder; the false result
    // then leads to the block below, which sets them all again.
    const bool read = runGuarded(ctx_.dialogs, this, [&] {
        for (const Option& o : options_) {
            o.box->setChecked(ctx_.obj->getBoolean(folder, o.cls, logical, o.byDefault));
        }
        colors_ = Theme::read(*ctx_.obj, folder);
    });
    if (!read) {
        // The window still opens, on the program's own settings.
        for (const Option& o : options_) {
            o.box->setChecked(o.byDefault);
        }
        // Comes after the loop on purpose: for the hints, the state in use in the session is
        // closer to the truth than the default.
        Check_HintBubble->setChecked(ctx_.session.hints);
        colors_ = Theme::defaults();
    }
}

// Empty when nothing is current or when a heading is. Callers pass the result to Theme::item() and
// treat a null answer as nothing to edit.
QString TProperties::currentItem() const {
    const QTreeWidgetItem* it = Tree_Colors->currentItem();
    return it ? it->data(0, Qt::UserRole).toString() : QString();
}

// Returns false and leaves the selection alone when no entry carries that name.
bool TProperties::selectItem(const QString& item) {
    for (QTreeWidgetItemIterator it(Tree_Colors); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toString() == item) {
            Tree_Colors->setCurrentItem(*it);
            Tree_Colors->scrollToItem(*it);
            // Called directly because setCurrentItem() sends no signal if the entry was already
            // current, and because the constructor uses this method before connecting the signal.
            // When the signal does fire, the controls are merely refreshed twice.
            showCurrent();
            return true;
        }
    }
    return false;
}

void TProperties::itemChosen() {
    showCurrent();
}

void TProperties::Btn_ColorClick() {
    if (!Theme::item(currentItem())) {
        return;
    }
    // Kept in a member because open() returns at once: the picker is still on screen after this
    // method ends, and its cancellation is handled later by the connection made in the
    // constructor.
    before_ = Color_Picker->currentColor();
    Color_Picker->open();
}

void TProperties::showSwatch() {
    const Theme::Item* def = Theme::item(currentItem());
    QPalette pal = Lab_Color->palette();
    // A heading has no colour, so the label takes the window's own background and looks empty. The
    // label fills itself with this palette colour because autoFillBackground was switched on.
    pal.setColor(QPalette::Window, def ? rgb(colors_.of(currentItem())) : palette().color(QPalette::Window));
    Lab_Color->setPalette(pal);
}

void TProperties::showCurrent() {
    const QString item = currentItem();
    const Theme::Item* def = Theme::item(item);
    // Setting the picker and the bold box sends the same signals as a user's edit. While this flag
    // is up, colorPicked() and boldToggled() ignore them; without it, moving through the tree
    // would write values into colors_.
    showing_ = true;
    Color_Picker->setEnabled(def != nullptr);
    Btn_Color->setEnabled(def != nullptr);
    if (def) {
        Color_Picker->setCurrentColor(rgb(colors_.of(item)));
    }
    showSwatch();
    // Items such as backgrounds may have no bold setting; the box is then disabled and unchecked,
    // whatever it showed for the item before.
    Check_Bold->setEnabled(def && def->hasBold);
    Check_Bold->setChecked(def && def->hasBold && colors_.boldOf(item));
    showing_ = false;
}

void TProperties::colorPicked(const QColor& c) {
    const QString item = currentItem();
    // Three cases are ignored: a colour set by showCurrent(), a heading or no selection, and an
    // invalid colour.
    if (showing_ || !Theme::item(item) || !c.isValid()) {
        return;
    }
    // Replaces the previous colour of the item in the working copy. It runs for each colour tried
    // in the open picker, which is how the preview follows it.
    colors_.color.insert(item, bgr(c));
    refreshSwatches();
    showSwatch();
}

void TProperties::boldToggled(bool on) {
    const QString item = currentItem();
    const Theme::Item* def = Theme::item(item);
    if (showing_ || !def || !def->hasBold) {
        return;
    }
    colors_.bold.insert(item, on);
    // The tree icons and the swatch show colour alone, so repainting the preview is enough here.
    Pan_Preview->update();
}

void TProperties::refreshSwatches() {
    for (QTreeWidgetItemIterator it(Tree_Colors); *it; ++it) {
        const QString item = (*it)->data(0, Qt::UserRole).toString();
        // Headings carry no item name and get no icon.
        if (item.isEmpty()) {
            continue;
        }
        QPixmap swatch(14, 14);
        swatch.fill(rgb(colors_.of(item)));
        QPainter p(&swatch);
        p.setPen(Qt::gray);
        // The outline covers pixels 0 to 13, the full edge of the 14 by 14 icon, so a white or
        // very pale colour remains visible in the tree.
        p.drawRect(0, 0, 13, 13);
        (*it)->setIcon(0, QIcon(swatch));
    }
    Pan_Preview->update();
}

// Changes what is on screen and in colors_, not the database: the defaults are stored by OK and
// forgotten by Annuler, like other edits.
void TProperties::Btn_DefaultsClick() {
    for (const Option& o : options_) {
        o.box->setChecked(o.byDefault);
    }
    colors_ = Theme::defaults();
    refreshSwatches();
    // The picker, the swatch and the bold box still hold the old values of the current item, so
    // they are reloaded after the colours were replaced.
    showCurrent();
}

void TProperties::Btn_OkClick() {
    const qint64 folder = ctx_.session.folderId();
    QString text;
    const bool stored = runGuarded(ctx_.dialogs, this, [&] {
        // Options and theme are stored together: the commit comes after the last write, and an
        // error on the way leaves the lambda before reaching it.
        Transaction tr(ctx_.db);
        for (const Option& o : options_) {
            ctx_.obj->setBoolean(folder, o.cls, logical, o.box->isChecked());
        }
        text = Theme::save(*ctx_.obj, folder, colors_);
        tr.commit();
    });
    if (!stored) {
        return; // nothing was stored: the window stays open with the user's choice
    }
    // Set after the commit, so the member does not describe a theme that failed to be stored.
    themeText_ = text;
    // The settings file is written just when the choice changed. The Stored flag is raised with
    // it, so an untouched box does not turn the current value into a stored one.
    if (ctx_.ini.ShowStartWebSite != Check_ShowStartWebSite->isChecked()) {
        ctx_.ini.ShowStartWebSite = Check_ShowStartWebSite->isChecked();
        ctx_.ini.ShowStartWebSiteStored = true;
        ctx_.saveIni();
    }
    // Puts the new hint setting into the running session as well; the loop above stored it for the
    // folder.
    ctx_.writableSession.hints = Check_HintBubble->isChecked();
    accept();
}

void TProperties::Btn_CancelClick() {
    // Nothing has to be undone: edits were made in the widgets and in colors_, which belong to
    // this window.
    reject();
}
