/*
 * Runs a SELECT on SQLite and offers its rows through a cursor that can be moved, read and, for a
 * set over one table, written. Rows are stepped into a store as far as a caller asks, or all
 * together when the set sorts them itself (ownOrder); one row number indexes the store, the
 * deleted marks and, for a table's set, the rowids. AddNew or Edit opens a buffer that Update
 * turns into an INSERT or UPDATE, while a move throws it away. Field and RecordsetRows share
 * ownership of the recordset and read through it.
 */
#include "platform/dao/dao.h"

#include "platform/dao/fail.h"
#include "platform/dao/impl.h"

#include <sqlite3.h>

namespace dao {

using namespace detail;

namespace {

// Bound on the connection's shapes and writeStatements. Whichever has reached it is emptied whole
// before the next insert, so an insert made here does not take it past 256 entries.
constexpr qsizetype ShapeLimit = 256;

QString utf8(const char* p)
{
    return p ? QString::fromUtf8(p) : QString();
}

StoredCell toStored(const RowStore::Cell& c)
{
    StoredCell out;
    switch (c.storageClass) {
    case SQLITE_NULL: break;
    case SQLITE_INTEGER: out.kind = StoredCell::Whole; out.whole = c.i; break;
    case SQLITE_FLOAT: out.kind = StoredCell::Real; out.real = c.d; break;
    default:
        out.kind = StoredCell::Text;
        out.text = c.text;
        out.bytes = c.bytes;
        break;
    }
    return out;
}

// Sets text to UTF-8 bytes, in its own room when it has enough.
void setUtf8(QString& text, const char* bytes, int size)
{
    text.resize(size);
    QChar* out = text.data();
    // ASCII bytes are copied one to one. The first byte of 0x80 or more ends this, and the whole
    // text is then decoded anew, replacing what was copied so far.
    for (int k = 0; k < size; ++k) {
        const unsigned char b = static_cast<unsigned char>(bytes[k]);
        if (b >= 0x80) {
            text = QString::fromUtf8(bytes, size);
            return;
        }
        out[k] = QChar(b);
    }
}

// Sets text to a whole number in decimal, as QString::number writes it.
void setNumber(QString& text, long long value)
{
    // The longest value, -9223372036854775808, takes 20 characters. The digits are filled in from
    // the end backwards and no closing Nul is needed, since setUtf8 is given the length.
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    // Negating as unsigned is defined for the lowest value too, where -value would overflow: -5
    // becomes 5, and the lowest becomes 9223372036854775808. The loop below runs at least once, so
    // 0 gives one digit.
    unsigned long long u = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        *--p = char('0' + u % 10);
        u /= 10;
    } while (u);
    if (value < 0)
        *--p = '-';
    setUtf8(text, p, int(end - p));
}

} // namespace

// ---- Impl ------------------------------------------------------------------

Recordset::Impl::Impl(std::shared_ptr<Connection> c, QString source_, QString sql_, QString table_, Params params_)
    : conn(std::move(c)), source(std::move(source_)), sql(std::move(sql_)), table(std::move(table_)),
      params(std::move(params_))
{
    if (!table.isEmpty())
        tableInfo = conn->table(table);
    // Requery compares this with the connection's count to see whether the statement and fields
    // must be made anew, and Update to see whether it may share write statements with other sets.
    tableSchema = conn->schemaChanges;
    // A half-made recordset gives its statement back too (a statement left
    // unfinalised would keep the connection from closing).
    stmt = StatementLease(*conn, sql, SrcDatabase);
    // A failure from here on leaves the constructor before addUser, so the connection does not
    // keep a pointer to a set that was never finished.
    bindParams();
    // A table's set selects the rowid as column 0, which fetchTo keeps apart in rowids; its fields
    // start at column 1. readShape depends on this being set.
    firstColumn = table.isEmpty() ? 0 : 1;
    readShape();
    conn->addUser(this);
}

