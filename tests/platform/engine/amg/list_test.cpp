/*
 * Tests a doubly linked list whose head is itself a node without an item: walks run from the first
 * or last node until they reach a node with no item, which is the head. The cases check insertion
 * order from the head and from item nodes, that Find answers the head when nothing matches, which
 * list kinds delete their items, that each misuse raises CaeExcept with one level-2 message and
 * leaves the list unchanged, and how the cursor list steps and wraps. Tracked::alive is shared by
 * every test, so a test that counts instances must leave it where it found it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "amg/CaeExcept.h"
#include "amg/CaeList.h"
#include "amg/CaeStringList.h"
#include "engine_fixture.h"

namespace {

using ::testing::MatchesRegex;

// An item that counts the live instances, to see who deletes what.
struct Tracked {
  // The count rises in the constructor and falls in the destructor, so it returns to its starting
  // value only once every instance, on the stack or the heap, is gone.
  explicit Tracked(int v = 0) : value(v) { ++alive; }
  virtual ~Tracked() { --alive; }
  int value;
  static int alive;
};
int Tracked::alive = 0;

// The loop ends on the first node without an item, so one walk visits each item once and stops at
// the head.
std::vector<int> Walk(CaeList<Tracked>& list) {
  std::vector<int> values;
  for (CaeList<Tracked>* n = list.FirstNode(); n->HasItem(); n = n->Next()) values.push_back(n->Item()->value);
  return values;
}

std::vector<int> WalkBack(CaeList<Tracked>& list) {
  std::vector<int> values;
  for (CaeList<Tracked>* n = list.LastNode(); n->HasItem(); n = n->Prev()) values.push_back(n->Item()->value);
  return values;
}

using ListTest = EngineTest;

TEST_F(ListTest, AppendAndPrependKeepTheirOrderFromTheHeadOrANode) {
  Tracked a(1), b(2), c(3), d(4);
  CaeList<Tracked> appended;
  appended.Append(&a);
  appended.Append(&b);
  appended.Append(&c);
  EXPECT_EQ(Walk(appended), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(WalkBack(appended), (std::vector<int>{3, 2, 1}));

  CaeList<Tracked> prepended;
  prepended.Prepend(&a);
  prepended.Prepend(&b);
  prepended.Prepend(&c);
  EXPECT_EQ(Walk(prepended), (std::vector<int>{3, 2, 1}));

  // On an item node, Append inserts before it and Prepend after it.
  CaeList<Tracked>* middle = appended.Find(&b);
  // From b's node in {1,2,3}, Append puts 4 before b, giving {1,4,2,3}; Prepend then puts 4 after
  // b, giving {1,4,2,4,3}.
  middle->Append(&d);
  EXPECT_EQ(Walk(appended), (std::vector<int>{1, 4, 2, 3}));
  middle->Prepend(&d);
  EXPECT_EQ(Walk(appended), (std::vector<int>{1, 4, 2, 4, 3}));
  EXPECT_EQ(appended.Count(), 5);
  // Count from an item node still counts the whole list, so it also gives 5.
  EXPECT_EQ(middle->Count(), 5);
}

TEST_F(ListTest, FindAnswersTheFirstMatchOrTheHead) {
  Tracked a(1), b(2), absent(9);
  CaeList<Tracked> list;
  CaeList<Tracked>* first = list.Append(&a);
  list.Append(&b);
  list.Append(&a);
  // a is in the list twice, and the node from the first Append is the one answered.
  EXPECT_EQ(list.Find(&a), first);
  CaeList<Tracked>* head = list.Find(&absent);
  EXPECT_EQ(head, &list);
  EXPECT_FALSE(head->HasItem());
  EXPECT_EQ(head->Item(), nullptr);
}

TEST_F(ListTest, RemovingNodesNeverDeletesItemsOfAPlainList) {
  {
    auto* a = new Tracked(1);
    auto* b = new Tracked(2);
    {
      CaeList<Tracked> list;
      list.Append(a);
      list.Append(b);
      list.Find(a)->RemoveNode();
      EXPECT_EQ(Walk(list), (std::vector<int>{2}));
      // a goes back in, so the list's destructor must also leave both items alive for the count of
      // 2 to hold.
      list.Append(a);
    }
    EXPECT_EQ(Tracked::alive, 2);
    delete a;
    delete b;
  }
  EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(ListTest, OwningListsDeleteTheirItemsWhenClearedOrDestroyed) {
  {
    CaePrimaryList<Tracked> primary;
    primary.Append(new Tracked(1));
    primary.Append(new Tracked(2));
    EXPECT_EQ(Tracked::alive, 2);
    primary.RemoveAll();
    EXPECT_EQ(Tracked::alive, 0);
    EXPECT_TRUE(primary.IsEmpty());
    // This item is freed only by the destructor, which is what the zero count after the block
    // shows.
    primary.Append(new Tracked(3));
  }
  EXPECT_EQ(Tracked::alive, 0);
  CaeStringList names;
  names.Prepend(new CaeString("b"));
  names.Prepend(new CaeString("a"));
  std::vector<std::string> texts;
  for (CaeString* s : names) texts.push_back(s->Str());
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "b"}));
}

TEST_F(ListTest, AppendListMovesEveryNodeAndEmptiesTheOther) {
  Tracked a(1), b(2), c(3);
  CaeList<Tracked> target, source;
  target.Append(&a);
  source.Append(&b);
  source.Append(&c);
  // AppendList answers the list it emptied.
  EXPECT_EQ(&target.AppendList(source), &source);
  EXPECT_EQ(Walk(target), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(WalkBack(target), (std::vector<int>{3, 2, 1}));
  EXPECT_TRUE(source.IsEmpty());
  CaeList<Tracked> empty;
  target.AppendList(empty);
  EXPECT_EQ(target.Count(), 3);
}

struct Misuse {
  const char* name;
  std::function<void(CaeList<Tracked>& list)> act;
};

TEST_F(ListTest, MisuseIsAConsistencyCheckThatLeavesTheListAsItWas) {
  Tracked a(1), b(2);
  const std::vector<Misuse> cases = {
      {"append null", [](CaeList<Tracked>& l) { l.Append(nullptr); }},
      {"prepend null", [](CaeList<Tracked>& l) { l.Prepend(nullptr); }},
      {"remove the head", [](CaeList<Tracked>& l) { l.RemoveNode(); }},
      {"clear from an item node", [](CaeList<Tracked>& l) { l.FirstNode()->RemoveAll(); }},
      {"append an item node's list", [](CaeList<Tracked>& l) { l.AppendList(*l.FirstNode()); }},
  };
  std::set<std::string> reports;
  for (const Misuse& m : cases) {
    SCOPED_TRACE(m.name);
    Messages().clear();
    // Each case builds a fresh two-item list, so a misuse that changed one list cannot affect the
    // next case.
    CaeList<Tracked> list;
    list.Append(&a);
    list.Append(&b);
    EXPECT_THROW(m.act(list), CaeExcept);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].level, 2);
    EXPECT_THAT(Messages()[0].text, MatchesRegex("General Error in .*amg/CaeList\\.h at line [0-9]+\r\n"));
    reports.insert(Messages()[0].text);
    EXPECT_EQ(Walk(list), (std::vector<int>{1, 2}));
  }
  // Distinct texts mean each misuse is caught by a check on its own line of the header.
  EXPECT_EQ(reports.size(), cases.size());  // each misuse its own check
}

TEST_F(ListTest, CursorListWalksWithFirstAndNextAfter) {
  Tracked a(1), b(2), c(3), stranger(9);
  CaeCursorList<Tracked> list;
  EXPECT_EQ(list.First(), nullptr);
  EXPECT_EQ(list.NextAfter(nullptr), nullptr);
  list.Append(&a);
  list.Append(&b);
  list.Append(&c);

  EXPECT_EQ(list.First(), &a);
  EXPECT_EQ(list.NextAfter(nullptr), &b);
  // Here b is the current item, so the step goes straight to c.
  EXPECT_EQ(list.NextAfter(&b), &c);            // the current item: one node on
  EXPECT_EQ(list.NextAfter(nullptr), nullptr);  // past the last item: the head
  EXPECT_EQ(list.Current(), nullptr);
  EXPECT_EQ(list.NextAfter(nullptr), &a);  // from the head round to the front

  EXPECT_EQ(list.NextAfter(&a), &b);
  EXPECT_EQ(list.NextAfter(&a), &b);  // an item that is not current is looked up
  // An item not in the list answers nullptr without moving the cursor, which stays on b.
  EXPECT_EQ(list.NextAfter(&stranger), nullptr);
  EXPECT_EQ(list.Current(), &b);  // the cursor stayed where it was
  EXPECT_EQ(list.NextAfter(nullptr), &c);
}

TEST_F(ListTest, OwningCursorListDeletesItsRecords) {
  {
    // The second template argument chooses the owning list, so the records are deleted at the end
    // of this block.
    CaeCursorList<Tracked, CaeOwningList<Tracked>> records;
    records.Append(new Tracked(1));
    records.Append(new Tracked(2));
    EXPECT_EQ(records.First()->value, 1);
  }
  EXPECT_EQ(Tracked::alive, 0);
}

}  // namespace
