// The design doctor's sheet run in the toolkit with the real engine: the parameters page of a job
// that is still running, failed or ready, the execution test of a job whose results cannot be
// read, and Cancel pressed while the tests run.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlControl.h"
#include "fea/AnlJob.h"
#include "fea/AnlModel.h"
#include "fea/FerResult.h"
#include "gui/doctor/UIDocTests.h"
#include "gui/doctor/UIDocWizPS.h"
#include "gui/doctor/UIDoctor.h"
#include "mfc/winapi.h"
#include "res/ResourceIds.h"
#include "results_view_fixture.h"
#include "uis_fixture.h"

namespace {

// A CAD whose Explorer rebuild can stand for something the user does meanwhile: the execution
// test rebuilds the Explorer while it runs.
class DoctorCad : public uistest::RecordingCad {
 public:
  void RebuildExplorer() override {
    ++rebuilds;
    if (duringRun) duringRun();
  }
  std::function<void()> duringRun;
  int rebuilds = 0;
};

class DoctorSheetTest : public uistest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    resources_.emplace(1);
    display_.emplace();
    appControl_ = std::make_unique<CadAppControl>();
    control_.SetCurrent();
    model_ = control_.NewAnlModel(CaeString("Plate"), static_cast<AnlType>(0));
    control_.SetCurrentAnlModel(model_);
    CDocExecPP::SetInlineRuns(true);
  }
  void TearDown() override {
    CDocExecPP::SetInlineRuns(false);
    appControl_.reset();
    display_.reset();
    resources_.reset();
    FrameTest::TearDown();
  }

  // A stress result set of the model, made the current one.
  FerResultSet* CurrentStressSet(const char* name) {
    FerResultSet* set = model_->NewResultSet(CaeString(name));
    set->SetAnalType(static_cast<FerAnlType>(0));
    control_.SetCurrentResultSet(set);
    return set;
  }
  AnlJob* Job(const char* name, AnlStatus status) {
    AnlJob* job = model_->NewJob();
    job->SetName(CaeString(name));
    job->SetStatus(status);
    return job;
  }

  static CPropertySheet& Sheet(CWnd& window) { return dynamic_cast<CPropertySheet&>(window); }
  static CDocWizPS& Doctor(CWnd& window) { return dynamic_cast<CDocWizPS&>(window); }
  static CWnd& Page(CWnd& window) { return *Sheet(window).GetActivePage(); }
  static std::string Text(CWnd& window, int id) {
    CString text;
    Page(window).GetDlgItemText(id, text);
    return text.str();
  }
  static bool Enabled(CWnd& window, int id) {
    CWnd* control = window.GetDlgItem(id);
    return control && control->IsWindowEnabled() != FALSE;
  }
  static bool PageEnabled(CWnd& window, int id) { return Enabled(Page(window), id); }
  static std::vector<std::string> Rows(CWnd& window) {
    auto* list = static_cast<CListCtrl*>(Page(window).GetDlgItem(IDC_DOC_LIST));
    std::vector<std::string> rows;
    for (int i = 0; i < list->GetItemCount(); ++i) rows.push_back(list->GetItemText(i, 0).str());
    return rows;
  }
  // Lets the doctor's worker run, the window thread carrying out its calls, until its run ended.
  static void AwaitRun(CWnd& window) {
    auto* page = dynamic_cast<CDocExecPP*>(Sheet(window).GetActivePage());
    // However long the machine takes: the test's own time limit is the guard against a hang.
    while (page && page->RunActive()) {
      mfc::pumpMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  static UINT ActiveTemplate(CWnd& window) {
    return static_cast<CWizBasePP*>(Sheet(window).GetActivePage())->TemplateId();
  }

  DoctorCad cad;
  AnlControl control_{"part"};
  std::optional<uistest::ResultsDisplay> display_;
  AnlModel* model_ = nullptr;

 private:
  std::optional<ResourceSetter> resources_;
  std::unique_ptr<CadAppControl> appControl_;
};

// A job that ended without readable results (its files are gone): the execution test passes on
// the set the results window holds, which becomes the doctor's subject, and the tests go on.
TEST_F(DoctorSheetTest, AJobWhoseResultsCannotBeReadHandsOverToTheCurrentSet) {
  CurrentStressSet("PlateStress");
  AnlJob* job = Job("PlateJob2", AnlStatusDone);
  int execution = -1;
  std::string subject, summary;
  std::vector<std::string> rows;
  driver.add([](CWnd& w) { Sheet(w).PressButton(PSBTN_NEXT); });
  driver.add([&](CWnd& w) {
    ASSERT_EQ(ActiveTemplate(w), static_cast<UINT>(IDD_DOC_RESULTS));
    execution = Doctor(w).RowStatus(kDocExecution);
    subject = Doctor(w).SubjectName().Text();
    rows = Rows(w);
    summary = Text(w, IDC_DOC_STATUS);
    Sheet(w).PressButton(PSBTN_FINISH);
  });
  UIRunDoctorOnJob(job);
  EXPECT_EQ(execution, kDocPassed);
  EXPECT_EQ(subject, "PlateStress");
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front(), "Kestrum Execution");
  EXPECT_TRUE(uistest::anyBoxHolds(driver.boxes(), "could not be read")) << "the reader says why";
  EXPECT_GE(cad.rebuilds, 1) << "the Explorer shows the set taken";

  // Without any set to fall back on there is nothing to examine: the execution test fails.
  control_.ClearCurrentResultSet();
  model_->DeleteResultSet(CaeString("PlateStress"));
  AnlJob* bare = Job("PlateJob3", AnlStatusDone);
  driver.add([](CWnd& w) { Sheet(w).PressButton(PSBTN_NEXT); });
  driver.add([&](CWnd& w) {
    execution = Doctor(w).RowStatus(kDocExecution);
    summary = Text(w, IDC_DOC_STATUS);
    Sheet(w).PressButton(PSBTN_FINISH);
  });
  UIRunDoctorOnJob(bare);
  EXPECT_EQ(execution, kDocFailed);
  EXPECT_EQ(summary, "Warning, some of the tests did not complete.") << "the run ended at the execution test";
}

