#pragma once

#include <QHash>
#include <QImage>
#include <QString>

#include <vector>

class Database;

// Per-user settings stored as typed values addressed by (user, class, attribute); user -1 stands for
// the program itself. A missing value is stored with its default on first read.
class TDataModuleObject {
public:
    TDataModuleObject(Database& db, QString tempPicturePath);

    int getInteger(qint64 user, const QString& cls, const QString& attr, int def);
    void setInteger(qint64 user, const QString& cls, const QString& attr, int value);
    bool getBoolean(qint64 user, const QString& cls, const QString& attr, bool def);
    void setBoolean(qint64 user, const QString& cls, const QString& attr, bool value);
    QString getText(qint64 user, const QString& cls, const QString& attr, const QString& def);
    void setText(qint64 user, const QString& cls, const QString& attr, const QString& text);
    QImage getPicture(qint64 user, const QString& cls, const QString& attr, const QImage& def = {});
    void setPicture(qint64 user, const QString& cls, const QString& attr, const QImage& picture);

    // While open for a user, integer and boolean look-ups search rows read at once.
    void openForUser(qint64 user);
    void close();
    bool isOpenFor(qint64 user) const { return openUser_ == user && open_; }

private:
    qint64 classId(const QString& name);
    qint64 attributeId(const QString& name, int type);

    Database& db_;
    QString tempPicturePath_;
    bool open_ = false;
    qint64 openUser_ = -1;
    QHash<QString, qint64> classes_, attributes_;
    QHash<QString, int> ints_;   // key "class/attribute" ids
    QHash<QString, bool> bits_;
};

// The window colour theme of a folder.
namespace Theme {

struct Item {
    const char* name;
    quint32 color;   // 0x00BBGGRR
    bool hasBold;    // the eight grid columns carry a bold flag too
    bool bold;
};

const std::vector<Item>& items();

// "clBlack", "clWhite"... where a standard name exists, else "$00BBGGRR".
QString colorText(quint32 bgr);
// Reads back what colorText() writes; false when the text is no colour.
bool parseColor(const QString& text, quint32* bgr);

// Builds the folder's theme from its attributes, stores it as Properties/StringList of the folder and
// returns the text.
QString build(TDataModuleObject& store, qint64 folder);
// When a folder closes its theme text becomes the program's (user -1).
void copyToProgram(TDataModuleObject& store, qint64 folder);
// The theme text of user -1, or the one built from the defaults when that is empty.
QString programTheme(TDataModuleObject& store);

// One theme as colours by item name, with the defaults for what the text lacks.
struct Colors {
    QHash<QString, quint32> color;
    QHash<QString, bool> bold;
    quint32 of(const QString& item) const;
    bool boldOf(const QString& item) const;
};
Colors parse(const QString& text);

} // namespace Theme
