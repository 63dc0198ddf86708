#include "platform/controls/list_item.h"

#include "platform/controls/control_errors.h"
#include "platform/controls/list_model.h"
#include "platform/controls/list_table.h"

namespace {
const QString kSource = QStringLiteral("ListView");
} // namespace

const QString& ListItem::Text() const
{
    return list_->items_.text(text_);
}

void ListItem::SetText(const QString& text)
{
    text_ = list_->items_.textNumber(text);
    list_->rowChanged(*this);
}

QString ListItem::SubItems(int index) const
{
    if (index < 1 || index >= qMax(1, list_->columns_.Count()))
        ctlerr::Fail(ctlerr::InvalidPropertyValue, kSource);
    return index <= sub_.size() ? list_->items_.text(sub_[index - 1]) : QString();
}

void ListItem::SetSubItems(int index, const QString& text)
{
    if (index < 1 || index >= qMax(1, list_->columns_.Count()))
        ctlerr::Fail(ctlerr::InvalidPropertyValue, kSource);
    if (sub_.size() < index) {
        // Room for every column at once, not grown column by column.
        sub_.reserve(qMax(index, list_->columns_.Count() - 1));
        while (sub_.size() < index)
            sub_.append(0);
    }
    sub_[index - 1] = list_->items_.textNumber(text);
    list_->rowChanged(*this);
}

const Variant& ListItem::SmallIcon() const
{
    return list_->items_.icon(smallIcon_);
}

void ListItem::SetSmallIcon(const Variant& icon)
{
    smallIcon_ = list_->items_.iconNumber(icon);
    list_->rowChanged(*this);
}

const Variant& ListItem::Icon() const
{
    return list_->items_.icon(icon_);
}

void ListItem::SetIcon(const Variant& icon)
{
    icon_ = list_->items_.iconNumber(icon);
}

bool ListItem::Selected() const
{
    list_->flush();
    return list_->table_->selectionModel()->isRowSelected(index_ - 1, {});
}

void ListItem::SetSelected(bool selected)
{
    list_->flush();
    QItemSelectionModel* sel = list_->table_->selectionModel();
    const QModelIndex index = list_->model_->index(index_ - 1, 0);
    if (selected)
        sel->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        sel->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

void ListItem::EnsureVisible()
{
    list_->flush();
    list_->table_->scrollTo(list_->model_->index(index_ - 1, 0));
}
