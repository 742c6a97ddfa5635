// The Explorer as a result-set editor: a host in result-set mode driven by "@" lines as a person
// drives it, the drop rules, scale factors and the commit.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "explorer_fixture.h"
#include "fea/AnlModel.h"
#include "fea/AnlResltCase.h"
#include "fea/AttLbcCase.h"
#include "mfc/action_lines.h"
#include "mfc/user_actions.h"
#include "res/ResourceIds.h"

namespace {

using uistest::ExplorerTest;
using uistest::HostMode;
using uistest::kTreeId;

// A valid name of 60 characters: longer than the 48 a copy used to keep.
const std::string kLongSetName = "Wind_" + std::string(55, 'W');

// A plain copy of a committed result case: its name, each load set with its scale factor, and each
// restraint set, so expectations compare strings and numbers.
struct CaseContents {
  std::string name;
  std::vector<std::pair<std::string, double>> loads;
  std::vector<std::string> restraints;
};

CaseContents Contents(AnlResltCase& resultCase) {
  CaseContents contents{resultCase.Name().Text(), {}, {}};
  // Each walk starts with FirstLbcCase for its kind and follows NextLbcCase until null; the result
  // case keeps the walk's position, so the two walks run one after the other.
  for (AnlLbcCase* entry = resultCase.FirstLbcCase(AttLbcCase::kLoadSet); entry; entry = resultCase.NextLbcCase())
    contents.loads.emplace_back(entry->LbcCase()->Name().Text(), entry->Scale());
  for (AnlLbcCase* entry = resultCase.FirstLbcCase(AttLbcCase::kRestraintSet); entry; entry = resultCase.NextLbcCase())
    contents.restraints.emplace_back(entry->LbcCase()->Name().Text());
  return contents;
}

// Two load sets, one named kLongSetName, and two restraint sets; Loads, Fixed and the stress model
// Bracket are current, so the default result set BracketStress starts with Loads and Fixed.
class ResultSetHostTest : public ExplorerTest {
 protected:
  void SetUp() override {
    ExplorerTest::SetUp();
    AttLbcCase* loads = control.NewLoadCase("Loads");
    control.NewLoadCase(kLongSetName.c_str());
    AttLbcCase* fixed = control.NewRestraintCase("Fixed");
    control.NewRestraintCase("Pins");
    control.SetCurrentLoadCase(loads);
    control.SetCurrentRestraintCase(fixed);
    model = control.NewAnlModel("Bracket", AnlStress);
    control.SetCurrentAnlModel(model);
  }
  // The children of a result-case item, by label.
  std::vector<std::string> ChildrenOf(const std::string& path) {
    // Child labels in tree order; the path goes through Item, so it is named as a person would
    // name it.
    std::vector<std::string> labels;
    for (HTREEITEM child = tree().GetChildItem(Item(path)); child; child = tree().GetNextSiblingItem(child))
      labels.emplace_back(static_cast<const char*>(tree().GetItemText(child)));
    return labels;
  }
  AnlModel* model = nullptr;
};

TEST_F(ResultSetHostTest, APersonEditsTheResultSetsAndTheCommitCarriesThem) {
  // Trace: the menu entry adds BracketStress1; "Bad Name" is refused, then BracketStress is
  // refused as taken, each with a message the next @click closes; the third edit names it Gusts.
  // Gusts takes the long-named load set and Fixed but not Pins, the long set's scale becomes 2.5,
  // and BracketStress loses Loads.
  const std::vector<std::string> script = {
      "@rclick IDC_EXPLORER_TREE Bracket*",
      "@menu Result Set",
      "@edit IDC_EXPLORER_TREE BracketStress1 \"Bad Name\"",
      "@click IDOK",  // the refusal's message
      "@edit IDC_EXPLORER_TREE BracketStress1 BracketStress",
      "@click IDOK",  // a name another result set has
      "@edit IDC_EXPLORER_TREE BracketStress1 Gusts",
      "@drag IDC_EXPLORER_TREE " + kLongSetName + " Gusts",
      "@drag IDC_EXPLORER_TREE Pins Gusts",  // refused: the other result set uses Fixed
      "@drag IDC_EXPLORER_TREE bracket/Fixed* Gusts",
      "@rclick IDC_EXPLORER_TREE Gusts/" + kLongSetName,
      "@menu Properties...",
      "@set IDC_SCALE_FACTOR 2.5",
      "@click IDOK",
      "@rclick IDC_EXPLORER_TREE BracketStress/Loads*",
      "@menu Delete",
      "@click IDOK",
  };
  // Lines are handed out one per request, numbered from 1; nullopt tells the driver the script has
  // ended.
  std::deque<std::string> lines(script.begin(), script.end());
  int number = 0;
  std::string printed;
  mfc::ActionLineDriver person(
      [&]() -> std::optional<mfc::ActionLine> {
        if (lines.empty()) return std::nullopt;
        mfc::ActionLine line{lines.front(), ++number};
        lines.pop_front();
        return line;
      },
      [&](const std::string& text) { printed += text; });
  // The person replaces the fixture's user while the dialog runs, and the previous driver is back
  // before any expectation is checked.
  mfc::UserDriver* previous = mfc::installUserDriver(&person);
  // A host of its own, run modally, separate from the fixture's `host`.
  uistest::ExplorerHost modal(HostMode::ResultSets);
  EXPECT_EQ(RunModal(modal), IDOK);
  mfc::installUserDriver(previous);
  // The message after << is built only when the expectation fails, so lines.front() is read only
  // while lines remain.
  EXPECT_TRUE(lines.empty()) << lines.front();
  EXPECT_EQ(printed, "") << "every line acted";

  // The cases come out in tree order: the default set first, then Gusts.
  std::vector<std::unique_ptr<AnlResltCase>> cases = TakeResultCases(modal);
  ASSERT_EQ(cases.size(), 2u);
  const CaseContents first = Contents(*cases[0]);
  EXPECT_EQ(first.name, "BracketStress") << "the default result set";
  EXPECT_TRUE(first.loads.empty()) << "its load set was deleted";
  EXPECT_EQ(first.restraints, std::vector<std::string>{"Fixed"});
  const CaseContents second = Contents(*cases[1]);
  EXPECT_EQ(second.name, "Gusts");
  ASSERT_EQ(second.loads.size(), 1u);
  EXPECT_EQ(second.loads[0].first, kLongSetName) << "the whole label reaches the commit";
  EXPECT_DOUBLE_EQ(second.loads[0].second, 2.5);
  EXPECT_EQ(second.restraints, std::vector<std::string>{"Fixed"});
  EXPECT_EQ(cases[1]->Type(), AnlResltStatic);
}

TEST_F(ResultSetHostTest, NewResultSetNamesRunBaseBase1Base2AndAvoidTakenNames) {
  // A stored set already holds the name BracketStress1, so numbering passes over it:
  // BracketStress, then BracketStress2 and BracketStress3.
  model->NewResultSet("BracketStress1");
  OpenHost(HostMode::ResultSets);
  EXPECT_NE(Item("Bracket*/BracketStress"), nullptr) << "the default result set";
  for (int i = 0; i < 2; ++i) {
    // The model item is selected before each new set, so both land under Bracket.
    ASSERT_EQ(mfc::userSelect(host->m_hWnd, kTreeId, "Bracket*"), "");
    tree().DoAction(kActNewResultSet, 0);
  }
  EXPECT_NE(Item("Bracket*/BracketStress2"), nullptr) << "BracketStress1 is a stored result set";
  EXPECT_NE(Item("Bracket*/BracketStress3"), nullptr);
}

TEST_F(ResultSetHostTest, ALongModelNameLeavesTheTypeWordAlone) {
  // With room for 10 characters, "BracketStress" (13) does not fit, so the model name is dropped
  // and "Stress" alone names the default set.
  cad.maxNameLength = 10;
  OpenHost(HostMode::ResultSets);
  EXPECT_NE(Item("Bracket*/Stress"), nullptr) << "BracketStress is longer than 10 characters";
}

struct DropCase {
  const char* source;
  const char* target;
  bool accepted;
};

TEST_F(ResultSetHostTest, DropRulesForLoadAndRestraintSets) {
  OpenHost(HostMode::ResultSets);
  ASSERT_EQ(mfc::userSelect(host->m_hWnd, kTreeId, "Bracket*"), "");
  // From here the tree holds BracketStress, with Loads and Fixed, and the empty BracketStress1.
  tree().DoAction(kActNewResultSet, 0);  // BracketStress1, empty
  const DropCase cases[] = {
      {"bracket/Fixed*", "BracketStress", false},          // it holds a restraint set already
      {"Pins", "BracketStress1", false},                   // the other case uses Fixed
      {"bracket/Fixed*", "BracketStress1", true},          // the same restraint set as the other case
      {"bracket/Loads*", "BracketStress", true},           // a stress case takes several load sets
      {"bracket/Loads*", "Bracket*", false},               // not a result case
      {"BracketStress1/Fixed*", "BracketStress1", false},  // onto its own parent
      {"BracketStress", "BracketStress1", false},          // a result case is not dragged
  };
  for (const DropCase& c : cases) {
    // Rows run in order and change the tree: the third puts Fixed under BracketStress1, which the
    // sixth then tries to drop onto its own parent.
    const size_t before = ChildrenOf(std::string("Bracket*/") + c.target).size();
    ASSERT_EQ(mfc::userDragTreeItem(host->m_hWnd, kTreeId, c.source, c.target), "") << c.source;
    const size_t after = ChildrenOf(std::string("Bracket*/") + c.target).size();
    // An accepted drop adds exactly one child to the target; a refused one adds none.
    EXPECT_EQ(after, before + (c.accepted ? 1u : 0u)) << c.source << " onto " << c.target;
  }
}

TEST_F(ResultSetHostTest, ABucklingCaseTakesOneLoadSetAndVibrationNone) {
  model->SetType(AnlBuckling);
  OpenHost(HostMode::ResultSets);
  // The buckling case starts with the current load and restraint sets.
  EXPECT_EQ(ChildrenOf("Bracket*/BracketBuckling"), (std::vector<std::string>{"Loads*", "Fixed*"}));
  ASSERT_EQ(mfc::userDragTreeItem(host->m_hWnd, kTreeId, kLongSetName, "BracketBuckling"), "");
  EXPECT_EQ(ChildrenOf("Bracket*/BracketBuckling").size(), 2u) << "refused: it holds a load set";
  // The first host and its result cases are freed before OpenHost replaces `host` for the
  // vibration check.
  host->DestroyWindow();
  TakeResultCases(*host);

  model->SetType(AnlVibration);
  OpenHost(HostMode::ResultSets);
  EXPECT_EQ(ChildrenOf("Bracket*/BracketVibration"), std::vector<std::string>{"Fixed*"})
      << "a vibration case starts without a load set";
}

TEST_F(ResultSetHostTest, ScaleFactorsDoNotOutliveARebuild) {
  OpenHost(HostMode::ResultSets);
  ASSERT_EQ(mfc::userSelect(host->m_hWnd, kTreeId, "BracketStress/Loads*"), "");
  HTREEITEM item = tree().GetSelectedItem();
  // The steps run on the Properties dialog that DoAction opens: type 3, then OK.
  driver.steps.push_back([](CWnd& dialog) { mfc::userSetText(dialog.m_hWnd, IDC_SCALE_FACTOR, "3"); });
  driver.steps.push_back([](CWnd& dialog) { mfc::userClick(dialog.m_hWnd, IDOK); });
  tree().DoAction(kActProperties, 1);
  EXPECT_DOUBLE_EQ(tree().ScaleFactorOf(item), 3.0);
  tree().Refresh();
  EXPECT_DOUBLE_EQ(tree().ScaleFactorOf(item), 1.0) << "a handle of the old tree keeps no factor";
}

TEST_F(ResultSetHostTest, DeleteInResultSetModeTouchesOnlyResultCasesAndTheirSets) {
  OpenHost(HostMode::ResultSets);
  // Neither a drawing load set nor the model may be deleted in this mode: each item stays, and the
  // current load set is not erased.
  for (const char* item : {"bracket/Loads*", "Bracket*"}) {
    ASSERT_EQ(mfc::userSelect(host->m_hWnd, kTreeId, item), "");
    tree().DoAction(kActDelete, 1);
    EXPECT_NE(Item(item), nullptr) << item;
  }
  EXPECT_FALSE(control.CurrentLoadCase()->IsMarkedAsErased());
  ASSERT_EQ(mfc::userSelect(host->m_hWnd, kTreeId, "BracketStress"), "");
  tree().DoAction(kActDelete, 1);
  EXPECT_EQ(Item("BracketStress"), nullptr);
  // With its only result case deleted, the commit leaves nothing to take.
  tree().CommitResultCases();
  EXPECT_TRUE(tree().ResultCases.empty());
}

}  // namespace
