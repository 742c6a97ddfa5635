#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "amg/CaeInterupt.h"
#include "amg/CaeProgress.h"
#include "amg/CaeString.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadResources.h"
#include "gui/utils/UIProgressDlg.h"
#include "uis_fixture.h"

namespace {

// Counts how often the engine's operation is ended, to catch a double close.
class CountingInterupt : public CaeInterupt {
 public:
  void Close() override {
    ++closes;
    CaeInterupt::Close();
  }
  int closes = 0;
};

// The controller's hooks, resources switched to the library as the dispatcher does, and a
// counting interrupt object in place of the controller's.
class ProgressTest : public uistest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    control_ = std::make_unique<CadAppControl>();
    resources_ = std::make_unique<ResourceSetter>(1);
    delete CaeInterupt::SetCurrent(&interrupt);
  }
  void TearDown() override {
    UIProgressClose();
    CaeInterupt::SetCurrent(new CadInterupt());  // the controller deletes the current one
    resources_.reset();
    control_.reset();
    FrameTest::TearDown();
  }

  // Codes 0 and 9 take a text; every other code an integer.
  static int Send(int code, int value) { return UIProgressControl(code, code == 9 ? nullptr : &value); }
  static int Open(const char* title) {
    CaeString text(title);
    return UIProgressControl(0, &text);
  }
  static CWnd* Item(int id) { return UIProgressDialog() ? UIProgressDialog()->GetDlgItem(id) : nullptr; }
  static void ClickCancel() { PostMessage(UIProgressDialog()->GetSafeHwnd(), WM_COMMAND, IDCANCEL, 0); }

  CountingInterupt interrupt;
  uistest::RecordingCad cad;

 private:
  std::unique_ptr<CadAppControl> control_;
  std::unique_ptr<ResourceSetter> resources_;
};

// One progress step: a code and its integer argument (code 0 opens with a title).
struct Step {
  int code;
  int value;
};

struct BarsCase {
  const char* name;
  std::vector<Step> steps;
  int activityBar;
  int overallBar;
  bool cancelEnabled;
};

TEST_F(ProgressTest, CodeSequencesMoveTheBars) {
  const BarsCase cases[] = {
      {"activities of four start at 0, 25, 50", {{0, 0}, {8, 4}, {9, 0}, {9, 0}, {9, 0}}, 0, 50, true},
      {"half of the third activity adds an eighth", {{0, 0}, {8, 4}, {9, 0}, {9, 0}, {9, 0}, {10, 50}}, 50, 62, true},
      {"without a count the activity does not move the overall bar", {{0, 0}, {9, 0}, {10, 70}}, 70, 0, true},
      {"a count of 0 is no count", {{0, 0}, {12, 30}, {8, 0}, {9, 0}, {10, 40}}, 40, 30, true},
      {"overall 100 disables Cancel", {{0, 0}, {12, 100}}, 0, 100, false},
      {"overall below 100 keeps Cancel", {{0, 0}, {12, 99}}, 0, 99, true},
  };
  for (const BarsCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Step& step : c.steps) step.code == 0 ? Open("Meshing") : Send(step.code, step.value);
    CProgressDlg* dialog = UIProgressDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->ActivityBarPos(), c.activityBar);
    EXPECT_EQ(dialog->OverallBarPos(), c.overallBar);
    EXPECT_EQ(Item(IDCANCEL)->IsWindowEnabled() != FALSE, c.cancelEnabled);
    Send(2, 0);
    EXPECT_EQ(UIProgressDialog(), nullptr);
  }
}

TEST_F(ProgressTest, OpenShowsTitleAndActivityTextAndASecondOpenChangesNothing) {
  Open("Meshing");
  CProgressDlg* dialog = UIProgressDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->IsWindowVisible());
  CString caption;
  dialog->GetWindowText(caption);
  EXPECT_STREQ(static_cast<const char*>(caption), "Meshing");
  Open("Other");
  EXPECT_EQ(UIProgressDialog(), dialog);

  CaeString text("Writing the deck");
  UIProgressControl(9, &text);
  CString activity;
  dialog->GetDlgItemText(CProgressDlg::kActivityTextId, activity);
  EXPECT_STREQ(static_cast<const char*>(activity), "Writing the deck");

  Send(17, 3);
  dialog->GetWindowText(caption);
  EXPECT_STREQ(static_cast<const char*>(caption), "Performing Analysis Iteration 3");
}

