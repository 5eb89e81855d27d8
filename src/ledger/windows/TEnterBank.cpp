// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ledger/windows/TEnterBank.h"

#include "data/Format.h"
#include "data/Schema.h"
#include "ui/windows/DialogButtons.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/GuardedCommand.h"
#include "ui/windows/Pickers.h"
#include "ui/windows/PrepareWindow.h"
#include "ui/windows/RememberedLists.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Builds the two-page dialog that enters or edits a bank account and carries its values from a
// BankAccountRow to the widgets and back. The constructor creates and wires the widgets, then
// fills them from row_; OK checks the fields, writes them into row_, runs the save_ callback if
// there is one and closes unless that fails. The picture is tracked apart: picture_ says whether
// it is kept, set or removed, while row_ holds the thumbnail bytes. An event filter turns
// double-clicks and Enter on certain fields into pickers and editors. Custom captions are saved at
// once, without waiting for OK.
QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength = 128) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    return e;
}

// Tab moves to the next field instead of being typed into the text, so the form can be walked
// through with the keyboard.
QPlainTextEdit* memo(QWidget* parent, const char* name, int height = 54) {
    auto* e = new QPlainTextEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setTabChangesFocus(true);
    e->setFixedHeight(height);
    return e;
}

// The button takes no focus, so clicking it leaves the cursor in the field being typed and Tab
// skips it.
QPushButton* smallButton(QWidget* parent, const QString& name, const QString& text, const QString& tip = {}) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setFixedWidth(28);
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolTip(tip);
    return b;
}

// Pads to two digits, 3 giving "03", as the numbered widget names and remembered-list columns
// need.
QString two(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Qt reports the main Enter key and the one on the numeric pad as two different keys; both count
// here.
bool isEnter(QEvent* e) {
    if (e->type() != QEvent::KeyPress) {
        return false;
    }
    const int k = static_cast<QKeyEvent*>(e)->key();
    return k == Qt::Key_Return || k == Qt::Key_Enter;
}

} // namespace

// The order matters: the pages and Btn_Ok must exist before the connections, and all the widgets
// before fillFromRow(), which also calls updateOk() and updatePicture(). folder_ is the row's own
// folder, or the session's when the row has none yet (a negative Id_File).
TEnterBank::TEnterBank(WindowContext& ctx, const BankAccountRow& row, bool isNew, QWidget* parent)
    : QDialog(parent), ctx_(ctx), row_(row), isNew_(isNew),
      folder_(row.Id_File >= 0 ? row.Id_File : ctx.session.folderId()) {
    setObjectName(QStringLiteral("TEnterBank"));
    auto* lay = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl"));
    pages_->addTab(buildGeneralPage(), QStringLiteral("Général"));
    pages_->addTab(buildCustomPage(), QStringLiteral("Personnalisé"));
    lay->addWidget(pages_);

    auto* bottom = new QHBoxLayout;
    Check_FirstPos = new QCheckBox(QStringLiteral("Placer en tête de liste "), this);
    Check_FirstPos->setObjectName(QStringLiteral("Check_FirstPos"));
    bottom->addWidget(Check_FirstPos);
    addOkCancelButtons(bottom, this, EnterKey::PressesOk, Btn_Ok, Btn_Cancel);
    lay->addLayout(bottom);

    connect(Btn_Ok, &QPushButton::clicked, this, &TEnterBank::Btn_OkClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Ed_Title, &QLineEdit::textChanged, this, &TEnterBank::updateOk);
    // textChanged also fires when a text is set by code, so these run during fillFromRow() and
    // when one date pushes the other; dateChanged() has to cope with a half-filled pair.
    connect(Ed_BeginDate, &QLineEdit::textChanged, this, [this] { dateChanged(true); });
    connect(Ed_EndDate, &QLineEdit::textChanged, this, [this] { dateChanged(false); });
    // A new account's opening balance is checked: both balances start from it.
    connect(Ed_RealBalance, &QLineEdit::textEdited, this, [this](const QString& t) {
        bool ok = false;
        const double v = Format::parseAmount(t, &ok, Format::AmountSign::Signed);
        Ed_EstimatedBalance->setText(ok ? Format::amount(v) : QString());
    });

    fillFromRow();
    prepareWindow(ctx_, this, QStringLiteral("  Saisie d'une banque"));
    Ed_Title->setFocus();
}

