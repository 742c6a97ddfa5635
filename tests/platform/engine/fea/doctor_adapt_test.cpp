// The design doctor's element shape measures, and refinement that changes every mesh or none.
#include <BRepPrimAPI_MakeBox.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "ShapeRefs.h"
#include "amg/CaeList.h"
#include "fea/AmgMesh.h"
#include "fea/AnlModel.h"
#include "fea/FerDoctor.h"
#include "fea/FerResult.h"
#include "fea_fixture.h"

namespace {

class DoctorAdaptTest : public FeaTest {};

// A static result on the meshes: each node's error estimate from its place, the same stress at
// every node.
void ResultsOn(const std::vector<AmgMesh*>& meshes, const std::function<double(const CaeVector&)>& errorAt,
               FerResultSet& results) {
  const std::shared_ptr<FerMesh> mesh = SolvedMeshOf(meshes);
  std::vector<double> errors, stresses;
  for (std::size_t i = 0; i < mesh->nodeIds.size(); ++i) {
    const double* at = &mesh->coordinates[i * 3];
    errors.push_back(errorAt(CaeVector(at[0], at[1], at[2])));
    for (int c = 0; c < 10; ++c) stresses.push_back(1e6);
  }
  const std::vector<long>& ids = mesh->nodeIds;
  results.SetMesh(mesh);
  auto* estimate = new FerResult(FerQtyErrorEstimate);
  estimate->SetNodalData(0, ids, errors);
  results.AddResult(estimate);
  auto* stress = new FerResult(FerQtyStress);
  stress->SetNodalData(0, ids, stresses);
  results.AddResult(stress);
}

// Regular, flattened and inverted tetrahedra, and a quadratic one with a midside node pushed off
// its edge.
TEST_F(DoctorAdaptTest, ShapeMeasuresOfRegularFlatAndInvertedTetrahedra) {
  const double s = std::sqrt(2.0);
  // A regular tetrahedron: alternate corners of a cube, edge sqrt(2).
  const double regular[4][3] = {{0, 0, 0}, {1, 0, 1}, {1, 1, 0}, {0, 1, 1}};
  const FerElementShape r = FerDoctor::MeasureTet(regular, 4);
  EXPECT_NEAR(r.aspectRatio, 1.0, 1e-12);
  EXPECT_NEAR(r.scaledJacobian, 1.0, 1e-12);
  EXPECT_EQ(r.midsideDistortion, 0.0);

  // Its fourth corner pressed almost into the opposite face, just above that face's centroid.
  const double flat[4][3] = {{0, 0, 0}, {1, 0, 1}, {1, 1, 0}, {2.0 / 3 - 0.01, 1.0 / 3 + 0.01, 1.0 / 3 + 0.01}};
  const FerElementShape f = FerDoctor::MeasureTet(flat, 4);
  EXPECT_GT(f.aspectRatio, 10.0);
  EXPECT_GT(f.scaledJacobian, 0.0);
  EXPECT_LT(f.scaledJacobian, 0.05);

  // Two corners swapped: the same shape turned inside out.
  const double inverted[4][3] = {{1, 0, 1}, {0, 0, 0}, {1, 1, 0}, {0, 1, 1}};
  const FerElementShape i = FerDoctor::MeasureTet(inverted, 4);
  EXPECT_NEAR(i.scaledJacobian, -1.0, 1e-12);
  EXPECT_NEAR(i.aspectRatio, 1.0, 1e-12) << "the aspect ratio does not see the orientation";

  // Ten nodes: midsides at their edges' middles except the first, moved off by a tenth of the edge.
  double quadratic[10][3];
  const int edges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
  for (int k = 0; k < 4; ++k)
    for (int a = 0; a < 3; ++a) quadratic[k][a] = regular[k][a];
  for (int e = 0; e < 6; ++e)
    for (int a = 0; a < 3; ++a) quadratic[4 + e][a] = (regular[edges[e][0]][a] + regular[edges[e][1]][a]) / 2;
  EXPECT_EQ(FerDoctor::MeasureTet(quadratic, 10).midsideDistortion, 0.0);
  quadratic[4][2] += 0.1 * s;
  EXPECT_NEAR(FerDoctor::MeasureTet(quadratic, 10).midsideDistortion, 0.1, 1e-12);
}

// Two bodies meshed; the second's geometry is gone by the time it is refined. The first mesh
// must not be remade either: results would otherwise be shown on a mesh they were not computed on.
TEST_F(DoctorAdaptTest, RefinementChangesEveryMeshOrNone) {
  study::ShapeBody first(BRepPrimAPI_MakeBox(0.1, 0.05, 0.05).Shape());
  AnlModel model(CaeString("Two"), AnlStress);
  AmgMesh* meshes[2];
  for (int i = 0; i < 2; ++i) {
    AnlSubModel* sub = model.NewSubModelForBody(i == 0 ? first.BodyRef() : nullptr);
    meshes[i] = model.NewMesh(i == 0 ? first.BodyRef() : nullptr);
    if (i == 1) meshes[i]->SetShape(BRepPrimAPI_MakeBox(gp_Pnt(0.2, 0, 0), 0.1, 0.05, 0.05).Shape());
    meshes[i]->SetDefaultSize(0.025);
    meshes[i]->SetFirstIds(1 + 100000 * i, 1 + 100000 * i);
    ASSERT_TRUE(meshes[i]->MeshIt());
    sub->SetMesh(meshes[i]);
  }
  // Results on both meshes with a large error everywhere.
  FerResultSet results(CaeString("Case 1"));
  ResultsOn(
      {meshes[0], meshes[1]}, [](const CaeVector&) { return 40.0; }, results);

  const int firstNodes = meshes[0]->NumNodes();
  CaeList<CaeNode> before;
  meshes[0]->Nodes(before);
  const CaeVector firstPlace = before.FirstNode()->Item()->Coordinate();
  meshes[1]->SetShape(TopoDS_Shape());  // the second body's geometry is gone
  model.SetAdaptTargetError(10.0);
  CaeString message;
  int stop = 0;
  EXPECT_EQ(model.AdaptMeshes(&results, FerQtyStress, message, stop), 1);
  EXPECT_EQ(stop, 1);
  EXPECT_EQ(model.LastAdaptOutcome(), AnlModel::kAdaptMeshFailed);
  EXPECT_NE(message.Str().find("could not be made"), std::string::npos) << message.Str();
  EXPECT_EQ(meshes[0]->NumNodes(), firstNodes) << "the first mesh was not remade";
  CaeList<CaeNode> after;
  meshes[0]->Nodes(after);
  EXPECT_EQ(after.FirstNode()->Item()->Coordinate()[0], firstPlace[0]);
  EXPECT_FALSE(meshes[0]->HasSizeField()) << "nor given a size field for later";
  EXPECT_EQ(model.AdaptPasses(), 0);

  // With the geometry back both are refined together.
  meshes[1]->SetShape(BRepPrimAPI_MakeBox(gp_Pnt(0.2, 0, 0), 0.1, 0.05, 0.05).Shape());
  const int secondNodes = meshes[1]->NumNodes();
  EXPECT_EQ(model.AdaptMeshes(&results, FerQtyStress, message, stop), 0) << message.Str();
  EXPECT_EQ(stop, 0);
  EXPECT_GT(meshes[0]->NumNodes(), firstNodes);
  EXPECT_GT(meshes[1]->NumNodes(), secondNodes);
  EXPECT_EQ(model.AdaptPasses(), 1);

  // Linear elements carry no estimate to refine by: the engine says so and changes nothing.
  meshes[0]->SetElementOrder(1);
  const int refined = meshes[0]->NumNodes();
  EXPECT_EQ(model.AdaptMeshes(&results, FerQtyStress, message, stop), 1);
  EXPECT_EQ(model.LastAdaptOutcome(), AnlModel::kAdaptNoEstimate);
  EXPECT_NE(message.Str().find("no error estimate"), std::string::npos) << message.Str();
  EXPECT_EQ(meshes[0]->NumNodes(), refined);
}

// Two bodies meshed one after the other as the model numbers them; only the first is refined. Its
// new mesh, larger than before, numbers on above the second, whose ids stay as they were: no id is
// used twice, so the deck of the refined model can be written.
TEST_F(DoctorAdaptTest, ARefinedMeshNumbersAboveTheOtherMeshes) {
  study::ShapeBody first(BRepPrimAPI_MakeBox(0.1, 0.05, 0.05).Shape());
  study::ShapeBody second(BRepPrimAPI_MakeBox(gp_Pnt(0.2, 0, 0), 0.1, 0.05, 0.05).Shape());
  AnlModel model(CaeString("Two"), AnlStress);
  AmgMesh* meshes[2];
  for (int i = 0; i < 2; ++i) {
    study::ShapeBody& body = i == 0 ? first : second;
    AnlSubModel* sub = model.NewSubModelForBody(body.BodyRef());
    meshes[i] = model.NewMesh(body.BodyRef());
    meshes[i]->SetDefaultSize(0.025);
    model.NumberAfterOtherMeshes(*meshes[i]);
    ASSERT_TRUE(meshes[i]->MeshIt());
    sub->SetMesh(meshes[i]);
  }
  auto ids = [](AmgMesh* mesh) {
    std::vector<long> found;
    CaeList<CaeNode> nodes;
    mesh->Nodes(nodes);
    for (CaeNode* n : nodes) found.push_back(n->Id());
    CaeList<CaeElem> elements;
    mesh->Elements(elements);
    for (CaeElem* e : elements) found.push_back(-e->Id());  // elements apart from nodes
    std::sort(found.begin(), found.end());
    return found;
  };
  const std::vector<long> secondBefore = ids(meshes[1]);
  FerResultSet results(CaeString("Case 1"));
  ResultsOn(
      {meshes[0], meshes[1]}, [](const CaeVector& at) { return at[0] < 0.15 ? 40.0 : 1.0; }, results);
  const int firstNodes = meshes[0]->NumNodes();
  model.SetAdaptTargetError(10.0);
  CaeString message;
  int stop = 1;
  ASSERT_EQ(model.AdaptMeshes(&results, FerQtyStress, message, stop), 0) << message.Str();
  ASSERT_GT(meshes[0]->NumNodes(), firstNodes) << "the first mesh was refined";
  EXPECT_EQ(ids(meshes[1]), secondBefore) << "the second mesh keeps its ids";
  const std::vector<long> firstAfter = ids(meshes[0]);
  std::vector<long> shared;
  std::set_intersection(firstAfter.begin(), firstAfter.end(), secondBefore.begin(), secondBefore.end(),
                        std::back_inserter(shared));
  EXPECT_TRUE(shared.empty()) << shared.size() << " ids used twice, the first " << shared.front();
}

// The mean edge length of a tetrahedron (its corners).
double MeanEdge(const CaeElem& e) {
  double size = 0.0;
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) size += (e.Node(i)->Coordinate() - e.Node(j)->Coordinate()).Length() / 6;
  return size;
}