// A failed job: the page says so, the parameters are off, and Next runs the execution test alone,
// which fails and ends the run.
TEST_F(DoctorSheetTest, AFailedJobOffersOnlyItsFailedExecutionTest) {
  AnlJob* job = Job("PlateJob1", AnlStatusFailed);
  std::string status;
  bool errorEditable = true, yieldEditable = true, next = false;
  std::vector<std::string> rows;
  std::string summary;
  bool back = false, finish = false;
  driver.add([&](CWnd& w) {
    status = Text(w, IDC_DOC_JOB_TEXT);
    errorEditable = PageEnabled(w, IDC_DOC_MAX_ERROR);
    yieldEditable = PageEnabled(w, IDC_DOC_YIELD);
    next = Enabled(w, ID_WIZNEXT);
    Sheet(w).PressButton(PSBTN_NEXT);
  });
  driver.add([&](CWnd& w) {
    rows = Rows(w);
    summary = Text(w, IDC_DOC_STATUS);
    back = Enabled(w, ID_WIZBACK);
    finish = Enabled(w, ID_WIZFINISH);
    Sheet(w).PressButton(PSBTN_FINISH);
  });
  UIRunDoctorOnJob(job);
  EXPECT_EQ(status, "Failed. Click Next to view diagnosis.");
  EXPECT_FALSE(errorEditable);
  EXPECT_FALSE(yieldEditable);
  EXPECT_TRUE(next);
  EXPECT_EQ(rows, std::vector<std::string>{"Kestrum Execution"});
  EXPECT_EQ(summary, "Warning, some tests have completed unsuccessfully.");
  EXPECT_TRUE(back);
  EXPECT_TRUE(finish);
}

