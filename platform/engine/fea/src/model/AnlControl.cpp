/*
 * Keeps an analysis control's lists of design variables, optimisation models, analysis models, and
 * load and restraint sets, with one process-wide pointer to the current control. Each New* method
 * owns its object in an owned vector and appends a pointer to a list that only refers to it.
 * Deleting marks an object erased instead of removing it, and the Current* getters return null for
 * an erased current item. Setting a current item unmarks the previous one before marking the new
 * one. The file also moves or copies the folder of external files beside a drawing, job folders
 * file by file, with a copying variant that records what it created so that a save that fails can
 * remove it again.
 */
#include "fea/AnlControl.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "EngineReset.h"
#include "amg/CaeMsgCall.h"
#include "fea/AnlModel.h"
#include "fea/AttLbcCase.h"
#include "fea/FeaMessages.h"
#include "fea/FerResult.h"
#include "fea/FerResultData.h"
#include "fea/OptModel.h"
#include "kestrum/atomic_file.h"
#include "model/LiveWalk.h"

using fea_detail::CountLive;
using fea_detail::FirstLive;
using fea_detail::NextLive;

namespace {

// The control that SetCurrent last made current. UnsetCurrent, ResetControlState and the
// destructor of that same control set it back to null, so it does not point at a destroyed
// control.
AnlControl* g_current = nullptr;

// Backslashes become forward slashes, lexically_normal folds "." and "..", and a trailing
// separator is dropped. So "a\\b\\" becomes "a/b/", whose filename is empty, and the result is its
// parent "a/b", equal to the path made from "a/b".
std::filesystem::path ToPath(const CaeString& location) {
  std::string text = location.Str();
  for (char& c : text)
    if (c == '\\') c = '/';
  std::filesystem::path path = std::filesystem::path(text).lexically_normal();
  // "a/b/" is the folder "a/b": the two must compare equal.
  return path.has_filename() || !path.has_parent_path() ? path : path.parent_path();
}

// The unmark is skipped when previous is next, so setting the same item again leaves it marked
// current.
template <class T>
void MakeCurrentMark(T* previous, T* next) {
  if (previous && previous != next) previous->MarkAsNotCurrent();
  if (next) next->MarkAsCurrent();
}

// Null for a null item or for one marked erased; otherwise the item itself.
template <class T>
T* LiveOrNull(T* item) {
  return item && !item->IsMarkedAsErased() ? item : nullptr;
}

}  // namespace

namespace fea_detail {

// Drops the process-wide current control without calling anything on it.
void ResetControlState() { g_current = nullptr; }

}  // namespace fea_detail

AnlControl::AnlControl() = default;

AnlControl::AnlControl(const CaeString& name) : name_(name) {}

// The global pointer is cleared only when it points at this control, so destroying a control that
// is not current leaves the current one in place.
AnlControl::~AnlControl() {
  if (g_current == this) g_current = nullptr;
  // The lists only refer to objects; the owned ones go after them.
  optModels_.RemoveAll();
  optVariables_.RemoveAll();
  anlModels_.RemoveAll();
  loadCases_.RemoveAll();
  restraintCases_.RemoveAll();
}

AnlControl* AnlControl::GetCurrent() { return g_current; }

// The engine reset is registered each time a control becomes current, before the pointer is set.
void AnlControl::SetCurrent() {
  fea_detail::RegisterEngineReset();
  g_current = this;
}

void AnlControl::UnsetCurrent() { g_current = nullptr; }

// Clears every kind of current item, so that none is left marked current. The items themselves are
// kept.
void AnlControl::OnExit() {
  ClearCurrentOptModel();
  ClearCurrentAnlModel();
  ClearCurrentLoadCase();
  ClearCurrentRestraintCase();
  ClearCurrentResultSet();
}

