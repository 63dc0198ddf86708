#include "platform/controls/list_columns.h"

#include <QHeaderView>

#include "platform/controls/control_errors.h"
#include "platform/controls/list_model.h"
#include "platform/controls/list_table.h"

namespace {
const QString kSource = QStringLiteral("ListView");
constexpr int kDefaultColumnPixels = 96;
} // namespace

void ColumnHeader::SetText(const QString& text)
{
    text_ = text;
    emit list_->model_->headerDataChanged(Qt::Horizontal, index_ - 1, index_ - 1);
}

float ColumnHeader::Width() const
{
    return float(list_->table_->horizontalHeader()->sectionSize(index_ - 1) * list_->container().unitsPerPixelX());
}

void ColumnHeader::SetWidth(float width)
{
    if (width < 0)
        ctlerr::Fail(ctlerr::InvalidPropertyValue, kSource);
    list_->setColumnPixels(index_ - 1, UnitsToPixels(width, list_->container().unitsPerPixelX()));
}

void ColumnHeader::SetAlignment(int alignment)
{
    alignment_ = alignment;
    list_->table_->viewport()->update();
}

ColumnHeader& ColumnHeaders::Add(int index, const QString& key, const QString& text, float width, int alignment)
{
    const int count = Count();
    index = ctlerr::InsertPosition(columns_, index, key, kSource);
    auto column = std::make_unique<ColumnHeader>();
    ColumnHeader& ref = *column;
    column->list_ = &list_;
    column->key_ = key;
    column->text_ = text;
    column->alignment_ = alignment;
    std::vector<int> widths;
    QHeaderView* header = list_.table_->horizontalHeader();
    for (int i = 0; i < count; ++i)
        widths.push_back(header->sectionSize(i));
    const int pixels = width < 0 ? kDefaultColumnPixels : UnitsToPixels(width, list_.container().unitsPerPixelX());
    widths.insert(widths.begin() + (index - 1), pixels);
    list_.model_->reset([&] {
        columns_.insert(columns_.begin() + (index - 1), std::move(column));
        renumber();
    });
    for (size_t i = 0; i < widths.size(); ++i)
        header->resizeSection(int(i), widths[i]);
    return ref;
}

ColumnHeader& ColumnHeaders::operator()(int index) const
{
    return ctlerr::ItemAt(columns_, index, kSource);
}

ColumnHeader& ColumnHeaders::operator()(const QString& key) const
{
    return ctlerr::ItemByKey(columns_, key, kSource);
}

void ColumnHeaders::Remove(int index)
{
    (*this)(index);
    list_.model_->reset([&] {
        columns_.erase(columns_.begin() + (index - 1));
        renumber();
    });
}

void ColumnHeaders::Clear()
{
    list_.model_->reset([&] { columns_.clear(); });
}

void ColumnHeaders::renumber()
{
    for (size_t i = 0; i < columns_.size(); ++i)
        columns_[i]->index_ = int(i + 1);
}