// The size each corner of a quadratic box mesh is asked for. A tetrahedron above the 10 % target
// aims at 8 % (the error falling as the size squared), shrinking by at least 0.7 and at most 4; one
// within 8-10 % shrinks towards 8 % too, but only when something is above the target (a place just
// under it would rise above it as the mesh around it changes). Each corner of such a tetrahedron
// is asked at most the smallest of their sizes; from there the sizes grow back at 0.8 per length
// along the mesh's edges, so that two elements away from the error the field asks more than the
// mesh's own size, and the mesh is made there as it was.
TEST_F(DoctorAdaptTest, TheSizeFieldAimsBelowTheTargetWhereTheErrorIsAndAsksNothingElsewhere) {
  struct Row {
    const char* name;
    double leftError, rightError;  // at the nodes left and right of the middle
    double leftFactor, rightFactor;
    bool refined;
  };
  const Row rows[] = {
      {"FarAboveEverywhere", 40, 40, std::sqrt(8.0 / 40), std::sqrt(8.0 / 40), true},
      {"JustAboveTakesTheLeastShrink", 12, 12, 0.7, 0.7, true},
      {"AtMostFourTimesSmaller", 400, 400, 0.25, 0.25, true},
      {"WithinTheMarginAlone", 9, 9, 1, 1, false},
      {"WithinTheMarginBesideARefinedPlace", 40, 9, std::sqrt(8.0 / 40), std::sqrt(8.0 / 9), true},
      {"BelowTheMarginAsksNothing", 40, 5, std::sqrt(8.0 / 40), 0, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    study::ShapeBody box(BRepPrimAPI_MakeBox(0.2, 0.05, 0.05).Shape());
    AnlModel model(CaeString("Box"), AnlStress);
    AnlSubModel* sub = model.NewSubModelForBody(box.BodyRef());
    AmgMesh* mesh = model.NewMesh(box.BodyRef());
    mesh->SetDefaultSize(0.025);
    ASSERT_TRUE(mesh->MeshIt());
    sub->SetMesh(mesh);
    auto left = [](const CaeVector& at) { return at[0] < 0.1; };
    FerResultSet results(CaeString("Case 1"));
    ResultsOn(
        {mesh}, [&](const CaeVector& at) { return left(at) ? row.leftError : row.rightError; }, results);

    // The most each corner may be asked: the smallest shrunk size of the tetrahedra around it
    // that shrink; and the place of each corner.
    std::map<long, double> most;
    std::map<long, CaeVector> place;
    CaeList<CaeElem> elements;
    mesh->Elements(elements);
    for (CaeElem* e : elements) {
      bool anyLeft = false;
      for (int k = 0; k < e->NumNodes(); ++k) anyLeft = anyLeft || left(e->Node(k)->Coordinate());
      const double factor = anyLeft && row.leftError > row.rightError ? row.leftFactor : row.rightFactor;
      for (int i = 0; i < 4; ++i) place[e->Node(i)->Id()] = e->Node(i)->Coordinate();
      if (factor == 0) continue;
      for (int i = 0; i < 4; ++i) {
        const auto [it, added] = most.emplace(e->Node(i)->Id(), MeanEdge(*e) * factor);
        if (!added) it->second = std::min(it->second, MeanEdge(*e) * factor);
      }
    }
    std::map<std::vector<double>, long> idAt;
    for (const auto& [id, at] : place) idAt[{at[0], at[1], at[2]}] = id;

    model.SetAdaptTargetError(10.0);
    CaeString message;
    int stop = 0;
    model.AdaptMeshes(&results, FerQtyStress, message, stop);
    if (!row.refined) {
      EXPECT_EQ(model.LastAdaptOutcome(), AnlModel::kAdaptWithinTarget) << message.Str();
      EXPECT_FALSE(mesh->HasSizeField());
      continue;
    }
    ASSERT_EQ(model.LastAdaptOutcome(), AnlModel::kAdaptRefined) << message.Str();
    ASSERT_EQ(mesh->SizeField().size(), static_cast<std::size_t>(elements.Count()));
    std::map<long, double> asked;
    for (const AmgMesh::SizeTet& tet : mesh->SizeField())
      for (int i = 0; i < 4; ++i)
        asked[idAt.at({tet.corners[i][0], tet.corners[i][1], tet.corners[i][2]})] = tet.sizes[i];
    int nearRefined = 0;
    for (const auto& [id, size] : asked) {
      if (const auto found = most.find(id); found != most.end()) {
        EXPECT_LE(size, found->second * (1 + 1e-12)) << "node " << id;
        ++nearRefined;
      } else if (place.at(id)[0] > 0.15) {
        // Two elements and more from the error: more than the mesh's own size.
        EXPECT_GT(size, 0.025) << "node " << id;
      }
    }
    EXPECT_GT(nearRefined, 0);
    // The sizes grow back no faster than 0.8 per length along every edge.
    for (const AmgMesh::SizeTet& tet : mesh->SizeField()) {
      for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
          EXPECT_LE(tet.sizes[i], tet.sizes[j] + 0.8 * (tet.corners[i] - tet.corners[j]).Length() + 1e-12);
        }
      }
    }
  }
}

