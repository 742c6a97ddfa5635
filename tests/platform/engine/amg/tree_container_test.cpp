/*
 * Tests two engine containers that hold pointers to caller-owned items and order them with a
 * caller-supplied compare routine. CaeTable is walked in key order through FirstNode and NextNode.
 * CaeLible keeps its items in a ring in insertion order and finds them by key. Each test inserts
 * pointers to local Node values, then checks order, lookup and removal. Misuse is expected to
 * throw CaeExcept and log a "General Error" message naming the container's header, which the tests
 * read through the fixture's Messages().
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "amg/CaeExcept.h"
#include "amg/CaeLible.h"
#include "amg/CaeTable.h"
#include "engine_fixture.h"

namespace {

using ::testing::MatchesRegex;

// The item type for both containers; the compare routine reads only id.
struct Node {
  long id;
};

// Three-way compare on id giving -1, 0 or 1. It uses comparisons rather than a subtraction, so the
// result stays in that range for any pair of longs.
int CompareId(const Node* a, const Node* b) { return a->id < b->id ? -1 : (a->id > b->id ? 1 : 0); }

// Walks from FirstNode through NextNode until a null node and collects the ids, so the vector
// shows the table's key order.
std::vector<long> InOrder(const CaeTable<Node>& table) {
  std::vector<long> ids;
  for (CaeTable<Node>* n = table.FirstNode(); n; n = n->NextNode()) ids.push_back(n->Item()->id);
  return ids;
}

// Walks the ring from FirstNode and stops at the first node that has no item. A miss in Find
// returns the container itself, which has no item, so the loop relies on the ring coming back
// round to such a node.
std::vector<long> Ring(const CaeLible<Node>& lible) {
  std::vector<long> ids;
  for (CaeLible<Node>* n = lible.FirstNode(); n->HasItem(); n = n->Next()) ids.push_back(n->Item()->id);
  return ids;
}

using TableTest = EngineTest;

TEST_F(TableTest, FindsByTheCompareRoutineAndWalksInKeyOrder) {
  std::vector<Node> nodes = {{5}, {1}, {9}, {3}, {7}};
  CaeTable<Node> table(&CompareId);
  // Every Insert must give a real node; the inserted ids arrive unsorted (5, 1, 9, 3, 7).
  for (Node& n : nodes) EXPECT_TRUE(CaeTable<Node>::IsNode(table.Insert(&n)));
  EXPECT_EQ(InOrder(table), (std::vector<long>{1, 3, 5, 7, 9}));
  Node probe{7};
  // Find goes through the compare routine, so a separate probe with id 7 finds the stored item,
  // the address of nodes[4].
  CaeTable<Node>* found = table.Find(&probe);
  ASSERT_TRUE(CaeTable<Node>::IsNode(found));
  EXPECT_EQ(found->Item(), &nodes[4]);
  Node absent{4};
  // Id 4 lies between stored keys (3 and 5), so Find gives no node.
  EXPECT_FALSE(CaeTable<Node>::IsNode(table.Find(&absent)));
  // Remove is called on the found node, not on the table, and unlinks only that node.
  found->Remove();
  EXPECT_EQ(InOrder(table), (std::vector<long>{1, 3, 5, 9}));
  EXPECT_EQ(nodes[4].id, 7);  // the item itself is untouched
  table.RemoveAll();
  EXPECT_EQ(table.Count(), 0);
  // After RemoveAll, Find answers nullptr outright.
  EXPECT_EQ(table.Find(&nodes[0]), nullptr);
}

// Many mesh nodes arrive sorted by id; inserting, finding and removing them in bulk must stay
// correct (checked against std::multiset) and fast.
TEST_F(TableTest, StaysCorrectUnderManyInsertsAndRemovals) {
  const int count = 20000;
  std::vector<Node> nodes(count);
  // Ids run 0, 0, 1, 1, … 9999, 9999, so every key appears twice; the multiset mirrors the
  // duplicates.
  for (int i = 0; i < count; ++i) nodes[i].id = i / 2;  // pairs of equal ids
  CaeTable<Node> table(&CompareId);
  std::multiset<long> expected;
  std::vector<CaeTable<Node>*> handles;
  for (Node& n : nodes) {
    // Removal below goes through these handles, so exactly the inserted node is removed even when
    // another node shares its key.
    handles.push_back(table.Insert(&n));
    expected.insert(n.id);
  }
  // The fixed seed gives the same removal order on every run.
  std::mt19937 random(7);
  std::vector<int> order(count);
  for (int i = 0; i < count; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), random);
  // Removes the first half of the shuffled indices. erase(find(...)) drops a single copy of the
  // id, matching the one node removed.
  for (int k = 0; k < count / 2; ++k) {
    int i = order[k];
    handles[i]->Remove();
    expected.erase(expected.find(nodes[i].id));
  }
  std::vector<long> remaining = InOrder(table);
  EXPECT_EQ(remaining, std::vector<long>(expected.begin(), expected.end()));
  // Every node not removed must still be found, with an equal id; with duplicate keys the found
  // node may be its twin.
  for (int k = count / 2; k < count; ++k) {
    CaeTable<Node>* found = table.Find(&nodes[order[k]]);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Item()->id, nodes[order[k]].id);
  }
}

TEST_F(TableTest, MisuseIsAConsistencyCheck) {
  Node a{1};
  CaeTable<Node> table(&CompareId);
  CaeTable<Node>* node = table.Insert(&a);
  // A null item and a RemoveAll called on a node instead of the table each throw CaeExcept. The
  // table keeps its one item afterwards.
  EXPECT_THROW(table.Insert(nullptr), CaeExcept);
  EXPECT_THROW(node->RemoveAll(), CaeExcept);
  EXPECT_EQ(InOrder(table), (std::vector<long>{1}));
  // Each failed check logs exactly one message.
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_THAT(Messages()[0].text, MatchesRegex("General Error in .*amg/CaeTable\\.h at line [0-9]+\r\n"));
  EXPECT_THAT(Messages()[1].text, MatchesRegex("General Error in .*amg/CaeTable\\.h at line [0-9]+\r\n"));
  // The two messages differ because each reports its own line in the header.
  EXPECT_NE(Messages()[0].text, Messages()[1].text);  // each misuse its own check
}

using LibleTest = EngineTest;

TEST_F(LibleTest, RingKeepsInsertionOrderWhileTheTreeFinds) {
  std::vector<Node> nodes = {{30}, {10}, {20}, {40}};
  CaeLible<Node> lible(&CompareId);
  lible.NewNode(&nodes[0]);
  lible.NewNode(&nodes[1]);
  lible.NewNode(&nodes[2]);
  lible.NewNodeAtFront(&nodes[3]);
  EXPECT_EQ(Ring(lible), (std::vector<long>{40, 30, 10, 20}));
  Node probe{10};
  CaeLible<Node>* found = lible.Find(&probe);
  ASSERT_TRUE(found->HasItem());
  EXPECT_EQ(found->Item(), &nodes[1]);

  found->Unlink();
  EXPECT_EQ(Ring(lible), (std::vector<long>{40, 30, 20}));
  EXPECT_EQ(lible.Find(&probe), &lible);
  // Inserting again at the front moves it there.
  lible.NewNodeAtFront(&nodes[1]);
  EXPECT_EQ(Ring(lible), (std::vector<long>{10, 40, 30, 20}));
  EXPECT_EQ(lible.Find(&probe)->Item(), &nodes[1]);
}

TEST_F(LibleTest, RemoveAllEmptiesRingAndTree) {
  std::vector<Node> nodes = {{3}, {1}, {2}};
  CaeLible<Node> lible(&CompareId);
  for (Node& n : nodes) lible.NewNode(&n);
  lible.RemoveAll();
  EXPECT_TRUE(lible.IsEmpty());
  for (Node& n : nodes) {
    CaeLible<Node>* found = lible.Find(&n);
    EXPECT_EQ(found, &lible);
    EXPECT_FALSE(found->HasItem());
  }
  lible.NewNode(&nodes[0]);
  EXPECT_EQ(Ring(lible), (std::vector<long>{3}));
}

TEST_F(LibleTest, MisuseIsAConsistencyCheck) {
  Node a{1};
  CaeLible<Node> lible(&CompareId);
  CaeLible<Node>* node = lible.NewNode(&a);
  EXPECT_THROW(lible.NewNode(nullptr), CaeExcept);
  EXPECT_THROW(node->RemoveAll(), CaeExcept);
  EXPECT_EQ(Ring(lible), (std::vector<long>{1}));
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_THAT(Messages()[0].text, MatchesRegex("General Error in .*amg/CaeLible\\.h at line [0-9]+\r\n"));
  EXPECT_THAT(Messages()[1].text, MatchesRegex("General Error in .*amg/CaeLible\\.h at line [0-9]+\r\n"));
  EXPECT_NE(Messages()[0].text, Messages()[1].text);  // each misuse its own check
}

}  // namespace
