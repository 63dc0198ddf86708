#pragma once

#include <QString>
#include <QStringList>

// The catalogue's tables in code: what the empty catalogue (the template
// "data.dll", and every test catalogue) is made from.
namespace catalog {

// Text sizes of the name columns; tests make older or odd catalogues with
// other values (a label of 20 characters, for instance).
struct SchemaOptions {
    int titleSize = 100;      // title.nmcd
    int labelSize = 32;       // title.label
    int platformSize = 50;    // platform.nmplatform
    int typeSize = 50;        // type.nmtype
    int specificSize = 50;    // specific.nmspecific
    int vendorSize = 100;     // vendor.nmvendor
    int mediatypeSize = 50;   // mediatype.nmmediatype
    int trackNameSize = 100;  // Tracks.TrackName
};

// The names of the built-in platforms 1 to 5.
QString BuiltInPlatformName(int id);
// The name of media type 1.
QString DefaultMediatypeName();

// The statements that make the tables and their first rows.
QStringList SchemaStatements(const SchemaOptions& options = {});

// Writes a new empty catalogue protected by the password. The file must not
// exist yet (the engine's 3204 otherwise).
void WriteEmptyCatalog(const QString& path, const QString& password, const SchemaOptions& options = {});

} // namespace catalog