// Describes the result columns and maps lower-case names to field numbers, or takes both from the
// connection when the same table and SQL were described before. The table is part of the key
// because the same SQL gives other fields when read as a table's set: column 0 is left out and the
// fields are tied to table columns.
void Recordset::Impl::readShape()
{
    fields.clear();
    byName.clear();
    const QString shapeKey = table + QLatin1Char('\n') + sql;
    if (const auto known = conn->shapes.constFind(shapeKey); known != conn->shapes.constEnd()) {
        fields = (*known)->fields;
        byName = (*known)->byName;
        return;
    }
    const int count = sqlite3_column_count(stmt);
    QHash<QString, int> seen;
    for (int i = firstColumn; i < count; ++i) {
        FieldInfo f;
        f.table = utf8(sqlite3_column_table_name(stmt, i));
        f.column = utf8(sqlite3_column_origin_name(stmt, i));
        f.name = utf8(sqlite3_column_name(stmt, i));
        f.type = ParseDeclaredType(sqlite3_column_decltype(stmt, i));
        if (tableInfo) {
            if (f.table.compare(tableInfo->name, Qt::CaseInsensitive) != 0 && !f.table.isEmpty())
                Fail(err::ReadOnly, SrcDatabase);   // caller falls back to a read-only set
            // An expression has no origin table and gets -1, which makes it readable but not
            // writable in a table's set.
            f.tableColumn = f.table.isEmpty() ? -1 : tableInfo->columnIndex(f.column);
            if (f.tableColumn >= 0)
                f.type = tableInfo->columns[size_t(f.tableColumn)].type;
        }
        ++seen[f.name.toLower()];
        fields.push_back(f);
    }
    // A name that occurs more than once is known by its table's name too.
    for (size_t i = 0; i < fields.size(); ++i) {
        FieldInfo& f = fields[i];
        // If tables A and B both give a column Id, the fields become A.Id and B.Id, and plain id
        // finds neither. An expression has no table to add, so it keeps its name; where names
        // still collide, the first field wins.
        const bool shared = seen.value(f.name.toLower()) > 1;
        if (shared && !f.table.isEmpty())
            f.name = f.table + QLatin1Char('.') + f.column;
        if (!byName.contains(f.name.toLower()))
            byName.insert(f.name.toLower(), int(i));
        if (!f.table.isEmpty()) {
            const QString qualified = (f.table + QLatin1Char('.') + f.column).toLower();
            if (!byName.contains(qualified))
                byName.insert(qualified, int(i));
        }
    }
    if (conn->shapes.size() >= ShapeLimit)
        conn->shapes.clear();
    conn->shapes.insert(shapeKey, std::make_shared<const RecordsetShape>(RecordsetShape{fields, byName}));
}

// A set that was closed or detached has already left the connection's users, so removeUser is
// called a second time for it and has to accept that.
Recordset::Impl::~Impl()
{
    if (conn)
        conn->removeUser(this);
}

void Recordset::Impl::releaseWriteStatement()
{
    writeStmt.giveBack();
}

void Recordset::Impl::finishReading()
{
    fetchAll();
}

// Like Close, except that the read statement is discarded instead of given back. The rows stay in
// memory, but checkOpen refuses access from now on.
void Recordset::Impl::detach()
{
    stmt.discard();
    releaseWriteStatement();   // the connection finalizes it with its idle ones
    open = false;
    conn->removeUser(this);
}

void Recordset::Impl::checkOpen() const
{
    if (!open || !conn->isOpen())
        Fail(err::ObjectInvalid, SrcRecordset);
}

// Surplus values are refused as well as missing ones, both under the same error. SQLite counts
// parameters from 1, so params[0] goes to number 1.
void Recordset::Impl::bindParams()
{
    if (int(params.size()) != sqlite3_bind_parameter_count(stmt))
        Fail(err::TooFewParameters, SrcDatabase);
    for (size_t i = 0; i < params.size(); ++i)
        BindValue(stmt, int(i) + 1, params[i]);
}

