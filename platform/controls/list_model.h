#pragma once

// The list's rows as its table sees them; used by the list's own files only.

#include <QAbstractTableModel>
#include <QHash>
#include <QPixmap>

#include <functional>
#include <vector>

#include "platform/controls/image_list.h"
#include "platform/controls/list_view.h"

// The rows as the table sees them. Rows added at the end are announced in one
// batch (when the view next needs them), so that filling a large list costs
// one insertion for the view instead of one per row.
class ListModel : public QAbstractTableModel {
public:
    explicit ListModel(ListView& list) : list_(list) {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : committed; }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : qMax(1, list_.columns_.Count());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= committed)
            return {};
        const ListItem& item = *list_.items_.items_[size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole:
            return list_.columnText(item, index.column());
        case Qt::DecorationRole:
            if (index.column() == 0)
                return iconFor(item.SmallIcon());
            return {};
        case Qt::TextAlignmentRole:
            return alignment(index.column());
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section >= list_.columns_.Count())
            return {};
        if (role == Qt::DisplayRole)
            return list_.columns_(section + 1).Text();
        if (role == Qt::TextAlignmentRole)
            return alignment(section);
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    // Announces the rows added since the last time.
    void commit()
    {
        const int total = list_.items_.Count();
        if (committed < total) {
            beginInsertRows({}, committed, total - 1);
            committed = total;
            endInsertRows();
        }
    }
    void insertAt(int row)
    {
        beginInsertRows({}, row, row);
        ++committed;
        endInsertRows();
    }
    void beginRemove(int row) { beginRemoveRows({}, row, row); }
    void endRemove()
    {
        --committed;
        endRemoveRows();
    }
    void reset(std::function<void()> change)
    {
        beginResetModel();
        change();
        committed = list_.items_.Count();
        endResetModel();
    }
    void rowChanged(int row)
    {
        if (row < committed)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    void clearIcons() { icons_.clear(); }

    // Reorders the rows, keeping selection and current row on their items.
    void reorder(std::function<void()> sort)
    {
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList before = persistentIndexList();
        std::vector<ListItem*> items;
        items.reserve(size_t(before.size()));
        for (const QModelIndex& i : before)
            items.push_back(i.row() < committed ? list_.items_.items_[size_t(i.row())].get() : nullptr);
        sort();
        QModelIndexList after;
        after.reserve(before.size());
        for (qsizetype i = 0; i < before.size(); ++i)
            after.append(items[size_t(i)] ? index(items[size_t(i)]->Index() - 1, before[i].column()) : QModelIndex());
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    int committed = 0;

private:
    QVariant alignment(int column) const
    {
        if (column >= list_.columns_.Count())
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        switch (list_.columns_(column + 1).Alignment()) {
        case lvwColumnRight: return int(Qt::AlignRight | Qt::AlignVCenter);
        case lvwColumnCenter: return int(Qt::AlignHCenter | Qt::AlignVCenter);
        default: return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }

    QVariant iconFor(const Variant& which) const
    {
        const ImageList* images = list_.smallIcons_;
        if (!images || which.isEmpty() || which.isNull())
            return {};
        const QString key = which.isText() ? which.toString() : QStringLiteral("#%1").arg(which.toLong());
        auto it = icons_.find(key);
        if (it == icons_.end()) {
            const QImage picture = which.isText() ? images->PictureOf(which.toString()) : images->PictureOf(int(which.toLong()));
            it = icons_.insert(key, picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
        }
        return it->isNull() ? QVariant() : QVariant(*it);
    }

    ListView& list_;
    mutable QHash<QString, QPixmap> icons_;
};
