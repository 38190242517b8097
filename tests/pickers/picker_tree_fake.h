// A picker tree for the tests: the nodes that program search and the catalogue insert, kept in
// the calls' own terms, installed in place of the tree-view calls for one test.
#pragma once

#include <windows.h>

#include <wchar.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pickers/picker_tree.h"

namespace pickers_test {

struct FakeNode {
    HTREEITEM parent;
    std::u16string text;
    int image;
    BOOL hasChildren;
    NodePosition position;
    bool unreadable = false;
};

class FakeTree;
inline FakeTree*& CurrentFakeTree();

class FakeTree {
public:
    FakeTree();
    ~FakeTree();
    FakeTree(const FakeTree&) = delete;
    FakeTree& operator=(const FakeTree&) = delete;

    static HWND Window() { return HWND(0x4242u); }
    // A node made by the test itself (the root "\" or an applet library node).
    HTREEITEM Add(HTREEITEM parent, const std::u16string& text);
    // The children of `parent` in the tree's order: sorted ones by text without case, last ones
    // after them as inserted.
    std::vector<std::u16string> Children(HTREEITEM parent) const;
    const FakeNode& Node(HTREEITEM item) const { return nodes_.at(item.value - 1); }
    FakeNode& Node(HTREEITEM item) { return nodes_.at(item.value - 1); }
    HTREEITEM Child(HTREEITEM parent, const std::u16string& text) const;
    size_t Size() const { return nodes_.size(); }
    HWND lastWindow = HWND();

private:
    static HTREEITEM Insert(HWND tree, HTREEITEM parent, NodePosition position, const WCHAR* text, int image,
                            BOOL hasChildren);
    static BOOL ReadText(HWND tree, HTREEITEM node, WCHAR* text, int units);
    static HTREEITEM Parent(HWND tree, HTREEITEM node);

    std::vector<FakeNode> nodes_;
    PickerTreeCalls saved_;
};


inline FakeTree*& CurrentFakeTree() {
    static FakeTree* tree = nullptr;
    return tree;
}

namespace fake_detail {

inline std::u16string Folded(std::u16string text) {
    for (auto& c : text) c = static_cast<char16_t>(towlower(c));
    return text;
}
}  // namespace fake_detail

inline FakeTree::FakeTree() : saved_(pickerTree) {
    CurrentFakeTree() = this;
    pickerTree = {Insert, ReadText, Parent};
}

inline FakeTree::~FakeTree() {
    pickerTree = saved_;
    CurrentFakeTree() = nullptr;
}

inline HTREEITEM FakeTree::Add(HTREEITEM parent, const std::u16string& text) {
    return Insert(Window(), parent, NODE_SORTED, text.c_str(), NODE_IMAGE_COLLAPSED, TRUE);
}

inline HTREEITEM FakeTree::Insert(HWND tree, HTREEITEM parent, NodePosition position, const WCHAR* text, int image,
                           BOOL hasChildren) {
    CurrentFakeTree()->lastWindow = tree;
    CurrentFakeTree()->nodes_.push_back({parent, text, image, hasChildren, position});
    return HTREEITEM(static_cast<uint32_t>(CurrentFakeTree()->nodes_.size()));
}

inline BOOL FakeTree::ReadText(HWND, HTREEITEM node, WCHAR* text, int units) {
    if (!node || node.value > CurrentFakeTree()->nodes_.size()) return FALSE;
    const FakeNode& n = CurrentFakeTree()->Node(node);
    if (n.unreadable) return FALSE;
    const size_t count = std::min(n.text.size(), static_cast<size_t>(units - 1));
    std::copy_n(n.text.data(), count, text);
    text[count] = 0;
    return TRUE;
}

inline HTREEITEM FakeTree::Parent(HWND, HTREEITEM node) {
    if (!node || node.value > CurrentFakeTree()->nodes_.size()) return HTREEITEM();
    return CurrentFakeTree()->Node(node).parent;
}

inline std::vector<std::u16string> FakeTree::Children(HTREEITEM parent) const {
    std::vector<std::u16string> sorted, last;
    for (const auto& n : nodes_)
        if (n.parent == parent) (n.position == NODE_SORTED ? sorted : last).push_back(n.text);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return fake_detail::Folded(a) < fake_detail::Folded(b); });
    sorted.insert(sorted.end(), last.begin(), last.end());
    return sorted;
}

inline HTREEITEM FakeTree::Child(HTREEITEM parent, const std::u16string& text) const {
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].parent == parent && nodes_[i].text == text) return HTREEITEM(static_cast<uint32_t>(i + 1));
    return HTREEITEM();
}

}  // namespace pickers_test