namespace {

// Whether `a` and `b` are both regular files holding the same bytes.
bool SameBytes(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(a, error) || !std::filesystem::is_regular_file(b, error)) return false;
  // file_size reports failure as the largest value, so two failures would compare equal. The error
  // check after the comparison rejects that case.
  if (std::filesystem::file_size(a, error) != std::filesystem::file_size(b, error) || error) return false;
  std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
  std::array<char, 65536> x, y;
  // The files are compared block by block. The equal sizes checked above mean a short last block
  // has the same length on both sides.
  while (first && second) {
    first.read(x.data(), x.size());
    second.read(y.data(), y.size());
    if (first.gcount() != second.gcount() || !std::equal(x.begin(), x.begin() + first.gcount(), y.begin()))
      return false;
  }
  // Both streams must have stopped at end of file. A read error on either one ends the loop
  // without eof and gives false.
  return first.eof() && second.eof();
}

// Copies `from` to `to` whole: the copy is written aside and renamed into place.
std::error_code CopyWhole(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::ifstream in(from, std::ios::binary);
  if (!in) return std::make_error_code(std::errc::no_such_file_or_directory);
  std::string error;
  const bool copied = kestrum::writeFileAtomically(
      to,
      [&in](int fd) {
        in.clear();
        in.seekg(0);
        std::array<char, 65536> block;
        // A read that fills only part of the block fails but still sets gcount. The "|| gcount >
        // 0" test writes that last part before the loop ends.
        while (in.read(block.data(), block.size()) || in.gcount() > 0)
          if (!kestrum::writeAllTo(fd, std::string_view(block.data(), static_cast<std::size_t>(in.gcount()))))
            return false;
        // Reports success only when reading stopped at end of file, not when it stopped on a read
        // error.
        return in.eof();
      },
      &error);
  return copied ? std::error_code() : std::make_error_code(std::errc::io_error);
}

// Move renames each file into place where it can. Copy leaves every source file where it is.
enum class Transfer { Move, Copy };

// Moves or copies every file of the folder `oldLocation` into `newLocation`, job folders file by
// file; see MoveExternalFiles. With `made` (a copy ahead of a save) the first file that cannot be
// copied ends the copy, and `made` collects each folder and file created, folders first, so that a
// save that is not written can take them back; a results data file already there is the save's own.
int TransferExternalFiles(const std::filesystem::path& from, const std::filesystem::path& to, Transfer how,
                          std::vector<std::filesystem::path>* made) {
  namespace fs = std::filesystem;
  // Returns 1 when there is nothing to do: the two folders are the same, or there is no old
  // location.
  if (from == to || from.empty()) return 1;
  std::error_code error;
  if (!fs::is_directory(from, error)) return 1;  // nothing was ever written there
  if (fs::is_empty(from, error)) return 1;       // nor kept: no empty folder is made beside the drawing
  // `made` records the folder only when create_directories actually created it. A folder that was
  // already there is never taken back by a save that fails.
  if (fs::create_directories(to, error) && made) made->push_back(to);
  int result = 1;
  // If the folder cannot be listed, the error form yields an empty range and the result stays 1.
  for (const fs::directory_entry& entry : fs::directory_iterator(from, error)) {
    const fs::path target = to / entry.path().filename();
    std::error_code transferError;
    if (entry.is_directory(transferError)) {
      // A job's folder: its files go into a folder of the same name.
      if (!TransferExternalFiles(entry.path(), target, how, made)) result = 0;
      // A subfolder that fails ends the whole copy ahead of a save at once. A plain move or copy
      // goes on with the remaining entries.
      if (!result && made) return 0;
      // Removing a folder that still holds files fails. Its error is dropped, so a job folder that
      // kept a skipped or failed file stays.
      if (how == Transfer::Move) fs::remove(entry.path(), transferError);  // only when emptied
      continue;
    }
    const bool data = entry.path().extension() == FerResultData::kFileExtension;
    // A results data file already there after a save (ahead of it, or under the new name it moves
    // to) is the save's own, perhaps in a newer form; the old drawing keeps its own.
    const bool savesOwn = data && (made || how == Transfer::Move);
    // Skipped: a file whose bytes already match the target, and a results data file the save
    // already has. In a move such a data file stays in the old folder, so that folder is not
    // emptied and is not removed.
    if (SameBytes(entry.path(), target) || (savesOwn && fs::exists(target, transferError))) {
      continue;
    } else if (fs::exists(target, transferError)) {
      transferError = std::make_error_code(std::errc::file_exists);
    } else if (how == Transfer::Move && !data) {
      fs::rename(entry.path(), target, transferError);
    } else {
      transferError = CopyWhole(entry.path(), target);
      // Only files this copy wrote are recorded. Renamed files arise only in moves, which pass no
      // `made`.
      if (!transferError && made) made->push_back(target);
    }
    // Each failing file gets its own message. Without `made`, the loop goes on with the remaining
    // files and only the result records the failure.
    if (transferError) {
      CaeMsgCall::Message(1, how == Transfer::Move ? kFeaMsgCannotMoveFile : kFeaMsgCannotCopyFile,
                          {CaeString(entry.path().string()), CaeString(target.string())});
      result = 0;
      if (made) return 0;
    }
  }
  // The old folder is removed only when every entry succeeded, and even then only if nothing was
  // left in it.
  if (result && how == Transfer::Move) fs::remove(from, error);  // only removes the folder when it is empty
  return result;
}

}  // namespace