// Creates the first page and assigns the member pointers that the rest of the class uses. Both
// columns count their grid rows with the same variable r, which is set back to 0 before the right
// one starts. A field inserted in the middle needs no renumbering as long as it goes through r.
QWidget* TEnterBank::buildGeneralPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Page_General"));
    auto* cols = new QHBoxLayout(page);

    // Left: the bank and the holder.
    auto* left = new QGridLayout;
    int r = 0;
    // Adds one caption and field to the left column and moves r on: by one row when they sit side
    // by side, by two when the caption goes above.
    auto addRow = [&](const QString& caption, QWidget* w, bool above = false) {
        auto* l = new QLabel(caption, page);
        l->setBuddy(w);
        if (above) {
            // A long caption goes over its field: beside it, it would leave every field of the column
            // a few letters wide.
            left->addWidget(l, r++, 0, 1, 2);
            left->addWidget(w, r++, 0, 1, 2);
            return;
        }
        // Captions sit beside one-line fields and over the top of memos.
        const bool tall = qobject_cast<QPlainTextEdit*>(w) != nullptr;
        left->addWidget(l, r, 0, tall ? Qt::AlignTop : Qt::AlignVCenter);
        left->addWidget(w, r, 1);
        ++r;
    };
    Ed_Title = lineEdit(page, "Ed_Title");
    addRow(QStringLiteral("Titre"), Ed_Title);
    Ed_BankName = lineEdit(page, "Ed_BankName");
    addRow(QStringLiteral("Banque"), Ed_BankName);
    Ed_BankAddress = memo(page, "Ed_BankAddress");
    addRow(QStringLiteral("Adresse de la banque"), Ed_BankAddress);

    auto* rib = new QGroupBox(page);
    rib->setObjectName(QStringLiteral("Pan_Rib"));
    auto* ribLay = new QGridLayout(rib);
    // The bank code, branch, account number and key sit side by side, each under its caption, in
    // columns stretched 2:2:4:1 so that the account number gets the most room. The IBAN and BIC
    // below span the last three columns.
    Ed_BankCode = lineEdit(rib, "Ed_BankCode");
    Ed_BankCounterNumber = lineEdit(rib, "Ed_BankCounterNumber");
    Ed_BankAccountNumber = lineEdit(rib, "Ed_BankAccountNumber");
    Ed_BankRibKey = lineEdit(rib, "Ed_BankRibKey");
    ribLay->addWidget(new QLabel(QStringLiteral("Code"), rib), 0, 0);
    ribLay->addWidget(new QLabel(QStringLiteral("Guichet"), rib), 0, 1);
    ribLay->addWidget(new QLabel(QStringLiteral("N° de compte"), rib), 0, 2);
    ribLay->addWidget(new QLabel(QStringLiteral("Clé RIB"), rib), 0, 3);
    ribLay->addWidget(Ed_BankCode, 1, 0);
    ribLay->addWidget(Ed_BankCounterNumber, 1, 1);
    ribLay->addWidget(Ed_BankAccountNumber, 1, 2);
    ribLay->addWidget(Ed_BankRibKey, 1, 3);
    ribLay->setColumnStretch(0, 2);
    ribLay->setColumnStretch(1, 2);
    ribLay->setColumnStretch(2, 4);
    ribLay->setColumnStretch(3, 1);
    Ed_IBAN = lineEdit(rib, "Ed_IBAN");
    Ed_BIC = lineEdit(rib, "Ed_BIC");
    ribLay->addWidget(new QLabel(QStringLiteral("IBAN"), rib), 2, 0);
    ribLay->addWidget(Ed_IBAN, 2, 1, 1, 3);
    ribLay->addWidget(new QLabel(QStringLiteral("BIC"), rib), 3, 0);
    ribLay->addWidget(Ed_BIC, 3, 1, 1, 3);
    left->addWidget(rib, r++, 0, 1, 2);

    Ed_HolderName = lineEdit(page, "Ed_HolderName");
    addRow(QStringLiteral("Nom du ou des titulaires du compte "), Ed_HolderName, true);
    Ed_HolderAddress = memo(page, "Ed_HolderAddress");
    addRow(QStringLiteral("Adresse du ou des titulaires du compte "), Ed_HolderAddress, true);
    Ed_Remark1 = memo(page, "Ed_Remark1", 60);
    addRow(QStringLiteral("Observations"), Ed_Remark1);
    // r is now the first unused row; giving it the stretch makes it take the spare height, so the
    // fields stay packed at the top.
    left->setRowStretch(r, 1);
    left->setColumnStretch(1, 1);
    // An account's title or its bank's name reads whole while it is typed.
    left->setColumnMinimumWidth(1, page->fontMetrics().averageCharWidth() * 26);
    cols->addLayout(left, 3);

    // Right: dates, balances, cheques and the picture.
    auto* right = new QGridLayout;
    r = 0;
    // Takes the member pointer by reference because it creates the field itself. The event filter
    // is what lets Enter open the calendar from the field, as the button beside it does.
    auto dateRow = [&](const QString& caption, QLineEdit*& field, const char* name, const char* button) {
        field = lineEdit(page, name, 10);
        makeDateField(field);
        field->installEventFilter(this);
        QToolButton* b = calendarButton(page, QLatin1String(button), field);
        right->addWidget(new QLabel(caption, page), r, 0);
        auto* h = new QHBoxLayout;
        h->addWidget(field);
        h->addWidget(b);
        right->addLayout(h, r, 1);
        ++r;
    };
    dateRow(QStringLiteral("Ouverture"), Ed_BeginDate, "Ed_BeginDate", "Btn_BeginDate");
    dateRow(QStringLiteral("Clôture"), Ed_EndDate, "Ed_EndDate", "Btn_EndDate");
    Ed_CBTermDay = new QSpinBox(page);
    Ed_CBTermDay->setObjectName(QStringLiteral("Ed_CBTermDay"));
    // 0 stands for no day. It is refused in readIntoRow() when a settlement account is chosen,
    // since a deferred-debit card needs one.
    Ed_CBTermDay->setRange(0, 31);
    right->addWidget(new QLabel(QStringLiteral("Échéance CB"), page), r, 0);
    right->addWidget(Ed_CBTermDay, r++, 1, Qt::AlignLeft);
    // A deferred-debit card: its purchases of a month leave the chosen current account on the
    // "Echéance CB" day of the next month, booked by the automatic pass.
    Cbx_SettlementBank = new QComboBox(page);
    Cbx_SettlementBank->setObjectName(QStringLiteral("Cbx_SettlementBank"));
    Cbx_SettlementBank->setToolTip(QStringLiteral("Compte courant sur lequel les dépenses du mois de cette carte à "
                                                  "débit différé sont prélevées, le jour de l'échéance CB"));
    // The "(aucun)" entry carries -1 and must stay at index 0: fillFromRow() falls back to that
    // index when the stored account is not in the list.
    Cbx_SettlementBank->addItem(QStringLiteral("(aucun)"), qint64(-1));
    if (ctx_.bank) {
        for (const BankAccountRow& a : ctx_.bank->bankAccounts(folder_)) {
            // The account being edited is left out, so a card cannot be settled on itself.
            if (a.Id != row_.Id) {
                Cbx_SettlementBank->addItem(a.Title, a.Id);
            }
        }
    }
    {
        auto* caption = new QLabel(QStringLiteral("Carte à débit différé de"), page);
        caption->setBuddy(Cbx_SettlementBank);
        right->addWidget(caption, r, 0);
    }
    right->addWidget(Cbx_SettlementBank, r++, 1);
    // How far below zero the bank lets the balance go: the forecast says in red when it would.
    Ed_OverdraftLimit = lineEdit(page, "Ed_OverdraftLimit", 24);
    Ed_OverdraftLimit->setAlignment(Qt::AlignRight);
    Ed_OverdraftLimit->setToolTip(QStringLiteral("Montant du découvert que la banque autorise (0 : aucun)"));
    {
        auto* caption = new QLabel(QStringLiteral("Dé&couvert autorisé"), page);
        caption->setBuddy(Ed_OverdraftLimit);
        right->addWidget(caption, r, 0);
    }
    right->addWidget(Ed_OverdraftLimit, r++, 1);
    // The balances are the sums of the account's operations. A new account takes its opening balance
    // here, booked as its "SOLDE INITIAL" operation; afterwards both fields only show the figures.
    Ed_RealBalance = lineEdit(page, "Ed_RealBalance", 24);
    Ed_RealBalance->setAlignment(Qt::AlignRight);
    // For an existing account the field shows a computed sum, so it cannot be typed in;
    // readIntoRow() reads it back for a new account only.
    Ed_RealBalance->setReadOnly(!isNew_);
    Ed_RealBalance->setToolTip(isNew_ ? QStringLiteral("Solde d'ouverture du compte, enregistré comme "
                                                       "opération « SOLDE INITIAL »")
                                      : QStringLiteral("Somme des opérations pointées"));
    right->addWidget(new QLabel(QStringLiteral("Solde réel"), page), r, 0);
    right->addWidget(Ed_RealBalance, r++, 1);
    Ed_EstimatedBalance = lineEdit(page, "Ed_EstimatedBalance", 24);
    Ed_EstimatedBalance->setAlignment(Qt::AlignRight);
    // Never typed in: for a new account it follows the opening balance as that is entered, and for
    // an existing one it shows the row's figure.
    Ed_EstimatedBalance->setReadOnly(true);
    Ed_EstimatedBalance->setFocusPolicy(Qt::NoFocus);
    Ed_EstimatedBalance->setToolTip(QStringLiteral("Somme de toutes les opérations"));
    if (!isNew_) {
        Ed_RealBalance->setFocusPolicy(Qt::NoFocus);
    }
    right->addWidget(new QLabel(QStringLiteral("Solde estimé"), page), r, 0);
    right->addWidget(Ed_EstimatedBalance, r++, 1);
    Ed_CheckNumber = lineEdit(page, "Ed_CheckNumber");
    right->addWidget(new QLabel(QStringLiteral("N° du prochain chèque"), page), r, 0);
    right->addWidget(Ed_CheckNumber, r++, 1);
    // The length limit comes from the database schema, so a symbol that fits the field also fits
    // its column.
    Ed_CurrencySymbol = lineEdit(page, "Ed_CurrencySymbol", Schema::textSize(QStringLiteral("BANKACCOUNT"),
                                                                            QStringLiteral("CurrencySymbol")));
    Ed_CurrencySymbol->setToolTip(QStringLiteral("Symbole de la devise du compte (€, £, $, ₿, CHF...) : ses "
                                                 "montants sont affichés avec, sans conversion"));
    {
        auto* caption = new QLabel(QStringLiteral("De&vise"), page);
        caption->setBuddy(Ed_CurrencySymbol);
        right->addWidget(caption, r, 0);
    }
    right->addWidget(Ed_CurrencySymbol, r++, 1);

    auto* imageBox = new QGroupBox(QStringLiteral("Image"), page);
    imageBox->setObjectName(QStringLiteral("Pan_Image"));
    auto* imgLay = new QHBoxLayout(imageBox);
    Img_Account = new QLabel(imageBox);
    Img_Account->setObjectName(QStringLiteral("Img_Account"));
    Img_Account->setFixedSize(AccountPicture::thumbnailBound + 4, AccountPicture::thumbnailBound + 4);
    Img_Account->setFrameShape(QFrame::StyledPanel);
    Img_Account->setAlignment(Qt::AlignCenter);
    Img_Account->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter catches the double-click that opens the picture at full size; a plain label has
    // no signal for it.
    Img_Account->installEventFilter(this);
    imgLay->addWidget(Img_Account);
    auto* imgButtons = new QVBoxLayout;
    Btn_Image_Select = new QPushButton(QStringLiteral("Sélectionner"), imageBox);
    Btn_Image_Select->setObjectName(QStringLiteral("Btn_Image_Select"));
    Btn_Image_Delete = new QPushButton(QStringLiteral("Supprimer"), imageBox);
    Btn_Image_Delete->setObjectName(QStringLiteral("Btn_Image_Delete"));
    imgButtons->addWidget(Btn_Image_Select);
    imgButtons->addWidget(Btn_Image_Delete);
    imgButtons->addStretch(1);
    imgLay->addLayout(imgButtons);
    right->addWidget(imageBox, r++, 0, 1, 2);
    right->setRowStretch(r, 1);
    cols->addLayout(right, 2);

    Popup_Image = new QMenu(this);
    Popup_Image->setObjectName(QStringLiteral("Popup_Image"));
    // The object name given here is functional: updatePicture() finds the actions by it to enable
    // or disable them. Renaming one in a single place would leave it enabled with no picture.
    auto menuItem = [this](const char* name, const QString& text, void (TEnterBank::*slot)()) {
        QAction* a = Popup_Image->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
    };
    menuItem("Popup_Image_Select", QStringLiteral("&Sélectionner une image"),
             &TEnterBank::Btn_Image_SelectClick);
    Popup_Image->addSeparator();
    menuItem("Popup_Image_View", QStringLiteral("&Visualiser l'image"), &TEnterBank::Popup_Image_ViewClick);
    menuItem("Popup_Image_Print", QStringLiteral("&Imprimer l'image"), &TEnterBank::Popup_Image_PrintClick);
    menuItem("Popup_Image_Save", QStringLiteral("&Enregistrer l'image sous .."),
             &TEnterBank::Popup_Image_SaveClick);
    Popup_Image->addSeparator();
    menuItem("Popup_Image_Delete", QStringLiteral("Su&pprimer cette image"),
             &TEnterBank::Btn_Image_DeleteClick);
    // The position arrives in the label's coordinates, while a menu opens at a screen position.
    connect(Img_Account, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { Popup_Image->exec(Img_Account->mapToGlobal(p)); });
    connect(Btn_Image_Select, &QPushButton::clicked, this, &TEnterBank::Btn_Image_SelectClick);
    connect(Btn_Image_Delete, &QPushButton::clicked, this, &TEnterBank::Btn_Image_DeleteClick);
    return page;
}

