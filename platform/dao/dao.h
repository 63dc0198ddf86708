#pragma once

// The database engine the program keeps its catalogue with: an engine object,
// databases, recordsets and their fields, over SQLite in the catalogue's own
// file format. Statements are written in the engine's SQL dialect (LIKE with
// * ? # [..], True/False, TEXT(n) sizes...) and translated here.
//
// Every failure raises an RtError with the engine's number (dao_errors.h),
// its text and the raising object as source; DBEngine().Errors() lists the
// errors of the last failure.

#include "platform/dao/dao_errors.h"
#include "platform/runtime/error.h"
#include "platform/runtime/variant.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace dao {

// Recordset types and options.
constexpr int dbOpenTable = 1;
constexpr int dbOpenDynaset = 2;
constexpr int dbOpenSnapshot = 4;
constexpr int dbOpenForwardOnly = 8;
constexpr int dbAppendOnly = 8;    // option
constexpr int dbReadOnly = 4;      // option

// Execute options (failures always raise; the flag is accepted).
constexpr int dbFailOnError = 128;

// CompactDatabase options and locale text.
constexpr int dbVersion40 = 64;
inline const QString dbLangGeneral = QStringLiteral(";LANGID=0x0409;CP=1252;COUNTRY=0");

// Field types, as Field::Type() gives them.
constexpr int dbBoolean = 1;
constexpr int dbByte = 2;
constexpr int dbInteger = 3;
constexpr int dbLong = 4;
constexpr int dbSingle = 6;
constexpr int dbDouble = 7;
constexpr int dbDate = 8;
constexpr int dbText = 10;
constexpr int dbMemo = 12;

// Recordset::EditMode().
constexpr int dbEditNone = 0;
constexpr int dbEditInProgress = 1;
constexpr int dbEditAdd = 2;

class Database;
class Recordset;
// Values bound to the "?" marks of a statement, in order. Texts from files and
// from the user reach the engine this way, never as statement text.
using Params = std::vector<Variant>;
class Field;
class ReadRow;
using DatabasePtr = std::shared_ptr<Database>;
using RecordsetPtr = std::shared_ptr<Recordset>;

// One entry of the engine's error list.
struct EngineError {
    int Number = 0;
    QString Description;
    QString Source;
};

// When an exclusive read-write open checks the file's pages: before it
// returns, or beside the reads that follow it (a file at rest only), the
// verdict awaited before the first write or by Database::AwaitPageCheck.
enum class PageCheck { AtOpen, WhileReading };

class Engine {
public:
    // Opens a database file. exclusive: no other program or connection may
    // open it meanwhile (a second opener gets 3045). connect: ";pwd=<password>"
    // (other ";key=value" parts are ignored). Errors: 3024 missing file,
    // 3045 in use, 3343 not a database of this format (or "Standard Jet DF"
    // at rest), 3031 wrong password, 3051 no permission.
    DatabasePtr OpenDatabase(const QString& name, bool exclusive = false, bool readOnly = false,
                             const QString& connect = {}, PageCheck check = PageCheck::AtOpen);

    // Makes a new empty database file; locale: a locale text with an optional
    // ";pwd=<password>" that protects the file. 3204 when the file exists.
    DatabasePtr CreateDatabase(const QString& name, const QString& locale = dbLangGeneral, int options = 0);

    // Writes a compacted copy of src into the new file dst. dstLocale carries
    // the destination's password (";LANGID=...;pwd=..."); srcConnect is the
    // source's ";pwd=...". The source must not be open. 3204 when dst exists.
    void CompactDatabase(const QString& src, const QString& dst, const QString& dstLocale = {},
                         int options = 0, const QString& srcConnect = {});

    // The errors of the last failed engine operation, in order.
    const std::vector<EngineError>& Errors() const { return errors_; }

    // Internal: records the error list before an engine error is raised.
    void setErrors(std::vector<EngineError> errors) { errors_ = std::move(errors); }

private:
    std::vector<EngineError> errors_;
};

// The engine object, created on first use; it lives until the program ends.
Engine& DBEngine();

class Database : public std::enable_shared_from_this<Database> {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // A recordset over a statement or a bare table name. Rows are read only
    // as they are reached. A recordset over one table is updatable unless
    // options has dbReadOnly; over a join it is read-only.
    RecordsetPtr OpenRecordset(const QString& source, int type = dbOpenDynaset, int options = 0);
    // The same over a statement with "?" marks, bound to params (also on Requery).
    RecordsetPtr OpenRecordset(const QString& source, const Params& params, int type = dbOpenDynaset,
                               int options = 0);

    // Reads a select once, in order, handing each row to read without
    // keeping any: for a reader that goes through a large result a single
    // time. The reader must not change the database; what it raises ends the
    // reading and goes on to the caller.
    void ReadRows(const QString& sql, const Params& params, const std::function<void(const ReadRow&)>& read);

    // Runs an action statement (INSERT, UPDATE, DELETE, ALTER, CREATE, DROP).
    // A select raises 3065.
    void Execute(const QString& sql, int options = 0);
    void Execute(const QString& sql, const Params& params, int options = 0);
    // Rows changed by the last Execute.
    int RecordsAffected() const;