// Position 0 makes the first row current without a MoveFirst. sqlite3_reset keeps the bound
// values, so just a newly leased statement is bound. Nothing is stepped here; the first fetchTo
// does that.
void Recordset::Impl::start()
{
    if (stmt) {
        sqlite3_reset(stmt);
    } else {
        stmt = StatementLease(*conn, sql, SrcRecordset);
        bindParams();
    }
    done = false;
    reached = 0;
    rows.clear();
    rowids.clear();
    deleted.clear();
    deletedCount = 0;
    pos = 0;
    dropPending();
}

// Reads the whole result unordered and sorts it in memory. Afterwards either the rows are in order
// with their deleted marks sized, or ownOrder is empty and the set stands at its start under
// orderedSql. No rowids are gathered on this path and SortRows moves none, so it does not suit a
// set that is to be written.
void Recordset::Impl::readSorted()
{
    // While the file is shared with the page check, other connections can
    // read the shares of a large result at once.
    const bool shared = apart && conn->sharesFile()
                        && ReadApart(*conn, *apart, params, firstColumn, int(fields.size()), rows);
    if (shared)
        done = true;
    while (!done) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            rows.append(stmt, firstColumn, int(fields.size()));
            continue;
        }
        done = true;
        sqlite3_reset(stmt);
        if (rc != SQLITE_DONE) {
            // SQLite's sorter would have met the failure before the first row
            rows.clear();
            FailSqlite(conn->db(), rc, SrcRecordset, orderedSql);
        }
    }
    // Rows stepped one by one already have their ties in reading order, which SortRows keeps, so
    // the set's own keys are enough. Shares come in rowid order and may need the plan's further
    // keys to settle ties.
    if (SortRows(rows, shared ? apart->order : ownOrder)) {
        deleted.assign(size_t(rows.size()), false);
        return;
    }
    // Cells the store cannot order: SQLite sorts after all.
    stmt.giveBack();
    // An empty ownOrder is what sends fetchTo to its plain loop. With its statement given back,
    // start() leases one for orderedSql, binds it and empties the unsorted rows.
    ownOrder.clear();
    sql = orderedSql;
    start();
}

// Tells whether the row exists, stepping the statement no further than needed. Deleted rows count
// as existing, so callers that want live ones test deletedAt themselves.
bool Recordset::Impl::fetchTo(int64_t row)
{
    if (!ownOrder.empty()) {
        if (!done)
            readSorted();
        // Tested again because readSorted may have given up the set's own order; the loop below
        // then reads the row.
        if (!ownOrder.empty()) {
            // All rows are in memory by now, but reached grows just to the row asked for, as if
            // they were read step by step: of 1000 rows, fetchTo(0) makes it 1 and fetchTo(5000)
            // makes it 1000. Comparing first also keeps row + 1 from overflowing when fetchAll
            // passes INT64_MAX.
            if (row >= reached)
                reached = row < rows.size() ? row + 1 : rows.size();
            return row < reached;
        }
    }
    while (rows.size() <= row && !done) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            // rowids, rows and deleted must grow together, since Update and Delete use one row
            // number for all three.
            if (firstColumn)
                rowids.push_back(sqlite3_column_int64(stmt, 0));
            rows.append(stmt, firstColumn, int(fields.size()));
            deleted.push_back(false);
        } else {
            // Without this mark a later call would step the reset statement again, which starts
            // over at the first row.
            done = true;
            // Release the read so that writes and schema changes meet no
            // statement in progress.
            sqlite3_reset(stmt);
            if (rc != SQLITE_DONE)
                FailSqlite(conn->db(), rc, SrcRecordset, sql);
        }
    }
    return row < rows.size();
}

// A sorted set is asked even when done, because reached may still lag behind the rows held.
void Recordset::Impl::fetchAll()
{
    if ((stmt && !done) || !ownOrder.empty())
        fetchTo(INT64_MAX);
}

// Reads on as it searches, so -1 means the result was read to its end without meeting a live row.
int64_t Recordset::Impl::firstLive(int64_t from)
{
    for (int64_t r = std::max<int64_t>(from, 0); fetchTo(r); ++r)
        if (!deletedAt(r))
            return r;
    return -1;
}

