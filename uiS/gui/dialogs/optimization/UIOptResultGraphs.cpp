/*
 * Keeps, for the module's life, one record of choices for each graph page plus the index of the
 * page last shown, and builds engine graphs from those records through one dispatch function. The
 * tabbed result sheet fills its pages from the records and reads back only the pages the user
 * visited. It then builds the graph of the page last shown, either sending it to a graph window or
 * writing its report file. The graph commands reopen that sheet for as long as the user keeps
 * asking for a graph or a report. The scaling helpers decide which scaling radios a kind of data
 * offers and correct a choice that is not offered.
 */
#include "gui/dialogs/optimization/UIOptResultGraphs.h"

#include <array>
#include <filesystem>
#include <initializer_list>
#include <memory>

#include "amg/CaeArray.h"
#include "amg/CaeGraph.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlControl.h"
#include "fea/OptModel.h"
#include "gui/dialogs/optimization/UIOptCommands.h"
#include "gui/dialogs/optimization/UIOptResultPages.h"
#include "gui/dialogs/optimization/UIOptResults.h"
#include "gui/dialogs/units/UIGenericPS.h"
#include "gui/utils/UIPickers.h"
#include "res/ResourceIds.h"

namespace {

// Only the history record differs from the defaults; sensitivity and local trend start on the
// objective.
constexpr int kHistoryDefaultData = 2;  // design constraints
constexpr int kObjective = 0;
constexpr int kVariables = 1;
constexpr int kConstraints = 2;
constexpr int kMaxConstraint = 3;

std::array<UIOptGraphRecord, 3> FreshRecords() {
  std::array<UIOptGraphRecord, 3> fresh{};
  fresh[kOptHistoryPage].data = kHistoryDefaultData;
  return fresh;
}

// Lives as long as the module and is changed only through the sheet, the state accessors and
// UIOptResetGraphState.
std::array<UIOptGraphRecord, 3> records = FreshRecords();
// Holds the page kind to open next. AddPages shifts it to a page position, so it can briefly be
// -1.
int pageIndex = 0;

void Refuse(UINT message) { CadMessageBoxId(message, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL); }

// Converts remembered positions into the array type the engine graph calls take.
CaeArray<int> Positions(const std::vector<int>& marks) {
  CaeArray<int> positions;
  for (int index : marks) positions.Append(index);
  return positions;
}

// The result set checked for the data a graph needs; null after a message.
OptResultCase* Checked(OptResultCase* resultCase, bool history) {
  if (!UIOptReadyResultCase(resultCase)) return nullptr;
  // History graphs need history data; sensitivity and local-trend graphs need sensitivity data.
  if (history ? !resultCase->HasHistory() : !resultCase->HasSensitivity()) {
    Refuse(history ? IDS_OPT_NO_HISTORY_DATA : IDS_OPT_NO_SENSITIVITY_DATA);
    return nullptr;
  }
  return resultCase;
}

// With `show` set, a non-null graph is handed to a graph window and null is returned, so the
// caller owns nothing. Otherwise the graph, or null, is passed back.
CaeGraph* Shown(CaeGraph* graph, int show) {
  if (!graph || !show) return graph;
  UIShowGraphWindow(graph);
  return nullptr;
}

// Sensitivity and local-trend graphs pick their result set each time; the history graph instead
// uses the current model's current result set.
CaeGraph* SensitivityOrTrend(UIOptGraphPage page, int show) {
  OptResultCase* resultCase = Checked(UIPickOptResultCase(), false);
  if (!resultCase) return nullptr;
  return Shown(UIOptBuildGraph(*resultCase, page, records[page]), show);
}

}  // namespace

// History data 0 to 3 maps to the four history calls; the maximum-constraint history ignores marks
// and scaling. For sensitivity and local trend, `marks` (variables) serves the objective and the
// single constraint, while several constraints are graphed against one variable using
// `constraintMarks`. Any other data value gives null.
CaeGraph* UIOptBuildGraph(OptResultCase& resultCase, UIOptGraphPage page, const UIOptGraphRecord& r) {
  const CaeArray<int> marks = Positions(r.marks);
  if (page == kOptHistoryPage) {
    if (r.data == kObjective) return resultCase.ObjectiveHistory(r.scaling, r.normalization);
    if (r.data == kVariables) return resultCase.VariableHistory(&marks, r.scaling, r.normalization);
    if (r.data == kConstraints) return resultCase.ConstraintHistory(&marks, r.scaling);
    if (r.data == kMaxConstraint) return resultCase.MaxConstraintHistory();
    return nullptr;
  }
  const CaeArray<int> constraints = Positions(r.constraintMarks);
  const bool trend = page == kOptLocalTrendPage;
  if (r.data == kObjective)
    return trend ? resultCase.ObjectiveLocalTrendGraph(&marks, r.scaling, r.normalization)
                 : resultCase.ObjectiveSensitivityGraph(&marks, r.scaling, r.normalization);
  if (r.data == UIOptGraphChoice::kSingleConstraint)
    return trend ? resultCase.ConstraintLocalTrendGraph(r.constraint, &marks, r.scaling)
                 : resultCase.ConstraintSensitivityGraph(r.constraint, &marks, r.scaling);
  if (r.data == UIOptGraphChoice::kSeveralConstraints)
    return trend ? resultCase.VariableLocalTrendGraph(r.variable, &constraints, r.scaling)
                 : resultCase.VariableSensitivityGraph(r.variable, &constraints, r.scaling);
  return nullptr;
}

