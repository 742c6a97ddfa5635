/*
 * Holds an analysis model's sub-models, constraints, mate-relation pairs, result sets and jobs,
 * along with each sub-model's element properties, coordinate system and shell flag. Objects made
 * here are owned in owned vectors, while the lists that count, index and search hold plain
 * pointers. Deleting marks an object erased and leaves it in its list, so each walk, count and
 * search here skips erased entries itself. Meshes are reached through the sub-models: LiveMeshes
 * collects each distinct live one, and node counts and numbering build on it. CheckModel gathers
 * findings over all live sub-models and pairs.
 */
#include "fea/AnlModel.h"

#include <algorithm>
#include <atomic>

#include "amg/CaeCoordSys.h"
#include "amg/CaeMaterial.h"
#include "amg/CaeMsgCall.h"
#include "amg/CaeTopoRef.h"
#include "fea/AmgMesh.h"
#include "fea/AnlJob.h"
#include "fea/AnlMateRel.h"
#include "fea/AnlWriter.h"
#include "fea/FeaMessages.h"
#include "fea/FerResult.h"
#include "model/CheckReport.h"
#include "model/MaterialProblems.h"

CAE_DEFINE_TYPE_INFO(AnlSubModel, CaeAttrib)

namespace {

// Atomic, so every sub-model in the process gets a distinct id. The first id given is 1.
std::atomic<long> g_lastSubModelId{0};

// Every item must be non-null, since each one is dereferenced.
template <class T>
int CountLive(const std::vector<T*>& items) {
  return static_cast<int>(std::count_if(items.begin(), items.end(), [](T* t) { return !t->IsMarkedAsErased(); }));
}

// An index out of range gives null instead of reading past the vector.
template <class T>
T* At(const std::vector<T*>& items, int index) {
  return index >= 0 && index < static_cast<int>(items.size()) ? items[index] : nullptr;
}

// Linear search: adding the same pointer again leaves a single entry.
template <class T>
void AddOnce(std::vector<T*>& items, T* item) {
  CAE_CHECK(item);
  if (std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
}

}  // namespace

// --- AnlSubModel ---------------------------------------------------------------------------

AnlSubModel::AnlSubModel() : id_(NextSubModelId()) {}

AnlSubModel::AnlSubModel(CaeTopoRef* body) : CaeAttrib(body), id_(NextSubModelId()) {}

AnlSubModel::~AnlSubModel() { delete material_; }

long AnlSubModel::NextSubModelId() { return ++g_lastSubModelId; }

// Resetting to the pointer already held would delete that object and keep a dangling pointer, so
// the same-pointer case is skipped. The sub-model owns the new property.
void AnlSubModel::AssignProp(CaeElemProp* prop) {
  if (prop != prop_.get()) prop_.reset(prop);
}

void AnlSubModel::AssignCoordSys(CaeCoordSys* coordSys) {
  if (coordSys != coordSys_.get()) coordSys_.reset(coordSys);
}

// Shell when the mesh's element type is shell or any single element is. A solid mesh with one
// shell element gives 1. A null mesh leaves the flag as it was.
void AnlSubModel::SetMeshProps(AmgMesh* mesh) {
  if (!mesh) return;
  CaeList<CaeElem> elements;
  mesh->Elements(elements);
  shell_ = mesh->GetElementType() == CaeElemShell ? 1 : 0;
  for (CaeElem* element : elements)
    if (element->Type() == CaeElemShell) shell_ = 1;
}

// Refinement is not offered: it is reported as not available and null is returned.
AmgMesh* AnlSubModel::CreateRefinedMesh(int) {
  FeaReportNotAvailable("Mesh refinement");
  return nullptr;
}

// --- AnlModel ------------------------------------------------------------------------------

AnlModel::AnlModel() = default;

// The name is set in the body as well: a class that joins a drawing object with this one is the most
// derived, and the shared name base is built by its constructor, not by this initialiser.
AnlModel::AnlModel(const CaeString& name, AnlType type) : CaeName(name), type_(type) { Name(name); }

// The lists that only refer to objects are emptied first. The owned objects go afterwards with
// their owning vectors.
AnlModel::~AnlModel() {
  subModels_.clear();
  constraints_.clear();
  pairs_.clear();
  resultSets_.clear();
  jobs_.clear();
}

// A mesh shared by several sub-models appears once, in the order first seen, so sums over the
// result do not count it twice.
std::vector<AmgMesh*> AnlModel::LiveMeshes() {
  std::vector<AmgMesh*> meshes;
  for (int i = 0; i < NumSubModels(); ++i) {
    AnlSubModel* sub = GetSubModel(i);
    if (!sub || sub->IsMarkedAsErased()) continue;
    AmgMesh* mesh = sub->Mesh();
    if (mesh && !mesh->IsMarkedAsErased() && std::find(meshes.begin(), meshes.end(), mesh) == meshes.end())
      meshes.push_back(mesh);
  }
  return meshes;
}

int AnlModel::HasShellMesh() {
  for (int i = 0; i < NumSubModels(); ++i) {
    AnlSubModel* sub = GetSubModel(i);
    if (sub && !sub->IsMarkedAsErased() && sub->Mesh() && sub->MeshIsShell()) return 1;
  }
  return 0;
}

int AnlModel::HasSolidMesh() {
  for (int i = 0; i < NumSubModels(); ++i) {
    AnlSubModel* sub = GetSubModel(i);
    if (sub && !sub->IsMarkedAsErased() && sub->Mesh() && !sub->MeshIsShell()) return 1;
  }
  return 0;
}

int AnlModel::Nodes(CaeList<CaeNode>& list, int) {
  int count = 0;
  for (AmgMesh* mesh : LiveMeshes()) count += mesh->Nodes(list);
  return count;
}

int AnlModel::NumNodes(int) {
  int count = 0;
  for (AmgMesh* mesh : LiveMeshes()) count += mesh->NumNodes();
  return count;
}

// Both ids are 0 when there is no other live mesh.
void AnlModel::HighestNodeElementIds(long& node, long& element, const AmgMesh* except) {
  node = 0;
  element = 0;
  for (AmgMesh* mesh : LiveMeshes()) {
    if (mesh == except) continue;
    CaeList<CaeNode> nodes;
    mesh->Nodes(nodes);
    for (CaeNode* n : nodes) node = std::max(node, n->Id());
    CaeList<CaeElem> elements;
    mesh->Elements(elements);
    for (CaeElem* e : elements) element = std::max(element, e->Id());
  }
}

// Example: if the other meshes reach node 120 and element 80, this mesh starts at 121 and 81.
// Excluding the mesh itself keeps its own old ids from pushing its numbers up.
void AnlModel::NumberAfterOtherMeshes(AmgMesh& mesh) {
  long node = 0, element = 0;
  HighestNodeElementIds(node, element, &mesh);
  mesh.SetFirstIds(node + 1, element + 1);
}

// Numbering must be set before meshing, so the new ids follow those of the other meshes.
int AnlModel::GenerateMesh(AmgMesh& mesh) {
  NumberAfterOtherMeshes(mesh);
  return mesh.MeshIt();
}

int AnlModel::CommitPreparedMesh(AmgMesh& mesh) {
  NumberAfterOtherMeshes(mesh);
  return mesh.CommitPrepared();
}

int AnlModel::CheckModel(CaeArray<CaeString>& messages, CaeArray<std::uint32_t>& codes) {
  fea_detail::CheckReport report(messages, &codes);
  bool anyPart = false, materialMissing = false, meshMissing = false, propsMissing = false, propsInvalid = false;
  bool meshStale = false;
  std::vector<const CaeMaterial*> invalid;
  for (int i = 0; i < NumSubModels(); ++i) {
    AnlSubModel* sub = GetSubModel(i);
    if (!sub || sub->IsMarkedAsErased()) continue;
    anyPart = true;
    const CaeMaterial* material = sub->GetMaterial();
    // A material with no properties counts as missing. Any other material is checked against this
    // model's analysis type.
    if (!material || material->NumProp() == 0)
      materialMissing = true;
    else if (!fea_detail::MaterialProblems(*material, type_).empty())
      invalid.push_back(material);
    AmgMesh* mesh = sub->Mesh();
    // A deferred mesh not made yet is made when the model is submitted: it passes.
    if (!mesh || mesh->IsMarkedAsErased()) {
      meshMissing = true;
      continue;
    }
    // Stale only when the mesh was generated and now needs an update. A mesh never generated is
    // not stale.
    meshStale = meshStale || (mesh->Generated() && mesh->NeedsUpdate());
    if (sub->MeshIsShell()) {
      const CaeElemProp* prop = sub->GetProp();
      propsMissing = propsMissing || !prop;
      // "!(t > 0)" also rejects a thickness that is not a number.
      propsInvalid = propsInvalid || (prop && !(prop->GetPropValue(CaeElemProp::kThickness) > 0));
    }
  }
  if (materialMissing) report.Finding(kFeaMsgNoMaterial);
  for (const CaeMaterial* material : invalid) {
    CaeArray<CaeString> args;
    args.Append(material->Name());
    report.Finding(kFeaMsgInvalidMaterial, args);
  }
  // A model with no live sub-model at all also gets the no-mesh finding.
  if (meshMissing || !anyPart) report.Finding(kFeaMsgNoMesh);
  if (propsMissing) report.Finding(kFeaMsgNoElementProps);
  if (propsInvalid) report.Finding(kFeaMsgBadElementProps);
  // The stale finding changes when a live job or result set exists.
  if (meshStale) report.Finding(HasLiveResults() ? kFeaMsgMeshStaleResults : kFeaMsgMeshStale);
  // Live pairs are numbered from 1 for the message. The third live pair, if unnamed, is reported
  // as "3".
  int number = 0;
  for (AnlMateRelPair* pair = FirstLiveMateRelPair(); pair; pair = NextLiveMateRelPair()) {
    ++number;
    if (!TiesShells(*pair)) continue;
    CaeArray<CaeString> args;
    args.Append(pair->Name().IsEmpty() ? CaeString::Format("%d", number) : pair->Name());
    report.Finding(kFeaMsgMateRelMeshType, args);
  }
  return report.Finish(kFeaMsgSimCheckFailed);
}

bool AnlModel::HasLiveResults() {
  for (int i = 0; i < NumJobs(); ++i)
    if (AnlJob* job = GetJob(i); job && !job->IsMarkedAsErased()) return true;
  for (int i = 0; i < NumResultSets(); ++i)
    if (FerResultSet* set = GetResultSet(i); set && !set->IsMarkedAsErased()) return true;
  return false;
}

// Mated faces are tied as faces of solid elements: a side on a part meshed with shells cannot be.
bool AnlModel::TiesShells(AnlMateRelPair& pair) {
  // Sides without a reference or a body are skipped, so a pair with neither gives false. For each
  // body, any live meshed sub-model on it meshed as shells gives true.
  for (AttMateRel* side : {pair.MateRel1(), pair.MateRel2()}) {
    CaeTopoRef* ref = side ? side->GetTopoRef() : nullptr;
    CaeTopoRef* body = ref ? ref->Body() : nullptr;
    if (!body) continue;
    for (int i = 0; i < NumSubModels(); ++i) {
      AnlSubModel* sub = GetSubModel(i);
      if (!sub || sub->IsMarkedAsErased() || !sub->Mesh()) continue;
      // A shell mesh lies on a face of its body; the drawing's sub-models hold no body of their own.
      const bool owner = sub->Mesh()->LiesOnBody(body) || AmgMesh::BodyOf(sub->GetTopoRef()) == body;
      if (owner && sub->MeshIsShell()) return true;
    }
  }
  return false;
}

// Allocated with new; the model keeps no pointer to the writer.
AnlWriter* AnlModel::DeckWriter(AnlCode code) { return new AnlWriter(this, code); }

// Tries "<name>Job1", "<name>Job2" and so on. Erased jobs still hold their names, so with
// "BeamJob1" erased and "BeamJob2" live, the result is "BeamJob3".
CaeString AnlModel::UniqueJobName() {
  for (int n = 1;; ++n) {
    const CaeString name = CaeString::Format("%sJob%d", Name().Text(), n);
    bool taken = false;
    for (int i = 0; i < NumJobs() && !taken; ++i)
      if (AnlJob* job = GetJob(i)) taken = job->Name() == name;
    if (!taken) return name;
  }
}

AnlJob* AnlModel::NewJob() {
  ownedJobs_.push_back(std::make_unique<AnlDrvJob>());
  AnlJob* job = ownedJobs_.back().get();
  AddJob(job);
  return job;
}

// The mesh is owned here but attached to no sub-model.
AmgMesh* AnlModel::NewMesh(CaeTopoRef* body) {
  ownedMeshes_.push_back(std::make_unique<AmgMesh>(body));
  return ownedMeshes_.back().get();
}

// A new object cannot already be in the list, so it is pushed without a duplicate check.
AnlSubModel* AnlModel::NewSubModelForBody(CaeTopoRef* body) {
  ownedSubModels_.push_back(std::make_unique<AnlSubModel>(body));
  AnlSubModel* sub = ownedSubModels_.back().get();
  subModels_.push_back(sub);
  return sub;
}

AnlSubModel* AnlModel::NewSubModel() { return NewSubModelForBody(nullptr); }

void AnlModel::DeleteSubModel(AnlSubModel* subModel) {
  CAE_CHECK(subModel);
  subModel->MarkAsErased();
}

int AnlModel::NumSubModels() { return static_cast<int>(subModels_.size()); }

AnlSubModel* AnlModel::GetSubModel(int index) { return At(subModels_, index); }

// Only entries from `position` on are dropped, so indices before it stay valid. [A, B, C erased,
// D] from position 1 becomes [A, B, D]. The objects stay owned.
void AnlModel::ForgetErasedSubModels(int position) {
  if (position < 0 || position >= NumSubModels()) return;
  const auto from = subModels_.begin() + position;
  subModels_.erase(std::remove_if(from, subModels_.end(), [](AnlSubModel* sub) { return sub->IsMarkedAsErased(); }),
                   subModels_.end());
}

void AnlModel::AddConstraint(AmgConstraint* constraint) { AddOnce(constraints_, constraint); }

void AnlModel::DeleteConstraint(AmgConstraint* constraint) {
  CAE_CHECK(constraint);
  constraint->MarkAsErased();
}

// Counts erased constraints too; NumLiveConstraints leaves them out.
int AnlModel::NumConstraints() { return static_cast<int>(constraints_.size()); }

int AnlModel::NumLiveConstraints() { return CountLive(constraints_); }

AmgConstraint* AnlModel::GetConstraint(int index) { return At(constraints_, index); }

void AnlModel::AddMateRelPair(AnlMateRelPair* pair) { AddOnce(pairs_, pair); }

void AnlModel::DeleteMateRelPair(AnlMateRelPair* pair) {
  CAE_CHECK(pair);
  pair->MarkAsErased();
}

int AnlModel::NumMateRelPairs() { return static_cast<int>(pairs_.size()); }

int AnlModel::NumLiveMateRelPairs() { return CountLive(pairs_); }

AnlMateRelPair* AnlModel::GetMateRelPair(int index) { return At(pairs_, index); }

// The walk shares one cursor in the model, so a nested walk of pairs would move it.
AnlMateRelPair* AnlModel::FirstLiveMateRelPair() {
  pairCursor_ = 0;
  while (pairCursor_ < pairs_.size() && pairs_[pairCursor_]->IsMarkedAsErased()) ++pairCursor_;
  return pairCursor_ < pairs_.size() ? pairs_[pairCursor_] : nullptr;
}

AnlMateRelPair* AnlModel::NextLiveMateRelPair() {
  // Once the cursor reaches the end it stays there, so calling again keeps returning null.
  if (pairCursor_ >= pairs_.size()) return nullptr;
  ++pairCursor_;
  while (pairCursor_ < pairs_.size() && pairs_[pairCursor_]->IsMarkedAsErased()) ++pairCursor_;
  return pairCursor_ < pairs_.size() ? pairs_[pairCursor_] : nullptr;
}

FerResultSet* AnlModel::NewResultSet(const CaeString& name) {
  ownedResultSets_.push_back(std::make_unique<FerResultSet>(name));
  FerResultSet* set = ownedResultSets_.back().get();
  resultSets_.push_back(set);
  return set;
}

// Erases the first live set with that name only; 0 when there is none.
int AnlModel::DeleteResultSet(const CaeString& name) {
  FerResultSet* set = FindResultSet(name);
  if (!set) return 0;
  set->MarkAsErased();
  return 1;
}

int AnlModel::NumResultSets() { return static_cast<int>(resultSets_.size()); }

FerResultSet* AnlModel::GetResultSet(int index) { return At(resultSets_, index); }

FerResultSet* AnlModel::FindResultSet(const CaeString& name) {
  for (FerResultSet* set : resultSets_)
    if (!set->IsMarkedAsErased() && set->Name() == name) return set;
  return nullptr;
}

void AnlModel::AddJob(AnlJob* job) { AddOnce(jobs_, job); }

void AnlModel::DeleteJob(AnlJob* job) {
  CAE_CHECK(job);
  job->MarkAsErased();
}

int AnlModel::NumJobs() { return static_cast<int>(jobs_.size()); }

AnlJob* AnlModel::GetJob(int index) { return At(jobs_, index); }

// The first live job whose deck name matches; erased jobs are never returned.
AnlJob* AnlModel::FindJobByDeck(const CaeString& deckName) {
  for (AnlJob* job : jobs_)
    if (!job->IsMarkedAsErased() && job->DeckName() == deckName) return job;
  return nullptr;
}