// Builds the seven free fields, 01 to 05 as one-line fields with a list of remembered values, 06
// and 07 as memos. Entry i uses grid row 2i for its caption and 2i+1 for its field, so the fourth
// (i = 3) takes rows 6 and 7. The arrays count from 0, but names, columns and captions count from
// 1.
QWidget* TEnterBank::buildCustomPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Page_Custom"));
    auto* grid = new QGridLayout(page);
    const QStringList captions = ctx_.dm1->customLabels(folder_);
    for (int i = 0; i < 7; ++i) {
        const int number = i + 1;
        // value() gives an empty text past the end of the list, so a missing caption and an empty
        // one both become "Divers n".
        const QString caption = captions.value(i);
        Lab_Misc[i] = new QLabel(caption.isEmpty() ? QStringLiteral("Divers %1").arg(number) : caption, page);
        Lab_Misc[i]->setObjectName(QStringLiteral("Lab_Misc") + two(number));
        Lab_Misc[i]->setToolTip(QStringLiteral("Double-cliquez\npour modifier"));
        Lab_Misc[i]->installEventFilter(this);
        grid->addWidget(Lab_Misc[i], 2 * i, 0, 1, 2);
        if (i < 5) {
            // The byte array is a temporary that lives until the end of this statement, which is
            // long enough because lineEdit() copies the name into the widget.
            Ed_Misc[i] = lineEdit(page, ("Ed_Misc" + two(number)).toLatin1().constData());
            Ed_Misc[i]->installEventFilter(this);
            Ed_Misc[i]->setToolTip(
                QStringLiteral("Entrée : liste des valeurs\nDouble-clic : modifier la liste"));
            QPushButton* b = smallButton(page, QStringLiteral("Btn_Misc") + two(number), QStringLiteral("▼"),
                                         QStringLiteral("Liste des valeurs"));
            // number is captured by value; a reference to the loop's variable would be dangling by
            // the time the button is clicked.
            connect(b, &QPushButton::clicked, this, [this, number] { pickMisc(number); });
            grid->addWidget(Ed_Misc[i], 2 * i + 1, 0);
            grid->addWidget(b, 2 * i + 1, 1);
        } else {
            // The two memos have their own array, so i = 5 and 6 become 0 and 1.
            Ed_MiscMemo[i - 5] = memo(page, ("Ed_Misc" + two(number)).toLatin1().constData(), 60);
            grid->addWidget(Ed_MiscMemo[i - 5], 2 * i + 1, 0, 1, 2);
        }
    }
    // The seven pairs fill rows 0 to 13; row 14 is empty and takes the spare height.
    grid->setRowStretch(14, 1);
    return page;
}