// A job still running: no wizard button and the parameters off, polled every 3 s; once it has
// ended the page names the job and Next is offered.
TEST_F(DoctorSheetTest, ARunningJobKeepsThePageClosedUntilItEnds) {
  AnlJob* job = Job("PlateJob1", AnlStatusPending);
  std::string running, ended;
  bool nextWhileRunning = true, errorWhileRunning = true, nextAfter = false, errorAfter = false;
  driver.add([&](CWnd& w) {
    running = Text(w, IDC_DOC_JOB_TEXT);
    nextWhileRunning = Enabled(w, ID_WIZNEXT) && w.GetDlgItem(ID_WIZNEXT)->IsWindowVisible();
    errorWhileRunning = PageEnabled(w, IDC_DOC_MAX_ERROR);
    // The job ends (as the last poll found it); the page's next poll sees it.
    job->SetStatus(AnlStatusFailed);
    Page(w).SendMessage(WM_TIMER, IDD_DOC_PARAMETERS, 0);
    ended = Text(w, IDC_DOC_JOB_TEXT);
    nextAfter = Enabled(w, ID_WIZNEXT) && w.GetDlgItem(ID_WIZNEXT)->IsWindowVisible();
    errorAfter = PageEnabled(w, IDC_DOC_MAX_ERROR);
    Sheet(w).PressButton(PSBTN_CANCEL);
  });
  UIRunDoctorOnJob(job);
  EXPECT_EQ(running, "Running . . .");
  EXPECT_FALSE(nextWhileRunning);
  EXPECT_FALSE(errorWhileRunning);
  EXPECT_EQ(ended, "Failed. Click Next to view diagnosis.");
  EXPECT_TRUE(nextAfter);
  EXPECT_FALSE(errorAfter) << "a failed job's parameters stay off";
}

// Cancel pressed while the execution test runs: that test completes with its status, nothing
// after it is listed, the summary says tests did not complete, and the sheet stays open with
// Cancel off and Back and Finish on.
TEST_F(DoctorSheetTest, CancelDuringARunStopsAfterTheRunningTest) {
  CDocExecPP::SetInlineRuns(false);  // the user acts while the worker runs
  FerResultSet* set = CurrentStressSet("PlateStress");
  CWnd* sheet = nullptr;
  cad.duringRun = [&] {
    cad.duringRun = nullptr;
    if (sheet) Sheet(*sheet).PressButton(PSBTN_CANCEL);
  };
  std::vector<std::string> rows;
  std::string summary;
  bool cancel = true, back = false, finish = false;
  int execution = -1;
  UINT page = 0;
  driver.add([&](CWnd& w) {
    sheet = &w;
    Sheet(w).PressButton(PSBTN_NEXT);
  });
  driver.add([&](CWnd& w) {
    AwaitRun(w);
    page = ActiveTemplate(w);
    rows = Rows(w);
    summary = Text(w, IDC_DOC_STATUS);
    execution = Doctor(w).RowStatus(kDocExecution);
    cancel = Enabled(w, IDCANCEL);
    back = Enabled(w, ID_WIZBACK);
    finish = Enabled(w, ID_WIZFINISH);
    Sheet(w).PressButton(PSBTN_FINISH);
  });
  UIRunDoctorOnResultSet(set);
  EXPECT_EQ(page, static_cast<UINT>(IDD_DOC_RESULTS)) << "Cancel did not close the sheet";
  EXPECT_EQ(rows, std::vector<std::string>{"Kestrum Execution"});
  EXPECT_EQ(execution, kDocPassed);
  EXPECT_EQ(summary, "Warning, some of the tests did not complete.");
  EXPECT_FALSE(cancel);
  EXPECT_TRUE(back);
  EXPECT_TRUE(finish);
}

}  // namespace
