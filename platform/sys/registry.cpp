/*
 * Keeps registry keys and text values in one JSON file. Each public call that gets a valid root
 * from ParseRegKey loads the whole file into a fresh Store, works on that copy and, if it changed
 * something, writes the whole file back with save(). Nothing is cached between calls, so a change
 * that is not saved is lost with its Store. Keys form a flat table, not a tree: a parent and its
 * sub-key are separate entries tied only by their paths.
 */
#include "platform/sys/registry.h"

#include "platform/runtime/codepage.h"
#include "platform/runtime/dialogs.h"
#include "platform/sys/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QSaveFile>

#include <sys/stat.h>

namespace {

constexpr int kValueBuffer = 255;   // characters offered for a value, its NUL included

const struct {
    const char* name;
    uint32_t handle;
} kRoots[] = {
    {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {"HKEY_USERS", HKEY_USERS},
    {"HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA},
    {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
    {"HKEY_DYN_DATA", HKEY_DYN_DATA},
};

// The reverse of GetRootKeyHandle; an unknown handle gives an empty name, so callers turn away
// root 0 before they build a path.
QString rootName(uint32_t handle)
{
    for (const auto& r : kRoots)
        if (r.handle == handle)
            return QString::fromLatin1(r.name);
    return QString();
}

// The store: one entry per key, named by its lower-case full path, holding
// the path as made and the values by their lower-case names.
//   { "hkey_current_user\\software\\x": { "path": "...", "values": { "v": ["V", "text\u0000"] } } }
class Store {
public:
    Store()
    {
        QFile f(settings::RegistryStore());
        // A file that is missing or holds no JSON object leaves keys_ empty, and then only the
        // root keys exist.
        if (f.open(QIODevice::ReadOnly))
            keys_ = QJsonDocument::fromJson(f.readAll()).object();
    }

    static QString id(const QString& fullPath) { return fullPath.toLower(); }

    bool hasKey(uint32_t root, const QString& subKey) const
    {
        // Root keys exist without an entry of their own, so an empty sub-key path is always found.
        return subKey.isEmpty() || keys_.contains(id(fullPath(root, subKey)));
    }

    void createKey(uint32_t root, const QString& subKey)
    {
        QString path = rootName(root);
        for (const QString& part : subKey.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
            path += QLatin1Char('\\') + part;
            // Each level gets its own entry: "Software\X" makes "...\Software", then
            // "...\Software\X". A level that exists is skipped, because inserting it again would
            // replace its values with an empty object.
            if (!keys_.contains(id(path)))
                keys_.insert(id(path), QJsonObject{{"path", path}, {"values", QJsonObject()}});
        }
    }

    // The stored data of a value, or nullopt.
    std::optional<QString> data(uint32_t root, const QString& subKey, const QString& name) const
    {
        const QJsonObject values = keys_.value(id(fullPath(root, subKey))).toObject().value("values").toObject();
        const auto it = values.constFind(name.toLower());
        if (it == values.constEnd())
            return std::nullopt;
        return it->toArray().at(1).toString();
    }

    void setData(uint32_t root, const QString& subKey, const QString& name, const QString& data)
    {
        const QString key = id(fullPath(root, subKey));
        QJsonObject entry = keys_.value(key).toObject();
        // Happens for a root key, which hasKey accepts although createKey never made an entry for
        // it.
        if (entry.isEmpty())
            entry.insert("path", fullPath(root, subKey));
        QJsonObject values = entry.value("values").toObject();
        // The lower-case name finds the value whatever its case; the array keeps the name as last
        // written, with the data second, where data() reads it.
        values.insert(name.toLower(), QJsonArray{name, data});
        entry.insert("values", values);
        keys_.insert(key, entry);
    }

    void save() const
    {
        const QString file = settings::RegistryStore();
        const QString folder = QFileInfo(file).absolutePath();
        if (!QFileInfo::exists(folder)) {
            QDir().mkpath(folder);
            ::chmod(QFile::encodeName(folder).constData(), 0700);
        }
        // QSaveFile writes to a temporary file and puts it in place at commit(), so a failed write
        // leaves the old store whole. The mode is set before any data goes in.
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return;
        ::fchmod(out.handle(), 0600);
        out.write(QJsonDocument(keys_).toJson(QJsonDocument::Indented));
        out.commit();
    }

private:
    // Sub-key paths name the same key however their backslashes are doubled.
    static QString fullPath(uint32_t root, const QString& subKey)
    {
        QString path = rootName(root);
        for (const QString& part : subKey.split(QLatin1Char('\\'), Qt::SkipEmptyParts))
            path += QLatin1Char('\\') + part;
        return path;
    }

    QJsonObject keys_;
};

} // namespace

uint32_t GetRootKeyHandle(const QString& name)
{
    for (const auto& r : kRoots)
        if (name == QLatin1String(r.name))
            return r.handle;
    return 0;
}

void ParseRegKey(const QString& keyPath, uint32_t& root, QString& subKey)
{
    subKey.clear();
    // A trailing "\" is refused here, so a sub-key path is empty only when the text is a bare root
    // name.
    if (keyPath.endsWith(QLatin1Char('\\')) || !keyPath.startsWith(QLatin1String("HKEY_"))) {
        MsgBox(QStringLiteral("Incorrect Format:\n\n") + keyPath, vbOKOnly);
        root = 0;
        return;
    }
    // "HKEY_CURRENT_USER\Software\X" has its first "\" at index 17: the 17 characters before it
    // name the root and "Software\X" is the sub-key path. An unknown name after "HKEY_" gives root
    // 0 without a message.
    const qsizetype slash = keyPath.indexOf(QLatin1Char('\\'));
    if (slash >= 0) {
        root = GetRootKeyHandle(keyPath.left(slash));
        subKey = keyPath.mid(slash + 1);
    } else {
        root = GetRootKeyHandle(keyPath);
    }
}

bool GetRegValue(const QString& keyPath, const QString& valueName, QString& value)
{
    value.clear();
    uint32_t root = 0;
    QString subKey;
    ParseRegKey(keyPath, root, subKey);
    if (root == 0)
        return false;
    const Store store;
    if (!store.hasKey(root, subKey))
        return false;
    const std::optional<QString> data = store.data(root, subKey, valueName);
    // The limit counts bytes in the current code page, the stored NUL included: 254 single-byte
    // characters and the NUL make 255 and fit, one more fails.
    if (!data || EncodeAnsi(*data, settings::CodePage()).size() > kValueBuffer)
        return false;
    // The value lands in a buffer of blanks: the blanks around it go, and
    // its terminating NUL when it was stored with one.
    QString text = *data;
    qsizetype s = 0, e = text.size();
    while (s < e && text[s] == QLatin1Char(' '))
        ++s;
    // A stored NUL stops this loop at once, so the blanks before it stay: "  ab  " with its NUL
    // becomes "ab  ", and without one "ab". The NUL must therefore be removed after the trimming,
    // not before.
    while (e > s && text[e - 1] == QLatin1Char(' '))
        --e;
    text = text.mid(s, e - s);
    if (text.endsWith(QChar(0)))
        text.chop(1);
    value = text;
    return true;
}

Variant CreateRegKey(const QString& keyPath)
{
    uint32_t root = 0;
    QString subKey;
    ParseRegKey(keyPath, root, subKey);
    if (root != 0) {
        Store store;
        // An existing key is left as it is and the file is not rewritten.
        if (!store.hasKey(root, subKey)) {
            store.createKey(root, subKey);
            store.save();
        }
    }
    return Variant();
}

Variant SetRegValue(const QString& keyPath, const QString& valueName, const QString& value)
{
    uint32_t root = 0;
    QString subKey;
    ParseRegKey(keyPath, root, subKey);
    if (root == 0)
        return Variant();
    Store store;
    if (!store.hasKey(root, subKey))
        return Variant();
    // The added NUL counts towards the limit in GetRegValue and keeps trailing blanks from being
    // trimmed there.
    store.setData(root, subKey, valueName, value + QChar(0));
    store.save();
    return Variant();
}