// Copies row_ into the widgets, the reverse of readIntoRow(): a field added to one must be added
// to the other, or it is shown but not saved, or overwritten with an empty value. For a new
// account both balances show openingBalance_, because there are no operations to add up yet.
void TEnterBank::fillFromRow() {
    Ed_Title->setText(row_.Title);
    Ed_BankName->setText(row_.BankName);
    Ed_BankAddress->setPlainText(row_.BankAddress);
    Ed_BankCode->setText(row_.BankCode);
    Ed_BankCounterNumber->setText(row_.BankCounterNumber);
    Ed_BankAccountNumber->setText(row_.BankAccountNumber);
    Ed_BankRibKey->setText(row_.BankRibKey);
    Ed_IBAN->setText(row_.IBAN);
    Ed_BIC->setText(row_.BIC);
    Ed_HolderName->setText(row_.HolderName);
    Ed_HolderAddress->setPlainText(row_.HolderAddress);
    Ed_BeginDate->setText(Format::date(row_.BeginDate));
    Ed_EndDate->setText(Format::date(row_.EndDate));
    Ed_CBTermDay->setValue(row_.CBTermDay);
    // findData() gives -1 for an account that is not in the list; max() turns that into index 0,
    // "(aucun)", and OK would then store -1.
    Cbx_SettlementBank->setCurrentIndex(std::max(0, Cbx_SettlementBank->findData(row_.Id_SettlementBank)));
    Ed_OverdraftLimit->setText(Format::amount(row_.OverdraftLimit));
    Ed_RealBalance->setText(Format::amount(isNew_ ? openingBalance_ : row_.RealBalance));
    Ed_EstimatedBalance->setText(Format::amount(isNew_ ? openingBalance_ : row_.EstimatedBalance));
    Ed_CheckNumber->setText(row_.CheckNumber);
    Ed_CurrencySymbol->setText(row_.CurrencySymbol);
    Ed_Remark1->setPlainText(row_.Remark1);
    const QString* misc[] = {&row_.Misc01, &row_.Misc02, &row_.Misc03, &row_.Misc04, &row_.Misc05};
    for (int i = 0; i < 5; ++i) {
        Ed_Misc[i]->setText(*misc[i]);
    }
    Ed_MiscMemo[0]->setPlainText(row_.Misc06);
    Ed_MiscMemo[1]->setPlainText(row_.Misc07);
    Check_FirstPos->setChecked(false);
    // An account already in first place has nowhere to move, so the box is greyed there.
    Check_FirstPos->setEnabled(row_.Pos != 1);
    updateOk();
    updatePicture();
}