// Looks at rows already read and fetches none, which is why MoveLast calls fetchAll first. The
// bound is exclusive: with rows 0 to 3 read and row 2 deleted, from = 3 gives 1.
int64_t Recordset::Impl::lastLiveBefore(int64_t from)
{
    for (int64_t r = std::min<int64_t>(from, readCount()) - 1; r >= 0; --r)
        if (!deletedAt(r))
            return r;
    return -1;
}

bool Recordset::Impl::empty()
{
    return firstLive(0) < 0 && lastLiveBefore(readCount()) < 0;
}

// Delete leaves the position on the dead row, so access fails with RecordDeleted until a move.
// NoCurrentRecord stands for a position before the first row or past the last.
int64_t Recordset::Impl::currentRow()
{
    checkOpen();
    if (pos < 0 || !fetchTo(pos))
        Fail(err::NoCurrentRecord, SrcRecordset);
    if (deletedAt(pos))
        Fail(err::RecordDeleted, SrcRecordset);
    return pos;
}

Variant Recordset::Impl::stored(int64_t row, int field) const
{
    const RowStore::Cell c = rows.cell(row, field);
    return FromStored(c.storageClass, c.i, c.d, c.text, c.bytes, fields[size_t(field)].type);
}

// A value set since AddNew or Edit comes first. Otherwise a new row shows the number AddNew took
// or the column's default and needs no current row, while an edited row shows its stored value.
Variant Recordset::Impl::fieldValue(int field)
{
    checkOpen();
    if (editMode != dbEditNone && buffer[size_t(field)])
        return *buffer[size_t(field)];
    if (editMode == dbEditAdd) {
        const FieldInfo& f = fields[size_t(field)];
        if (f.tableColumn < 0)
            return Variant::Null();
        if (f.tableColumn == tableInfo->counterColumn)
            return Variant(int64_t(newCounter));
        return conn->defaultValue(*tableInfo, f.tableColumn);
    }
    return stored(currentRow(), field);
}

// Fills the caller's string so that its room can serve for row after row, and text cells skip the
// Variant. During an add or edit the value may be in the buffer, so it goes through fieldValue
// instead.
void Recordset::Impl::fieldText(int field, QString& text)
{
    checkOpen();
    if (editMode != dbEditNone) {
        text = fieldValue(field).toString();
        return;
    }
    const RowStore::Cell c = rows.cell(currentRow(), field);
    if (c.storageClass == SQLITE_TEXT) {
        setUtf8(text, c.text, c.bytes);
        return;
    }
    const Variant v = FromStored(c.storageClass, c.i, c.d, c.text, c.bytes, fields[size_t(field)].type);
    switch (v.type()) {
    case Variant::Type::Empty:
    case Variant::Type::Null:
        text.resize(0);
        break;
    case Variant::Type::Byte:
    case Variant::Type::Integer:
    case Variant::Type::Long:
        setNumber(text, v.toLong());
        break;
    default:
        text = v.toString();
        break;
    }
}

void Recordset::Impl::setFieldValue(int field, const Variant& value)
{
    checkOpen();
    const FieldInfo& f = fields[size_t(field)];
    if (editMode == dbEditNone)
        Fail(err::UpdateWithoutEdit, SrcField);
    // Refusing expressions and counters here keeps them out of the buffer. writeStatement relies
    // on that: it indexes the table's columns unchecked and puts the counter in front itself, so a
    // given counter would be listed twice.
    if (f.tableColumn < 0 || f.type.counter)
        Fail(err::FieldCannotBeUpdated, SrcField);
    buffer[size_t(field)] = ToColumn(value, f.type);
}

int Recordset::Impl::fieldIndex(const QString& name) const
{
    // Names are mostly asked for as the statement spells them, in lower case.
    if (const auto exact = byName.constFind(name); exact != byName.constEnd())
        return *exact;
    const auto it = byName.constFind(name.toLower());
    if (it == byName.constEnd())
        Fail(err::ItemNotFound, SrcRecordset);
    return *it;
}