UIOptScalingChoices UIOptHistoryScaling(int data, int scaling) {
  UIOptScalingChoices c;
  c.scaling = scaling;
  c.offered[UIOptGraphChoice::kNoScaling] = data != kMaxConstraint;
  // Maximum constraint offers no "none": for data 3 with no scaling chosen, the scaling becomes
  // the second method.
  if (!c.offered[UIOptGraphChoice::kNoScaling] && c.scaling == UIOptGraphChoice::kNoScaling)
    c.scaling = UIOptGraphChoice::kSecondScaling;
  // The objective offers no second method; a second-method choice falls back to none.
  c.offered[UIOptGraphChoice::kSecondScaling] = data != kObjective;
  if (!c.offered[UIOptGraphChoice::kSecondScaling] && c.scaling == UIOptGraphChoice::kSecondScaling)
    c.scaling = UIOptGraphChoice::kNoScaling;
  // The optimum and value methods exist only for the objective and design variables. For example,
  // data 3 with the optimum method ends as the second method, with only the second offered and
  // feasibility wording.
  const bool normalised = data != kConstraints && data != kMaxConstraint;
  c.offered[UIOptGraphChoice::kOptimumScaling] = c.offered[UIOptGraphChoice::kValueScaling] = normalised;
  if (!normalised && (c.scaling == UIOptGraphChoice::kOptimumScaling || c.scaling == UIOptGraphChoice::kValueScaling))
    c.scaling = UIOptGraphChoice::kSecondScaling;
  c.feasibility = data == kConstraints || data == kMaxConstraint;
  return c;
}

UIOptScalingChoices UIOptResponseScaling(int response, int scaling) {
  UIOptScalingChoices c;
  c.scaling = scaling;
  // Response 0 (the objective) cannot take the second method, and constraints (1 or 2) cannot take
  // optimum or value. "None" stays offered from the struct's defaults.
  if (c.scaling == UIOptGraphChoice::kSecondScaling && response == kObjective) c.scaling = UIOptGraphChoice::kNoScaling;
  if ((c.scaling == UIOptGraphChoice::kOptimumScaling || c.scaling == UIOptGraphChoice::kValueScaling) &&
      response > kObjective)
    c.scaling = UIOptGraphChoice::kSecondScaling;
  c.offered[UIOptGraphChoice::kSecondScaling] = response > kObjective;
  c.offered[UIOptGraphChoice::kOptimumScaling] = c.offered[UIOptGraphChoice::kValueScaling] = response == kObjective;
  c.feasibility = true;
  return c;
}

// Both accessors return references, so callers change the module's state directly.
UIOptGraphRecord& UIOptGraphState(UIOptGraphPage page) { return records[page]; }

int& UIOptGraphPageIndex() { return pageIndex; }

void UIOptResetGraphState(int type) {
  records = FreshRecords();
  pageIndex = 0;
  // Concept history opens on the objective with scaling 0 instead of design constraints.
  if (type == 1) {
    records[kOptHistoryPage].data = kObjective;
    records[kOptHistoryPage].scaling = 0;
  }
}

CaeGraph* UIOptShowHistoryGraph(int show) {
  AnlControl* control = AnlControl::GetCurrent();
  OptModel* model = control ? control->CurrentOptModel() : nullptr;
  if (!model) {
    Refuse(IDS_OPT_MODEL_REQUIRED);
    return nullptr;
  }
  OptResultCase* resultCase = Checked(model->CurrentOptResultCase(), true);
  if (!resultCase) return nullptr;
  return Shown(UIOptBuildGraph(*resultCase, kOptHistoryPage, records[kOptHistoryPage]), show);
}

