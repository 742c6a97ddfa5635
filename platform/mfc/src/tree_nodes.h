// The nodes of a tree control, owned and found by handle. A large Explorer tree asks at every
// insert whether the parent is still one of its items, and is built anew after every change. A
// handle is one of the table's nodes when its address lies on a node of one of the table's slabs,
// that node was handed out by this table, and it carries the mark of the current fill: a look at
// the slab being filled or the one found last, else a search among the few slabs, rather than a
// probe into a table of every handle, which a large tree made too big for the processor's cache.
//
// Nodes and their texts live in slabs (a text longer than a slab gets one of its own), taken as
// the allocator gives them: a node is written whole when it is handed out, and a slot never handed
// out is never read. The nodes are small: a large tree is as many pages as its items take.
// Emptying the tree keeps the slabs, so that a rebuild neither frees nor allocates: the next fill
// writes over them, and emptying only starts a new mark.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "mfc/wintypes.h"

struct TreeNode;

// An item's children, or the tree's top items, linked through the items themselves: adding an
// item first, last or after a sibling allocates nothing, and a sibling is one step away.
struct TreeSiblings {
  TreeNode* first = nullptr;
  TreeNode* last = nullptr;
};

// An item. Its text lives in the table's text room (TreeNodeTable::setText gives it a new one); a
// large tree is as many pages as its items take, so the node is kept small.
struct TreeNode {
  const char* text = "";  // zero-terminated
  int image = 0;
  int selectedImage = 0;
  DWORD_PTR data = 0;
  TreeNode* parent = nullptr;
  TreeNode* previous = nullptr;  // the siblings on either side
  TreeNode* next = nullptr;
  TreeSiblings children;
  std::uint64_t liveMark : 63 = 0;  // the table's current fill while the node is one of its items; 0 once given back
  std::uint64_t expanded : 1 = 0;
};

// Links `node` into `siblings` before `before` (at the end when it is null).
void linkTreeNode(TreeSiblings& siblings, TreeNode* node, TreeNode* before);
// Takes `node` out of `siblings`.
void unlinkTreeNode(TreeSiblings& siblings, TreeNode* node);

class TreeNodeTable {
 public:
  static constexpr std::size_t kSlabBytes = 64 * 1024;
  static constexpr std::size_t kSlabNodes = kSlabBytes / sizeof(TreeNode);

  struct Slab {
    std::unique_ptr<std::byte[]> bytes;
    std::size_t size = 0;  // kSlabBytes, or more for a text that needs more
  };

  // Where slabs come from: the allocator, or memory of known content (tests).
  using SlabSource = std::unique_ptr<std::byte[]> (*)(std::size_t bytes);

  explicit TreeNodeTable(SlabSource source = nullptr);
  ~TreeNodeTable();
  TreeNodeTable(const TreeNodeTable&) = delete;
  TreeNodeTable& operator=(const TreeNodeTable&) = delete;

  // A new node holding a copy of `text`, every other field at its start value; its address is
  // its handle.
  TreeNode* add(std::string_view text) {
    const char* stored = store(text);
    TreeNode* node = new (fresh()) TreeNode{};
    node->text = stored;
    node->liveMark = mark_;
    liveText_ += text.size() + 1;
    ++count_;
    return node;
  }
  // Whether `node` is one of the table's nodes (the handle is followed only once it is known to
  // lie on a node this table wrote).
  bool contains(const TreeNode* node) const {
    if (!node || count_ == 0) return false;
    // Most handles asked about are parents just made, on the slab being filled.
    const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(node) - fillStart_;
    const bool onFilling = offset < kSlabNodes * sizeof(TreeNode) && offset % sizeof(TreeNode) == 0 &&
                           fillFirst_ + offset / sizeof(TreeNode) < written_;
    return (onFilling || onAnotherSlab(node)) && node->liveMark == mark_;
  }
  // Gives `node` back when it is one of the table's nodes.
  void erase(const TreeNode* node);
  // Gives one of the table's nodes a copy of `text`.
  void setText(TreeNode* node, std::string_view text);
  // Gives every node back at once; the slabs stay for the next fill.
  void clear();
  std::size_t size() const { return count_; }

  // The bytes of text room the table holds; what renames and deletions left behind is taken back
  // once it outgrows what the live items hold.
  std::size_t textRoom() const;

 private:
  struct Start {
    std::uintptr_t address;
    std::size_t slab;  // index into nodeSlabs_
  };

  TreeNode* fresh() {
    if (returned_.empty() && nodeCursor_ != nodeEnd_) {
      ++used_;
      if (used_ > written_) written_ = used_;
      return nodeCursor_++;
    }
    return freshSlowly();
  }
  const char* store(std::string_view text) {
    char* at = textCursor_;
    if (text.size() < static_cast<std::size_t>(textEnd_ - textCursor_))
      textCursor_ += text.size() + 1;
    else
      at = room(text.size() + 1);
    std::memcpy(at, text.data(), text.size());
    at[text.size()] = '\0';
    return at;
  }

  TreeNode* freshSlowly();
  TreeNode* slot(std::size_t index) const;
  void fillSlab(std::size_t slab);
  bool onAnotherSlab(const TreeNode* node) const;
  bool onSlab(std::uintptr_t address, std::size_t slab) const;
  char* room(std::size_t bytes);
  bool tooMuchDeadText() const;
  void compactTexts();

  SlabSource source_;
  std::uint64_t mark_ = 1;  // the current fill's mark; a new one at every clear
  std::size_t count_ = 0;
  std::vector<Slab> nodeSlabs_;       // addresses never move while the table lives
  std::vector<Start> starts_;         // the node slabs' first bytes, in address order
  std::size_t used_ = 0;              // nodes handed out in slab order since the last clear
  std::size_t written_ = 0;           // nodes handed out in slab order ever: the slots that hold a node
  std::vector<TreeNode*> returned_;   // erased nodes of the used part
  mutable std::size_t lastSlab_ = 0;  // the slab the last search found
  // The slab being filled: its first byte, the index of its first node, and the nodes left in it.
  std::uintptr_t fillStart_ = 0;
  std::size_t fillFirst_ = 0;
  TreeNode* nodeCursor_ = nullptr;
  TreeNode* nodeEnd_ = nullptr;

  std::vector<Slab> textSlabs_;
  std::size_t textSlab_ = 0;  // the slabs before it hold this fill's texts; the last of them takes the next
  char* textCursor_ = nullptr;
  char* textEnd_ = nullptr;
  std::size_t liveText_ = 0;  // bytes of the live nodes' texts
  std::size_t deadText_ = 0;  // bytes of texts given up since the last clear
};