// Numbers the marks in the order Update binds them: on an add the counter, then the given columns
// in field order; on an edit those columns, then the rowid. Names aside from quoting, editing a
// and b of t gives UPDATE t SET a = ?1,b = ?2 WHERE rowid = ?3, and adding them with a counter id
// gives INSERT INTO t (id,a,b) VALUES (?1,?2,?3).
QString Recordset::Impl::writeStatement(const std::vector<bool>& given) const
{
    const TableInfo& t = *tableInfo;
    QStringList columns;
    for (size_t i = 0; i < fields.size(); ++i)
        if (given[i])
            columns << QuoteName(t.columns[size_t(fields[i].tableColumn)].name);
    if (editMode == dbEditAdd) {
        if (t.counterColumn >= 0)
            columns.prepend(QuoteName(t.columns[size_t(t.counterColumn)].name));
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?%1").arg(i + 1);
        return columns.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QuoteName(t.name))
                                 : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                       .arg(QuoteName(t.name), columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    }
    QStringList sets;
    for (qsizetype i = 0; i < columns.size(); ++i)
        sets << QStringLiteral("%1 = ?%2").arg(columns[i]).arg(i + 1);
    return QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
        .arg(QuoteName(t.name), sets.join(QLatin1Char(',')))
        .arg(columns.size() + 1);
}

// ---- Recordset -------------------------------------------------------------