CaeGraph* UIOptShowSensitivityGraph(int show) { return SensitivityOrTrend(kOptSensitivityPage, show); }

CaeGraph* UIOptShowLocalTrendGraph(int show) { return SensitivityOrTrend(kOptLocalTrendPage, show); }

namespace {

// One zero per line, one at each remembered index below the count.
std::vector<int> MarksFor(const std::vector<int>& indices, int count) {
  // For example, indices {0, 3, 7} with count 5 give {1, 0, 0, 1, 0}; index 7 is dropped. A count
  // of zero or less gives an empty vector.
  std::vector<int> marks(count > 0 ? count : 0, 0);
  for (int index : indices)
    if (index >= 0 && index < count) marks[index] = 1;
  return marks;
}

std::vector<int> IndicesOf(const std::vector<int>& marks) {
  std::vector<int> indices;
  // The inverse of MarksFor: {1, 0, 0, 1, 0} gives {0, 3}.
  for (int i = 0; i < static_cast<int>(marks.size()); ++i)
    if (marks[i]) indices.push_back(i);
  return indices;
}

void FillSensPage(COptSensPP& page, const UIOptGraphRecord& r, OptResultCase& resultCase, UINT reportName) {
  page.m_reportName = resLoadString(reportName);
  page.m_nScaling = r.scaling;
  page.m_dNormalization = r.normalization;
  page.m_nGraphOf = r.data;
  page.m_nConstraint = r.constraint;
  page.m_nVariable = r.variable;
  // Marks are rebuilt against this result set's counts, so positions beyond its variables or
  // constraints are dropped.
  page.m_variableMarks = MarksFor(r.marks, resultCase.NumResultVariable());
  page.m_constraintMarks = MarksFor(r.constraintMarks, resultCase.NumResultConstraint());
}

void ReadSensPage(const COptSensPP& page, UIOptGraphRecord& r) {
  // A page never opened keeps the record as it was, so its untouched defaults do not overwrite
  // earlier choices.
  if (!page.m_bVisited) return;
  r.scaling = page.m_nScaling;
  r.normalization = page.m_dNormalization;
  r.data = page.m_nGraphOf;
  r.constraint = page.m_nConstraint;
  r.variable = page.m_nVariable;
  r.marks = IndicesOf(page.m_variableMarks);
  r.constraintMarks = IndicesOf(page.m_constraintMarks);
}

struct GraphPages {
  COptHistPP history;
  COptSensPP sensitivity{IDD_OPT_SENSITIVITY};
  COptSensPP trend{IDD_OPT_LOCAL_TREND};
};

// All three pages share the model, the result set and the `shown` slot in which the page last
// shown is reported.
void AddPages(CGenericPS& sheet, GraphPages& pages, OptModel* model, OptResultCase& resultCase, int* shown) {
  for (COptGraphPageBase* page :
       std::initializer_list<COptGraphPageBase*>{&pages.history, &pages.sensitivity, &pages.trend}) {
    page->m_pModel = model;
    page->m_pResultCase = &resultCase;
    page->m_pShownPage = shown;
  }
  pages.trend.m_bLocalTrend = 1;
  // Pages and tab icons are added in the same order, so each icon lands on its own tab.
  if (resultCase.HasHistory()) {
    const UIOptGraphRecord& r = records[kOptHistoryPage];
    pages.history.m_reportName = resLoadString(IDS_OPT_HISTORY_REPORT);
    pages.history.m_nGraphData = r.data;
    pages.history.m_nScaling = r.scaling;
    pages.history.m_dNormalization = r.normalization;
    if (r.data == kVariables) pages.history.m_marks = MarksFor(r.marks, resultCase.NumResultVariable());
    // Only the variables and constraints data use marks, each counted against its own list.
    if (r.data == kConstraints) pages.history.m_marks = MarksFor(r.marks, resultCase.NumResultConstraint());
    sheet.AddPage(&pages.history);
    sheet.AddTabIcon(IDI_EXP_HISTORY_GRAPH);
  } else {
    // Without a history page the remaining pages move down one position: a remembered local trend
    // (2) becomes position 1.
    --pageIndex;
  }
  if (resultCase.HasSensitivity()) {
    FillSensPage(pages.sensitivity, records[kOptSensitivityPage], resultCase, IDS_OPT_SENSITIVITY_REPORT);
    FillSensPage(pages.trend, records[kOptLocalTrendPage], resultCase, IDS_OPT_LOCAL_TREND_REPORT);
    sheet.AddPage(&pages.sensitivity);
    sheet.AddTabIcon(IDI_EXP_SENSITIVITY_GRAPH);
    sheet.AddPage(&pages.trend);
    sheet.AddTabIcon(IDI_EXP_LOCAL_TREND_GRAPH);
  } else {
    // Without sensitivity data only the history page can be present, so the sheet opens on its
    // first page.
    pageIndex = 0;
  }
}

// Remembers the visited pages' choices; the flags and report file of the page last shown.
const COptGraphPageBase& ReadBack(GraphPages& pages, int shown) {
  if (pages.history.m_bVisited) {
    UIOptGraphRecord& r = records[kOptHistoryPage];
    r.data = pages.history.m_nGraphData;
    r.scaling = pages.history.m_nScaling;
    r.normalization = pages.history.m_dNormalization;
    // Marks are remembered only for the list data. Otherwise the earlier marks stay.
    if (r.data == kVariables || r.data == kConstraints) r.marks = IndicesOf(pages.history.m_marks);
  }
  ReadSensPage(pages.sensitivity, records[kOptSensitivityPage]);
  ReadSensPage(pages.trend, records[kOptLocalTrendPage]);
  // The page last shown decides whether a graph or a report was asked for and which report name is
  // used.
  if (shown == kOptSensitivityPage) return pages.sensitivity;
  if (shown == kOptLocalTrendPage) return pages.trend;
  return pages.history;
}

// Goes through the public show functions, which check the data again; sensitivity and local trend
// also pick their result set again.
CaeGraph* BuildShown(int shown, int show) {
  if (shown == kOptSensitivityPage) return UIOptShowSensitivityGraph(show);
  if (shown == kOptLocalTrendPage) return UIOptShowLocalTrendGraph(show);
  return UIOptShowHistoryGraph(show);
}

// Opens the sheet on `page`, then reopens it after each graph or report until the user cancels or
// asks for neither.
int RunGraphCommand(int page, OptModel* model) {
  pageIndex = page;
  while (UIOptResultSheet(model, nullptr)) {}
  return 0;
}

}  // namespace