TEST_F(ProgressTest, FlagsSentBeforeOpeningShapeOnlyTheNextDialog) {
  Send(4, 0);
  Send(6, 0);
  Send(7, 0);
  Open("");
  EXPECT_FALSE(Item(IDCANCEL)->IsWindowVisible());
  EXPECT_FALSE(Item(IDCANCEL)->IsWindowEnabled());
  EXPECT_FALSE(Item(CProgressDlg::kActivityBarId)->IsWindowVisible());
  EXPECT_FALSE(Item(CProgressDlg::kActivityTextId)->IsWindowVisible());
  Send(2, 0);
  Open("");
  EXPECT_TRUE(Item(IDCANCEL)->IsWindowVisible());
  EXPECT_TRUE(Item(IDCANCEL)->IsWindowEnabled());
  EXPECT_TRUE(Item(CProgressDlg::kActivityBarId)->IsWindowVisible());
}

TEST_F(ProgressTest, WithoutADialogQueriesAnswerZeroAndPumpNothing) {
  PostMessage(nullptr, WM_NULL, 0, 0);
  for (int code : {15, 16, 10, 12, 9, 14}) EXPECT_EQ(Send(code, 1), 0) << code;
  MSG message;
  EXPECT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) << "the posted message must still be waiting";
}

TEST_F(ProgressTest, CancelReachesTheEngineThroughThePump) {
  Open("Solving");
  ClickCancel();
  EXPECT_EQ(interrupt.Check(), 0);  // not pumped yet
  EXPECT_EQ(Send(16, 0), 1);
  EXPECT_EQ(interrupt.Check(), 1);
  EXPECT_NE(UIProgressDialog(), nullptr) << "Cancel only tells the interrupt object";
  EXPECT_EQ(Send(12, 10), 1) << "every code's result carries the cancel request";
}

TEST_F(ProgressTest, QueryCancelClosesOnRequestAndEndsTheOperationOnce) {
  const struct {
    int closeArgument;
    bool dialogRemains;
  } cases[] = {{1, false}, {0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.closeArgument);
    interrupt.closes = 0;
    Open("Solving");
    EXPECT_EQ(Send(15, c.closeArgument), 0);
    ClickCancel();
    Send(16, 0);  // the click reaches the dialog
    EXPECT_EQ(Send(15, c.closeArgument), 1);
    EXPECT_EQ(UIProgressDialog() != nullptr, c.dialogRemains);
    EXPECT_EQ(interrupt.closes, 1);
    Send(2, 0);
    EXPECT_EQ(interrupt.closes, 1);
    EXPECT_EQ(UIProgressDialog(), nullptr);
  }
}

TEST_F(ProgressTest, NewDialogForgetsAnEarlierCancel) {
  Open("First");
  ClickCancel();
  Send(16, 0);
  Send(2, 0);
  Open("Second");
  EXPECT_EQ(Send(16, 0), 0);
}

// A wait lasts its time at least; Cancel, seen by its pumping, ends it early. The cancelled wait is
// allowed longer than the case's timeout, so a wait that Cancel did not end fails the case.
TEST_F(ProgressTest, WaitPumpsSoCancelEndsIt) {
  using Clock = std::chrono::steady_clock;
  Open("Waiting");
  const auto start = Clock::now();
  Send(14, 150);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(150));
  EXPECT_EQ(interrupt.Check(), 0);

  ClickCancel();
  Send(14, 10 * 60 * 1000);
  EXPECT_EQ(interrupt.Check(), 1);
}

TEST_F(ProgressTest, TheActiveWindowIsDisabledWhileTheDialogShows) {
  CDialog owner;
  ASSERT_TRUE(owner.Create(103, nullptr));
  owner.ShowWindow(SW_SHOW);
  owner.SetActiveWindow();
  ASSERT_EQ(GetActiveWindow(), owner.GetSafeHwnd());
  Open("Solving");
  EXPECT_FALSE(owner.IsWindowEnabled());
  Send(2, 0);
  EXPECT_TRUE(owner.IsWindowEnabled());
  EXPECT_EQ(GetActiveWindow(), owner.GetSafeHwnd());
  owner.DestroyWindow();
}

