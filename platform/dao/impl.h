#pragma once

// The insides of Database and Recordset, shared by their source files.

#include "platform/dao/connection.h"
#include "platform/dao/dao.h"
#include "platform/dao/read_apart.h"
#include "platform/dao/row_order.h"
#include "platform/dao/row_store.h"
#include "platform/dao/sql_dialect.h"

#include <QHash>

#include <optional>

namespace dao {

struct ReadRow::Types {
    std::vector<detail::ColumnType> columns;
};

struct Database::Impl {
    std::shared_ptr<detail::Connection> conn;
    QString name;
    // What a recordset's source became the last times it was opened, so
    // that a set opened again and again (a look-up per line) is translated
    // once; good until the schema changes.
    struct OpenedSource {
        detail::ValueMarks marked;
        bool singleKnown = false;
        std::optional<detail::SingleTableSelect> single;   // its table there
        // A read-only set the engine sorts itself: the statement without its
        // order, and the keys once a set has found them.
        bool orderKnown = false;
        std::optional<detail::OrderedSelect> order;
        std::optional<std::vector<detail::SortKey>> keys;
        // How its rows can be read in shares, once a set has asked.
        bool apartKnown = false;
        std::optional<detail::ApartRead> apart;
    };
    QHash<QString, OpenedSource> opened;
    // The same for the statements read row by row, with their columns' types.
    struct ReadSource {
        detail::ValueMarks marked;
        std::shared_ptr<const ReadRow::Types> types;
    };
    QHash<QString, ReadSource> read;
    int openedSchema = 0;
};

struct FieldInfo {
    QString name;          // as the recordset names it
    QString table;         // source table ("" for an expression)
    QString column;        // source column
    detail::ColumnType type;
    int tableColumn = -1;  // index in the updatable table's columns
};

// The fields of a statement's result, the same every time it is opened.
struct RecordsetShape {
    std::vector<FieldInfo> fields;
    QHash<QString, int> byName;
};

struct Recordset::Impl : detail::StatementUser {
    Impl(std::shared_ptr<detail::Connection> c, QString source, QString sql, QString table, Params params = {});
    ~Impl() override;

    void finishReading() override;
    void detach() override;

    void checkOpen() const;
    void readShape();                     // the fields of the statement's result
    void start();                         // (re)starts reading
    void bindParams();
    bool fetchTo(int64_t row);            // reads rows until row is there; false past the end
    void readSorted();                    // reads every row and sorts them (own order)
    int64_t readCount() const { return ownOrder.empty() ? rows.size() : reached; }   // rows the set has reached
    void fetchAll();
    bool deletedAt(int64_t row) const { return row < int64_t(deleted.size()) && deleted[size_t(row)]; }
    int64_t firstLive(int64_t from);      // first row >= from not deleted, or -1
    int64_t lastLiveBefore(int64_t from); // last row < from not deleted, or -1
    bool empty();
    int64_t currentRow();                 // 3021 / 3167 when there is none
    Variant stored(int64_t row, int field) const;
    Variant fieldValue(int field);
    void fieldText(int field, QString& text);
    void setFieldValue(int field, const Variant& value);
    int fieldIndex(const QString& name) const;
    void dropPending() { editMode = dbEditNone; buffer.clear(); }
    QString writeStatement(const std::vector<bool>& given) const;   // the INSERT or UPDATE of the pending row

    std::shared_ptr<detail::Connection> conn;
    QString source;
    QString sql;
    QString table;                        // the one table of an updatable set, "" otherwise
    Params params;                        // bound to the statement's "?" marks
    std::shared_ptr<const detail::TableInfo> tableInfo;
    int tableSchema = 0;                  // the connection's schemaChanges when tableInfo was read
    detail::StatementLease stmt;
    bool done = false;                    // the statement has given every row
    // Set when the engine sorts the rows itself: the keys, the statement
    // with its order (SQLite sorts instead when the store cannot), and how
    // far the set has read, as if SQLite gave the sorted rows one by one.
    std::vector<detail::SortKey> ownOrder;
    QString orderedSql;
    std::optional<detail::ApartRead> apart;   // how to read it in shares, while the file is shared
    int64_t reached = 0;
    bool open = true;
    int firstColumn = 0;                  // 1 when column 0 is the rowid
    std::vector<FieldInfo> fields;
    QHash<QString, int> byName;           // lower-case name -> field
    detail::RowStore rows;
    std::vector<int64_t> rowids;
    std::vector<bool> deleted;
    int64_t deletedCount = 0;             // rows of `deleted` marked
    int64_t pos = 0;                      // -1 before the first row
    int editMode = dbEditNone;
    std::vector<std::optional<Variant>> buffer;
    int64_t newCounter = 0;
    int writeMode = dbEditNone;           // the last write's kind and columns, and its statement
    std::vector<bool> writeColumns;
    QString writeSql;
    detail::StatementLease writeStmt;     // writeSql prepared, held while the set writes that way
    void releaseWriteStatement();
    QString filter;
    QString sort;
};

} // namespace dao