int UIOptResultSheet(OptModel* model, OptResultCase* resultCase) {
  // Without a model the sheet picks a shape model.
  if (!model) model = UIPickOptModel(CaeOptShape, kPickMayAskAndMakeCurrent);
  if (!model) {
    Refuse(IDS_OPT_MODEL_REQUIRED);
    return 0;
  }
  resultCase = UIOptReadyResultCase(resultCase ? resultCase : UIPickOptResultCase());
  if (!resultCase) return 0;
  CGenericPS sheet(IDS_RESULTS_SHAPE_OPT);
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  sheet.CreateTabImageList(CGenericPS::kTabIconSize);
  sheet.m_bShowTabIcons = TRUE;
  GraphPages pages;
  int shown = 0;
  // Captured before AddPages so that an empty or cancelled sheet can undo the decrement AddPages
  // made for a missing history page.
  const bool history = resultCase->HasHistory() != 0;
  AddPages(sheet, pages, model, *resultCase, &shown);
  if (sheet.GetPageCount() == 0) {
    Refuse(IDS_OPT_NO_GRAPH_DATA);
    if (!history) ++pageIndex;
    return 0;
  }
  // A history page remembered for a set without history (-1) opens the first page.
  sheet.SetActivePage(pageIndex < 0 ? 0 : pageIndex);
  if (sheet.DoModal() != IDOK) {
    if (!history) ++pageIndex;
    return 0;
  }
  // From here on the remembered index is the kind of page last shown, not its position.
  pageIndex = shown;
  const COptGraphPageBase& last = ReadBack(pages, shown);
  // Neither a graph nor a report was asked for, so 0 is returned and the command loop ends.
  if (!last.m_bGraph && !last.m_bReport) return 0;
  // With a graph asked for, the graph goes to a window and null comes back, so the report below is
  // written only when no graph window was asked for.
  std::unique_ptr<CaeGraph> graph(BuildShown(shown, last.m_bGraph));
  if (graph) graph->Report(std::filesystem::path(last.m_reportName.Text()));
  return 1;
}

int UIOptHistoryGraphCommand(int type) {
  // Concept history asks for a Concept model; the other commands let the sheet pick a shape model.
  return RunGraphCommand(kOptHistoryPage,
                         type == 1 ? UIPickOptModel(CaeOptConcept, kPickMayAskAndMakeCurrent) : nullptr);
}
int UIOptSensitivityGraphCommand() { return RunGraphCommand(kOptSensitivityPage, nullptr); }
int UIOptLocalTrendGraphCommand() { return RunGraphCommand(kOptLocalTrendPage, nullptr); }
