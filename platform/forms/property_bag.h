#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

// The persisted properties of one control instance. A value equal to its
// default is not stored (writing it removes the key); an absent key reads as
// the default the reader gives.
class PropertyBag {
public:
    QVariant ReadProperty(const QString& key, const QVariant& defaultValue = {}) const;
    void WriteProperty(const QString& key, const QVariant& value, const QVariant& defaultValue = {});

    bool Contains(const QString& key) const { return values_.contains(key); }
    bool IsEmpty() const { return values_.isEmpty(); }
    const QMap<QString, QVariant>& values() const { return values_; }
    void setValues(const QMap<QString, QVariant>& values) { values_ = values; }

private:
    QMap<QString, QVariant> values_;
};

// Where the property bags of a form's user controls are kept: a file per form
// under the settings folder ("forms/<form>.properties"), one group per
// control instance ("<name>" or "<name>(<index>)").
namespace PropertyStore {
PropertyBag Load(const QString& formName, const QString& instance);
void Save(const QString& formName, const QString& instance, const PropertyBag& bag);
// The file of a form's bags.
QString FilePath(const QString& formName);
}
