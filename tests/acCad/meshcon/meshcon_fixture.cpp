/*
 * Gives mesh-constraint tests a plate_with_hole part with a current stress model named Plate, plus
 * helpers that run work either as one undoable command inside a CAD transaction or as a read
 * inside a database transaction. constrain reads the constraint ids before and after making a
 * refinement on a named shape, and returns the new id only when exactly one was added.
 * edgeLengthsOn and median then measure the element edges at a shape.
 */
#include "meshcon_fixture.h"

#include <algorithm>
#include <set>

#include "arx/dbdatabase.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadTransactionScope.h"
#include "db/dbCon.h"
#include "db/dbModel.h"
#include "db/dbOpen.h"
#include "fea/AmgMesh.h"
#include "fea/AnlControl.h"
#include "fea/CaeElem.h"
#include "topo/acTopoRef.h"

namespace meshcontest {

void MeshConTest::SetUp() {
  SymbolTest::SetUp();
  plate = loadPart("plate_with_hole");
  asCommand([] { cad().SelectOrCreateModel("Plate", AnlStress); });
}

CadInterface& MeshConTest::cad() { return *CadInterface::GetCurrent(); }

// The undo group is closed on both the normal and the exception path, so a failing body still
// leaves the group balanced before the exception is rethrown.
void MeshConTest::asCommand(const std::function<void()>& body) {
  db()->beginUndoGroup("command");
  try {
    CadTransactionScope scope(cad());
    scope.Start();
    body();
    scope.Commit();
  } catch (...) {
    db()->endUndoGroup();
    throw;
  }
  db()->endUndoGroup();
}

void MeshConTest::inspect(const std::function<void()>& body) {
  DbTransaction transaction(db());
  body();
}

const CaepConEnt* MeshConTest::readConstraint(AcDbObjectId id) {
  return dynamic_cast<const CaepConEnt*>(dbOpenMember(db(), id, AcDb::kForRead, true));
}

CaepAnlModelObj* MeshConTest::model() {
  return dynamic_cast<CaepAnlModelObj*>(AnlControl::GetCurrent()->CurrentAnlModel());
}

std::vector<AcDbObjectId> MeshConTest::constraintIds() {
  std::vector<AcDbObjectId> ids;
  asCommand([&] { ids = model()->ConstraintIds(); });
  return ids;
}

CaepConEnt* MeshConTest::openConstraint(AcDbObjectId id) {
  return dynamic_cast<CaepConEnt*>(dbOpenMember(db(), id, AcDb::kForWrite, true));
}

AcDbObjectId MeshConTest::constrain(Ami::KeyType type, const std::string& name, double size, bool point,
                                    const CaeVector& location) {
  AcTopoRef* ref = named(type, name);
  // The count taken before creation is compared with the count after it, to tell whether this call
  // added the constraint.
  const std::size_t before = constraintIds().size();
  bool made = false;
  asCommand([&] {
    made = cad().CreateMeshConstraint(3, 2.0, 1, size, location.X(), location.Y(), location.Z(), point ? 1 : 0,
                                      ref->GetBrEntity());
  });
  const std::vector<AcDbObjectId> ids = constraintIds();
  // An empty id means creation reported failure or the count did not grow by exactly one;
  // otherwise the last id is taken as the new constraint.
  if (!made || ids.size() != before + 1) return AcDbObjectId();
  return ids.back();
}

std::vector<double> edgeLengthsOn(AmgMesh& mesh, int kind, int index) {
  std::vector<CaeNode*> on;
  mesh.NodesOnShape(kind, index, on);
  const std::set<CaeNode*> nodes(on.begin(), on.end());
  // Kind 0 keeps every edge with at least one end on the shape; other kinds need both ends on it.
  const bool touching = kind == 0;
  std::set<std::pair<long, long>> seen;
  std::vector<double> lengths;
  CaeList<CaeElem> elements;
  mesh.Elements(elements);
  for (CaeElem* element : elements)
    for (int a = 0; a < element->NumNodes(); ++a)
      for (int b = a + 1; b < element->NumNodes(); ++b) {
        CaeNode* p = element->Node(a);
        CaeNode* q = element->Node(b);
        const int ends = static_cast<int>(nodes.count(p) + nodes.count(q));
        if (ends < (touching ? 1 : 2)) continue;
        // Edges shared by neighbouring elements are measured once, keyed by the ordered pair of
        // node ids.
        if (!seen.insert({std::min(p->Id(), q->Id()), std::max(p->Id(), q->Id())}).second) continue;
        lengths.push_back((p->Coordinate() - q->Coordinate()).Length());
      }
  return lengths;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  // This is the upper median: for an even count it takes the higher middle value, so {1,2,3,4}
  // gives 3.
  return values[values.size() / 2];
}

}  // namespace meshcontest