Recordset::Recordset(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Recordset::~Recordset() = default;

// May step the statement, since the end is known only by trying to read row pos. Before the first
// row it is true just for a set without live rows, where Bof is true as well.
bool Recordset::Eof()
{
    Impl& r = *impl_;
    r.checkOpen();
    if (r.pos < 0)
        return r.empty();
    return !r.fetchTo(r.pos);
}

bool Recordset::Bof()
{
    Impl& r = *impl_;
    r.checkOpen();
    return r.pos < 0 || r.empty();
}

void Recordset::MoveFirst()
{
    Impl& r = *impl_;
    r.checkOpen();
    r.dropPending();
    const int64_t first = r.firstLive(0);
    if (first < 0)
        Fail(err::NoCurrentRecord, SrcRecordset);
    r.pos = first;
}

void Recordset::MoveLast()
{
    Impl& r = *impl_;
    r.checkOpen();
    r.dropPending();
    r.fetchAll();
    const int64_t last = r.lastLiveBefore(r.readCount());
    if (last < 0)
        Fail(err::NoCurrentRecord, SrcRecordset);
    r.pos = last;
}

// From row 2 of 3 the search finds nothing and the position becomes 3, where Eof is true. From
// before the first row (-1) it goes to the first live one.
void Recordset::MoveNext()
{
    Impl& r = *impl_;
    if (Eof())
        Fail(err::NoCurrentRecord, SrcRecordset);
    r.dropPending();
    const int64_t next = r.firstLive(r.pos + 1);
    r.pos = next < 0 ? r.readCount() : next;
}

// Past the end of 3 rows (position 3) this goes back to row 2; from the first live row it goes to
// -1, where Bof is true.
void Recordset::MovePrevious()
{
    Impl& r = *impl_;
    if (Bof())
        Fail(err::NoCurrentRecord, SrcRecordset);
    r.dropPending();
    r.pos = r.lastLiveBefore(r.pos);
}

// Counts the live rows reached so far, not those the statement would give: a newly opened set with
// rows answers 1, and the full number is known after MoveLast.
int32_t Recordset::RecordCount()
{
    Impl& r = *impl_;
    r.checkOpen();
    r.fetchTo(std::max<int64_t>(r.pos, 0));
    return int32_t(r.readCount() - r.deletedCount);
}

// Takes the counter now, so the new row's number can be read before Update. The position does not
// move.
void Recordset::AddNew()
{
    Impl& r = *impl_;
    r.checkOpen();
    if (!r.tableInfo)
        Fail(err::ReadOnly, SrcRecordset);
    r.buffer.assign(r.fields.size(), std::nullopt);
    r.newCounter = r.tableInfo->counterColumn >= 0 ? r.conn->nextCounter(*r.tableInfo) : 0;
    r.editMode = dbEditAdd;
}

void Recordset::Edit()
{
    Impl& r = *impl_;
    r.checkOpen();
    if (!r.tableInfo)
        Fail(err::ReadOnly, SrcRecordset);
    // Called for its checks: it fails unless the position is on a live row.
    r.currentRow();
    r.buffer.assign(r.fields.size(), std::nullopt);
    r.editMode = dbEditInProgress;
}

void Recordset::Update()
{
    Impl& r = *impl_;
    r.checkOpen();
    if (r.editMode == dbEditNone)
        Fail(err::UpdateWithoutEdit, SrcRecordset);
    const TableInfo& t = *r.tableInfo;
    // The statement depends only on which columns are given: a set that
    // writes row after row the same way builds it once.
    std::vector<bool> given(r.fields.size());
    int values = 0;
    for (size_t i = 0; i < r.fields.size(); ++i) {
        if (r.buffer[i] && r.fields[i].tableColumn >= 0) {
            given[i] = true;
            ++values;
        }
    }
    const bool numbered = r.editMode == dbEditAdd && t.counterColumn >= 0;
    // An edit that set nothing writes nothing. An add goes on even without values and stores a row
    // of defaults.
    if (r.editMode == dbEditInProgress && values == 0) {
        r.dropPending();
        return;
    }
    if (r.writeMode != r.editMode || r.writeColumns != given) {
        // Editing columns 0 and 2 of T gives T= followed by U+0100 and U+0102; adding them gives
        // T+ and the same two. The order counts, because the marks follow the set's field order.
        QString key;
        key.reserve(t.name.size() + 1 + qsizetype(given.size()));
        key += t.name;
        key += r.editMode == dbEditAdd ? QLatin1Char('+') : QLatin1Char('=');
        // the table's columns in the order the set gives them
        for (size_t i = 0; i < given.size(); ++i)
            if (given[i])
                key += QChar(char16_t(0x100 + r.fields[i].tableColumn));
        // A set opened before the schema changed keeps its own columns.
        const bool current = r.tableSchema == r.conn->schemaChanges;
        auto known = current ? r.conn->writeStatements.find(key) : r.conn->writeStatements.end();
        if (known != r.conn->writeStatements.end()) {
            r.writeSql = *known;
        } else {
            r.writeSql = r.writeStatement(given);
            if (r.conn->writeStatements.size() >= ShapeLimit)
                r.conn->writeStatements.clear();
            if (current)
                r.conn->writeStatements.insert(key, r.writeSql);
        }
        r.writeMode = r.editMode;
        r.writeColumns = std::move(given);
        // The statement held was made for the former SQL; once it is returned, the test below
        // leases one for the new SQL.
        r.releaseWriteStatement();
    }
    const QString& sql = r.writeSql;
    // Kept between rows: a set writing row after row the same way binds it again.
    if (!r.writeStmt)
        r.writeStmt = StatementLease(*r.conn, sql, SrcRecordset);
    sqlite3_stmt* stmt = r.writeStmt;
    int index = 1;
    if (numbered)
        sqlite3_bind_int64(stmt, index++, r.newCounter);
    for (size_t i = 0; i < r.fields.size(); ++i)
        if (r.writeColumns[i])
            BindValue(stmt, index++, *r.buffer[i]);
    // index is now one past the last column, the number writeStatement gave the rowid's mark.
    if (r.editMode == dbEditInProgress)
        sqlite3_bind_int64(stmt, index, r.rowids[size_t(r.pos)]);
    const int64_t before = CounterCache::changesBefore(r.conn->db());
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE) {
        r.releaseWriteStatement();
        FailSqlite(r.conn->db(), rc, SrcRecordset, sql);   // the pending row stays
    }
    // a new row's key is one handed out, an edited row keeps its key
    r.conn->counters.wroteOneRow(r.conn->db(), before);
    const int changed = sqlite3_changes(r.conn->db());
    if (changed == 0)
        Fail(err::RecordDeleted, SrcRecordset);   // the row went away meanwhile
    if (numbered)
        r.conn->counterStored(t, r.newCounter);
    // The row is replaced where it stands, from the buffer and its old cells, without being read
    // back or sorted anew.
    if (r.editMode == dbEditInProgress) {
        std::vector<Variant> cells;
        cells.reserve(r.fields.size());
        for (size_t i = 0; i < r.fields.size(); ++i)
            cells.push_back(r.buffer[i] ? *r.buffer[i] : r.stored(r.pos, int(i)));
        r.rows.replace(r.pos, cells);
    } else if (r.done && r.ownOrder.empty()) {
        // A set that has read all its rows holds the added one at its end;
        // one still reading meets it there itself.
        std::vector<Variant> cells;
        cells.reserve(r.fields.size());
        // fieldValue fills in the counter and defaults for fields left unset, but just while the
        // add is pending, so dropPending has to come later.
        for (size_t i = 0; i < r.fields.size(); ++i)
            cells.push_back(r.fieldValue(int(i)));
        // A set standing past its end must stay there: with 3 rows and position 3 the new row
        // becomes row 3, so the position moves to 4.
        const bool atEnd = r.pos >= r.rows.size();
        r.rows.append(cells);
        r.rowids.push_back(sqlite3_last_insert_rowid(r.conn->db()));
        r.deleted.push_back(false);
        if (atEnd)
            r.pos = r.rows.size();
    }
    r.dropPending();
}