    // Transactions for the program's own multi-statement changes; they nest.
    void BeginTrans();
    void CommitTrans();
    void Rollback();

    // Closes the database and every recordset opened on it. Closing again is harmless.
    void Close();
    bool IsOpen() const;

    QString Name() const;   // the file's path as passed to OpenDatabase
    bool Updatable() const;
    // The verdict of a page check still running from the open: 3049 when
    // the pages are damaged, 3343 when SQLite cannot read them (the database
    // is closed then, the file left as it was); again at every later call.
    void AwaitPageCheck();

    struct Impl;
    Impl& impl() { return *impl_; }
    explicit Database(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

// A cell as the engine stores it, read without making a Variant: for a
// writer that turns many rows into text. The text is UTF-8, valid as long as
// the row that holds it (see ReadRow).
struct StoredCell {
    enum Kind { Null, Whole, Real, Text } kind = Null;
    long long whole = 0;
    double real = 0;
    const char* text = nullptr;
    int bytes = 0;
};

// A row handed to the reader of Database::ReadRows or RecordsetRows::Read:
// its cells as stored, valid only while the reader has it.
class ReadRow {
public:
    int Count() const { return count_; }
    const StoredCell& Cell(int column) const { return cells_[column]; }
    // The cell's value as a recordset's field over the same statement gives it.
    Variant Value(int column) const;

    struct Types;
    ReadRow(const StoredCell* cells, int count, const Types& types) : cells_(cells), count_(count), types_(types) {}

private:
    const StoredCell* cells_;
    int count_;
    const Types& types_;
};

// A field of the current row of a recordset (or of its pending new or edited
// row). Copies refer to the same field; assigning a Variant (or another
// field's value) writes into the recordset's edit buffer.
class Field {
public:
    Field(RecordsetPtr owner, int index) : owner_(std::move(owner)), index_(index) {}
    Field(const Field&) = default;

    Variant Value() const;
    // The value as text, as Value().toString() gives it (Null gives an empty
    // text), written into `text` so that reading row after row reuses its room.
    void ReadText(QString& text) const;
    void setValue(const Variant& value);
    Field& operator=(const Variant& value) { setValue(value); return *this; }
    Field& operator=(const Field& other) { setValue(other.Value()); return *this; }
    operator Variant() const { return Value(); }

    int Index() const { return index_; }   // its place among the recordset's fields
    QString Name() const;        // as the recordset names it ("idcd", "platform.idplatform")
    QString SourceTable() const; // the table the column comes from ("" for an expression)
    QString SourceField() const; // the column's own name
    int Type() const;            // dbText, dbLong, ...
    int Size() const;            // defined size of a text column; the width of a number; 0 for memo

private:
    RecordsetPtr owner_;
    int index_;
};

// The rows of a recordset read whole, in its order and without its deleted
// rows, each as stored (a row being edited or added as it was before). Its
// rows can be read on several threads at once; it stays valid while nobody
// edits, adds, deletes, requeries or closes the set.
class RecordsetRows {
public:
    int64_t Count() const { return int64_t(rows_.size()); }
    // Hands the rows from .. to - 1 (of Count()) to read, in turn.
    void Read(int64_t from, int64_t to, const std::function<void(const ReadRow&)>& read) const;

private:
    friend class Recordset;
    std::shared_ptr<const Recordset> owner_;
    std::shared_ptr<const ReadRow::Types> types_;
    std::vector<int64_t> rows_;   // the store's rows, live ones only
};

class Recordset : public std::enable_shared_from_this<Recordset> {
public:
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Position. Eof/Bof are both true on an empty set.
    bool Eof();
    bool Bof();
    void MoveFirst();     // 3021 on an empty set
    void MoveLast();      // 3021 on an empty set; reads every row
    void MoveNext();      // 3021 at Eof
    void MovePrevious();  // 3021 at Bof
    // Rows reached so far (at least 1 when the set is not empty); every row after MoveLast.
    int32_t RecordCount();

    // Editing. AddNew starts a new row with the columns' defaults and its
    // counter value already readable; Edit starts editing the current row;
    // Update stores (the pending row stays on failure); CancelUpdate drops it.
    void AddNew();
    void Edit();
    void Update();
    void CancelUpdate();
    void Delete();        // the current row; it reads as deleted until the next move
    int EditMode() const;
    bool Updatable() const;

    // Re-runs the statement and stands on its first row.
    void Requery();

    // Filter and sort texts: kept for recordsets opened from this one.
    QString Filter() const;
    void setFilter(const QString& text);
    QString Sort() const;
    void setSort(const QString& text);

    // Fields by name ("nmcd", "platform.idplatform"; without regard to case)
    // or by position; 3265 for an unknown name.
    Field Fields(const QString& name);
    Field Fields(int index);
    int FieldCount() const;
    // Reads every row first.
    RecordsetRows Rows();

    QString Name() const;   // the source text
    void Close();
    bool IsOpen() const;

    struct Impl;
    Impl& impl() { return *impl_; }
    const Impl& impl() const { return *impl_; }
    explicit Recordset(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace dao
