/*
 * Stores the properties of controls that differ from their defaults. WriteProperty leaves out a
 * value equal to its default, ReadProperty fills the default in again, and Load and Save carry a
 * whole bag from and to one group of an INI file. Reader and writer must name the same default,
 * since a value left out is recorded nowhere.
 */
#include "platform/forms/property_bag.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "platform/sys/settings.h"

namespace {
bool sameValue(const QVariant& a, const QVariant& b)
{
    // Two invalid values are equal, so writing an invalid value without a default stores nothing.
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    if (a.metaType() == b.metaType())
        return a == b;
    // numbers of different types (a stored long and an int default) compare by value
    bool okA = false, okB = false;
    const double da = a.toDouble(&okA);
    const double db = b.toDouble(&okB);
    if (okA && okB)
        return da == db;
    return a.toString() == b.toString();
}

// Keys of one group may hold any text; keep them out of the INI syntax.
QString groupName(const QString& instance)
{
    // "List(0)" becomes "List%280%29". A slash is encoded too; QSettings would take it for a
    // subgroup.
    return QString::fromLatin1(instance.toUtf8().toPercentEncoding());
}
} // namespace

QVariant PropertyBag::ReadProperty(const QString& key, const QVariant& defaultValue) const
{
    const auto it = values_.constFind(key);
    if (it == values_.constEnd())
        return defaultValue;
    // An INI file gives numbers back as strings: "5" read with an int default returns the int 5.
    // The conversion works on a copy, so if it fails the stored value is returned as it was.
    if (defaultValue.isValid() && it->metaType() != defaultValue.metaType()) {
        QVariant v = *it;
        if (v.convert(defaultValue.metaType()))
            return v;
    }
    return *it;
}

void PropertyBag::WriteProperty(const QString& key, const QVariant& value, const QVariant& defaultValue)
{
    if (sameValue(value, defaultValue))
        values_.remove(key);
    else
        values_.insert(key, value);
}

namespace PropertyStore {

QString FilePath(const QString& formName)
{
    return settings::Folder() + QStringLiteral("/forms/") + QString::fromLatin1(formName.toUtf8().toPercentEncoding())
        + QStringLiteral(".properties");
}

PropertyBag Load(const QString& formName, const QString& instance)
{
    PropertyBag bag;
    QSettings file(FilePath(formName), QSettings::IniFormat);
    file.beginGroup(groupName(instance));
    QMap<QString, QVariant> values;
    for (const QString& key : file.childKeys())
        values.insert(key, file.value(key));
    bag.setValues(values);
    return bag;
}

void Save(const QString& formName, const QString& instance, const PropertyBag& bag)
{
    const QString path = FilePath(formName);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup(groupName(instance));
    // Without this, a property that went back to its default would keep its old value in the file
    // and return at the next Load.
    file.remove(QString());  // the group's old keys
    for (auto it = bag.values().constBegin(); it != bag.values().constEnd(); ++it)
        file.setValue(it.key(), it.value());
    file.endGroup();
    file.sync();
}

} // namespace PropertyStore