// Checks the fields and copies them into row_, or reports the first wrong one and returns false.
// It works on a copy that replaces row_ at the very end, so a refused entry leaves row_ untouched.
// The copy starts from row_ and therefore keeps what has no field here, such as the id, the
// position and the picture bytes.
bool TEnterBank::readIntoRow() {
    BankAccountRow r = row_;
    r.Title = Ed_Title->text();
    r.BankName = Ed_BankName->text();
    r.BankAddress = Ed_BankAddress->toPlainText();
    r.BankCode = Ed_BankCode->text();
    r.BankCounterNumber = Ed_BankCounterNumber->text();
    r.BankAccountNumber = Ed_BankAccountNumber->text();
    r.BankRibKey = Ed_BankRibKey->text();
    r.IBAN = Ed_IBAN->text();
    r.BIC = Ed_BIC->text();
    r.HolderName = Ed_HolderName->text();
    r.HolderAddress = Ed_HolderAddress->toPlainText();
    // A blank date is allowed and becomes a null QDate; any other text must be a valid date. On an
    // error the first page is brought forward before the focus is set, since the field may be on
    // the hidden page.
    for (auto [field, target] : {std::pair{Ed_BeginDate, &r.BeginDate}, std::pair{Ed_EndDate, &r.EndDate}}) {
        const QString t = field->text();
        if (Format::isBlankDateText(t)) {
            *target = QDate();
        } else if (Format::isValidDateText(t)) {
            *target = Format::parseDate(t);
        } else {
            pages_->setCurrentIndex(0);
            field->setFocus();
            field->selectAll();
            ctx_.dialogs.error(this, Format::invalidDateText());
            return false;
        }
    }
    r.CBTermDay = Ed_CBTermDay->value();
    r.Id_SettlementBank = Cbx_SettlementBank->currentData().toLongLong();
    if (r.Id_SettlementBank >= 0 && r.CBTermDay < 1) {
        // Without its day the card would never be settled.
        pages_->setCurrentIndex(0);
        Ed_CBTermDay->setFocus();
        ctx_.dialogs.error(this, QStringLiteral("Indiquez le jour de l'échéance CB de la carte à débit différé."));
        return false;
    }
    {
        // An empty field is no overdraft; the amount is a size, without a sign.
        bool ok = true;
        const QString t = Ed_OverdraftLimit->text().trimmed();
        const double limit = t.isEmpty() ? 0 : Format::parseAmount(t, &ok, Format::AmountSign::Unsigned);
        if (!ok) {
            pages_->setCurrentIndex(0);
            Ed_OverdraftLimit->setFocus();
            Ed_OverdraftLimit->selectAll();
            ctx_.dialogs.error(this, Format::invalidAmountText());
            return false;
        }
        r.OverdraftLimit = limit;
    }
    if (isNew_) {
        bool ok = false;
        const double opening = Format::parseAmount(Ed_RealBalance->text(), &ok, Format::AmountSign::Signed);
        if (!ok) {
            pages_->setCurrentIndex(0);
            Ed_RealBalance->setFocus();
            Ed_RealBalance->selectAll();
            ctx_.dialogs.error(this, Format::invalidAmountText());
            return false;
        }
        // Set after the last check that can refuse the entry, so it changes together with row_.
        openingBalance_ = opening;
    }
    r.CheckNumber = Ed_CheckNumber->text();
    // An amount always shows a currency: a field left empty gives the program's own.
    r.CurrencySymbol = Ed_CurrencySymbol->text().trimmed();
    if (r.CurrencySymbol.isEmpty()) {
        r.CurrencySymbol = ctx_.session.currencySymbol;
    }
    r.Remark1 = Ed_Remark1->toPlainText();
    QString* misc[] = {&r.Misc01, &r.Misc02, &r.Misc03, &r.Misc04, &r.Misc05};
    for (int i = 0; i < 5; ++i) {
        *misc[i] = Ed_Misc[i]->text();
    }
    r.Misc06 = Ed_MiscMemo[0]->toPlainText();
    r.Misc07 = Ed_MiscMemo[1]->toPlainText();
    row_ = r;
    return true;
}

