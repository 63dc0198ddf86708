/*
 * Opens recordsets, streams selects, runs action statements and nests transactions over one shared
 * SQLite connection. A statement is translated from the engine's dialect and its values become
 * bound marks where SQLite takes it so. OpenRecordset and ReadRows keep that result by the
 * caller's text in two caches, which are emptied once the connection's schemaChanges has moved;
 * Execute translates at every call. Schema statements and rollbacks let open recordsets finish
 * reading first and end with schemaChanged. The connection's transactionDepth decides between a
 * real transaction and a savepoint.
 */
#include "platform/dao/dao.h"

#include "platform/dao/fail.h"
#include "platform/dao/impl.h"
#include "platform/dao/sql_dialect.h"

#include <sqlite3.h>

#include <vector>

namespace dao {

using namespace detail;

namespace {

// Bounds the opened and read caches separately; a full one is emptied whole before the next
// statement goes in.
constexpr qsizetype OpenedSourceLimit = 256;

// The statement with its values as marks when SQLite takes it so; else as
// written, so that any error names the statement the caller wrote.
ValueMarks markedIfItPrepares(Connection& c, const Statement& st)
{
    ValueMarks marked = MarkValues(st.sql, st.kind);
    // Returned untried: with no marks there is no other form to fall back to, and an error shows
    // at the statement's real use.
    if (marked.marks.empty())
        return marked;
    try {
        const StatementLease tried(c, marked.sql, SrcDatabase);   // kept for the use that follows
    } catch (const RtError&) {
        if (!c.isOpen())
            throw;   // the file was refused meanwhile (damaged pages)
        // The trial's failure must not stay in the error list, since the statement as written is
        // still to be used.
        DBEngine().setErrors({});
        return ValueMarks{st.sql, {}};
    }
    return marked;
}

// The statement of a savepoint level, made once per level: a group of
// lines each in a savepoint of its own asks for the same ones again and again.
enum SavepointVerb { Open, Release, RollbackTo };

const QString& SavepointStatement(SavepointVerb verb, int level)
{
    static const char* const verbs[] = {"SAVEPOINT", "RELEASE", "ROLLBACK TO"};
    thread_local std::vector<QString> made[3];
    // The reference returned below holds until a deeper level of the same verb is asked for on
    // this thread, which may move the vector's strings.
    std::vector<QString>& statements = made[verb];
    while (int(statements.size()) <= level)
        statements.push_back(QStringLiteral("%1 t%2").arg(QLatin1String(verbs[verb])).arg(statements.size()));
    return statements[size_t(level)];
}

// The statements translated so far hold only while the schema stays as it was.
void forgetTranslationsIfSchemaChanged(Database::Impl& impl)
{
    // Rollback counts as a schema change too, so the first open or read after one translates its
    // statement again.
    if (impl.openedSchema != impl.conn->schemaChanges) {
        impl.opened.clear();
        impl.read.clear();
        impl.openedSchema = impl.conn->schemaChanges;
    }
}

// Where the connection keeps a savepoint statement of a level prepared.
size_t KeptSlot(SavepointVerb verb, int level)
{
    // Level 1 takes slots 2 and 3, level 2 takes 4 and 5. Only Open and Release belong here:
    // RollbackTo would share Release's slot, and Rollback runs its statements without slots.
    return size_t(level) * 2 + (verb == Open ? 0 : 1);
}

// A read-only set whose whole result SQLite would sort before its first row
// reads the rows unsorted and sorts them in the store instead, which spares
// SQLite's sorter copying every row twice; nothing when SQLite must sort.
std::unique_ptr<Recordset::Impl> SortedByEngine(const std::shared_ptr<Connection>& conn,
                                                Database::Impl::OpenedSource& o, const QString& source,
                                                const QString& sql, const Params& values)
{
    Connection& c = *conn;
    // Set before the work, so that a statement found unfit is remembered as well and later opens
    // go straight to SQLite's own sort.
    if (!o.orderKnown) {
        o.orderKnown = true;
        o.order = AsOrderedSelect(sql);
        if (o.order && !SortsWholeResult(c.db(), sql))
            o.order.reset();
    }
    if (!o.order)
        return nullptr;
    std::unique_ptr<Recordset::Impl> impl;
    try {
        impl = std::make_unique<Recordset::Impl>(conn, source, o.order->sqlWithoutOrder, QString(), values);
    } catch (const RtError&) {
        o.order.reset();   // the statement as written gives the error
        return nullptr;
    }
    // The sort keys are resolved against the columns of the prepared statement, so this can only
    // follow the set's construction. Once found they serve every later open of the same text until
    // the cache entry goes.
    if (!o.keys)
        o.keys = ResolveOrder(c.db(), impl->stmt, impl->firstColumn, *o.order);
    if (!o.keys) {
        o.order.reset();
        return nullptr;
    }
    impl->ownOrder = *o.keys;
    impl->orderedSql = sql;
    // Planned only while the page check still shares the file, because only then does a second
    // reader connection see the same rows. A plan for which no order can be had is dropped, and
    // apartKnown keeps it from being tried again.
    if (c.sharesFile()) {
        if (!o.apartKnown) {
            o.apartKnown = true;
            o.apart = PlanApartRead(c, o.order->sqlWithoutOrder, o.order->tables);
            if (o.apart) {
                const auto order = ApartOrder(c.db(), *o.apart, impl->stmt, impl->firstColumn, o.order->tables, *o.keys);
                if (order)
                    o.apart->order = *order;
                else
                    o.apart.reset();
            }
        }
        impl->apart = o.apart;
    }
    return impl;
}

} // namespace

Database::Database(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Database::~Database()
{
    Close();
}

RecordsetPtr Database::OpenRecordset(const QString& source, int type, int options)
{
    return OpenRecordset(source, Params{}, type, options);
}

RecordsetPtr Database::OpenRecordset(const QString& source, const Params& params, int type, int options)
{
    Connection& c = *impl_->conn;
    if (!c.isOpen())
        Fail(err::ObjectInvalid, SrcDatabase);
    DBEngine().setErrors({});
    forgetTranslationsIfSchemaChanged(*impl_);
    // Kept under the caller's own text, so a bare table name and the select it stands for are two
    // entries.
    auto opened = impl_->opened.find(source);
    if (opened == impl_->opened.end()) {
        const Statement st = Translate(TableSource(source).value_or(source));
        if (st.kind != Statement::Select)
            Fail(err::InvalidSql, SrcDatabase);
        Impl::OpenedSource o;
        o.marked = markedIfItPrepares(c, st);
        if (impl_->opened.size() >= OpenedSourceLimit)
            impl_->opened.clear();
        opened = impl_->opened.insert(source, o);
    }
    // A reference into the cache: what is learnt below about single tables and sort order stays
    // for the next open of this text.
    Impl::OpenedSource& o = *opened;
    const Params values = o.marked.values(params);
    // Types and options share numbers: 4 is dbOpenSnapshot as a type but dbReadOnly as an option,
    // so each is tested against its own argument. Type 2 with options 4 is read-only, type 2 with
    // options 0 is updatable on a writable connection.
    const bool wantsUpdates = !(options & dbReadOnly) && !c.readOnly() && type != dbOpenSnapshot
                              && type != dbOpenForwardOnly;
    if (wantsUpdates && !o.singleKnown) {
        o.single = AsSingleTableSelect(o.marked.sql);
        if (o.single) {
            // The rowid column only works on a real table; anything else is read-only.
            try {
                c.table(o.single->table);
            } catch (const RtError&) {
                o.single.reset();
            }
        }
        o.singleKnown = true;
    }
    // An earlier updatable open of the same text may have filled o.single; a read-only open must
    // not pick it up.
    std::optional<SingleTableSelect> single;
    if (wantsUpdates)
        single = o.single;
    const QString sql = o.marked.sql;
    // Up to three forms are tried: with the rowid for updating, sorted in the store, and as it
    // stands. A refusal of the rowid form falls through, so the error the caller sees is that of
    // the plain statement.
    std::unique_ptr<Recordset::Impl> impl;
    if (single) {
        try {
            impl = std::make_unique<Recordset::Impl>(impl_->conn, source, single->sqlWithRowid, single->table, values);
        } catch (const RtError&) {
            impl.reset();
        }
    }
    if (!impl)
        impl = SortedByEngine(impl_->conn, o, source, sql, values);
    if (!impl)
        impl = std::make_unique<Recordset::Impl>(impl_->conn, source, sql, QString(), values);
    DBEngine().setErrors({});   // a refused updatable form is no failure
    return std::make_shared<Recordset>(std::move(impl));
}

Variant ReadRow::Value(int column) const
{
    const StoredCell& c = cells_[column];
    // Indexed by StoredCell::Kind, so both must keep the same order: Real is 2 and gives
    // SQLITE_FLOAT.
    static constexpr int storage[] = {SQLITE_NULL, SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT};
    return FromStored(storage[c.kind], c.whole, c.real, c.text, c.bytes, types_.columns[size_t(column)]);
}

void Database::ReadRows(const QString& sql, const Params& params, const std::function<void(const ReadRow&)>& read)
{
    Connection& c = *impl_->conn;
    if (!c.isOpen())
        Fail(err::ObjectInvalid, SrcDatabase);
    DBEngine().setErrors({});
    forgetTranslationsIfSchemaChanged(*impl_);
    // A statement read again and again (a look-up per line) is translated once.
    auto known = impl_->read.find(sql);
    if (known == impl_->read.end()) {
        const Statement st = Translate(sql);
        if (st.kind != Statement::Select)
            Fail(err::InvalidSql, SrcDatabase);
        Database::Impl::ReadSource translated{markedIfItPrepares(c, st), nullptr};
        if (impl_->read.size() >= OpenedSourceLimit)
            impl_->read.clear();
        known = impl_->read.insert(sql, std::move(translated));
    }
    // Copied: the reader may read other statements meanwhile.
    const ValueMarks marked = known->marked;
    // Holding the pointer keeps the types alive for the row below, which only refers to them, even
    // if a nested read empties the cache.
    std::shared_ptr<const ReadRow::Types> types = known->types;
    const Params values = marked.values(params);
    const StatementLease stmt(c, marked.sql, SrcDatabase);
    // A count that differs either way is refused: SQLite itself would read an unbound mark as Null
    // without an error.
    if (int(values.size()) != sqlite3_bind_parameter_count(stmt))
        Fail(err::TooFewParameters, SrcDatabase);
    for (size_t i = 0; i < values.size(); ++i)
        BindValue(stmt, int(i) + 1, values[i]);
    const int count = sqlite3_column_count(stmt);
    if (!types || int(types->columns.size()) != count) {
        auto parsed = std::make_shared<ReadRow::Types>();
        for (int i = 0; i < count; ++i)
            parsed->columns.push_back(ParseDeclaredType(sqlite3_column_decltype(stmt, i)));
        types = parsed;
        // Looked up anew instead of through the earlier iterator; if the entry has gone, only the
        // saving for the next call is lost.
        if (const auto again = impl_->read.find(sql); again != impl_->read.end())
            again->types = types;
    }
    std::vector<StoredCell> cells(static_cast<size_t>(count));
    // One row object serves the whole result: it points at cells, which each step overwrites in
    // place.
    const ReadRow row(cells.data(), count, *types);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int i = 0; i < count; ++i) {
            sqlite3_value* v = sqlite3_column_value(stmt, i);
            // Only the member that matches kind is set; the others keep what an earlier row left,
            // including text pointers that are no longer valid.
            StoredCell& cell = cells[size_t(i)];
            switch (sqlite3_value_type(v)) {
            case SQLITE_NULL: cell.kind = StoredCell::Null; break;
            case SQLITE_INTEGER: cell.kind = StoredCell::Whole; cell.whole = sqlite3_value_int64(v); break;
            case SQLITE_FLOAT: cell.kind = StoredCell::Real; cell.real = sqlite3_value_double(v); break;
            default:
                cell.kind = StoredCell::Text;
                // The text is asked for before its length, because SQLite may convert the value
                // here and the byte count must be that of the converted text. Blobs come this way
                // too.
                cell.text = reinterpret_cast<const char*>(sqlite3_value_text(v));
                cell.bytes = sqlite3_value_bytes(v);
                break;
            }
        }
        read(row);
    }
    // The reader has already been given the rows before a failing step, so a caller that collects
    // them must drop them on an error.
    if (rc != SQLITE_DONE)
        FailSqlite(c.db(), rc, SrcDatabase, marked.sql);
}