// 1 when every file was moved or there was nothing to move; 0 when any file could not be, after
// trying the rest.
int AnlControl::MoveExternalFiles(const CaeString& oldLocation, const CaeString& newLocation) {
  return TransferExternalFiles(ToPath(oldLocation), ToPath(newLocation), Transfer::Move, nullptr);
}

int AnlControl::CopyExternalFiles(const CaeString& oldLocation, const CaeString& newLocation) {
  return TransferExternalFiles(ToPath(oldLocation), ToPath(newLocation), Transfer::Copy, nullptr);
}

// Stops at the first file that cannot be copied. `made` then lists each folder and file created,
// each folder before the files within it, for the caller to remove.
int AnlControl::CopyExternalFilesAhead(const CaeString& oldLocation, const CaeString& newLocation,
                                       std::vector<std::filesystem::path>& made) {
  return TransferExternalFiles(ToPath(oldLocation), ToPath(newLocation), Transfer::Copy, &made);
}

// --- design variables ----------------------------------------------------------------------

int AnlControl::MoveOptVariable(OptVariable* moved, OptVariable* reference) {
  return fea_detail::MoveToPositionOf(optVariables_, moved, reference);
}

int AnlControl::AddOptVariable(OptVariable* variable) {
  CAE_CHECK(variable);
  fea_detail::AppendOnce(optVariables_, variable);
  return 0;
}

// The control owns the variable through ownedOptVariables_, and the list holds a plain pointer to
// it. The heap object does not move when the owning vector grows, so that pointer stays valid.
OptVariable* AnlControl::NewOptVariable(const CaeString& name) {
  auto variable = std::make_unique<OptVariable>(name);
  OptVariable* result = variable.get();
  ownedOptVariables_.push_back(std::move(variable));
  AddOptVariable(result);
  return result;
}

// The variable is only marked erased. It stays owned and listed, so pointers to it remain valid.
int AnlControl::DeleteOptVariable(OptVariable* variable) {
  CAE_CHECK(variable);
  variable->MarkAsErased();
  return 0;
}

int AnlControl::NumOptVariables() { return CountLive(optVariables_.Head()); }

OptVariable* AnlControl::FirstOptVariable() { return FirstLive(optVariables_); }

OptVariable* AnlControl::NextOptVariable() { return NextLive(optVariables_); }

