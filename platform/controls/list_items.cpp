#include "platform/controls/list_items.h"

#include <QTimer>

#include "platform/controls/control_errors.h"
#include "platform/controls/list_model.h"
#include "platform/controls/list_table.h"

namespace {
const QString kSource = QStringLiteral("ListView");
} // namespace

ListItem& ListItems::Add(int index, const QString& key, const QString& text, const Variant& icon, const Variant& smallIcon)
{
    const int count = Count();
    if (index < 0 || index > count + 1)
        ctlerr::Fail(ctlerr::IndexOutOfBounds, kSource);
    ctlerr::CheckKey(key, kSource);
    const uint32_t keyHash = key.isEmpty() ? 0 : byKey_.hashOf(key);
    if (!key.isEmpty() && byKey_.find(key, keyHash))
        ctlerr::Fail(ctlerr::KeyNotUnique, kSource);
    auto item = std::make_unique<ListItem>();
    ListItem& ref = *item;
    item->list_ = &list_;
    item->key_ = key;
    item->text_ = textNumber(text);
    item->icon_ = iconNumber(icon);
    item->smallIcon_ = iconNumber(smallIcon);
    if (!key.isEmpty())
        byKey_.insert(keyHash, &ref);

    int pos = index == 0 ? count : index - 1;
    if (list_.sorted_)
        pos = list_.sortedPosition(ref);
    if (pos == count && !list_.sorted_) {
        items_.push_back(std::move(item));
        ref.index_ = count + 1;
        // Announced to the view later, together with the rows that follow.
        if (list_.model_->committed == count)
            QTimer::singleShot(0, list_.table_, [l = &list_] { l->flush(); });
        return ref;
    }
    list_.flush();
    items_.insert(items_.begin() + pos, std::move(item));
    renumber(pos);
    list_.model_->insertAt(pos);
    return ref;
}

ListItem& ListItems::operator()(int index) const
{
    if (index < 1 || index > Count())
        ctlerr::Fail(ctlerr::IndexOutOfBounds, kSource);
    return *items_[size_t(index - 1)];
}

ListItem& ListItems::operator()(const QString& key) const
{
    ListItem* item = Find(key);
    if (!item)
        ctlerr::Fail(ctlerr::ElementNotFound, kSource);
    return *item;
}

ListItem& ListItems::Item(const Variant& indexOrKey) const
{
    if (indexOrKey.isText())
        return (*this)(indexOrKey.toString());
    return (*this)(int(indexOrKey.toLong()));
}

ListItem* ListItems::Find(const QString& key) const
{
    return key.isEmpty() ? nullptr : byKey_.find(key, byKey_.hashOf(key));
}

void ListItems::Remove(int index)
{
    ListItem& item = (*this)(index);
    list_.flush();
    list_.model_->beginRemove(index - 1);
    if (!item.key_.isEmpty())
        byKey_.remove(item.key_, byKey_.hashOf(item.key_));
    items_.erase(items_.begin() + (index - 1));
    renumber(index - 1);
    list_.model_->endRemove();
}

void ListItems::Remove(const QString& key)
{
    Remove((*this)(key).Index());
}

void ListItems::Clear()
{
    list_.model_->reset([&] {
        byKey_.clear();
        items_.clear();
        clearTexts();
    });
}

void ListItems::Reserve(int rows)
{
    if (rows <= Count())
        return;
    items_.reserve(size_t(rows));
    byKey_.reserve(size_t(rows));
}

uint32_t ListItems::textNumber(const QString& text)
{
    if (text.isEmpty())
        return 0;
    const uint32_t hash = textNumbers_.hashOf(text);
    if (const uint32_t known = textNumbers_.find(text, hash))
        return known;
    const uint32_t number = uint32_t(texts_.size());
    texts_.push_back(text);
    textNumbers_.insert(hash, number);
    return number;
}

void ListItems::clearTexts()
{
    texts_.resize(1);
    textNumbers_.clear();
    icons_.resize(1);
    recentIcons_.fill(0);
}

uint32_t ListItems::iconNumber(const Variant& icon)
{
    if (icon.isEmpty())
        return 0;
    for (const uint32_t n : recentIcons_)
        if (n && icons_[n] == icon)
            return n;
    const uint32_t number = uint32_t(icons_.size());
    icons_.push_back(icon);
    recentIcons_[nextRecent_] = number;
    nextRecent_ = (nextRecent_ + 1) % recentIcons_.size();
    return number;
}

void ListItems::renumber(int from)
{
    for (size_t i = size_t(qMax(0, from)); i < items_.size(); ++i)
        items_[i]->index_ = int(i + 1);
}
