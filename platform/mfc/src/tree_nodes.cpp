#include "tree_nodes.h"

#include <algorithm>
#include <type_traits>

namespace {

static_assert(std::is_trivially_destructible_v<TreeNode>, "nodes are written over and never destroyed");

std::unique_ptr<std::byte[]> allocatedSlab(std::size_t bytes) {
  return std::unique_ptr<std::byte[]>(new std::byte[bytes]);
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

TreeNodeTable::TreeNodeTable(SlabSource source) : source_(source ? source : allocatedSlab) {}

TreeNodeTable::~TreeNodeTable() = default;

TreeNode* TreeNodeTable::slot(std::size_t index) const {
  return reinterpret_cast<TreeNode*>(nodeSlabs_[index / kSlabNodes].bytes.get()) + index % kSlabNodes;
}

void TreeNodeTable::fillSlab(std::size_t slab) {
  nodeCursor_ = reinterpret_cast<TreeNode*>(nodeSlabs_[slab].bytes.get());
  nodeEnd_ = nodeCursor_ + kSlabNodes;
  fillStart_ = reinterpret_cast<std::uintptr_t>(nodeCursor_);
  fillFirst_ = slab * kSlabNodes;
}

// A node given back by an erase, else the first of the next slab: one kept from an earlier fill,
// or a new one.
TreeNode* TreeNodeTable::freshSlowly() {
  if (!returned_.empty()) {
    TreeNode* node = returned_.back();
    returned_.pop_back();
    return node;
  }
  const std::size_t next = used_ / kSlabNodes;
  if (next == nodeSlabs_.size()) {
    nodeSlabs_.push_back(Slab{source_(kSlabBytes), kSlabBytes});
    const Start start{reinterpret_cast<std::uintptr_t>(nodeSlabs_.back().bytes.get()), next};
    starts_.insert(std::upper_bound(starts_.begin(), starts_.end(), start,
                                    [](const Start& a, const Start& b) { return a.address < b.address; }),
                   start);
  }
  fillSlab(next);
  ++used_;
  if (used_ > written_) written_ = used_;
  return nodeCursor_++;
}

// Addresses are compared as integers: a handle from outside need not point into any slab.
bool TreeNodeTable::onSlab(std::uintptr_t address, std::size_t slab) const {
  const std::uintptr_t offset = address - reinterpret_cast<std::uintptr_t>(nodeSlabs_[slab].bytes.get());
  if (offset >= kSlabNodes * sizeof(TreeNode) || offset % sizeof(TreeNode) != 0) return false;
  return slab * kSlabNodes + offset / sizeof(TreeNode) < written_;
}

// On a slab other than the one being filled: the one found last (the root, a model's item), else
// the slab searched for by address.
bool TreeNodeTable::onAnotherSlab(const TreeNode* node) const {
  const auto address = reinterpret_cast<std::uintptr_t>(node);
  if (lastSlab_ < nodeSlabs_.size() && onSlab(address, lastSlab_)) return true;
  auto after = std::upper_bound(starts_.begin(), starts_.end(), address,
                                [](std::uintptr_t value, const Start& start) { return value < start.address; });
  if (after == starts_.begin()) return false;
  const std::size_t slab = (after - 1)->slab;
  if (!onSlab(address, slab)) return false;
  lastSlab_ = slab;
  return true;
}

void TreeNodeTable::erase(const TreeNode* node) {
  if (!contains(node)) return;
  TreeNode* own = const_cast<TreeNode*>(node);  // one of the table's own nodes, checked above
  own->liveMark = 0;
  const std::size_t bytes = std::strlen(own->text) + 1;
  liveText_ -= bytes;
  deadText_ += bytes;
  returned_.push_back(own);
  --count_;
  if (tooMuchDeadText()) compactTexts();
}

void TreeNodeTable::setText(TreeNode* node, std::string_view text) {
  const std::size_t old = std::strlen(node->text) + 1;
  if (text.size() < old) {
    // Written over in place: the room it leaves is given up.
    auto* room = const_cast<char*>(node->text);
    std::memmove(room, text.data(), text.size());
    room[text.size()] = '\0';
    liveText_ -= old - text.size() - 1;
    deadText_ += old - text.size() - 1;
    return;
  }
  node->text = store(text);
  liveText_ += text.size() + 1 - old;
  deadText_ += old;
  if (tooMuchDeadText()) compactTexts();
}

// Renames and deletions never fill a tree that is never emptied.
bool TreeNodeTable::tooMuchDeadText() const { return deadText_ > std::max(liveText_, 4 * kSlabBytes); }

void TreeNodeTable::clear() {
  ++mark_;
  count_ = 0;
  used_ = 0;
  returned_.clear();
  if (nodeSlabs_.empty()) {
    nodeCursor_ = nodeEnd_ = nullptr;
  } else {
    fillSlab(0);
  }
  textSlab_ = 0;
  textCursor_ = textEnd_ = nullptr;
  liveText_ = 0;
  deadText_ = 0;
}

std::size_t TreeNodeTable::textRoom() const {
  std::size_t bytes = 0;
  for (const Slab& slab : textSlabs_) bytes += slab.size;
  return bytes;
}

// Room for `bytes` at the start of the next slab: one kept from an earlier fill, or a new one put
// there when there is none or it is too small for a text longer than a slab.
char* TreeNodeTable::room(std::size_t bytes) {
  const std::size_t size = std::max(bytes, kSlabBytes);
  if (textSlab_ == textSlabs_.size())
    textSlabs_.push_back(Slab{source_(size), size});
  else if (textSlabs_[textSlab_].size < bytes)
    textSlabs_.insert(textSlabs_.begin() + static_cast<std::ptrdiff_t>(textSlab_), Slab{source_(size), size});
  const Slab& slab = textSlabs_[textSlab_++];
  char* at = reinterpret_cast<char*>(slab.bytes.get());
  textCursor_ = at + bytes;
  textEnd_ = at + slab.size;
  return at;
}

// The live nodes' texts copied into new room, and the old room let go.
void TreeNodeTable::compactTexts() {
  std::vector<Slab> old = std::move(textSlabs_);
  textSlabs_.clear();
  textSlab_ = 0;
  textCursor_ = textEnd_ = nullptr;
  for (std::size_t index = 0; index < used_; ++index) {
    TreeNode* node = slot(index);
    if (node->liveMark == mark_) node->text = store(node->text);
  }
  deadText_ = 0;
}
