#include "platform/dao/row_store.h"

#include <sqlite3.h>

#include <cstring>

namespace dao::detail {

void RowStore::clear()
{
    data_.clear();
    starts_.clear();
    offsetsRow_ = -1;
}

void RowStore::putCell(const Cell& c)
{
    data_.push_back(char(c.storageClass));
    switch (c.storageClass) {
    case SQLITE_INTEGER: {
        const char* p = reinterpret_cast<const char*>(&c.i);
        data_.insert(data_.end(), p, p + sizeof c.i);
        break;
    }
    case SQLITE_FLOAT: {
        const char* p = reinterpret_cast<const char*>(&c.d);
        data_.insert(data_.end(), p, p + sizeof c.d);
        break;
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const uint32_t n = uint32_t(c.bytes);
        const char* p = reinterpret_cast<const char*>(&n);
        data_.insert(data_.end(), p, p + sizeof n);
        if (n)
            data_.insert(data_.end(), c.text, c.text + n);
        break;
    }
    default:
        break;
    }
}

void RowStore::append(sqlite3_stmt* stmt, int first, int count)
{
    columns_ = count;
    starts_.push_back(data_.size());
    for (int k = 0; k < count; ++k) {
        const int i = first + k;
        Cell c;
        c.storageClass = sqlite3_column_type(stmt, i);
        if (c.storageClass == SQLITE_INTEGER) {
            c.i = sqlite3_column_int64(stmt, i);
        } else if (c.storageClass == SQLITE_FLOAT) {
            c.d = sqlite3_column_double(stmt, i);
        } else if (c.storageClass != SQLITE_NULL) {
            c.storageClass = SQLITE_TEXT;
            c.text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            c.bytes = sqlite3_column_bytes(stmt, i);
        }
        putCell(c);
    }
}

void RowStore::replace(int64_t row, const std::vector<Variant>& cells)
{
    starts_[size_t(row)] = data_.size();
    if (offsetsRow_ == row)
        offsetsRow_ = -1;
    for (const Variant& v : cells) {
        Cell c;
        QByteArray text;
        switch (v.type()) {
        case Variant::Type::Empty:
        case Variant::Type::Null:
            c.storageClass = SQLITE_NULL;
            break;
        case Variant::Type::Boolean:
            c.storageClass = SQLITE_INTEGER;
            c.i = v.toBool() ? -1 : 0;
            break;
        case Variant::Type::Byte:
        case Variant::Type::Integer:
        case Variant::Type::Long:
            c.storageClass = SQLITE_INTEGER;
            c.i = v.toLong();
            break;
        case Variant::Type::Single:
        case Variant::Type::Double:
        case Variant::Type::Date:
            c.storageClass = SQLITE_FLOAT;
            c.d = v.type() == Variant::Type::Date ? v.toDateValue() : v.toDouble();
            break;
        case Variant::Type::String:
            text = v.toString().toUtf8();
            c.storageClass = SQLITE_TEXT;
            c.text = text.constData();
            c.bytes = int(text.size());
            break;
        }
        putCell(c);
    }
}

RowStore::Cell RowStore::cell(int64_t row, int column) const
{
    if (offsetsRow_ != row) {
        offsets_.resize(size_t(columns_));
        uint64_t at = starts_[size_t(row)];
        for (int k = 0; k < columns_; ++k) {
            offsets_[size_t(k)] = at;
            const int type = data_[at++];
            if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
                at += 8;
            } else if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
                uint32_t n;
                std::memcpy(&n, &data_[at], sizeof n);
                at += sizeof n + n;
            }
        }
        offsetsRow_ = row;
    }
    uint64_t at = offsets_[size_t(column)];
    Cell c;
    c.storageClass = data_[at++];
    if (c.storageClass == SQLITE_INTEGER) {
        std::memcpy(&c.i, &data_[at], sizeof c.i);
    } else if (c.storageClass == SQLITE_FLOAT) {
        std::memcpy(&c.d, &data_[at], sizeof c.d);
    } else if (c.storageClass == SQLITE_TEXT || c.storageClass == SQLITE_BLOB) {
        uint32_t n;
        std::memcpy(&n, &data_[at], sizeof n);
        c.bytes = int(n);
        c.text = data_.data() + at + sizeof n;
    }
    return c;
}

} // namespace dao::detail