// The set is allocated with new and the control keeps no pointer to it. It gets every variable the
// First/Next walk yields.
OptVariableSet* AnlControl::GetDesignVariables(OptModel*) {
  auto* set = new OptVariableSet;
  for (OptVariable* variable = FirstOptVariable(); variable; variable = NextOptVariable()) set->Add(variable);
  return set;
}

// --- optimisation models -------------------------------------------------------------------

void AnlControl::AddOptModel(OptModel* model) {
  CAE_CHECK(model);
  fea_detail::AppendOnce(optModels_, model);
}

OptModel* AnlControl::NewOptModel(const CaeString& name) {
  auto model = std::make_unique<OptModel>(name);
  OptModel* result = model.get();
  ownedOptModels_.push_back(std::move(model));
  AddOptModel(result);
  return result;
}

// A current model is cleared first. MakeUncurrent is then called in every case, so the model is
// unmarked even if it was marked without being this control's current one.
void AnlControl::DeleteOptModel(OptModel* model) {
  CAE_CHECK(model);
  if (model == currentOptModel_) ClearCurrentOptModel();
  model->MakeUncurrent();
  model->MarkAsErased();
}

int AnlControl::NumOptModels() { return CountLive(optModels_.Head()); }

OptModel* AnlControl::FirstOptModel() { return FirstLive(optModels_); }

OptModel* AnlControl::NextOptModel() { return NextLive(optModels_); }

// The pointer is stored as given, erased or not. CurrentOptModel is what hides an erased one.
void AnlControl::SetCurrentOptModel(OptModel* model) {
  if (currentOptModel_ && currentOptModel_ != model) currentOptModel_->MakeUncurrent();
  currentOptModel_ = model;
  if (model) model->MakeCurrent();
}

void AnlControl::ClearCurrentOptModel() { SetCurrentOptModel(nullptr); }

OptModel* AnlControl::CurrentOptModel() { return LiveOrNull(currentOptModel_); }

// --- analysis models -----------------------------------------------------------------------

void AnlControl::AddAnlModel(AnlModel* model) {
  CAE_CHECK(model);
  fea_detail::AppendOnce(anlModels_, model);
}

AnlModel* AnlControl::NewAnlModel(const CaeString& name, AnlType type) {
  auto model = std::make_unique<AnlModel>(name, type);
  AnlModel* result = model.get();
  ownedAnlModels_.push_back(std::move(model));
  AddAnlModel(result);
  return result;
}

// After the model is erased, each optimisation model the walk yields that uses it is detached from
// it.
void AnlControl::DeleteAnlModel(AnlModel* model) {
  CAE_CHECK(model);
  if (model == currentAnlModel_) ClearCurrentAnlModel();
  model->MakeUncurrent();
  model->MarkAsErased();
  for (OptModel* opt = FirstOptModel(); opt; opt = NextOptModel())
    if (opt->AnlModel() == model) opt->SetAnlModel(nullptr);
}

int AnlControl::NumAnlModels() { return CountLive(anlModels_.Head()); }

int AnlControl::NumListedAnlModels() { return anlModels_.Head().Count(); }

AnlModel* AnlControl::FirstAnlModel() { return FirstLive(anlModels_); }

AnlModel* AnlControl::NextAnlModel() { return NextLive(anlModels_); }

void AnlControl::SetCurrentAnlModel(AnlModel* model) {
  if (currentAnlModel_ && currentAnlModel_ != model) currentAnlModel_->MakeUncurrent();
  currentAnlModel_ = model;
  if (model) model->MakeCurrent();
}

void AnlControl::ClearCurrentAnlModel() { SetCurrentAnlModel(nullptr); }

AnlModel* AnlControl::CurrentAnlModel() { return LiveOrNull(currentAnlModel_); }

// --- load and restraint sets ---------------------------------------------------------------

void AnlControl::AddLoadCase(AttLbcCase* loadSet) {
  CAE_CHECK(loadSet);
  fea_detail::AppendOnce(loadCases_, loadSet);
}

