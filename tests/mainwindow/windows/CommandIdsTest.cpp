// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window and its command installers agree on the items' names: every menu item, menu and
// button an installer asks CommandHost for is one the window made, and the header of ids names the
// window's menus exactly.
#include "ui/windows/CommandIds.h"
#include "app/windows/TMainForm.h"
#include "support/TestMain.h"
#include "support/windows/WindowFixture.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <iterator>

namespace {

// The window seen through a CommandHost that notes every item asked for. `hidden` plays a window
// that lacks the item of that name.
class RecordingHost : public CommandHost {
public:
    explicit RecordingHost(TMainForm& form) : form_(form) {}

    QWidget* widget() override { return &form_; }
    WindowContext& context() const override { return form_.context(); }
    Ledger& ledger() const override { return form_.ledger(); }
    QAction* action(cmd::Action id) const override {
        actions << id;
        return has(id) ? form_.action(id) : nullptr;
    }
    QMenu* menu(cmd::Menu id) const override {
        menus << id;
        return has(id) ? form_.menu(id) : nullptr;
    }
    QPushButton* button(cmd::Button id) const override {
        buttons << id;
        return has(id) ? form_.button(id) : nullptr;
    }
    void commandReady(const QList<cmd::Action>& ids) override {
        actions << ids;
        form_.commandReady(ids);
    }
    void refreshState() override { form_.refreshState(); }
    void refreshLedger() override { form_.refreshLedger(); }
    void reconcileWith(double closingBalance) override { form_.reconcileWith(closingBalance); }
    void setBusy(bool busy) override { form_.setBusy(busy); }
    void updateTitle() override { form_.updateTitle(); }
    void applyTheme(const QString& themeText) override { form_.applyTheme(themeText); }
    void setScheduleAlarm(bool on) override { form_.setScheduleAlarm(on); }
    void OpenFolder(qint64 id, const QString& name) override { form_.OpenFolder(id, name); }
    void CloseFolder() override { form_.CloseFolder(); }
    qint64 selectedOperationId() const override { return form_.selectedOperationId(); }
    const LedgerLine* selectedLine() const override { return form_.selectedLine(); }
    void selectEntryRow() override { form_.selectEntryRow(); }
    bool goToOperation(qint64 operationId) override { return form_.goToOperation(operationId); }
    bool entryPanelOpen() const override { return form_.entryPanelOpen(); }
    OperationEntry& operationEntry() const override { return form_.operationEntry(); }
    void openEntryPanel() override { form_.openEntryPanel(); }
    void saveEntryPanel() override { form_.saveEntryPanel(); }
    void closeEntryPanel() override { form_.closeEntryPanel(); }

    // What the installers asked for that this window lacks, by kind and name.
    QStringList missing() const {
        QStringList out;
        for (cmd::Action id : std::as_const(actions)) {
            if (!has(id) || !form_.action(id)) {
                out << QStringLiteral("menu item ") + id.text();
            }
        }
        for (cmd::Menu id : std::as_const(menus)) {
            if (!has(id) || !form_.menu(id)) {
                out << QStringLiteral("menu ") + id.text();
            }
        }
        for (cmd::Button id : std::as_const(buttons)) {
            if (!has(id) || !form_.button(id)) {
                out << QStringLiteral("button ") + id.text();
            }
        }
        out.removeDuplicates();
        return out;
    }

    QString hidden;
    mutable QList<cmd::Action> actions;
    mutable QList<cmd::Menu> menus;
    mutable QList<cmd::Button> buttons;

private:
    template <class Id> bool has(Id id) const { return id.text() != hidden; }
    TMainForm& form_;
};

// A window and the recording host over it; the window goes first, while the host it was wired with
// still stands.
struct Wired {
    WindowFixture f;
    std::unique_ptr<TMainForm> form = std::make_unique<TMainForm>(*f.ctx);
    std::unique_ptr<RecordingHost> host = std::make_unique<RecordingHost>(*form);

    explicit Wired(const QString& hidden = {}) {
        host->hidden = hidden;
        installCommands(*host);
    }
    ~Wired() { form.reset(); }
};

// Every item of a menu and of its submenus, depth first.
void collect(const QMenu& menu, QStringList& actions, QStringList& menus) {
    menus << menu.objectName();
    for (const QAction* a : menu.actions()) {
        if (a->menu()) {
            collect(*a->menu(), actions, menus);
        } else if (!a->isSeparator()) {
            actions << a->objectName();
        }
    }
}

template <class Id, std::size_t N> QStringList names(const Id (&ids)[N]) {
    QStringList out;
    for (Id id : ids) {
        out << id.text();
    }
    return out;
}

} // namespace

class CommandIdsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyItemAnInstallerAsksForExists() {
        Wired w;
        // All three kinds are asked for, the menu items by nearly every installer.
        QVERIFY(w.host->actions.size() >= 50);
        QVERIFY(!w.host->buttons.isEmpty());
        const QStringList missing = w.host->missing();
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QStringLiteral("the installers look up what the window lacks: ") +
                            missing.join(QStringLiteral(", "))));
    }

    // A window without one of the items the installers use fails the check above, by that item's name.
    void aMissingItemIsNamed_data() {
        QTest::addColumn<QString>("hidden");
        QTest::addColumn<QString>("named");
        QTest::newRow("report") << cmd::PrintRib.text() << QStringLiteral("menu item Popup_Print_Rib");
        QTest::newRow("statistic") << cmd::Stats[7].text() << QStringLiteral("menu item Popup_Stat_8");
        QTest::newRow("button") << cmd::BtnScheduleAlarm.text()
                                << QStringLiteral("button Btn_BankScheduleAlarm");
    }
    void aMissingItemIsNamed() {
        QFETCH(QString, hidden);
        QFETCH(QString, named);
        Wired w(hidden);
        QCOMPARE(w.host->missing(), QStringList{named});
    }

    // The header's lists are the window's menus: each listed item exists, and each item of the menu
    // bar is listed, so a new menu item cannot be made under a name the installers do not share.
    void headerListsTheWindowsItems() {
        Wired w;
        TMainForm& form = *w.form;
        for (cmd::Action id : cmd::allActions) {
            QVERIFY2(form.action(id), id.name);
        }
        for (cmd::Menu id : cmd::allMenus) {
            QVERIFY2(form.menu(id), id.name);
        }
        for (cmd::Button id : cmd::allButtons) {
            QVERIFY2(form.button(id), id.name);
        }

        QStringList actions, menus;
        for (const QAction* top : form.menuBar()->actions()) {
            QVERIFY(top->menu());
            collect(*top->menu(), actions, menus);
        }
        const QStringList listedActions = names(cmd::allActions);
        const QStringList listedMenus = names(cmd::allMenus);
        for (const QString& a : std::as_const(actions)) {
            QVERIFY2(listedActions.contains(a), qPrintable(a));
        }
        for (const QString& m : std::as_const(menus)) {
            QVERIFY2(listedMenus.contains(m), qPrintable(m));
        }
        // Each listed once, and every listed menu item sits in the menu bar.
        QCOMPARE(QSet<QString>(listedActions.begin(), listedActions.end()).size(), listedActions.size());
        QCOMPARE(QSet<QString>(actions.begin(), actions.end()),
                 QSet<QString>(listedActions.begin(), listedActions.end()));
    }
};

CARTOVANEL_TEST(CommandIdsTest)
#include "CommandIdsTest.moc"
