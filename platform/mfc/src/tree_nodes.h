// The nodes of a tree control, owned and found by handle. A large Explorer tree asks at every
// insert whether the parent is still one of its items, and is built anew after every change:
// one probe into a flat table of handles, rather than a walk through a bucket's chain. The nodes
// live in blocks that are kept when the tree is emptied, so that a rebuild neither frees nor
// allocates them one by one: the next fill takes them again, with their text's room.
#pragma once
#include <cstddef>
#include <memory>
#include <vector>

struct TreeNode;

class TreeNodeTable {
 public:
  TreeNodeTable();
  ~TreeNodeTable();
  TreeNodeTable(const TreeNodeTable&) = delete;
  TreeNodeTable& operator=(const TreeNodeTable&) = delete;

  // A new node, every field at its start value; its address is its handle.
  TreeNode* add();
  // Whether `node` is one of the table's nodes (the handle is only compared, never followed).
  bool contains(const TreeNode* node) const;
  // Gives `node` back when it is one of the table's nodes.
  void erase(const TreeNode* node);
  // Gives every node back at once; the nodes and the room stay for the next fill.
  void clear();
  std::size_t size() const { return count_; }

 private:
  std::size_t home(const TreeNode* node) const;
  std::size_t slotOf(const TreeNode* node) const;  // the node's slot, or the empty slot that ends its probe
  void grow();
  TreeNode* fresh();

  std::vector<TreeNode*> slots_;  // a power of two in size, at most half full; null is empty
  std::size_t count_ = 0;
  std::vector<std::unique_ptr<TreeNode[]>> blocks_;  // every node ever made; addresses never move
  std::size_t used_ = 0;                             // nodes handed out from the blocks since the last clear
  std::vector<TreeNode*> returned_;                  // erased nodes of the blocks' used part
};
