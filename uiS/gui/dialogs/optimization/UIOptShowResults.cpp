// "CAEP_OPT_RES_TAB" and "CAEP_OPT_RES_TAB_TOPO": a finished run read in (and settled in the
// completed dialog), then the results sheet over its optimisation result set.
#include <algorithm>
#include <vector>

#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadDocServices.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "cadInterface/CadUiServices.h"
#include "fea/AnlControl.h"
#include "fea/AnlJob.h"
#include "fea/AnlModel.h"
#include "fea/FerResult.h"
#include "fea/OptModel.h"
#include "gui/dialogs/optimization/UIOptCommands.h"
#include "gui/dialogs/optimization/UIOptResultGraphs.h"
#include "gui/dialogs/optimization/UIOptResults.h"
#include "gui/dialogs/results/UIResTabPS.h"
#include "gui/utils/UIFerSAPI.h"
#include "gui/utils/UIPickers.h"
#include "res/ResourceIds.h"

namespace {

// The newest finished job of the current model read in and settled in the completed dialog:
// false when the user discarded or applied it (it has then left the model); `resultCase` is
// the run kept, or null when there was none to read.
bool TakeNewestRun(OptModel& model, int type, OptResultCase*& resultCase) {
  resultCase = nullptr;
  AnlJob* job = UINewestJob(1);
  if (!job || !job->HaveResults()) return true;
  resultCase = UIShowOptJobResults(job, &model, 0);
  if (!resultCase || (type != 0 && type != 1)) return true;
  if (!UIOptCompleted(resultCase, 1)) {
    model.RemoveOptResultCase(resultCase);
    resultCase = nullptr;
    return false;
  }
  // A sensitivity-only run opens its graph sheet on the sensitivity page.
  const bool sensitivityOnly = resultCase->HasHistory() && resultCase->NumCycles() == 0;
  UIOptGraphPageIndex() = sensitivityOnly ? kOptSensitivityPage : kOptHistoryPage;
  return true;
}

// The drawing's current simulation model and result set when made.
class ShownModel {
 public:
  ShownModel()
      : control_(AnlControl::GetCurrent()),
        model_(control_ ? control_->CurrentAnlModel() : nullptr),
        set_(control_ ? control_->CurrentResultSet() : nullptr) {}
  void Restore(bool showSet) const {
    if (!control_ || control_->CurrentAnlModel() == model_) return;
    if (!model_) {
      CadCloseModel();
      return;
    }
    if (!StillThere()) return;
    CadOpenModel(model_->Name().Text(), kKeepAnalysisType);
    if (!set_ || control_->CurrentAnlModel() != model_) return;
    const std::vector<FerResultSet*> live = UIOptLiveResultSets(*model_);
    if (std::find(live.begin(), live.end(), set_) == live.end()) return;
    if (showSet)
      UIShowResultSet(set_, model_, 0);
    else
      control_->SetCurrentResultSet(set_);
  }

 private:
  // Looked for among the drawing's models, not through the pointer: a wizard that finishes on an
  // empty run deletes its second model, which may be the one shown before.
  bool StillThere() const {
    for (AnlModel* model = control_->FirstAnlModel(); model; model = control_->NextAnlModel())
      if (model == model_ && !model->IsMarkedAsErased()) return true;
    return false;
  }
  AnlControl* control_;
  AnlModel* model_;
  FerResultSet* set_;
};

}  // namespace

int UIOptShowResults(int kind, int takeNewest) {
  OptModel* model = UIPickOptModel(kind, 3);
  if (!model) {
    CadMessageBoxId(IDS_OPT_MODEL_REQUIRED, MB_OK | MB_TASKMODAL);
    return 0;
  }
  OptResultCase* resultCase = nullptr;
  if (takeNewest && !TakeNewestRun(*model, kind, resultCase)) return 0;
  if (!resultCase) resultCase = UIOptReadyResultCase(UIPickOptResultCase());
  if (!resultCase) return 0;

  const UINT caption = kind == 0 ? IDS_RESULTS_SHAPE_OPT : IDS_RESULTS_CONCEPT_OPT;
  CResTabPS sheet(resLoadString(caption).Str().c_str(), nullptr, 0);
  sheet.m_graphPage.m_pResultCase = resultCase;
  if (FerResultSet* shape = UIOptFindShapeResultSet(resultCase)) {
    sheet.m_animationPage.m_pResultSet = shape;
    sheet.m_animationPage.m_pModel = resultCase->ResultAnlModel();
  } else {
    sheet.RemovePage(&sheet.m_animationPage);
  }
  if (kind == 0) {
    AnlModel* second = resultCase->SecondAnlModel();
    if (second) sheet.m_colorPage.m_resultSets = UIOptLiveResultSets(*second);
    if (!sheet.m_colorPage.m_resultSets.empty())
      sheet.m_colorPage.m_pModel = second;
    else
      sheet.RemovePage(&sheet.m_colorPage);
  }
  // Its VRML page opens the run's second model to export the design; the person goes on with what
  // was shown, its results off unless the sheet ended with OK.
  UIOptKeepShownModel([&] { return sheet.DoModal() == IDOK; });
  return 1;
}

void UIOptKeepShownModel(const std::function<bool()>& show) {
  const ShownModel before;
  bool showSet = false;
  try {
    showSet = show();
  } catch (...) {
    before.Restore(false);
    throw;
  }
  before.Restore(showSet);
}