// A disabled box never counts, even if it is ticked.
bool TEnterBank::moveToTop() const {
    return Check_FirstPos->isEnabled() && Check_FirstPos->isChecked();
}

// A title made of spaces counts as empty, so an account cannot be saved without a readable one.
void TEnterBank::updateOk() {
    Btn_Ok->setEnabled(!Ed_Title->text().trimmed().isEmpty());
}

// The button's state is tested again because this slot can be called without a click on it. save_
// receives the dialog with row_ already updated; when it fails the dialog stays open with what was
// typed, so the user can correct it and try again.
void TEnterBank::Btn_OkClick() {
    if (!Btn_Ok->isEnabled() || !readIntoRow()) {
        return;
    }
    if (save_) {
        if (!runGuarded(ctx_.dialogs, this, [&] { save_(*this); })) {
            return;
        }
    }
    accept();
}

// Keeps the opening date on or before the closing one; begin tells which of the two was just
// edited, and that one wins. With an opening changed to 10 May and a closing of 1 May, the closing
// becomes 10 May. Nothing happens while either date is blank or half typed. Setting the other
// field calls this again, but the dates are then equal and it stops there.
void TEnterBank::dateChanged(bool begin) {
    const QDate b = Format::parseDate(Ed_BeginDate->text());
    const QDate e = Format::parseDate(Ed_EndDate->text());
    if (!b.isValid() || !e.isValid() || b <= e) {
        return;
    }
    // An opening after the closing pushes the closing along, and the other way round.
    if (begin) {
        Ed_EndDate->setText(Ed_BeginDate->text());
    } else {
        Ed_BeginDate->setText(Ed_EndDate->text());
    }
}

