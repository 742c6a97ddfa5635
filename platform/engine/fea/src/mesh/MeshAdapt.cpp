#include "mesh/MeshAdapt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>
#include <unordered_map>
#include <utility>
#include <vector>

#include "amg/CaeList.h"
#include "fea/AmgMesh.h"
#include "fea/CaeElem.h"
#include "fea/FerResult.h"
#include "mesh/GmshMesher.h"

namespace fea_detail {

namespace {

double Distance(const CaeVector& a, const CaeVector& b) {
  const double dx = a.X() - b.X(), dy = a.Y() - b.Y(), dz = a.Z() - b.Z();
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The mean edge length of a tetrahedron, as a size the mesher understands.
double SizeOf(const CaeElem& tet) {
  double total = 0.0;
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) total += Distance(tet.Node(i)->Coordinate(), tet.Node(j)->Coordinate());
  return total / 6;
}

// The share of the target error a refinement aims at.
constexpr double kAimShare = 0.8;
// A place above this share of the target keeps its size at least: left to the mesh's own sizes
// it may come out coarser and rise above the target on the next pass (the adaptive plate's
// largest error went 11.1, 9.2, 8.6 % against 11.1, 8.7, 7.4 % with it, at a target of 8 %).
constexpr double kKeepShare = 0.5;

constexpr double kNothingAsked = std::numeric_limits<double>::infinity();

// The sizes an earlier size field asks at points: its tetrahedra's corner sizes interpolated at
// each point inside one of them; kNothingAsked elsewhere.
std::vector<double> EarlierSizes(const std::vector<AmgMesh::SizeTet>& field, const std::vector<CaeVector>& points) {
  std::vector<double> sizes(points.size(), kNothingAsked);
  if (field.empty() || points.empty()) return sizes;
  // The points in cells of a grid about as fine as the field's tetrahedra.
  CaeVector low = points.front(), high = points.front();
  for (const CaeVector& p : points)
    for (int a = 0; a < 3; ++a) low[a] = std::min(low[a], p[a]), high[a] = std::max(high[a], p[a]);
  const double span = std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
  if (!(span > 0.0)) return sizes;
  const int cells = std::clamp(static_cast<int>(std::cbrt(static_cast<double>(field.size()))), 1, 200);
  const double cell = span / cells * (1.0 + 1e-9);
  auto cellOf = [&](double x, int a) { return std::clamp(static_cast<int>((x - low[a]) / cell), 0, cells - 1); };
  std::unordered_map<long, std::vector<std::size_t>> grid;
  auto key = [&](int i, int j, int k) { return (static_cast<long>(i) * cells + j) * cells + k; };
  for (std::size_t n = 0; n < points.size(); ++n)
    grid[key(cellOf(points[n][0], 0), cellOf(points[n][1], 1), cellOf(points[n][2], 2))].push_back(n);
  for (const AmgMesh::SizeTet& tet : field) {
    CaeVector lo = tet.corners[0], hi = tet.corners[0];
    for (const CaeVector& c : tet.corners)
      for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], c[a]), hi[a] = std::max(hi[a], c[a]);
    // Barycentric coordinates from the edges from corner 0.
    const CaeVector e1 = tet.corners[1] - tet.corners[0], e2 = tet.corners[2] - tet.corners[0],
                    e3 = tet.corners[3] - tet.corners[0];
    const double volume = e1.Dot(e2.Cross(e3));
    if (!(std::fabs(volume) > 0.0)) continue;
    const double tolerance = 1e-9;
    for (int i = cellOf(lo[0], 0); i <= cellOf(hi[0], 0); ++i)
      for (int j = cellOf(lo[1], 1); j <= cellOf(hi[1], 1); ++j)
        for (int k = cellOf(lo[2], 2); k <= cellOf(hi[2], 2); ++k) {
          const auto found = grid.find(key(i, j, k));
          if (found == grid.end()) continue;
          for (std::size_t n : found->second) {
            if (sizes[n] != kNothingAsked) continue;
            const CaeVector d = points[n] - tet.corners[0];
            const double b1 = d.Dot(e2.Cross(e3)) / volume, b2 = e1.Dot(d.Cross(e3)) / volume,
                         b3 = e1.Dot(e2.Cross(d)) / volume, b0 = 1.0 - b1 - b2 - b3;
            if (b0 < -tolerance || b1 < -tolerance || b2 < -tolerance || b3 < -tolerance) continue;
            sizes[n] = b0 * tet.sizes[0] + b1 * tet.sizes[1] + b2 * tet.sizes[2] + b3 * tet.sizes[3];
          }
        }
  }
  return sizes;
}

