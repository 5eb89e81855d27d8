#include "Bench.h"
#include "SilentDialogs.h"
#include "Synthetic.h"

#include "app/windows/TMainForm.h"
#include "ledger/Ledger.h"

#include <QAction>
#include <QFile>
#include <QSqlQuery>

#include <cmath>

namespace {

// The file dialog answers the bench's file.
class FileDialogs : public SilentDialogs {
public:
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return file; }
    QString file;
};

QString ms(double seconds) { return QString::number(seconds * 1000, 'f', 0); }

// A QIF file of n records, as a bank writes one: record i has category `category(i)`.
void writeQif(const QString& path, int n, const std::function<QString(int)>& category) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        return;
    }
    QByteArray out = "!Type:Bank\r\n";
    for (int i = 0; i < n; ++i) {
        out += QStringLiteral("D%1/%2/2024\r\nPAchat %3\r\nT-%4,%5\r\nL%6\r\n^\r\n")
                   .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                   .arg(1 + (i / 28) % 12, 2, 10, QLatin1Char('0'))
                   .arg(i)
                   .arg(1 + i % 97)
                   .arg(i % 100, 2, 10, QLatin1Char('0'))
                   .arg(category(i))
                   .toUtf8();
    }
    f.write(out);
}

struct Imported {
    qint64 rows = 0, uncategorised = 0, categories = 0;
};

Imported importedInto(Core& core, qint64 account, qint64 folder) {
    QSqlQuery q = core.db.exec(QStringLiteral("SELECT COUNT(*), TOTAL(Id_Category=-1) FROM BANKOPERATION "
                                              "WHERE Id_Bank=? AND Id_Automatic<>-99"),
                               {account});
    q.next();
    return {q.value(0).toLongLong(), std::llround(q.value(1).toDouble()),
            core.db.scalar(QStringLiteral("SELECT COUNT(*) FROM BANKCATEGORY WHERE Id_File=?"), {folder})};
}

// import_categories: a QIF file whose every record names its own category (half of them as a
// sub-category of a category met before), through the menu command into an empty account of a folder
// without categories, against the same file with one category for every record.
void categories(const bench::Options& o) {
    const int n = o.quick ? 10000 : 100000;
    FileDialogs dialogs;
    const int samples = o.quick ? 3 : 1;
    std::vector<double> many, one;
    bool ok = true;
    for (int s = 0; s < samples; ++s) {
        for (const bool distinct : {true, false}) {
            SyntheticShape shape;
            shape.operationsPerAccount = {0};
            auto f = makeSyntheticFolder(shape);
            Core& core = *f->core;
            core.db.execute(QStringLiteral("DELETE FROM BANKBUDGET"));
            core.db.execute(QStringLiteral("DELETE FROM BANKCATEGORY"));
            const QString file = f->dir->filePath(QStringLiteral("releve.qif"));
            writeQif(file, n, [distinct](int i) {
                if (!distinct) {
                    return QStringLiteral("Courses");
                }
                return i % 2 == 0 ? QStringLiteral("Catégorie %1").arg(i)
                                  : QStringLiteral("Catégorie %1:Détail %2").arg(i - 1).arg(i);
            });
            dialogs.file = file;
            WindowContext ctx = makeWindowContext(core, dialogs);
            bench::placeWindow(core.ini, 1200, 800);
            core.saveIni();
            TMainForm form(ctx);
            form.resize(1200, 800);
            form.show();
            form.OpenFolder(f->folder, QStringLiteral("Banc d'essai"));
            core.session.setAccount(f->accounts[0]);
            form.ledger().RefreshBankAccount(f->accounts[0]);
            const double t =
                bench::median(1, [&] { form.action(QStringLiteral("Popup_Tools_ImportQif"))->trigger(); });
            (distinct ? many : one).push_back(t);
            const Imported got = importedInto(core, f->accounts[0], f->folder);
            ok = ok && got.rows == n && got.uncategorised == 0 && got.categories == (distinct ? n : 1) &&
                 dialogs.errors.isEmpty();
        }
    }
    const double tMany = bench::medianOf(many), tOne = bench::medianOf(one);
    bench::report(QStringLiteral("import_categories"), tOne > 0 ? tMany / tOne : 0,
                  QStringLiteral("%1%2 records naming %2 distinct categories and sub-categories: %3 ms vs the same "
                                 "file with one category %4 ms")
                      .arg(ok ? QString() : QStringLiteral("FAIL "))
                      .arg(n)
                      .arg(ms(tMany), ms(tOne)));
}

const int registered = bench::add("import_categories", [](const bench::Options& o) { categories(o); });

} // namespace