// Name under which a field's remembered values are filed: 3 gives "BankAccount_Misc03". The picker
// and the list editor must both use it, or they would work on different lists.
QString TEnterBank::miscColumn(int number) const {
    return QStringLiteral("BankAccount_Misc") + two(number);
}

// number runs from 1 to 5; fields 06 and 07 are memos and have no list.
void TEnterBank::pickMisc(int number) {
    pickRememberedInto(ctx_, Ed_Misc[number - 1], folder_, miscColumn(number));
}

void TEnterBank::editMiscList(int number) {
    editRemembered(ctx_, this, Lab_Misc[number - 1]->text(), folder_, miscColumn(number));
}

// Cancelling gives no value and changes nothing, while an empty answer is a real one: it is stored
// and brings back "Divers n". The caption is saved before the label changes, so after a failed
// save the screen still shows the stored one. This does not wait for the dialog's OK, and Cancel
// does not undo it.
void TEnterBank::editCustomLabel(int number) {
    QLabel* label = Lab_Misc[number - 1];
    const std::optional<QString> caption = ctx_.dialogs.askText(this, QStringLiteral("Modifiez le libellé"),
                                                                QStringLiteral("Libellé :"), label->text());
    if (!caption) {
        return;
    }
    if (!runGuarded(ctx_.dialogs, this, [&] { ctx_.dm1->setCustomLabel(folder_, number, *caption); })) {
        return;
    }
    label->setText(caption->isEmpty() ? QStringLiteral("Divers %1").arg(number) : caption->left(128));
}

