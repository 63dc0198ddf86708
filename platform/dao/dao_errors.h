#pragma once

#include <QString>

// The database engine's error numbers. Every engine failure is raised as an
// RtError carrying one of these numbers, the engine's text for it and the
// object that raised it ("DAO.Database", "DAO.Recordset", ...).
namespace dao::err {

constexpr int UpdateWithoutEdit = 3020;      // "Update or CancelUpdate without AddNew or Edit."
constexpr int NoCurrentRecord = 3021;        // "No current record."
constexpr int DuplicateKey = 3022;           // the duplicate-values text
constexpr int FileNotFound = 3024;           // "Could not find file '<path>'."
constexpr int ReadOnly = 3027;               // "Cannot update. Database or object is read-only."
constexpr int NotValidPassword = 3031;       // "Not a valid password."
constexpr int FileInUse = 3045;              // "Could not use '<path>'; file already in use."
constexpr int CannotOpenFile = 3051;         // no permission to open the file as asked
constexpr int ItemNotFound = 3265;           // "Item not found in this collection."
constexpr int TooFewParameters = 3061;       // an unknown column name
constexpr int CannotExecuteSelect = 3065;    // "Cannot execute a select query."
constexpr int QueryExpressionSyntax = 3075;  // syntax error or bad LIKE pattern
constexpr int InputTableNotFound = 3078;     // an unknown table
constexpr int InvalidSql = 3129;             // not a statement the engine knows
constexpr int CharactersAfterEnd = 3142;      // "Characters found after end of SQL statement."
constexpr int InsertSyntax = 3134;
constexpr int UpdateSyntax = 3144;
constexpr int FieldTooSmall = 3163;          // text longer than its column
constexpr int FieldCannotBeUpdated = 3164;   // e.g. writing a counter
constexpr int RecordDeleted = 3167;          // "Record is deleted."
constexpr int FieldDefinedTwice = 3191;      // "Cannot define field more than once."
constexpr int RelatedRecordRequired = 3201;
constexpr int DatabaseExists = 3204;         // "Database already exists."
constexpr int CouldNotUpdateLocked = 3218;   // "Could not update; currently locked."
constexpr int CreateTableSyntax = 3290;
constexpr int AlterTableSyntax = 3293;
constexpr int NullNotAllowed = 3314;
constexpr int UnrecognizedFormat = 3343;     // "Unrecognized database format '<path>'."
constexpr int NumericOverflow = 3349;        // "Numeric field overflow."
constexpr int ObjectInvalid = 3420;          // "Object invalid or no longer set."
constexpr int DataTypeConversion = 3421;     // "Data type conversion error."
constexpr int DiskFull = 3183;               // the disk or the temporary storage is full
constexpr int DiskError = 3043;              // "Disk or network error."
constexpr int NoTransaction = 3034;          // commit or rollback without BeginTrans
constexpr int ReservedError = 3000;          // any other failure, with its own text
constexpr int CorruptDatabase = 3049;        // a damaged file met after the open

} // namespace dao::err

namespace dao {

// The engine's text for an error number; placeholders "|1" are filled with arg.
QString ErrorText(int number, const QString& arg = {});

} // namespace dao