// A long step says on the command line what it is doing once it has said nothing for 10 s of the
// toolkit's clock (here the test clock, moved as the step's loop would take it), with or without a
// dialog: once per 10 s however often its loop goes on, once for 10 s it leapt over; an inner
// step's words stand while it lives, within the outer step's time; a step that starts long after
// the last one ended counts again from its own start.
TEST_F(ProgressTest, ALongStepSaysWhatItDoesOnTheCommandLineEveryTenSeconds) {
  mfc::useTestClock(true);
  mfc::advanceClock(60000);  // long after any step of an earlier test
  struct Tick {
    std::uint64_t ms;  // the clock moved since the last word of the step
    const char* line;  // the line printed, or null
  };
  const Tick ticks[] = {
      {9999, nullptr}, {1, "\nmeshing, 10 s\n"},     {5000, nullptr}, {5000, "\nmeshing, 20 s\n"},
      {0, nullptr},    {25000, "\nmeshing, 45 s\n"},
  };
  {
    const CaeLongStep step(CaeString("meshing"));
    for (const Tick& tick : ticks) {
      cad.printed.clear();
      mfc::advanceClock(tick.ms);
      step.Go();
      EXPECT_EQ(cad.printed, tick.line ? std::vector<std::string>{tick.line} : std::vector<std::string>{})
          << tick.ms << " ms later";
    }
    cad.printed.clear();
    mfc::advanceClock(10000);
    {
      const CaeLongStep inner(CaeString("writing the deck"));
      EXPECT_EQ(cad.printed, std::vector<std::string>{"\nwriting the deck, 55 s\n"}) << "the outer step's time";
    }
    cad.printed.clear();
    mfc::advanceClock(10000);
    step.Go();
    EXPECT_EQ(cad.printed, std::vector<std::string>{"\nmeshing, 1 min 05 s\n"});
  }
  cad.printed.clear();
  mfc::advanceClock(10000);
  const CaeLongStep next(CaeString("reading the results PlateJob1.frd"));
  mfc::advanceClock(9000);
  next.Go();
  EXPECT_TRUE(cad.printed.empty()) << "counted from its own start";
  mfc::advanceClock(1000);
  next.Go();
  EXPECT_EQ(cad.printed, std::vector<std::string>{"\nreading the results PlateJob1.frd, 10 s\n"});
  EXPECT_EQ(UIProgressDialog(), nullptr) << "no dialog was opened for it";
  mfc::useTestClock(false);
}

// Steps that follow one another, each shorter than 10 s, are one stretch of work when each starts
// within 10 s of the last one's end (a submission's meshing, then its deck, then the weighing of
// its factor): the stretch says what it does once it has said nothing for 10 s, however its steps
// divide the time, and so does a step that starts within 10 s of a running job's line. A step that
// starts 10 s or more after the last one ended begins a stretch of its own.
TEST_F(ProgressTest, StepsThatFollowOneAnotherAreNeverSilentForMoreThanTenSeconds) {
  mfc::useTestClock(true);
  mfc::advanceClock(60000);  // long after any step of an earlier test
  struct Part {
    const char* what;     // the step, or null for a running job's line
    std::uint64_t after;  // ms from the last step's end (or the line) to this step's start
    std::uint64_t lasts;  // ms the step goes on, in words a second apart
    const char* line;     // the line printed meanwhile, or null
  };
  struct Case {
    const char* name;
    std::vector<Part> parts;
  };
  const Case cases[] = {
      {"three short steps in a row",
       {{"meshing", 0, 6000, nullptr},
        {"writing the deck", 0, 6000, "\nwriting the deck, 4 s\n"},
        {"weighing the factor", 0, 6000, nullptr}}},
      {"a pause shorter than 10 s between steps counts",
       {{"meshing", 0, 6000, nullptr}, {"writing the deck", 3000, 6000, "\nwriting the deck, 1 s\n"}}},
      {"a step long after the last one counts from its start",
       {{"meshing", 0, 6000, nullptr}, {"writing the deck", 10000, 9000, nullptr}}},
      {"a job's line, then a step",
       {{nullptr, 0, 0, nullptr}, {"checking the results", 4000, 9000, "\nchecking the results, 6 s\n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mfc::advanceClock(60000);
    std::vector<std::string> printed;
    for (const Part& part : c.parts) {
      mfc::advanceClock(part.after);
      cad.printed.clear();
      if (!part.what) {
        UIProgressLineSaid();
        continue;
      }
      {
        const CaeLongStep step{CaeString(part.what)};
        for (std::uint64_t ms = 1000; ms <= part.lasts; ms += 1000) {
          mfc::advanceClock(1000);
          step.Go();
        }
      }
      EXPECT_EQ(cad.printed, part.line ? std::vector<std::string>{part.line} : std::vector<std::string>{}) << part.what;
    }
  }
  mfc::useTestClock(false);
}

}  // namespace