// Returning true swallows the event. For Enter this is essential: otherwise the key would go on to
// the dialog and press OK instead of opening the calendar or the list. Enter in the other fields
// falls through to QDialog, and so does a double-click on the picture when there is none.
bool TEnterBank::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (int i = 0; i < 7; ++i) {
            if (watched == Lab_Misc[i]) {
                editCustomLabel(i + 1);
                return true;
            }
        }
        for (int i = 0; i < 5; ++i) {
            if (watched == Ed_Misc[i]) {
                editMiscList(i + 1);
                return true;
            }
        }
        if (watched == Img_Account && hasPicture()) {
            Popup_Image_ViewClick();
            return true;
        }
    } else if (isEnter(event)) {
        if (watched == Ed_BeginDate || watched == Ed_EndDate) {
            // The cast holds because watched has just been compared with the two date fields.
            pickDateInto(static_cast<QLineEdit*>(watched));
            return true;
        }
        for (int i = 0; i < 5; ++i) {
            if (watched == Ed_Misc[i]) {
                pickMisc(i + 1);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- the picture

void TEnterBank::updatePicture() {
    // Three cases: a readable thumbnail is drawn, no picture shows "Pas d'image", and a picture
    // whose thumbnail cannot be decoded leaves the frame blank but keeps its commands enabled.
    const bool has = hasPicture();
    const QImage thumb = has ? AccountPicture::fromBytes(row_.ImgMini1) : QImage();
    if (!thumb.isNull()) {
        Img_Account->setPixmap(QPixmap::fromImage(thumb));
    } else {
        Img_Account->setPixmap(QPixmap());
        Img_Account->setText(has ? QString() : QStringLiteral("Pas d'image"));
    }
    Btn_Image_Delete->setEnabled(has);
    for (const char* name :
         {"Popup_Image_View", "Popup_Image_Print", "Popup_Image_Save", "Popup_Image_Delete"}) {
        if (auto* a = Popup_Image->findChild<QAction*>(QLatin1String(name))) {
            a->setEnabled(has);
        }
    }
}

// Finds the best picture at hand: the one just chosen in this dialog, then the stored file of a
// saved account, then the bytes in the row. The last step also serves when the file is missing or
// unreadable. After a removal both byte arrays are empty, so the old file is not shown again.
// Callers must test the result for null.
QImage TEnterBank::fullPicture() const {
    if (picture_.kind == AccountPicture::Change::Set) {
        return picture_.image;
    }
    if (picture_.kind == AccountPicture::Change::Keep && row_.Id >= 0) {
        QImage file(ctx_.bank->accountPicturePath(row_.Id));
        if (!file.isNull()) {
            return file;
        }
    }
    return AccountPicture::fromBytes(row_.Img1.isEmpty() ? row_.ImgMini1 : row_.Img1);
}

void TEnterBank::Btn_Image_SelectClick() {
    const QString path = ctx_.dialogs.openFile(
        this, QStringLiteral("Sélectionnez une image"), ctx_.imagesFolder(),
        QStringLiteral("Tout (*.jpg *.bmp);;Fichier image JPEG (*.jpg);;Bitmaps (*.bmp)"));
    if (path.isEmpty()) {
        return;
    }
    // The file is read before any state changes, so an unreadable one leaves the current picture
    // in place.
    const QImage image(path);
    if (image.isNull()) {
        ctx_.dialogs.error(this, QStringLiteral("Le fichier %1 n'est pas une image lisible.").arg(path));
        return;
    }
    // The choice is only recorded here. The full image waits in picture_, while the row gets the
    // reduced JPEG bytes in both of its picture fields.
    picture_.kind = AccountPicture::Change::Set;
    picture_.image = image;
    row_.ImgMini1 = AccountPicture::thumbnail(image, ctx_.ini.JpegQuality);
    row_.Img1 = row_.ImgMini1;
    updatePicture();
}

void TEnterBank::Btn_Image_DeleteClick() {
    if (!hasPicture() ||
        !ctx_.dialogs.confirm(this, QStringLiteral("Désirez-vous supprimer cette photo ?"))) {
        return;
    }
    // Marked as Remove, not just emptied: with Keep, fullPicture() would go back to the stored
    // file.
    picture_.kind = AccountPicture::Change::Remove;
    picture_.image = QImage();
    row_.ImgMini1.clear();
    row_.Img1.clear();
    updatePicture();
}

void TEnterBank::Popup_Image_ViewClick() {
    const QImage image = fullPicture();
    if (image.isNull()) {
        return;
    }
    QDialog view(this);
    view.setObjectName(QStringLiteral("TViewImage"));
    auto* lay = new QVBoxLayout(&view);
    auto* scroll = new QScrollArea(&view);
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("Img_Full"));
    label->setPixmap(QPixmap::fromImage(image));
    scroll->setWidget(label);
    lay->addWidget(scroll);
    QPushButton* close = closeButton(&view);
    connect(close, &QPushButton::clicked, &view, &QDialog::accept);
    lay->addWidget(close, 0, Qt::AlignRight);
    // Fits the window to the picture plus a margin, up to 1000 by 760: a 300 by 200 picture opens
    // at 340 by 280, while a 1600 by 900 one is capped and scrolled.
    view.resize(std::min(image.width() + 40, 1000), std::min(image.height() + 80, 760));
    prepareWindow(ctx_, &view,
                  QStringLiteral("  ") +
                      (Ed_Title->text().isEmpty() ? QStringLiteral("Image") : Ed_Title->text()));
    view.exec();
}

void TEnterBank::Popup_Image_PrintClick() {
    const QImage image = fullPicture();
    if (image.isNull()) {
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    // The preview asks for the page again whenever it needs redrawing, so the drawing must give
    // the same result each time. Capturing image by reference works because exec() does not return
    // before the preview is closed.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&image](QPrinter* p) {
        QPainter painter(p);
        const QRect page = painter.viewport();
        QSize size = image.size();
        // A picture is only ever shrunk, with its proportions kept: 2000 by 1000 on a page of 1000
        // by 1400 is drawn at 1000 by 500. A smaller one keeps one pixel per printer dot, in the
        // top left corner.
        if (size.width() > page.width() || size.height() > page.height()) {
            size.scale(page.size(), Qt::KeepAspectRatio);
        }
        painter.drawImage(QRect(QPoint(0, 0), size), image);
    });
    preview.exec();
}

void TEnterBank::Popup_Image_SaveClick() {
    const QImage image = fullPicture();
    if (image.isNull()) {
        return;
    }
    QString name = Ed_Title->text().trimmed();
    // A slash in the title would be taken as a folder separator in the proposed path:
    // "Joint/Maison" becomes "Joint-Maison.jpg".
    name.replace('/', '-');
    const QString proposed =
        ctx_.imagesFolder() + (name.isEmpty() ? QStringLiteral("*.jpg") : name + ".jpg");
    const QString path = ctx_.dialogs.saveFile(this, QStringLiteral("Enregistrer l'image sous"), proposed,
                                               QStringLiteral("Fichier image JPEG (*.jpg)"));
    if (path.isEmpty()) {
        return;
    }
    // The stored file is copied as it is; a picture chosen in this dialog is not stored yet.
    const QString stored = row_.Id >= 0 ? ctx_.bank->accountPicturePath(row_.Id) : QString();
    bool ok = false;
    if (picture_.kind == AccountPicture::Change::Keep && !stored.isEmpty() && QFile::exists(stored)) {
        // This test must come before the removal below: if the user picks the stored file itself,
        // removing the target would delete the source of the copy.
        if (QFileInfo(path).absoluteFilePath() == QFileInfo(stored).absoluteFilePath()) {
            return; // already there
        }
        // QFile::copy() does not overwrite an existing file, so the old one has to go first.
        if (QFile::exists(path)) {
            QFile::remove(path);
        }
        ok = QFile::copy(stored, path);
    } else {
        // Reached for a newly chosen picture, or when the stored file is gone and fullPicture()
        // fell back on the row's bytes. The quality is held between 1 and 100 because
        // QImage::save() accepts no more than 100.
        ok = image.save(path, "JPG", std::clamp(ctx_.ini.JpegQuality, 1, 100));
    }
    if (!ok) {
        ctx_.dialogs.error(
            this, QStringLiteral("L'image n'a pas pu être enregistrée dans le fichier %1.").arg(path));
    }
}
