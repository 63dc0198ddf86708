#pragma once

#include <QByteArray>
#include <QString>

// The catalogue file's own first page: the signature at bytes 4 to 18, the
// format tag and version, and the password verifier. The SQLite database
// follows from byte HeaderSize on.
namespace dao::detail {

constexpr int HeaderSize = 4096;
constexpr int SignatureOffset = 4;
constexpr int SignatureLength = 15;
inline constexpr char SignatureInUse[] = "Standard Jet DB";
inline constexpr char SignatureAtRest[] = "Standard Jet DF";
// The mark of the run that last opened the file, which the program also
// keeps beside the file's log; the engine only carries it over.
constexpr int RunMarkOffset = 112;
constexpr int RunMarkLength = 16;

// A fresh header carrying the in-use signature and a salted verifier of the
// password (none for an empty password).
QByteArray MakeHeader(const QString& password);

enum class HeaderState { Valid, NotThisFormat, WrongPassword };

// Checks a file's first page (it may be shorter when the file is truncated).
// An empty password passes only a file without one; a file without a
// password accepts any.
HeaderState CheckHeader(const QByteArray& page, const QString& password);

// Whether a file's start (its first HeaderSize + 16 bytes) is a catalogue's,
// in use or at rest, whatever its password: a whole header page of this
// format followed by the database's own header.
bool IsCatalogStart(const QByteArray& start);

// The password part of a connect or locale text (";pwd=secret;..."), "" when none.
QString PasswordOf(const QString& connectText);

} // namespace dao::detail
