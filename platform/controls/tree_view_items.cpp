// The tree view's items: insertion at a place among siblings, the sibling and child
// relations, deletion of a subtree, and the rows that show.
//
// TVI_SORT puts an item before the first sibling whose text sorts after its own, by the
// runtime's one case-insensitive order (each unit lower-cased, as _wcsicmp compares, then the
// shorter first), so equal texts stay in the order they came. While the siblings are known to
// be in that order the place is found by binary search.
#include <algorithm>

#include "platform/controls/tree_view.h"
#include "platform/crt/fold_case.h"

namespace ce::tree {

namespace {

bool SortsAfter(const Item* a, const std::u16string& text) {
    return CompareNoCase(a->text, text) > 0;
}

}  // namespace

ItemModel::ItemModel() = default;

Item* ItemModel::Find(HTREEITEM handle) const {
    if (!handle || handle == TVI_ROOT) return nullptr;
    auto it = items_.find(handle.value);
    return it == items_.end() ? nullptr : it->second.get();
}

Item* ItemModel::ParentFor(HTREEITEM handle, bool* ok) const {
    *ok = true;
    if (!handle || handle == TVI_ROOT) return nullptr;
    Item* item = Find(handle);
    *ok = item != nullptr;
    return item;
}

const Siblings& ItemModel::SiblingsOf(const Item* item) const {
    return OwnerOf(item)->children;
}

size_t ItemModel::IndexOf(const Item* item) const {
    return static_cast<size_t>(item->slot - OwnerOf(item)->base);
}

void ItemModel::Place(Item* owner, size_t at, Item* item) {
    Siblings& siblings = owner->children;
    size_t n = siblings.size();
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), item);
    if (at < n - at) {
        --owner->base;  // those before it move one down
        for (size_t i = 0; i <= at; ++i) siblings[i]->slot = owner->base + static_cast<int64_t>(i);
    } else {
        for (size_t i = at; i <= n; ++i) siblings[i]->slot = owner->base + static_cast<int64_t>(i);
    }
}

void ItemModel::Unplace(Item* owner, size_t at) {
    Siblings& siblings = owner->children;
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(at));
    size_t n = siblings.size();
    if (at < n - at) {
        ++owner->base;  // those before it move one up
        for (size_t i = 0; i < at; ++i) siblings[i]->slot = owner->base + static_cast<int64_t>(i);
    } else {
        for (size_t i = at; i < n; ++i) siblings[i]->slot = owner->base + static_cast<int64_t>(i);
    }
}

Item* ItemModel::Insert(Item* parent, HTREEITEM after, std::u16string text) {
    Item* owner = parent ? parent : &root_;
    const Siblings& siblings = owner->children;
    size_t at = siblings.size();
    bool sorted = false;
    if (after == TVI_FIRST) {
        at = 0;
    } else if (after == TVI_SORT) {
        sorted = true;
        if (owner->childrenSorted) {
            at = static_cast<size_t>(
                std::upper_bound(siblings.begin(), siblings.end(), text,
                                 [](const std::u16string& t, const Item* s) { return SortsAfter(s, t); }) -
                siblings.begin());
        } else {
            at = 0;
            while (at < siblings.size() && !SortsAfter(siblings[at], text)) ++at;
        }
    } else if (after == TVI_LAST || !after) {
        at = siblings.size();
    } else {
        Item* sibling = Find(after);
        if (!sibling || sibling->parent != parent) return nullptr;
        at = IndexOf(sibling) + 1;
    }
    auto item = std::make_unique<Item>();
    item->handle = next_++;
    item->parent = parent;
    item->text = std::move(text);
    Item* raw = item.get();
    items_.emplace(raw->handle, std::move(item));
    Place(owner, at, raw);
    if (!sorted) TextChanged(raw);
    rowsDirty_ = true;
    return raw;
}

void ItemModel::TextChanged(Item* item) {
    Item* owner = OwnerOf(item);
    if (!owner->childrenSorted) return;
    const Siblings& siblings = owner->children;
    size_t i = IndexOf(item);
    if (i > 0 && CompareNoCase(siblings[i - 1]->text, item->text) > 0) owner->childrenSorted = false;
    if (i + 1 < siblings.size() && CompareNoCase(item->text, siblings[i + 1]->text) > 0)
        owner->childrenSorted = false;
}

std::vector<Item*> ItemModel::Subtree(Item* item) const {
    std::vector<Item*> out;
    // Children before parents, each level in sibling order.
    struct Frame {
        Item* item;
        size_t next;
    };
    std::vector<Frame> stack{{item, 0}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next < f.item->children.size()) {
            Item* child = f.item->children[f.next++];
            stack.push_back({child, 0});
        } else {
            out.push_back(f.item);
            stack.pop_back();
        }
    }
    return out;
}

void ItemModel::Erase(Item* item) {
    Item* owner = OwnerOf(item);
    Unplace(owner, IndexOf(item));
    if (owner->children.empty()) owner->childrenSorted = true;
    for (Item* row : rows_) row->row = -1;  // while every row is still there
    rows_.clear();
    for (Item* gone : Subtree(item)) items_.erase(gone->handle);
    rowsDirty_ = true;
}

Item* ItemModel::Next(const Item* item) const {
    const auto& siblings = SiblingsOf(item);
    size_t i = IndexOf(item);
    return i + 1 < siblings.size() ? siblings[i + 1] : nullptr;
}

Item* ItemModel::Previous(const Item* item) const {
    size_t i = IndexOf(item);
    return i > 0 ? SiblingsOf(item)[i - 1] : nullptr;
}

Item* ItemModel::FirstChild(const Item* item) const {
    const auto& children = item ? item->children : root_.children;
    return children.empty() ? nullptr : children.front();
}

int ItemModel::Level(const Item& item) {
    int level = 0;
    for (const Item* p = item.parent; p; p = p->parent) ++level;
    return level;
}

bool ItemModel::IsWithin(const Item* item, const Item* ancestor) {
    for (const Item* p = item; p; p = p->parent)
        if (p == ancestor) return true;
    return false;
}

int ItemModel::RowOf(const Item* item) {
    Rows();
    return item ? item->row : -1;
}

const std::vector<Item*>& ItemModel::Rows() {
    if (!rowsDirty_) return rows_;
    for (Item* row : rows_) row->row = -1;
    rows_.clear();
    // Depth first, an item's children after it while it is expanded.
    std::vector<std::pair<const Siblings*, size_t>> stack{{&root_.children, 0}};
    while (!stack.empty()) {
        auto& [list, next] = stack.back();
        if (next >= list->size()) {
            stack.pop_back();
            continue;
        }
        Item* item = (*list)[next++];
        item->row = static_cast<int>(rows_.size());
        rows_.push_back(item);
        if (Expanded(*item) && !item->children.empty()) stack.push_back({&item->children, 0});
    }
    rowsDirty_ = false;
    return rows_;
}

}  // namespace ce::tree