void Database::Execute(const QString& sql, int options)
{
    Execute(sql, Params{}, options);
}

void Database::Execute(const QString& sql, const Params& params, int)
{
    Connection& c = *impl_->conn;
    if (!c.isOpen())
        Fail(err::ObjectInvalid, SrcDatabase);
    DBEngine().setErrors({});
    const Statement st = Translate(sql);
    if (st.kind == Statement::Select)
        Fail(err::CannotExecuteSelect, SrcDatabase);
    // A recordset still in the middle of its statement would hold the tables and could make SQLite
    // refuse the change.
    if (st.changesSchema())
        c.finishReaders();
    try {
        const ValueMarks marked = markedIfItPrepares(c, st);
        // A row begun with AddNew may hold a counter the file does not know yet. If the highest
        // stored key is 11 and a pending row holds 12, the inserted row must get 13.
        if (st.kind == Statement::Insert)
            c.reserveCounters();
        c.recordsAffected = c.run(marked.sql, SrcDatabase, marked.values(params));
    } catch (...) {
        // A failed schema statement counts as a change as well, so nothing translated before it is
        // used again.
        if (st.changesSchema())
            c.schemaChanged();
        throw;
    }
    if (st.changesSchema())
        c.schemaChanged();
}

int Database::RecordsAffected() const
{
    return impl_->conn->recordsAffected;
}