// A bar whose error is above the target at its left end alone: one refinement makes the left end
// finer and leaves the right end as the mesh had it. It used to ask every element its own measured
// size, which the mesher makes smaller again: a bar meshed at 25 mm came out at a mean edge of
// 0.75 of the size asked, and each refinement shrank the whole bar by that much.
TEST_F(DoctorAdaptTest, ARefinementMakesTheMeshFinerWhereTheErrorIsAndNowhereElse) {
  study::ShapeBody box(BRepPrimAPI_MakeBox(0.4, 0.05, 0.05).Shape());
  AnlModel model(CaeString("Bar"), AnlStress);
  AnlSubModel* sub = model.NewSubModelForBody(box.BodyRef());
  AmgMesh* mesh = model.NewMesh(box.BodyRef());
  mesh->SetDefaultSize(0.025);
  ASSERT_TRUE(mesh->MeshIt());
  sub->SetMesh(mesh);
  // The mean edge of the tetrahedra whose centres lie left of 5 cm, and right of 25 cm.
  const auto sizes = [&] {
    CaeList<CaeElem> elements;
    mesh->Elements(elements);
    double total[2] = {0, 0};
    int count[2] = {0, 0};
    for (CaeElem* e : elements) {
      double x = 0;
      for (int i = 0; i < 4; ++i) x += e->Node(i)->Coordinate()[0] / 4;
      if (x < 0.05 || x > 0.25) total[x > 0.25] += MeanEdge(*e), ++count[x > 0.25];
    }
    return std::array<double, 2>{total[0] / count[0], total[1] / count[1]};
  };
  const std::array<double, 2> before = sizes();
  FerResultSet results(CaeString("Case 1"));
  ResultsOn(
      {mesh}, [](const CaeVector& at) { return at[0] < 0.05 ? 40.0 : 1.0; }, results);
  model.SetAdaptTargetError(10.0);
  CaeString message;
  int stop = 1;
  ASSERT_EQ(model.AdaptMeshes(&results, FerQtyStress, message, stop), 0) << message.Str();
  const std::array<double, 2> after = sizes();
  std::printf("mean edge left %g -> %g, right %g -> %g (m)\n", before[0], after[0], before[1], after[1]);
  EXPECT_LT(after[0], 0.75 * before[0]) << "finer where the error is";
  EXPECT_NEAR(after[1], before[1], 0.05 * before[1]) << "as it was far from it";
}

}  // namespace
