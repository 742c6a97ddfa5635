/*
 * Builds mesh elements from node pointers and answers their face nodes, for triangles (shell, 3 or
 * 6 nodes) and tetrahedra (solid, 4 or 10 nodes). Create refuses any node count that does not
 * match the type and order, so FaceNode's table lookups stay within the stored nodes. Nodes draw
 * serials from one process-wide counter. Element properties are read and written by number. A
 * fixed table lists the element kinds the analysis accepts.
 */
#include "fea/CaeElem.h"

#include <atomic>

namespace {

// Tetrahedron faces: corners then mid-edge nodes, in the solver's node numbering.
constexpr int kTetFaces[4][6] = {
    {0, 1, 2, 4, 5, 6},
    {0, 3, 1, 7, 8, 4},
    {1, 3, 2, 8, 9, 5},
    {2, 3, 0, 9, 7, 6},
};

constexpr int kTriFace[6] = {0, 1, 2, 3, 4, 5};

// Any type other than solid is counted as a shell triangle.
int ExpectedNodes(CaeElemType type, CaeElemOrder order) {
  const bool linear = order == CaeElemLinear;
  if (type == CaeElemSolid) return linear ? 4 : 10;
  return linear ? 3 : 6;
}

}  // namespace

std::uint64_t CaeNode::NextSerial() {
  // Starts at 1, so no node's serial equals the 0 that AttFlbc records for a null node. Relaxed
  // ordering is enough because only distinct values are needed.
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

int CaeNode::CompareId(const CaeNode* a, const CaeNode* b) {
  return a->Id() < b->Id() ? -1 : (a->Id() > b->Id() ? 1 : 0);
}

CaeElem::CaeElem(CaeNode* const* nodes, int count, CaeElemType type, CaeElemShape shape, CaeElemOrder order, long id)
    : nodes_(nodes, nodes + count), type_(type), shape_(shape), order_(order), id_(id) {}

CaeElem* CaeElem::Create(CaeNode* const* nodes, int count, CaeElemType type, CaeElemShape shape, CaeElemOrder order,
                         long id) {
  // Only triangular shapes are built. The node pointers are copied, so the caller keeps its own
  // array.
  if (!nodes || count < 1 || count > kMaxNodes || shape != CaeShapeTri) return nullptr;
  if (order != CaeElemLinear && order != CaeElemQuadratic) return nullptr;
  // Example: a quadratic solid needs exactly 10 nodes. Passing 4 is refused here rather than
  // letting FaceNode index past the stored nodes later.
  if (count != ExpectedNodes(type, order)) return nullptr;
  for (int i = 0; i < count; ++i)
    if (!nodes[i]) return nullptr;
  return new CaeElem(nodes, count, type, shape, order, id);
}

int CaeElem::NumFaces() const { return type_ == CaeElemSolid ? 4 : 1; }

int CaeElem::NumFaceNodes() const { return order_ == CaeElemLinear ? 3 : 6; }

CaeNode* CaeElem::FaceNode(int face, int k) const {
  if (face < 0 || face >= NumFaces() || k < 0 || k >= NumFaceNodes()) return nullptr;
  // Example: a quadratic solid's face 1 at k = 4 gives node 8, a mid-edge node. A shell's single
  // face is its own nodes in order.
  const int index = type_ == CaeElemSolid ? kTetFaces[face][k] : kTriFace[k];
  return nodes_[index];
}

int CaeElemProp::SetPropValue(int number, double value) {
  switch (number) {
    case kThickness: thickness_ = value; return 1;
    // Orders are stored truncated to int, so 2.7 reads back as 2.
    case kPStartOrder: pStartOrder_ = static_cast<int>(value); return 1;
    case kPMaxOrder: pMaxOrder_ = static_cast<int>(value); return 1;
    case kPTolerance: pTolerance_ = value; return 1;
    // An unknown number changes nothing and answers 0.
    default: return 0;
  }
}

double CaeElemProp::GetPropValue(int number) const {
  switch (number) {
    case kThickness: return thickness_;
    case kPStartOrder: return pStartOrder_;
    case kPMaxOrder: return pMaxOrder_;
    case kPTolerance: return pTolerance_;
    default: return 0.0;
  }
}

namespace {

// Linear and quadratic triangular elements, solid and shell; no p-elements.
constexpr AnlElemDesc kElementDescriptors[] = {
    {CaeElemLinear, CaeShapeTri, CaeElemSolid, 0},
    {CaeElemQuadratic, CaeShapeTri, CaeElemSolid, 0},
    {CaeElemLinear, CaeShapeTri, CaeElemShell, 0},
    {CaeElemQuadratic, CaeShapeTri, CaeElemShell, 0},
};

}  // namespace

const AnlElemDesc* AnlElemDescTable::Find(int order, int shape, int type, int pElement) const {
  for (const AnlElemDesc& d : kElementDescriptors)
    if (d.order == order && d.shape == shape && d.type == type && (d.pElement != 0) == (pElement != 0)) return &d;
  return nullptr;
}
