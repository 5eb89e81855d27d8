// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Config.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

// Debian builds the library with the ICU converter; the header must agree with it.
#define SI_CONVERT_ICU
#include <SimpleIni.h>

namespace {

class Ini {
public:
    Ini() { ini_.SetUnicode(true); }

    bool load(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            return false;
        }
        const QByteArray bytes = f.readAll();
        return ini_.LoadData(bytes.constData(), static_cast<size_t>(bytes.size())) >= 0;
    }

    bool save(const QString& path) const {
        std::string out;
        if (ini_.Save(out) < 0) {
            return false;
        }
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly)) {
            return false;
        }
        f.write(out.data(), static_cast<qint64>(out.size()));
        return f.commit();
    }

    QString text(const char* section, const char* key, const QString& def) const {
        const char* v = ini_.GetValue(section, key, nullptr);
        if (!v) {
            return def;
        }
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString s = utf8(QByteArrayView(v));
        if (!utf8.hasError()) {
            return s;
        }
        // A file written on Windows is in the ANSI code page.
        QStringDecoder ansi("windows-1252");
        return ansi.isValid() ? ansi(QByteArrayView(v)) : QString::fromLatin1(v);
    }
    bool has(const char* section, const char* key) const { return ini_.GetValue(section, key, nullptr) != nullptr; }
    int integer(const char* section, const char* key, int def) const {
        bool ok = false;
        const int v = text(section, key, QString()).trimmed().toInt(&ok);
        return ok ? v : def;
    }
    bool boolean(const char* section, const char* key, bool def) const {
        const QString v = text(section, key, QString()).trimmed().toLower();
        if (v == "1" || v == "true" || v == "yes" || v == "on") {
            return true;
        }
        if (v == "0" || v == "false" || v == "no" || v == "off") {
            return false;
        }
        return def;
    }

    void set(const char* section, const char* key, const QString& v) {
        ini_.SetValue(section, key, v.toUtf8().constData());
    }
    void set(const char* section, const char* key, int v) { set(section, key, QString::number(v)); }
    void setBool(const char* section, const char* key, bool v) { set(section, key, v ? "1" : "0"); }

private:
    CSimpleIniA ini_;
};

} // namespace

CompteIni CompteIni::load(const QString& path) {
    CompteIni c;
    Ini ini;
    if (!ini.load(path)) {
        return c;
    }
    c.FirstLaunch = ini.boolean("Properties", "FirstLaunch", c.FirstLaunch);
    c.TestMdac = ini.boolean("Properties", "TestMdac", c.TestMdac);
    c.Splash = ini.boolean("Properties", "Splash", c.Splash);
    c.HideBigFontMsg = ini.boolean("Properties", "HideBigFontMsg", c.HideBigFontMsg);
    c.ShowStartWebSite = ini.boolean("Properties", "ShowStartWebSite", c.ShowStartWebSite);
    c.ShowStartWebSiteStored = ini.has("Properties", "ShowStartWebSite");
    c.Left = ini.integer("Windows", "Left", c.Left);
    c.Top = ini.integer("Windows", "Top", c.Top);
    c.Width = ini.integer("Windows", "Width", c.Width);
    c.Height = ini.integer("Windows", "Height", c.Height);
    c.Maximized = ini.boolean("Windows", "Maximized", c.Maximized);
    c.TwainSource = ini.text("Scan", "TwainSource", c.TwainSource);
    c.ShowTwainUI = ini.boolean("Scan", "ShowTwainUI", c.ShowTwainUI);
    c.MaxWidth = ini.integer("Scan", "MaxWidth", c.MaxWidth);
    c.JpegQuality = ini.integer("Scan", "JpegQuality", c.JpegQuality);
    c.JournalSteps = std::max(1, ini.integer("Journal", "Steps", c.JournalSteps));
    c.SupportAddress = ini.text("Support", "Adresse", c.SupportAddress).trimmed();
    return c;
}

