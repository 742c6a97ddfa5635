// Meshes: settings, items handed over, items on topology, exterior faces, copies, and the
// operations that wait for the mesher.
#include "fake_topo_ref.h"
#include "fea/AmgMesh.h"
#include "fea/CaeElem.h"
#include "fea_fixture.h"

namespace {

using MeshTest = FeaTest;

// Two linear tetrahedra sharing the face (1, 2, 3).
struct TwoTets {
  // Raw pointers to the five nodes stay usable after nodeList is handed to a mesh and emptied, so
  // a test can still pick out one node, as the topology test does with nodes[1].
  std::vector<CaeNode*> nodes;
  CaeList<CaeNode> nodeList;
  CaeList<CaeElem> elementList;
  TwoTets() {
    const CaeVector points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    for (int i = 0; i < 5; ++i) {
      // Ids are index + 1, so the shared face (indices 1, 2, 3) carries ids 2, 3 and 4, which is
      // what the exterior-face test looks for.
      nodes.push_back(new CaeNode(points[i], i + 1));
      nodeList.Append(nodes.back());
    }
    CaeNode* first[] = {nodes[0], nodes[1], nodes[2], nodes[3]};
    CaeNode* second[] = {nodes[4], nodes[1], nodes[3], nodes[2]};
    // A solid with shape CaeShapeTri, four nodes and linear order is the linear tetrahedron that
    // the first factory case accepts.
    elementList.Append(CaeElem::Create(first, 4, CaeElemSolid, CaeShapeTri, CaeElemLinear, 1));
    elementList.Append(CaeElem::Create(second, 4, CaeElemSolid, CaeShapeTri, CaeElemLinear, 2));
  }
};

TEST_F(MeshTest, NewMeshSettings) {
  AmgMesh mesh;
  // Element order is later set to 1, away from this default of 2, so the copy check can tell a
  // copied value from a default.
  EXPECT_EQ(mesh.GetElementOrder(), 2);
  EXPECT_EQ(mesh.GetMeshEngine(), 4);
  EXPECT_EQ(mesh.Generated(), 0);
  EXPECT_EQ(mesh.NumNodes(), 0);

  mesh.SetDefaultSize(0.01);
  mesh.SetMinSize(0.001);
  mesh.SetMaxSize(0.05);
  mesh.SetAnglePerElement(0.3);
  mesh.SetElementShape(CaeShapeQuad);
  mesh.SetEdgeShape(CaeEdgeStraight);
  mesh.SetAutoconstraints(CaeOff);
  mesh.SetMSNRefinement(CaeOn);
  mesh.SetElementOrder(1);
  AmgMesh copy;
  // SetControlValues copies settings from mesh; the checks below cover each setter called above.
  copy.SetControlValues(mesh);
  EXPECT_EQ(copy.GetDefaultSize(), 0.01);
  EXPECT_EQ(copy.GetMinSize(), 0.001);
  EXPECT_EQ(copy.GetMaxSize(), 0.05);
  EXPECT_EQ(copy.GetAnglePerElement(), 0.3);
  EXPECT_EQ(copy.GetElementShape(), CaeShapeQuad);
  EXPECT_EQ(copy.GetEdgeShape(), CaeEdgeStraight);
  EXPECT_EQ(copy.GetAutoconstraints(), CaeOff);
  EXPECT_EQ(copy.GetMSNRefinement(), CaeOn);
  EXPECT_EQ(copy.GetElementOrder(), 1);
}

// One factory case: the node count and kind passed to CaeElem::Create, and whether a non-null
// element is expected.
struct ElemCase {
  int count;
  CaeElemType type;
  CaeElemShape shape;
  CaeElemOrder order;
  bool made;
};

class ElementFactory : public testing::TestWithParam<ElemCase> {};

TEST_P(ElementFactory, NodeCountMustFitTypeAndOrder) {
  // storage owns the nodes and the element holds raw pointers into it; e is declared later, so it
  // is destroyed first and never outlives its nodes.
  std::vector<CaeNode> storage;
  for (int i = 0; i < 16; ++i) storage.emplace_back(CaeVector(i, 0, 0), i + 1);
  std::vector<CaeNode*> nodes;
  for (CaeNode& n : storage) nodes.push_back(&n);
  const ElemCase& c = GetParam();
  std::unique_ptr<CaeElem> e(CaeElem::Create(nodes.data(), c.count, c.type, c.shape, c.order, 7));
  EXPECT_EQ(e != nullptr, c.made);
  if (e) {
    EXPECT_EQ(e->NumNodes(), c.count);
    EXPECT_EQ(e->Id(), 7);
  }
}

// Accepted: tetrahedra with 4 or 10 nodes and triangles with 3 or 6, each count matching its
// order. Rejected: ten nodes called linear, four on a shell, an eight-node quad solid, and 17
// nodes.
INSTANTIATE_TEST_SUITE_P(Cases, ElementFactory,
                         testing::Values(ElemCase{4, CaeElemSolid, CaeShapeTri, CaeElemLinear, true},
                                         ElemCase{10, CaeElemSolid, CaeShapeTri, CaeElemQuadratic, true},
                                         ElemCase{3, CaeElemShell, CaeShapeTri, CaeElemLinear, true},
                                         ElemCase{6, CaeElemShell, CaeShapeTri, CaeElemQuadratic, true},
                                         ElemCase{10, CaeElemSolid, CaeShapeTri, CaeElemLinear, false},
                                         ElemCase{4, CaeElemShell, CaeShapeTri, CaeElemLinear, false},
                                         ElemCase{8, CaeElemSolid, CaeShapeQuad, CaeElemLinear, false},
                                         ElemCase{17, CaeElemSolid, CaeShapeTri, CaeElemQuadratic, false}));

TEST_F(MeshTest, QuadraticFaceNodesAreCornersThenMidEdges) {
  std::vector<CaeNode> storage;
  // Here ids run 0-9, unlike TwoTets, so an id equals its index in the element.
  for (int i = 0; i < 10; ++i) storage.emplace_back(CaeVector(i, 0, 0), i);
  std::vector<CaeNode*> nodes;
  for (CaeNode& n : storage) nodes.push_back(&n);
  std::unique_ptr<CaeElem> tet(CaeElem::Create(nodes.data(), 10, CaeElemSolid, CaeShapeTri, CaeElemQuadratic, 1));
  ASSERT_NE(tet, nullptr);
  ASSERT_EQ(tet->NumFaces(), 4);
  ASSERT_EQ(tet->NumFaceNodes(), 6);
  // Every face's mid-edge nodes sit between its corners (node i lies at x = i: check by ids).
  const int expected[4][6] = {{0, 1, 2, 4, 5, 6}, {0, 3, 1, 7, 8, 4}, {1, 3, 2, 8, 9, 5}, {2, 3, 0, 9, 7, 6}};
  for (int f = 0; f < 4; ++f)
    for (int k = 0; k < 6; ++k) EXPECT_EQ(tet->FaceNode(f, k)->Id(), expected[f][k]) << f << "," << k;
  // Face index 4 is one past the last of the four faces, and the element answers it with null.
  EXPECT_EQ(tet->FaceNode(4, 0), nullptr);
}

TEST_F(MeshTest, HandedOverItemsBelongToTheMesh) {
  TwoTets model;
  AmgMesh mesh;
  mesh.AddNodes(model.nodeList);
  mesh.AddElements(model.elementList);
  // AddNodes takes the nodes out of the list it is given; from here on the mesh owns them, and the
  // test must not delete them.
  EXPECT_TRUE(model.nodeList.IsEmpty());
  EXPECT_EQ(mesh.NumNodes(), 5);
  EXPECT_EQ(mesh.NumElements(), 2);
  // An owning list hands its items over too, without deleting them.
  CaeOwningList<CaeNode> owned;
  owned.Append(new CaeNode(CaeVector(2, 2, 2), 6));
  mesh.AddNodes(owned);
  EXPECT_EQ(mesh.NumNodes(), 6);
  CaeList<CaeNode> all;
  // Nodes fills the list and returns its count: the five tetrahedron nodes plus the one from the
  // owning list.
  EXPECT_EQ(mesh.Nodes(all), 6);
}

TEST_F(MeshTest, ExteriorFacesLeaveOutSharedOnes) {
  TwoTets model;
  AmgMesh mesh;
  mesh.AddNodes(model.nodeList);
  mesh.AddElements(model.elementList);
  CaePrimaryList<CaeElemRef> faces;
  // Two tetrahedra have eight faces. The shared face belongs to both and is dropped from both,
  // which leaves 6.
  EXPECT_EQ(mesh.ExteriorElemRefs(faces, 4, 4), 6);
  EXPECT_EQ(faces.Count(), 6);
  for (CaeElemRef* ref : faces) {
    EXPECT_EQ(ref->NumNodes(), 3);
    std::vector<long> ids{ref->Node(0)->Id(), ref->Node(1)->Id(), ref->Node(2)->Id()};
    // Sorting makes the comparison independent of the order in which a face lists its corners.
    std::sort(ids.begin(), ids.end());
    EXPECT_NE(ids, (std::vector<long>{2, 3, 4})) << "the shared face is interior";
  }
}

TEST_F(MeshTest, ACopyHasItsOwnNodes) {
  TwoTets model;
  AmgMesh mesh;
  mesh.AddNodes(model.nodeList);
  mesh.AddElements(model.elementList);
  mesh.SetDefaultSize(0.2);
  AmgMesh copy;
  copy.Create(mesh, 1);
  EXPECT_EQ(copy.NumNodes(), 5);
  EXPECT_EQ(copy.GetDefaultSize(), 0.2);
  CaeList<CaeElem> elements;
  copy.Elements(elements);
  CaeList<CaeNode> originals;
  mesh.Nodes(originals);
  for (CaeElem* e : elements)
    for (CaeNode* original : originals) EXPECT_NE(e->Node(0), original);
}

TEST_F(MeshTest, MeshingWithoutGeometryFailsWithItsCode) {
  AmgMesh mesh;
  EXPECT_EQ(mesh.MeshIt(), 0);
  EXPECT_EQ(mesh.Successful(), 0);
  EXPECT_EQ(mesh.Generated(), 0);
  EXPECT_EQ(mesh.ErrorCode(), AmgMeshNoGeometry);
  EXPECT_EQ(mesh.Update(1), 0);
  // The failed MeshIt and Update together must log exactly two messages.
  EXPECT_EQ(Messages().size(), 2u);
  EXPECT_TRUE(Logged(1, "no geometry"));
}

TEST_F(MeshTest, RestoringOnAReferenceListsTheMeshAndItsItems) {
  FakeTopoRef body, face;
  AmgMesh mesh;
  mesh.SetTopology(&body, 1);
  EXPECT_EQ(mesh.GetTopoRef(), &body);
  // SetTopology also lists the mesh as an attribute on its reference, and after it Successful
  // reports 1.
  EXPECT_EQ(body.attributes, (std::vector<CaeAttrib*>{&mesh})) << "the mesh is listed on its reference";
  EXPECT_EQ(mesh.Successful(), 1);

  TwoTets model;
  CaeNode* onFace = model.nodes[1];
  CaeList<CaeNode> faceNodes;
  faceNodes.Append(onFace);
  // The node is unlinked from nodeList first, so it is handed over once, under the face, and not
  // again with the rest.
  model.nodeList.Find(onFace)->RemoveNode();
  mesh.AddNodes(&face, faceNodes);
  mesh.AddNodes(model.nodeList);
  mesh.AddElements(&body, model.elementList);
  EXPECT_EQ(mesh.FirstNodeOnTopo(&face), onFace);
  // NextNodeOnTopo continues the walk that FirstNodeOnTopo began; the face has one node, so the
  // walk ends here.
  EXPECT_EQ(mesh.NextNodeOnTopo(&face), nullptr);
  CaeList<CaeNode> listed;
  EXPECT_EQ(mesh.NodesOnTopo(&face, listed, 0), 1);
  // The other nodes were added without a reference, so none of them is listed on the body.
  EXPECT_EQ(mesh.NodesOnTopo(&body, listed, 0), 0);
  ASSERT_NE(mesh.FirstElementOnTopo(&body), nullptr);
  EXPECT_NE(mesh.NextElementOnTopo(&body), nullptr);
  // Both elements were added on the body, so the walk yields exactly two before null.
  EXPECT_EQ(mesh.NextElementOnTopo(&body), nullptr);

  mesh.SetDeferred(1);
  EXPECT_EQ(mesh.Deferred(), 1);
  AmgMeshUse factory;
  std::unique_ptr<AmgMeshUse> use(factory.Create(&mesh));
  EXPECT_EQ(use->GetTopoRef(), &body) << "a new use sits on its user's reference";
}

TEST_F(MeshTest, MeshUsesSkipErasedOnes) {
  AmgMesh mesh;
  AmgMeshUse* a = mesh.NewMeshUse(nullptr);
  AmgMeshUse* b = mesh.NewMeshUse(nullptr);
  EXPECT_EQ(a->Mesh(), &mesh);
  // After a is deleted, the count, the walk and the index all skip it, and b is the only use left.
  mesh.DeleteMeshUse(a);
  EXPECT_EQ(mesh.NumMeshUses(), 1);
  EXPECT_EQ(mesh.FirstMeshUse(), b);
  EXPECT_EQ(mesh.NextMeshUse(), nullptr);
  EXPECT_EQ(mesh.GetMeshUse(0), b);
}

// A mesh goes out of date when its body changes; a deferred one not made yet will be made from the
// body as it is then, and so does not.
TEST_F(MeshTest, ModifiedTopologyMarksTheMeshForUpdate) {
  // needsUpdate stays 0 only for a deferred mesh that has not been generated.
  const struct {
    const char* name;
    int deferred, generated, needsUpdate;
  } rows[] = {{"meshed", 0, 1, 1},
              {"read back, not flagged made", 0, 0, 1},
              {"deferred, made", 1, 1, 1},
              {"deferred, not made yet", 1, 0, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    AmgMesh mesh;
    mesh.SetDeferred(r.deferred);
    mesh.SetGenerated(r.generated);
    // Before any notice, no combination of flags makes a mesh need an update.
    EXPECT_EQ(mesh.NeedsUpdate(), 0);
    mesh.UponTopoRefModify();
    EXPECT_EQ(mesh.NeedsUpdate(), r.needsUpdate);
    // The erase notice comes after the modify notice and marks the mesh erased in every row.
    mesh.UponTopoRefErase();
    EXPECT_TRUE(mesh.IsMarkedAsErased());
  }
}

TEST_F(MeshTest, ConstraintSettings) {
  AmgConstraint c(0, 0.005, AmgConstrSpread, CaeVector(1, 2, 3), nullptr);
  EXPECT_EQ(c.Size(), 0.005);
  EXPECT_EQ(c.Type(), AmgConstrSpread);
  EXPECT_EQ(c.Location(), CaeVector(1, 2, 3));
  c.SetId(4);
  EXPECT_EQ(c.Id(), 4);
  // GetInfo returns the class's static Info.
  EXPECT_EQ(c.GetInfo(), AmgConstraint::Info);
}

TEST_F(MeshTest, ElementPropertiesByNumber) {
  CaeElemProp prop;
  EXPECT_EQ(prop.SetPropValue(CaeElemProp::kThickness, 0.002), 1);
  EXPECT_EQ(prop.SetPropValue(CaeElemProp::kPMaxOrder, 6), 1);
  // Property number 3 is neither of the two named ones, and setting it returns 0.
  EXPECT_EQ(prop.SetPropValue(3, 1.0), 0);
  EXPECT_EQ(prop.GetPropValue(CaeElemProp::kThickness), 0.002);
  EXPECT_EQ(prop.GetPropValue(CaeElemProp::kPMaxOrder), 6.0);
  AnlElemDescTable table;
  EXPECT_NE(table.Find(2, 0, CaeElemShell, 0), nullptr);
  EXPECT_NE(table.Find(1, 0, 0), nullptr);
  EXPECT_EQ(table.Find(2, 0, 1), nullptr) << "no p-elements";
}

}  // namespace
