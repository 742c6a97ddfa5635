/*
 * A named set of loads or restraints. Each condition is listed once, and deleting one only marks
 * it erased. Walks and the live count pass over erased conditions, while GetLbc and CountLbcs(0)
 * still see every entry. FirstLbc and NextLbc move the list's single cursor, so two walks over one
 * case at the same time disturb each other.
 */
#include "fea/AttLbcCase.h"

#include "amg/CaeMsgCall.h"
#include "fea/AttLbc.h"
#include "model/LiveWalk.h"

AttLbcCase::AttLbcCase(Category category) : category_(category) {}

// The name is set in the body too (see AnlModel's constructor).
AttLbcCase::AttLbcCase(const CaeString& name, Category category) : CaeName(name), category_(category) { Name(name); }

AttLbcCase::~AttLbcCase() = default;

AttBaseLbc* AttLbcCase::GetModelLbc(AttType type) {
  // Only load sets are searched. The first live condition of that type with a model-load or
  // model-temperature kind is answered.
  if (category_ == kRestraintSet) return nullptr;
  for (AttBaseLbc* lbc : lbcs_.Head()) {
    if (lbc->IsMarkedAsErased() || lbc->Type() != type || !lbc->Descriptor()) continue;
    const int kind = lbc->Descriptor()->kind;
    if (kind == AttKindModelLoad || kind == AttKindModelTemp) return lbc;
  }
  return nullptr;
}

AttBaseLbc* AttLbcCase::FirstLbc() { return fea_detail::FirstLive(lbcs_); }

AttBaseLbc* AttLbcCase::NextLbc() { return fea_detail::NextLive(lbcs_); }

std::vector<CaeString> AttLbcCase::LiveLbcNames() {
  std::vector<CaeString> names;
  for (AttBaseLbc* condition = FirstLbc(); condition; condition = NextLbc()) names.push_back(condition->Name());
  return names;
}

void AttLbcCase::AddLbc(AttBaseLbc* condition) {
  CAE_CHECK(condition);
  fea_detail::AppendOnce(lbcs_, condition);
}

void AttLbcCase::DeleteLbc(AttBaseLbc* condition) {
  CAE_CHECK(condition);
  // Only marks the condition erased; it stays listed and is still counted by CountLbcs(0).
  condition->MarkAsErased();
}

int AttLbcCase::NumLbcs() { return CountLbcs(1); }

AttBaseLbc* AttLbcCase::GetLbc(int position) {
  // Positions count from 1 over every listed condition, erased ones included. Position 0, or one
  // past the end, gives null.
  int index = 1;
  for (AttBaseLbc* lbc : lbcs_.Head()) {
    if (index == position) return lbc;
    ++index;
  }
  return nullptr;
}

int AttLbcCase::CountLbcs(int liveOnly) { return liveOnly ? fea_detail::CountLive(lbcs_.Head()) : lbcs_.Count(); }