void AnlControl::AddRestraintCase(AttLbcCase* restraintSet) {
  CAE_CHECK(restraintSet);
  fea_detail::AppendOnce(restraintCases_, restraintSet);
}

// Load sets and restraint sets share one owning vector but go into separate lists by kind.
AttLbcCase* AnlControl::NewLoadCase(const CaeString& name) {
  auto set = std::make_unique<AttLbcCase>(name, AttLbcCase::kLoadSet);
  AttLbcCase* result = set.get();
  ownedLbcCases_.push_back(std::move(set));
  AddLoadCase(result);
  return result;
}

AttLbcCase* AnlControl::NewRestraintCase(const CaeString& name) {
  auto set = std::make_unique<AttLbcCase>(name, AttLbcCase::kRestraintSet);
  AttLbcCase* result = set.get();
  ownedLbcCases_.push_back(std::move(set));
  AddRestraintCase(result);
  return result;
}

void AnlControl::DeleteLoadCase(AttLbcCase* loadSet) {
  CAE_CHECK(loadSet);
  if (loadSet == currentLoadCase_) ClearCurrentLoadCase();
  loadSet->MakeUncurrent();
  loadSet->MarkAsErased();
}

void AnlControl::DeleteRestraintCase(AttLbcCase* restraintSet) {
  CAE_CHECK(restraintSet);
  if (restraintSet == currentRestraintCase_) ClearCurrentRestraintCase();
  restraintSet->MakeUncurrent();
  restraintSet->MarkAsErased();
}

int AnlControl::NumLoadCases() { return CountLive(loadCases_.Head()); }

int AnlControl::NumRestraintCases() { return CountLive(restraintCases_.Head()); }

AttLbcCase* AnlControl::FirstLoadCase() { return FirstLive(loadCases_); }

AttLbcCase* AnlControl::NextLoadCase() { return NextLive(loadCases_); }

AttLbcCase* AnlControl::FirstRestraintCase() { return FirstLive(restraintCases_); }

AttLbcCase* AnlControl::NextRestraintCase() { return NextLive(restraintCases_); }

void AnlControl::SetCurrentLoadCase(AttLbcCase* loadSet) {
  if (currentLoadCase_ && currentLoadCase_ != loadSet) currentLoadCase_->MakeUncurrent();
  currentLoadCase_ = loadSet;
  if (loadSet) loadSet->MakeCurrent();
}

void AnlControl::ClearCurrentLoadCase() { SetCurrentLoadCase(nullptr); }

AttLbcCase* AnlControl::CurrentLoadCase() { return LiveOrNull(currentLoadCase_); }

void AnlControl::SetCurrentRestraintCase(AttLbcCase* restraintSet) {
  if (currentRestraintCase_ && currentRestraintCase_ != restraintSet) currentRestraintCase_->MakeUncurrent();
  currentRestraintCase_ = restraintSet;
  if (restraintSet) restraintSet->MakeCurrent();
}

void AnlControl::ClearCurrentRestraintCase() { SetCurrentRestraintCase(nullptr); }

AttLbcCase* AnlControl::CurrentRestraintCase() { return LiveOrNull(currentRestraintCase_); }

// Kind 1 selects the current restraint set; any other value selects the current load set.
AttLbcCase* AnlControl::GetCurrentLbcCase(int kind) { return kind == 1 ? CurrentRestraintCase() : CurrentLoadCase(); }

// --- result set ----------------------------------------------------------------------------

void AnlControl::SetCurrentResultSet(FerResultSet* resultSet) {
  // Result sets are marked with MarkAsCurrent and MarkAsNotCurrent, not the MakeCurrent pair the
  // other kinds use.
  MakeCurrentMark(currentResultSet_, resultSet);
  currentResultSet_ = resultSet;
}

void AnlControl::ClearCurrentResultSet() { SetCurrentResultSet(nullptr); }

FerResultSet* AnlControl::CurrentResultSet() { return LiveOrNull(currentResultSet_); }
