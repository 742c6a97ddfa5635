#include "tree_nodes.h"

#include <algorithm>
#include <cstdint>
#include <functional>

#include "window_state.h"

namespace {
constexpr std::size_t kBlockNodes = 512;

// A node taken again: its fields back at their start, its text's room kept.
void reset(TreeNode& node) {
  node.text.clear();
  node.image = node.selectedImage = 0;
  node.data = 0;
  node.parent = node.previous = node.next = nullptr;
  node.children = {};
  node.expanded = false;
}
}  // namespace

void linkTreeNode(TreeSiblings& siblings, TreeNode* node, TreeNode* before) {
  TreeNode* after = before ? before->previous : siblings.last;
  node->previous = after;
  node->next = before;
  (after ? after->next : siblings.first) = node;
  (before ? before->previous : siblings.last) = node;
}

void unlinkTreeNode(TreeSiblings& siblings, TreeNode* node) {
  (node->previous ? node->previous->next : siblings.first) = node->next;
  (node->next ? node->next->previous : siblings.last) = node->previous;
  node->previous = node->next = nullptr;
}

TreeNodeTable::TreeNodeTable() = default;
TreeNodeTable::~TreeNodeTable() = default;

TreeNode* TreeNodeTable::fresh() {
  if (!returned_.empty()) {
    TreeNode* node = returned_.back();
    returned_.pop_back();
    return node;
  }
  if (used_ == blocks_.size() * kBlockNodes) {
    blocks_.push_back(std::make_unique<TreeNode[]>(kBlockNodes));
    const TreeNode* start = blocks_.back().get();
    starts_.insert(std::upper_bound(starts_.begin(), starts_.end(), start, std::less<const TreeNode*>()), start);
  }
  TreeNode* node = &blocks_[used_ / kBlockNodes][used_ % kBlockNodes];
  ++used_;
  return node;
}

TreeNode* TreeNodeTable::add() {
  TreeNode* node = fresh();
  reset(*node);
  node->liveMark = mark_;
  ++count_;
  return node;
}

// Addresses are compared as integers: a handle from outside need not point into any block.
bool TreeNodeTable::onANode(const TreeNode* node) const {
  const auto address = reinterpret_cast<std::uintptr_t>(node);
  auto after = std::upper_bound(
      starts_.begin(), starts_.end(), address,
      [](std::uintptr_t value, const TreeNode* start) { return value < reinterpret_cast<std::uintptr_t>(start); });
  if (after == starts_.begin()) return false;
  const auto start = reinterpret_cast<std::uintptr_t>(*(after - 1));
  const std::uintptr_t offset = address - start;
  return offset < kBlockNodes * sizeof(TreeNode) && offset % sizeof(TreeNode) == 0;
}

bool TreeNodeTable::contains(const TreeNode* node) const {
  return node && count_ != 0 && onANode(node) && node->liveMark == mark_;
}

void TreeNodeTable::erase(const TreeNode* node) {
  if (!contains(node)) return;
  TreeNode* own = const_cast<TreeNode*>(node);  // one of the table's own nodes, checked above
  own->liveMark = 0;
  returned_.push_back(own);
  --count_;
}

void TreeNodeTable::clear() {
  ++mark_;
  count_ = 0;
  used_ = 0;
  returned_.clear();
}
