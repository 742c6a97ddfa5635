// The nodes of a tree control, owned and found by handle. A large Explorer tree asks at every
// insert whether the parent is still one of its items, and is built anew after every change. A
// handle is one of the table's nodes when its address lies on a node of one of the table's blocks
// and that node carries the mark of the current fill: a search among the few blocks and one look
// at a node just used, rather than a probe into a table of every handle, which a large tree made
// too big for the processor's cache. The blocks are kept when the tree is emptied, so that a
// rebuild neither frees nor allocates nodes one by one: the next fill takes them again, with their
// text's room, and emptying the tree only starts a new mark.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct TreeNode;
struct TreeSiblings;

// Links `node` into `siblings` before `before` (at the end when it is null).
void linkTreeNode(TreeSiblings& siblings, TreeNode* node, TreeNode* before);
// Takes `node` out of `siblings`.
void unlinkTreeNode(TreeSiblings& siblings, TreeNode* node);

class TreeNodeTable {
 public:
  TreeNodeTable();
  ~TreeNodeTable();
  TreeNodeTable(const TreeNodeTable&) = delete;
  TreeNodeTable& operator=(const TreeNodeTable&) = delete;

  // A new node, every field at its start value; its address is its handle.
  TreeNode* add();
  // Whether `node` is one of the table's nodes (the handle is followed only once it is known to
  // lie on a node of the table's blocks).
  bool contains(const TreeNode* node) const;
  // Gives `node` back when it is one of the table's nodes.
  void erase(const TreeNode* node);
  // Gives every node back at once; the nodes and the room stay for the next fill.
  void clear();
  std::size_t size() const { return count_; }

 private:
  TreeNode* fresh();
  bool onANode(const TreeNode* node) const;

  std::uint64_t mark_ = 1;  // the current fill's mark; a new one at every clear
  std::size_t count_ = 0;
  std::vector<std::unique_ptr<TreeNode[]>> blocks_;  // every node ever made; addresses never move
  std::vector<const TreeNode*> starts_;              // the blocks' first nodes, in address order
  std::size_t used_ = 0;                             // nodes handed out from the blocks since the last clear
  std::vector<TreeNode*> returned_;                  // erased nodes of the blocks' used part
};