void Database::BeginTrans()
{
    Connection& c = *impl_->conn;
    if (!c.isOpen())
        Fail(err::ObjectInvalid, SrcDatabase);
    // Three calls in a row run BEGIN, SAVEPOINT t1 and SAVEPOINT t2. The depth is raised only
    // after the statement succeeds, so a failed begin leaves nothing to undo.
    if (c.transactionDepth == 0)
        c.run(QStringLiteral("BEGIN"), SrcDatabase);
    else
        c.runKept(KeptSlot(Open, c.transactionDepth), SavepointStatement(Open, c.transactionDepth), SrcDatabase);
    ++c.transactionDepth;
}

void Database::CommitTrans()
{
    Connection& c = *impl_->conn;
    if (!c.isOpen())
        Fail(err::ObjectInvalid, SrcDatabase);
    if (c.transactionDepth == 0)
        Fail(err::NoTransaction, SrcDatabase);
    // The level being closed is the depth at which it was opened: from depth 3 this gives 2 and
    // releases t2.
    const int level = --c.transactionDepth;
    try {
        if (level == 0)
            c.run(QStringLiteral("COMMIT"), SrcDatabase);
        else
            c.runKept(KeptSlot(Release, level), SavepointStatement(Release, level), SrcDatabase);
    } catch (...) {
        // The transaction was not ended, so the depth goes back and the caller can still roll back
        // or commit again.
        ++c.transactionDepth;
        throw;
    }
}

