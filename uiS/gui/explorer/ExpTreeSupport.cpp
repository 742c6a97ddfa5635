#include "gui/explorer/ExpTreeSupport.h"

#include <cstdarg>
#include <cstdio>
#include <exception>
#include <vector>

#include "amg/CaeExcept.h"
#include "amg/CaeMsgCall.h"
#include "cadInterface/CadCommands.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadMaterialLibrary.h"
#include "cadInterface/CadResources.h"
#include "cadInterface/CadTransactionScope.h"
#include "fea/AmgMesh.h"
#include "fea/AnlControl.h"
#include "fea/AnlJob.h"
#include "fea/AnlModel.h"
#include "fea/AttLbc.h"
#include "fea/AttLbcCase.h"
#include "fea/FerResult.h"
#include "fea/FerState.h"
#include "gui/utils/UIFerSAPI.h"

// Labels are formatted once into room on the stack; only a longer one is formatted again into
// room of its size (a fill of a large tree formats one label per item).
CaeString ExpFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  char room[256];
  const int length = std::vsnprintf(room, sizeof room, format, copy);
  va_end(copy);
  if (length < 0 || static_cast<std::size_t>(length) < sizeof room) {
    va_end(args);
    return CaeString(length < 0 ? "" : room);
  }
  std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
  std::vsnprintf(buffer.data(), buffer.size(), format, args);
  va_end(args);
  return CaeString(buffer.data());
}

bool ExpRunGuarded(const std::function<void()>& work) {
  CadInterface* cad = CadInterface::GetCurrent();
  const int depth = cad ? cad->NumActiveTransactions() : 0;
  try {
    work();
    return true;
  } catch (const CaeExcept& error) {
    if (cad) {
      cad->PrintMessage("\n");
      cad->PrintMessage(error.String().Text());
    }
  } catch (const std::exception&) {
    cmdReportException(kExpForeignExceptionCode);
  }
  if (cad) CadTransactionScope::AbortDownTo(*cad, depth);
  return false;
}

CaeString ExpEngineMessage(std::uint32_t code) { return CaeMsgTxt::GetMessage(code); }

bool ExpHasLiveMesh(AnlSubModel* subModel) { return subModel && CadMeshIsLive(subModel->Mesh(), subModel); }

bool ExpCancellable(const AnlJob* job) { return job && job->IsPending() && !job->Work(); }

namespace {

// Whether the results display exists (the add-in makes it at load; a bare engine has none).
bool HasResultsDisplay() {
  FerState* state = FerState::GetState();
  return state && state->GetInterface();
}

}  // namespace

CaeString ExpDisplayedResultSetName() {
  CaeString name;
  if (HasResultsDisplay()) {
    UIGetCurrentResultSetName(name);
    return name;
  }
  AnlControl* control = AnlControl::GetCurrent();
  FerResultSet* set = control ? control->CurrentResultSet() : nullptr;
  return set ? set->Name() : name;
}

int ExpDisplayedSubSet() { return HasResultsDisplay() ? UIGetResultSubSet() : 0; }

void ExpShowResultSet(FerResultSet* set, AnlModel* model) { UIShowResultSet(set, model, 0); }
void ExpShowJobResults(AnlJob* job, AnlModel* model) { UIShowJobResults(job, model, 0, 1); }
void ExpShowResultSubSet(int subSet) { UIShowResultSubSet(subSet); }
void ExpShowPlainModel() { UIShowPlainModel(1); }

void ExpMaterialCache::ReturnLibrary::operator()(MaterialLibrary* library) const {
  if (cad) cad->DeleteObject(library);
}

ExpMaterialCache::ExpMaterialCache() = default;
// The library is the interface's: `ReturnLibrary` gives it back, never deletes it here (the
// interface would delete it a second time when it goes).
ExpMaterialCache::~ExpMaterialCache() = default;

bool ExpMaterialCache::Has(const CaeString& name) {
  if (!opened_) {
    opened_ = true;
    if (CadInterface* cad = CadInterface::GetCurrent()) {
      CaeString path;
      library_ = std::unique_ptr<MaterialLibrary, ReturnLibrary>(
          cad->OpenMaterialLibrary(cad->MaterialLibraryLocation(path)), ReturnLibrary{cad});
    }
  }
  if (!library_) return false;
  // Sub-models one after the other mostly hold one material.
  if (last_ && last_->first == name.View()) return last_->second;
  auto found = answers_.find(name.View());
  if (found == answers_.end()) found = answers_.emplace(name.Str(), library_->Find(name) != nullptr).first;
  last_ = &*found;
  return found->second;
}

const CaeString& ExpTextCache::Text(unsigned id) {
  auto found = texts_.find(id);
  if (found == texts_.end()) found = texts_.emplace(id, resLoadString(id)).first;
  return found->second;
}

std::vector<AttBaseLbc*> ExpLiveConditions(AttLbcCase& set) {
  std::vector<AttBaseLbc*> conditions;
  for (AttBaseLbc* condition = set.FirstLbc(); condition; condition = set.NextLbc())
    if (!condition->IsMarkedAsErased()) conditions.push_back(condition);
  return conditions;
}