void Recordset::CancelUpdate()
{
    Impl& r = *impl_;
    r.checkOpen();
    if (r.editMode == dbEditNone)
        Fail(err::UpdateWithoutEdit, SrcRecordset);
    r.dropPending();
}

// The row is marked rather than taken out, so the numbers of the other rows still hold. A row
// already gone from the table is marked too, since a DELETE that matches nothing also ends in
// SQLITE_DONE.
void Recordset::Delete()
{
    Impl& r = *impl_;
    r.checkOpen();
    if (!r.tableInfo)
        Fail(err::ReadOnly, SrcRecordset);
    const int64_t row = r.currentRow();
    r.dropPending();
    StatementLease stmt(*r.conn, QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(QuoteName(r.tableInfo->name)),
                        SrcRecordset);
    sqlite3_bind_int64(stmt, 1, r.rowids[size_t(row)]);
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) {
        sqlite3_reset(stmt);
        stmt.giveBack();
        FailSqlite(r.conn->db(), rc, SrcRecordset);
    }
    stmt.giveBack();
    r.deleted[size_t(row)] = true;
    ++r.deletedCount;
}

int Recordset::EditMode() const
{
    return impl_->editMode;
}

bool Recordset::Updatable() const
{
    return impl_->tableInfo != nullptr && impl_->open;
}

void Recordset::Requery()
{
    Impl& r = *impl_;
    r.checkOpen();
    if (r.tableSchema != r.conn->schemaChanges) {
        // The columns may have changed: the statement (which tells its
        // columns as they were when it was made) and its fields are made again.
        r.stmt.discard();
        r.releaseWriteStatement();
        // Update gets past its first check only in another mode, so its comparison fails next time
        // and the write statement is made again.
        r.writeMode = dbEditNone;
        // The sort keys hold column positions of the old result, so the set drops its own sorting
        // and leaves the order to SQLite.
        if (!r.ownOrder.empty()) {
            r.ownOrder.clear();
            r.apart.reset();
            r.sql = r.orderedSql;
        }
        if (r.tableInfo)
            r.tableInfo = r.conn->table(r.table);
        r.tableSchema = r.conn->schemaChanges;
        r.stmt = StatementLease(*r.conn, r.sql, SrcRecordset);
        r.bindParams();
        r.readShape();
    }
    r.start();
}

