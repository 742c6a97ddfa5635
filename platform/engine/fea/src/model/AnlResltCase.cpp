/*
 * Holds a result case's load and restraint entries, each an owned AnlLbcCase that pairs a
 * condition set with a scale factor. The Add methods append an entry and answer a pointer to it,
 * which stays valid until a Remove method erases that entry. FirstLbcCase and NextLbcCase walk one
 * of the two lists and pass over entries whose set is null or marked erased. Every removal ends
 * any walk in progress.
 */
#include "fea/AnlResltCase.h"

#include <algorithm>

#include "amg/CaeMsgCall.h"
#include "fea/AttLbcCase.h"

AnlResltCase::AnlResltCase() = default;

// The name is set in the body too (see AnlModel's constructor).
AnlResltCase::AnlResltCase(const CaeString& name, int) : CaeName(name) { Name(name); }

AnlResltCase::~AnlResltCase() = default;

AnlLbcCase* AnlResltCase::AddLoadCase(AttLbcCase* set, double scale) {
  CAE_CHECK(set);
  loads_.push_back(std::make_unique<AnlLbcCase>(set, scale, AttLbcCase::kLoadSet));
  return loads_.back().get();
}

AnlLbcCase* AnlResltCase::AddBoundaryCase(AttLbcCase* set, double scale) {
  CAE_CHECK(set);
  restraints_.push_back(std::make_unique<AnlLbcCase>(set, scale, AttLbcCase::kRestraintSet));
  return restraints_.back().get();
}

// Matches entries by address. Answers 1 when the entry was found and destroyed, and 0 with the
// list untouched otherwise.
int AnlResltCase::Remove(std::vector<std::unique_ptr<AnlLbcCase>>& entries, AnlLbcCase* entry) {
  auto found = std::find_if(entries.begin(), entries.end(), [entry](const auto& e) { return e.get() == entry; });
  if (found == entries.end()) return 0;
  entries.erase(found);
  return 1;
}

int AnlResltCase::RemoveLoadCase(AnlLbcCase* entry) {
  // Erasing shifts later entries down, so an open walk's cursor could skip or repeat one; the walk
  // is ended instead, and NextLbcCase then answers null.
  walk_ = nullptr;
  return Remove(loads_, entry);
}

int AnlResltCase::RemoveBoundaryCase(AnlLbcCase* entry) {
  walk_ = nullptr;
  return Remove(restraints_, entry);
}

int AnlResltCase::NumLoadCase() { return static_cast<int>(loads_.size()); }

int AnlResltCase::NumBoundaryCase() { return static_cast<int>(restraints_.size()); }

// Leaves cursor_ on the entry it answers, so NextLbcCase steps past that entry before searching
// again. Answers null once the list is used up or when no walk was started.
AnlLbcCase* AnlResltCase::Advance() {
  while (walk_ && cursor_ < walk_->size()) {
    AnlLbcCase* entry = (*walk_)[cursor_].get();
    if (entry->LbcCase() && !entry->LbcCase()->IsMarkedAsErased()) return entry;
    ++cursor_;
  }
  return nullptr;
}

AnlLbcCase* AnlResltCase::FirstLbcCase(int category) {
  // Any category other than the restraint set walks the loads.
  walk_ = category == AttLbcCase::kRestraintSet ? &restraints_ : &loads_;
  cursor_ = 0;
  return Advance();
}

AnlLbcCase* AnlResltCase::NextLbcCase() {
  if (!walk_ || cursor_ >= walk_->size()) return nullptr;
  ++cursor_;
  return Advance();
}
