/*
 * Registers the add-in's stored drawing classes with the host's runtime, installs its reactors and
 * creates the shape source when the application object is built, and takes them back when it is
 * destroyed. The class table gives both the registration order and a separate unregistration
 * order. The remaining methods are the host-specific hooks of CadApplication: making document
 * controls, finding the current document and reacting to document activation and unloading.
 */
#include "CadInterface/AcCadApplication.h"

#include <algorithm>
#include <array>
#include <vector>

#include "CadInterface/AcCadAppControl.h"
#include "CadInterface/AcCadDocControl.h"
#include "CadInterface/AcCadInterface.h"
#include "amg/CaeMsgCall.h"
#include "arx/accmd.h"
#include "arx/acdocman.h"
#include "arx/rxobject.h"
#include "db/dbCase.h"
#include "db/dbCon.h"
#include "db/dbJob.h"
#include "db/dbLbc.h"
#include "db/dbLbcConv.h"
#include "db/dbLbcHtGen.h"
#include "db/dbLbcSet.h"
#include "db/dbMateRel.h"
#include "db/dbMateRelPair.h"
#include "db/dbMesh.h"
#include "db/dbMeshUse.h"
#include "db/dbModel.h"
#include "db/dbModelLbc.h"
#include "db/dbModelTemp.h"
#include "db/dbOptCon.h"
#include "db/dbOptModel.h"
#include "db/dbOptObj.h"
#include "db/dbOptResult.h"
#include "db/dbOptVar.h"
#include "db/dbRecords.h"
#include "db/dbResultSet.h"
#include "db/dbSubModel.h"
#include "topo/acShapeSource.h"
#include "util/acEditor.h"

namespace {

// The command group the destructor removes from the host's command registry.
constexpr char kCommandGroup[] = "CAEP";

// A stored class's entry, under the name it registers itself with.
template <class Stored>
constexpr AcCustomClassEntry storedClass(int unregisterPosition) {
  // The stored name, the class's runtime initialiser, its descriptor accessor and its place in the
  // unregistration order.
  return {Stored::kStoredName, &Stored::rxInit, &Stored::desc, unregisterPosition};
}

// Registration order is the table's order; unregistration follows unregisterPosition.
constexpr std::array<AcCustomClassEntry, 26> kCustomClasses{{
    storedClass<CaepVersionObj>(1),       storedClass<CaepUnitsObj>(2),         storedClass<CaepAnlModelObj>(3),
    storedClass<CaepAnlSubModelObj>(4),   storedClass<CaepMeshEnt>(12),         storedClass<CaepLoadCaseObj>(5),
    storedClass<CaepRestraintCaseObj>(6), storedClass<CaepLbcEnt>(7),           storedClass<CaepModelLbcEnt>(8),
    storedClass<CaepModelTempEnt>(9),     storedClass<CaepLbcConvEnt>(10),      storedClass<CaepLbcHtGenEnt>(11),
    storedClass<CaepAnlDrvJobObj>(14),    storedClass<CaepAnlConstrJobObj>(15), storedClass<CaepResultCaseObj>(16),
    storedClass<CaepOptModel>(17),        storedClass<CaepOptVariable>(18),     storedClass<CaepOptConstraint>(19),
    storedClass<CaepOptObjective>(20),    storedClass<CaepOptResultCase>(21),   storedClass<CaepAnlResultCase>(22),
    storedClass<CaepAnlLbcCase>(23),      storedClass<CaepMeshUse>(26),         storedClass<CaepConEnt>(13),
    storedClass<CaepMateRelEnt>(24),      storedClass<CaepMateRelPair>(25),
}};

}  // namespace

std::span<const AcCustomClassEntry> acCustomClasses() { return kCustomClasses; }

// If any step fails, the classes registered so far are unregistered and the controller is cleared
// before the exception goes on.
AcCadApplication::AcCadApplication() {
  SetAppControl(new AcCadAppControl());
  try {
    // registeredClasses_ counts each class as it is registered, so a failure part-way through
    // unregisters only those.
    RegisterClasses();
    acrxBuildClassHierarchy();
    acInstallReactors();
    shapeSource_ = std::make_unique<AcShapeSource>();
  } catch (...) {
    UnregisterClasses();
    SetAppControl(nullptr);
    throw;
  }
}

// This is the reverse of the constructor's order: shape source, reactors, commands, classes, then
// the current document control.
AcCadApplication::~AcCadApplication() {
  shapeSource_.reset();
  acRemoveReactors();
  acedRegCmds->removeGroup(kCommandGroup);
  UnregisterClasses();
  SetCurrentDocControl(nullptr);
}

void AcCadApplication::RegisterClasses() {
  for (const AcCustomClassEntry& entry : acCustomClasses()) {
    entry.rxInit();
    ++registeredClasses_;
  }
}

// Only the first registeredClasses_ entries are taken, sorted by unregisterPosition. For example,
// CaepMeshEnt is fifth in the table but has position 12, so it goes after CaepLbcHtGenEnt (11) and
// before CaepConEnt (13).
void AcCadApplication::UnregisterClasses() {
  std::vector<const AcCustomClassEntry*> registered;
  const auto classes = acCustomClasses();
  for (int i = 0; i < registeredClasses_; ++i) registered.push_back(&classes[static_cast<std::size_t>(i)]);
  std::sort(registered.begin(), registered.end(), [](const AcCustomClassEntry* a, const AcCustomClassEntry* b) {
    return a->unregisterPosition < b->unregisterPosition;
  });
  for (const AcCustomClassEntry* entry : registered)
    if (AcRxClass* record = entry->desc()) deleteAcRxClass(record);
  // Resetting the count makes a second call do nothing.
  registeredClasses_ = 0;
}

CadDocControl* AcCadApplication::CreateDocControl(void* document) {
  return new AcCadDocControl(static_cast<AcApDocument*>(document));
}

// Every document is accepted.
bool AcCadApplication::IsDocumentUsable(void* /*token*/) { return true; }

void* AcCadApplication::CurrentDocument() { return acDocManagerPtr()->curDocument(); }

void AcCadApplication::OnDocumentActivated(void* /*document*/) {
  if (CadInterface* cad = CadInterface::GetCurrent()) cad->RebuildExplorer();
}

void AcCadApplication::OnDocumentBecameCurrent(void* /*document*/) {
  // Acts only when no document control is current yet.
  if (!CurrentDocControl()) ActivateDocument(nullptr);
}

void AcCadApplication::OnApplicationUnloading() {
  CadApplication::OnApplicationUnloading();
  // The object deletes itself: nothing may touch it after this call.
  delete this;
}