QString Recordset::Filter() const { return impl_->filter; }
// Stores the text and leaves the rows as they are; the same goes for setSort.
void Recordset::setFilter(const QString& text) { impl_->filter = text; }
QString Recordset::Sort() const { return impl_->sort; }
void Recordset::setSort(const QString& text) { impl_->sort = text; }

// The Field shares ownership of the set and keeps an index, not a row, so it follows the position
// as the set moves.
Field Recordset::Fields(const QString& name)
{
    impl_->checkOpen();
    return Field(shared_from_this(), impl_->fieldIndex(name));
}

Field Recordset::Fields(int index)
{
    impl_->checkOpen();
    if (index < 0 || index >= int(impl_->fields.size()))
        Fail(err::ItemNotFound, SrcRecordset);
    return Field(shared_from_this(), index);
}

int Recordset::FieldCount() const
{
    return int(impl_->fields.size());
}

// Reads the set to its end and lists the numbers of the rows live at this moment; a later Delete
// does not shorten the list. The numbers point into the store, which Requery empties, so a list is
// to be taken again after it.
RecordsetRows Recordset::Rows()
{
    Impl& r = *impl_;
    r.checkOpen();
    r.fetchAll();
    RecordsetRows out;
    out.owner_ = shared_from_this();
    auto types = std::make_shared<ReadRow::Types>();
    for (const FieldInfo& f : r.fields)
        types->columns.push_back(f.type);
    out.types_ = std::move(types);
    const int64_t count = r.readCount();
    out.rows_.reserve(size_t(count - r.deletedCount));
    for (int64_t row = 0; row < count; ++row)
        if (!r.deletedAt(row))
            out.rows_.push_back(row);
    return out;
}

// Limits the range to the rows listed; an empty or reversed one makes no call. The callback is
// handed the same ReadRow each time, its cells overwritten for the next row, so it must copy what
// it wants to keep.
void RecordsetRows::Read(int64_t from, int64_t to, const std::function<void(const ReadRow&)>& read) const
{
    from = std::max<int64_t>(from, 0);
    to = std::min(to, Count());
    if (from >= to)
        return;
    const RowStore& store = owner_->impl().rows;
    const int count = int(types_->columns.size());
    std::vector<RowStore::Cell> stored(static_cast<size_t>(count));
    std::vector<StoredCell> cells(static_cast<size_t>(count));
    const ReadRow row(cells.data(), count, *types_);
    for (int64_t k = from; k < to; ++k) {
        store.cells(rows_[size_t(k)], stored.data());
        for (int c = 0; c < count; ++c)
            cells[size_t(c)] = toStored(stored[size_t(c)]);
        read(row);
    }
}

QString Recordset::Name() const
{
    return impl_->source;
}

// A second call does nothing. Both statements go back before the set leaves the connection's
// users.
void Recordset::Close()
{
    Impl& r = *impl_;
    if (!r.open)
        return;
    r.stmt.giveBack();
    r.releaseWriteStatement();
    r.open = false;
    r.conn->removeUser(&r);
}

bool Recordset::IsOpen() const
{
    return impl_->open && impl_->conn->isOpen();
}

// ---- Field -----------------------------------------------------------------

Variant Field::Value() const
{
    return owner_->impl().fieldValue(index_);
}

void Field::ReadText(QString& text) const
{
    owner_->impl().fieldText(index_, text);
}

void Field::setValue(const Variant& value)
{
    owner_->impl().setFieldValue(index_, value);
}

QString Field::Name() const { return owner_->impl().fields[size_t(index_)].name; }
QString Field::SourceTable() const { return owner_->impl().fields[size_t(index_)].table; }
QString Field::SourceField() const { return owner_->impl().fields[size_t(index_)].column; }
int Field::Type() const
{
    const int t = owner_->impl().fields[size_t(index_)].type.type;
    // A type number of 0 is reported as text.
    return t ? t : dbText;
}
int Field::Size() const { return FieldSize(owner_->impl().fields[size_t(index_)].type); }

} // namespace dao
