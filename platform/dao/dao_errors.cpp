/*
 * Turns engine error numbers and SQLite failures into raised RtErrors. FailSqlite sorts a SQLite
 * result in three passes, from the exact constraint code through the general result code to the
 * wording of the message, and passes the number it settles on to Fail. Fail gets the text from
 * ErrorText, stores it in the engine's error list and throws. A failure that none of the passes
 * recognizes is raised as a reserved error carrying SQLite's own message.
 */
#include "platform/dao/dao_errors.h"

#include "platform/dao/dao.h"
#include "platform/dao/fail.h"

#include <sqlite3.h>

#include <QHash>

namespace dao {

// Looks the number up in a table built on the first call and puts arg in place of the |1 marker. A
// text without the marker ignores arg, and an empty arg leaves the quotes around it empty.
QString ErrorText(int number, const QString& arg)
{
    static const QHash<int, QString> texts = {
        {err::UpdateWithoutEdit, QStringLiteral("Update or CancelUpdate without AddNew or Edit.")},
        {err::NoCurrentRecord, QStringLiteral("No current record.")},
        {err::DuplicateKey, QStringLiteral(
             "The changes you requested to the table were not successful because they would create duplicate "
             "values in the index, primary key, or relationship. Change the data in the field or fields that "
             "contain duplicate data, remove the index, or redefine the index to permit duplicate entries and try again.")},
        {err::FileNotFound, QStringLiteral("Could not find file '|1'.")},
        {err::ReadOnly, QStringLiteral("Cannot update. Database or object is read-only.")},
        {err::NotValidPassword, QStringLiteral("Not a valid password.")},
        {err::NoTransaction, QStringLiteral(
             "You tried to commit or rollback a transaction without first beginning a transaction.")},
        {err::DiskError, QStringLiteral("Disk or network error.")},
        {err::FileInUse, QStringLiteral("Could not use '|1'; file already in use.")},
        {err::CorruptDatabase, QStringLiteral(
             "Cannot open database '|1'. It may not be a database that your application recognizes, or the file may be corrupt.")},
        {err::CannotOpenFile, QStringLiteral(
             "The database engine cannot open the file '|1'. It is already opened exclusively by another user, "
             "or you need permission to view its data.")},
        {err::TooFewParameters, QStringLiteral("Too few parameters. Expected 1.")},
        {err::CannotExecuteSelect, QStringLiteral("Cannot execute a select query.")},
        {err::QueryExpressionSyntax, QStringLiteral("Syntax error in query expression '|1'.")},
        {err::InputTableNotFound, QStringLiteral(
             "The database engine cannot find the input table or query '|1'. Make sure it exists and that its name is spelled correctly.")},
        {err::InvalidSql, QStringLiteral(
             "Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT', or 'UPDATE'.")},
        {err::InsertSyntax, QStringLiteral("Syntax error in INSERT INTO statement.")},
        {err::UpdateSyntax, QStringLiteral("Syntax error in UPDATE statement.")},
        {err::FieldTooSmall, QStringLiteral(
             "The field is too small to accept the amount of data you attempted to add. Try inserting or pasting less data.")},
        {err::FieldCannotBeUpdated, QStringLiteral("Field cannot be updated.")},
        {err::RecordDeleted, QStringLiteral("Record is deleted.")},
        {err::DiskFull, QStringLiteral("Not enough space on disk.")},
        {err::FieldDefinedTwice, QStringLiteral("Cannot define field more than once.")},
        {err::RelatedRecordRequired, QStringLiteral(
             "You cannot add or change a record because a related record is required.")},
        {err::CharactersAfterEnd, QStringLiteral("Characters found after end of SQL statement.")},
        {err::DatabaseExists, QStringLiteral("Database already exists.")},
        {err::CouldNotUpdateLocked, QStringLiteral("Could not update; currently locked.")},
        {err::ItemNotFound, QStringLiteral("Item not found in this collection.")},
        {err::CreateTableSyntax, QStringLiteral("Syntax error in CREATE TABLE statement.")},
        {err::AlterTableSyntax, QStringLiteral("Syntax error in ALTER TABLE statement.")},
        {err::NullNotAllowed, QStringLiteral(
             "The field '|1' cannot contain a Null value because the Required property for this field is set to True. "
             "Enter a value in this field.")},
        {err::UnrecognizedFormat, QStringLiteral("Unrecognized database format '|1'.")},
        {err::NumericOverflow, QStringLiteral("Numeric field overflow.")},
        {err::ObjectInvalid, QStringLiteral("Object invalid or no longer set.")},
        {err::DataTypeConversion, QStringLiteral("Data type conversion error.")},
    };
    const auto it = texts.constFind(number);
    if (it == texts.constEnd())
        return QStringLiteral("Reserved error (%1); there is no message for this error.").arg(number);
    // A copy is changed here, so the shared table keeps its markers for the next failure.
    QString text = *it;
    text.replace(QLatin1String("|1"), arg);
    return text;
}

namespace detail {

// Never returns. The list is replaced by this single error before the throw, so whoever catches
// the exception already finds it in DBEngine().Errors().
void Fail(int number, const QString& source, const QString& arg)
{
    const QString text = ErrorText(number, arg);
    DBEngine().setErrors({EngineError{number, text, source}});
    throw RtError(number, text, source);
}

namespace {

// Takes the name SQLite puts after the first colon: "no such table: disc" gives "disc". A message
// without a colon gives an empty text.
QString afterColon(const QString& message)
{
    const int colon = int(message.indexOf(QLatin1Char(':')));
    return colon < 0 ? QString() : message.mid(colon + 1).trimmed();
}

// Picks the syntax error by the statement's first word, in any case: "UPDATE t SET" gives
// UpdateSyntax, while "DROP TABLE t" matches nothing and gives InvalidSql. An opening parenthesis
// counts as a query.
int syntaxNumber(const QString& sql)
{
    const QString head = sql.trimmed().section(QLatin1Char(' '), 0, 0).toLower();
    if (head == QLatin1String("insert")) return err::InsertSyntax;
    if (head == QLatin1String("update")) return err::UpdateSyntax;
    if (head == QLatin1String("alter")) return err::AlterTableSyntax;
    if (head == QLatin1String("create")) return err::CreateTableSyntax;
    if (head == QLatin1String("select") || head == QLatin1String("delete") || head.startsWith(QLatin1Char('(')))
        return err::QueryExpressionSyntax;
    return err::InvalidSql;
}

} // namespace

// Never returns: each path ends in a throw. Call it straight after the failing SQLite call, since
// the connection's code and message describe its latest call and another one may replace them.
void FailSqlite(sqlite3* db, int rc, const QString& source, const QString& sql, const QString& path)
{
    // Without a connection, as when an open gave none, rc alone supplies both the code and the
    // message.
    const int extended = db ? sqlite3_extended_errcode(db) : rc;
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    // The cases need no break because Fail throws; if it ever returned, control would run on into
    // the next case and raise the wrong number.
    switch (extended) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        Fail(err::DuplicateKey, source);
    case SQLITE_CONSTRAINT_CHECK:
        Fail(err::FieldTooSmall, source);
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        Fail(err::RelatedRecordRequired, source);
    case SQLITE_CONSTRAINT_NOTNULL:
        // SQLite's message reads "NOT NULL constraint failed: disc.title", so the error text names
        // the field as disc.title.
        Fail(err::NullNotAllowed, source, afterColon(message));
    default:
        break;
    }
    // The low byte is the general result code, so extended variants land on the same case:
    // SQLITE_IOERR_READ is 266, and 266 & 0xff is 10, SQLITE_IOERR.
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        // A path means the file as a whole could not be used, and the text names it; without one
        // the lock is reported as a failed update.
        if (!path.isEmpty())
            Fail(err::FileInUse, source, path);
        Fail(err::CouldNotUpdateLocked, source);
    case SQLITE_READONLY:
        Fail(err::ReadOnly, source);
    case SQLITE_FULL:
        Fail(err::DiskFull, source);
    case SQLITE_NOTADB:
        Fail(err::UnrecognizedFormat, source, path);
    case SQLITE_CORRUPT:
        Fail(err::CorruptDatabase, source, path);
    case SQLITE_CANTOPEN:
        Fail(err::CannotOpenFile, source, path);
    case SQLITE_IOERR:
        Fail(err::DiskError, source);
    // Reached by constraint kinds the first switch did not pick out.
    case SQLITE_CONSTRAINT:
        Fail(err::DuplicateKey, source);
    case SQLITE_MISMATCH:
        Fail(err::DataTypeConversion, source);
    default:
        break;
    }
    // What is left is mostly SQLite's generic error code, which covers many causes, so from here
    // only the wording of the message tells them apart. These tests depend on SQLite's English
    // texts.
    if (message.startsWith(QLatin1String("no such table")))
        Fail(err::InputTableNotFound, source, afterColon(message));
    // A name SQLite cannot resolve to a column is reported as a parameter that was given no value.
    if (message.startsWith(QLatin1String("no such column")))
        Fail(err::TooFewParameters, source);
    if (message.startsWith(QLatin1String("duplicate column name")))
        Fail(err::FieldDefinedTwice, source);
    if (message.contains(QLatin1String("invalid LIKE pattern")))
        Fail(err::QueryExpressionSyntax, source, sql);
    if (message.contains(QLatin1String("no transaction is active")))
        Fail(err::NoTransaction, source);
    // The statement serves twice, to choose the number and to fill the marker, though among the
    // syntax texts only the query expression one shows it.
    if (message.contains(QLatin1String("syntax error")) || message.contains(QLatin1String("incomplete input"))
        || message.contains(QLatin1String("unrecognized token")))
        Fail(syntaxNumber(sql), source, sql);
    // Fail is bypassed because ErrorText has no entry for this number and would drop SQLite's
    // message; the list is still set before the throw, as Fail does.
    const QString text = QStringLiteral("%1.").arg(message);
    DBEngine().setErrors({EngineError{err::ReservedError, text, source}});
    throw RtError(err::ReservedError, text, source);
}

} // namespace detail
} // namespace dao