// Each size grows into its neighbourhood along the mesh's edges at kSizeGrowthPerLength: the size
// at a node is at most a neighbour's plus the growth over the edge between them.
void GrowBack(std::vector<double>& sizes, const std::vector<CaeVector>& points,
              const std::vector<std::vector<std::size_t>>& neighbours) {
  using Entry = std::pair<double, std::size_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
  for (std::size_t n = 0; n < sizes.size(); ++n)
    if (sizes[n] != kNothingAsked) queue.emplace(sizes[n], n);
  while (!queue.empty()) {
    const auto [size, n] = queue.top();
    queue.pop();
    if (size > sizes[n]) continue;
    for (std::size_t m : neighbours[n]) {
      const double grown = size + kSizeGrowthPerLength * Distance(points[n], points[m]);
      if (grown < sizes[m]) {
        sizes[m] = grown;
        queue.emplace(grown, m);
      }
    }
  }
}

}  // namespace

int SetSizesFromError(AmgMesh& mesh, const FerResult& errors, double targetPercent) {
  if (errors.NumNodalSubsets() == 0 || !(targetPercent > 0)) return 0;
  CaeList<CaeElem> elements;
  mesh.Elements(elements);
  std::vector<CaeElem*> tets;
  for (CaeElem* e : elements)
    if (e->NumNodes() == 4 || e->NumNodes() == 10) tets.push_back(e);
  const double order = mesh.GetElementOrder() == 1 ? 1.0 : 2.0;
  // A place just under the target would rise above it when the mesh around it changes: places
  // above this share of the target shrink towards it as well, once something is above the target.
  const double aim = kAimShare * targetPercent;
  // The corners, numbered.
  std::unordered_map<long, std::size_t> corner;
  std::vector<CaeVector> points;
  for (const CaeElem* tet : tets)
    for (int i = 0; i < 4; ++i)
      if (corner.emplace(tet->Node(i)->Id(), points.size()).second) points.push_back(tet->Node(i)->Coordinate());
  // Each tetrahedron above the aim shrinks by its worst node's error, one above the keeping share
  // asks for its own size, and each corner takes the smallest size of the tetrahedra around it, so
  // a poor node refines its whole neighbourhood.
  std::vector<double> wanted(points.size(), kNothingAsked);
  int above = 0;
  for (const CaeElem* tet : tets) {
    double worst = 0.0;
    for (int i = 0; i < tet->NumNodes(); ++i) {
      double error = 0.0;
      if (errors.NodeValue(0, tet->Node(i)->Id(), 0, error)) worst = std::max(worst, error);
    }
    if (!(worst > kKeepShare * targetPercent)) continue;
    double factor = worst > aim ? std::pow(aim / worst, 1.0 / order) : 1.0;
    if (worst > targetPercent) {
      // At most a factor 4 per pass and at least 0.7, so that one pass neither overshoots wildly
      // nor leaves the mesh practically as it was.
      factor = std::clamp(factor, 0.25, 0.7);
      ++above;
    }
    const double size = SizeOf(*tet) * factor;
    for (int i = 0; i < 4; ++i) {
      double& at = wanted[corner[tet->Node(i)->Id()]];
      at = std::min(at, size);
    }
  }
  if (above == 0) return 0;
  // An earlier refinement holds where nothing is asked now.
  const std::vector<double> earlier = EarlierSizes(mesh.SizeField(), points);
  for (std::size_t n = 0; n < wanted.size(); ++n) wanted[n] = std::min(wanted[n], earlier[n]);
  std::vector<std::vector<std::size_t>> neighbours(points.size());
  for (const CaeElem* tet : tets)
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        if (i != j) neighbours[corner[tet->Node(i)->Id()]].push_back(corner[tet->Node(j)->Id()]);
  GrowBack(wanted, points, neighbours);
  // Where nothing is asked, a size larger than the body, which the mesh's own sizes undercut.
  CaeVector low = points.front(), high = points.front();
  for (const CaeVector& p : points)
    for (int a = 0; a < 3; ++a) low[a] = std::min(low[a], p[a]), high[a] = std::max(high[a], p[a]);
  const double unasked = 2.0 * Distance(low, high);
  std::vector<AmgMesh::SizeTet> field;
  field.reserve(tets.size());
  for (const CaeElem* tet : tets) {
    AmgMesh::SizeTet& t = field.emplace_back();
    for (int i = 0; i < 4; ++i) {
      t.corners[i] = tet->Node(i)->Coordinate();
      const double size = wanted[corner[tet->Node(i)->Id()]];
      t.sizes[i] = size == kNothingAsked ? unasked : size;
    }
  }
  mesh.SetSizeField(std::move(field));
  return above;
}

}  // namespace fea_detail