void Database::Rollback()
{
    Connection& c = *impl_->conn;
    if (!c.isOpen())
        Fail(err::ObjectInvalid, SrcDatabase);
    if (c.transactionDepth == 0)
        Fail(err::NoTransaction, SrcDatabase);
    // A rollback would cut short any statement still being read.
    c.finishReaders();
    const int level = --c.transactionDepth;
    if (level == 0) {
        c.run(QStringLiteral("ROLLBACK"), SrcDatabase);
    } else {
        // ROLLBACK TO undoes the changes but leaves the savepoint open; without the RELEASE the
        // next BeginTrans would stack a second one of the same name on it.
        c.run(SavepointStatement(RollbackTo, level), SrcDatabase);
        c.run(SavepointStatement(Release, level), SrcDatabase);
    }
    // The schema may have gone back too.
    c.schemaChanged();
}

void Database::Close()
{
    if (impl_ && impl_->conn)
        impl_->conn->close();
}

void Database::AwaitPageCheck()
{
    if (impl_ && impl_->conn)
        impl_->conn->awaitPageCheck();
}

bool Database::IsOpen() const
{
    return impl_->conn && impl_->conn->isOpen();
}

QString Database::Name() const
{
    return impl_->name;
}

bool Database::Updatable() const
{
    return IsOpen() && !impl_->conn->readOnly();
}

} // namespace dao