bool CompteIni::save(const QString& path) const {
    Ini ini;
    ini.setBool("Properties", "FirstLaunch", FirstLaunch);
    ini.setBool("Properties", "TestMdac", TestMdac);
    ini.setBool("Properties", "Splash", Splash);
    ini.setBool("Properties", "HideBigFontMsg", HideBigFontMsg);
    ini.setBool("Properties", "ShowStartWebSite", ShowStartWebSite);
    ini.set("Windows", "Left", Left);
    ini.set("Windows", "Top", Top);
    ini.set("Windows", "Width", Width);
    ini.set("Windows", "Height", Height);
    ini.setBool("Windows", "Maximized", Maximized);
    ini.set("Scan", "TwainSource", TwainSource);
    ini.setBool("Scan", "ShowTwainUI", ShowTwainUI);
    ini.set("Scan", "MaxWidth", MaxWidth);
    ini.set("Scan", "JpegQuality", JpegQuality);
    ini.set("Journal", "Steps", JournalSteps);
    ini.set("Support", "Adresse", SupportAddress);
    return ini.save(path);
}

DbIni DbIni::load(const QString& path) {
    DbIni d;
    Ini ini;
    const bool exists = ini.load(path);
    d.DataBaseProvider = ini.text("DataBase", "Provider", d.DataBaseProvider);
    d.DataBasePath = ini.text("DataBase", "Path", d.DataBasePath);
    d.OdbcName = ini.text("ODBC", "Name", d.OdbcName);
    d.OdbcDriver = ini.text("ODBC", "Driver", d.OdbcDriver);
    d.OdbcPath = ini.text("ODBC", "Path", d.OdbcPath);
    d.OledbProvider = ini.text("OLEDB", "Provider", d.OledbProvider);
    d.OledbFileName = ini.text("OLEDB", "FileName", d.OledbFileName);
    d.Host = ini.text("DataBase", "Host", d.Host).trimmed();
    d.Port = ini.integer("DataBase", "Port", d.Port);
    d.Database = ini.text("DataBase", "Database", d.Database).trimmed();
    d.User = ini.text("DataBase", "User", d.User).trimmed();
    d.SslMode = ini.text("DataBase", "SslMode", d.SslMode).trimmed();
    if (!exists) {
        d.save(path);
    }
    return d;
}

bool DbIni::save(const QString& path) const {
    Ini ini;
    ini.set("DataBase", "Provider", DataBaseProvider);
    ini.set("DataBase", "Path", DataBasePath);
    // A file-only db.ini stays as it always was; the server's keys come once a server was chosen.
    if (isServer() || !Host.isEmpty() || !Database.isEmpty() || !User.isEmpty()) {
        ini.set("DataBase", "Host", Host);
        ini.set("DataBase", "Port", Port);
        ini.set("DataBase", "Database", Database);
        ini.set("DataBase", "User", User);
        ini.set("DataBase", "SslMode", SslMode);
    }
    ini.set("ODBC", "Name", OdbcName);
    ini.set("ODBC", "Driver", OdbcDriver);
    ini.set("ODBC", "Path", OdbcPath);
    ini.set("OLEDB", "Provider", OledbProvider);
    ini.set("OLEDB", "FileName", OledbFileName);
    return ini.save(path);
}

QString toLocalSeparators(QString path) { return path.replace('\\', '/'); }

QString DbIni::databaseFolder(const QString& root) const {
    QString folder;
    if (DataBasePath != "Data\\" && DataBasePath != "Data/") {
        folder = toLocalSeparators(DataBasePath);
        if (QDir::isRelativePath(folder)) {
            folder = root + folder;
        }
    } else {
        folder = root + "Data/";
    }
    if (!folder.endsWith('/')) {
        folder += '/';
    }
    return folder;
}

QString DbIni::databaseFileName() const {
    return toLocalSeparators(DataBaseProvider.compare("ODBC", Qt::CaseInsensitive) == 0 ? OdbcPath
                                                                                         : OledbFileName);
}

QString DbIni::databasePath(const QString& root) const { return databaseFolder(root) + databaseFileName(); }

QString DbIni::imagesFolder(const QString& root) const { return databaseFolder(root) + "Images/"; }

bool DbIni::isServer() const { return DataBaseProvider.compare("PostgreSQL", Qt::CaseInsensitive) == 0; }

ServerSettings DbIni::serverSettings() const {
    ServerSettings s;
    s.host = Host;
    s.port = Port;
    s.database = Database;
    s.user = User;
    s.sslMode = SslMode.isEmpty() ? QStringLiteral("prefer") : SslMode;
    return s;
}
