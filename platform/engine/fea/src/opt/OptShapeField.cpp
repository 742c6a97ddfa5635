/*
 * Writes one text file holding the nodes and tetrahedral or triangular elements of one or more
 * meshes, plus each node's displacement from its mesh position to a carried position. Node,
 * element and displacement records are gathered into three strings part by part. They are then
 * joined after header lines giving the node and element counts, and the text is written
 * atomically. A size mismatch, a non-finite value or any other element shape refuses the whole
 * write before anything reaches disk. A node id shared by several parts is written once, from the
 * first part that lists it.
 */
#include "fea/OptShapeField.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "amg/CaeList.h"
#include "amg/CaeUnit.h"
#include "fea/AmgMesh.h"
#include "fea/CaeElem.h"
#include "kestrum/atomic_file.h"

namespace {

// The results file's element types: linear and quadratic tetrahedra and triangles.
int FileElementType(const CaeElem& element) {
  // The node count picks the code, with solidity deciding the 4- and 6-node cases; a 4-node
  // non-solid or 6-node solid element gives 0, which the caller refuses.
  switch (element.NumNodes()) {
    case 4: return element.Type() == CaeElemSolid ? 3 : 0;
    case 10: return 6;
    case 3: return 7;
    case 6: return element.Type() == CaeElemSolid ? 0 : 8;
    default: return 0;
  }
}

// The unit system is built once and reused for every converted length.
double Metres(double native) {
  static const CaeUnitSystem si;
  return CaeUnit::Convert(CaeUtLength, native, nullptr, &si);
}

// Appends one fixed-width record: the id in 10 columns, then three values converted to metres in
// 12 columns each.
void Vector(std::string& out, long id, const CaeVector& v) {
  char line[64];
  std::snprintf(line, sizeof line, " -1%10ld%12.5E%12.5E%12.5E\n", id, Metres(v[0]), Metres(v[1]), Metres(v[2]));
  out += line;
}

kestrum::Problem Refused(const std::string& why) { return kestrum::Problem{"the model-shape field: " + why, {}, 0}; }

}  // namespace

kestrum::Status OptWriteShapeField(const std::filesystem::path& file, const std::vector<OptShapeFieldPart>& parts) {
  if (parts.empty()) return Refused("there is no mesh");
  std::string nodes, elements, vectors;
  std::set<long> written;
  long elementCount = 0;
  for (const OptShapeFieldPart& part : parts) {
    // Carried positions are matched to nodes by their place in the mesh's node list, so there must
    // be exactly one per node.
    if (!part.mesh || part.carried.size() != static_cast<std::size_t>(part.mesh->NumNodes()))
      return Refused("the carried positions do not match the mesh");
    CaeList<CaeNode> list;
    part.mesh->Nodes(list);
    std::size_t i = 0;
    for (CaeNode* node : list) {
      const CaeVector& at = node->Coordinate();
      const CaeVector moved = part.carried[i++] - at;
      for (int k = 0; k < 3; ++k)
        if (!std::isfinite(at[k]) || !std::isfinite(moved[k])) return Refused("a value is not a finite number");
      // The finiteness check runs first, so a repeated node is still checked; its first written
      // coordinates and displacement are kept.
      if (!written.insert(node->Id()).second) continue;
      Vector(nodes, node->Id(), at);
      Vector(vectors, node->Id(), moved);
    }
    CaeList<CaeElem> items;
    part.mesh->Elements(items);
    for (CaeElem* element : items) {
      const int type = FileElementType(*element);
      if (!type) return Refused("an element is neither a tetrahedron nor a triangle");
      char line[64];
      // The element header holds its id, file type and the fields 0 and 1; its node ids follow on
      // one line opened by " -2", 10 columns each.
      std::snprintf(line, sizeof line, " -1%10ld%5d%5d%5d\n -2", element->Id(), type, 0, 1);
      elements += line;
      for (int k = 0; k < element->NumNodes(); ++k) {
        std::snprintf(line, sizeof line, "%10ld", element->Node(k)->Id());
        elements += line;
      }
      elements += "\n";
      ++elementCount;
    }
  }
  char line[128];
  std::string text = "    1C\n";
  // The node count is the number of distinct ids written, not the sum of the meshes' node counts.
  std::snprintf(line, sizeof line, "    2C%30zu%37d\n", written.size(), 1);
  text += line + nodes + " -3\n";
  std::snprintf(line, sizeof line, "    3C%30ld%37d\n", elementCount, 1);
  text += line + elements + " -3\n";
  // The block header repeats the distinct node count, matching the one displacement record written
  // per node.
  std::snprintf(line, sizeof line, "  100CL  101 1.000000000%12zu                     0    1           1\n",
                written.size());
  text += line;
  text +=
      " -4  DISP        4    1\n -5  D1          1    2    1    0\n -5  D2          1    2    2    0\n"
      " -5  D3          1    2    3    0\n -5  ALL         1    2    0    0    1ALL\n";
  text += vectors + " -3\n 9999\n";
  std::string error;
  // A failed write returns the writer's message with the target path.
  if (!kestrum::writeFileAtomically(file, text, &error)) return kestrum::Problem{error, file.string(), 0};
  return kestrum::Ok();
}
