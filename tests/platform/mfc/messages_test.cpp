// Messages: posted and sent messages, the queue's order, message maps for window messages and
// private codes, timers on the test clock, and worker threads talking to a modal dialog.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "mfc_fixture.h"

namespace {

// How long a test waits for its workers to end: far beyond what any of them takes, so that only a
// worker that never ends runs out of it, however loaded the machine.
constexpr int kHangMs = 120000;

// Template 230 for the modal tests; the worker thread sends its text to edit 1001, not to the
// PROGRESS control 1002.
const char* const kPanel = R"(
DIALOG 230 "Panel" SIZE 100 60
  EDITTEXT 1001 "" 5 5 60 12
  PROGRESS 1002 "" 5 20 60 10
END
)";

// Each message-map handler appends one line to seen, so a test can compare the exact order in
// which messages were delivered with an expected list.
class Listener : public CWnd {
 public:
  std::vector<std::string> seen;

 protected:
  void OnTimer(UINT_PTR id) { seen.push_back("timer " + std::to_string(id)); }
  void OnPaint() {
    // Constructing the paint DC begins painting and validates the window, which is why the second
    // pump in the queue-order test finds nothing to deliver.
    CPaintDC dc(this);
    seen.push_back("paint");
  }
  LRESULT OnGuidePageShown(WPARAM w, LPARAM) {
    seen.push_back("guide " + std::to_string(w));
    return 0;
  }
  LRESULT OnBringToTop(WPARAM, LPARAM) {
    seen.push_back("bring to top");
    // The 1 is what SendMessage hands back to its caller, and the queue-order test checks for it.
    return 1;
  }
  BOOL OnCopyData(CWnd*, COPYDATASTRUCT* data) {
    // The string is built from exactly cbData bytes, so the payload needs no terminator: {1, 4,
    // "pick"} yields "copydata pick".
    seen.push_back("copydata " + std::string(static_cast<const char*>(data->lpData), data->cbData));
    return TRUE;
  }
  void OnMenuCommand() { seen.push_back("command 40060"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Listener, CWnd)
ON_WM_TIMER()
ON_WM_PAINT()
ON_MESSAGE(MSG_GUIDE_PAGE_SHOWN, OnGuidePageShown)
ON_MESSAGE(WM_BRING_TO_TOP_PRIVATE, OnBringToTop)
ON_WM_COPYDATA()
ON_COMMAND(40060, OnMenuCommand)
END_MESSAGE_MAP()

class MessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test clock is switched on before any timer is set, so timers become due only when a test
    // advances the clock.
    mfc::useTestClock(true);
    // ASSERT in SetUp keeps the test body from running when creation fails.
    ASSERT_TRUE(window.Create("Listener", "", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0));
  }
  void TearDown() override {
    window.DestroyWindow();
    mfc::useTestClock(false);
  }
  Listener window;
};

TEST_F(MessageTest, QueueOrderIsPostedThenPaintThenTimers) {
  // Timer 7 is due at once, because the clock moves by exactly its interval; the paint and the
  // posted message are queued after it, yet they are delivered before it.
  window.SetTimer(7, 100);
  mfc::advanceClock(100);
  window.Invalidate();
  window.PostMessage(MSG_GUIDE_PAGE_SHOWN, 3, 0);
  EXPECT_EQ(window.SendMessage(WM_BRING_TO_TOP_PRIVATE), 1) << "sent messages are handled at once";
  // Three messages are delivered: the posted one, the paint and the timer. The sent message
  // already went straight to its handler and is not counted.
  EXPECT_EQ(mfc::pumpMessages(), 3);
  EXPECT_EQ(window.seen, (std::vector<std::string>{"bring to top", "guide 3", "paint", "timer 7"}));
  EXPECT_EQ(mfc::pumpMessages(), 0) << "the paint validated the window; the timer is not due again";
}

struct TimerCase {
  const char* name;
  std::vector<std::uint64_t> advances;  // clock moves, each followed by a pump
  std::vector<int> firings;             // WM_TIMER count after each pump
  friend void PrintTo(const TimerCase& c, std::ostream* os) { *os << c.name; }
};

class Timers : public MessageTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(Timers, FireOnTheTestClock) {
  const TimerCase& c = GetParam();
  // A window timer returns the id passed in, 917 here.
  ASSERT_EQ(window.SetTimer(917, 3000), 917u);
  for (size_t i = 0; i < c.advances.size(); ++i) {
    mfc::advanceClock(c.advances[i]);
    mfc::pumpMessages();
    // In this test seen holds only timer lines, so its size is the running count of firings.
    EXPECT_EQ(static_cast<int>(window.seen.size()), c.firings[i]) << "after step " << i;
  }
}

// In MissedPeriodsCoalesce, the periods overdue at 10000 give one firing. The next one is due 3000
// after that firing, so 12999 gives none and 13000 gives the second. A schedule on multiples of
// 3000 would have fired at 12000 instead.
const TimerCase kTimerCases[] = {
    {"NotBeforeItsInterval", {2999, 1}, {0, 1}},
    {"EveryInterval", {3000, 3000, 3000}, {1, 2, 3}},
    {"MissedPeriodsCoalesce", {10000, 2999, 1}, {1, 1, 2}},
    {"NothingWithoutTime", {0, 0}, {0, 0}},
};

// Each instance is named after its case, so case names must be unique and valid as test names.
INSTANTIATE_TEST_SUITE_P(Cases, Timers, ::testing::ValuesIn(kTimerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessageTest, KillTimerStopsItAndDeadWindowsGetNoTimer) {
  window.SetTimer(139, 500);
  window.SetTimer(917, 3000);
  // Killing a live timer succeeds once; a second kill of the same id reports failure.
  EXPECT_TRUE(window.KillTimer(139));
  EXPECT_FALSE(window.KillTimer(139));
  mfc::advanceClock(3000);
  mfc::pumpMessages();
  EXPECT_EQ(window.seen, (std::vector<std::string>{"timer 917"}));
  // A pointer to the CWnd object is not an HWND, so SetTimer refuses it and returns 0.
  EXPECT_EQ(SetTimer(reinterpret_cast<HWND>(&window), 1, 10, nullptr), 0u) << "not a window handle";
}

TEST_F(MessageTest, CopyDataAndCommandsReachTheMap) {
  const char text[] = "pick";
  COPYDATASTRUCT data{1, 4, text};
  // WM_COPYDATA is sent, so its handler runs before the posted WM_COMMAND. That fixes the order
  // checked below.
  EXPECT_EQ(window.SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), TRUE);
  window.PostMessage(WM_COMMAND, 40060, 0);
  mfc::pumpMessages();
  EXPECT_EQ(window.seen, (std::vector<std::string>{"copydata pick", "command 40060"}));
  // Posting to an address that is not a window handle fails with FALSE.
  EXPECT_FALSE(PostMessage(reinterpret_cast<HWND>(&data), WM_NULL, 0, 0));
}

TEST_F(MessageTest, TimersKeepFiringWhileANestedModalDialogRuns) {
  mfctest::ResourceScope resources(kPanel);
  window.SetTimer(322, 3000);
  CDialog dialog(230);
  mfctest::StepDriver driver;
  // Each driver step moves the clock by one interval of timer 322. The dialog's own loop delivers
  // the outer window's timer, one firing per step, before the third step cancels.
  driver.add([](CWnd&) { mfc::advanceClock(3000); });
  driver.add([](CWnd&) { mfc::advanceClock(3000); });
  driver.click(IDCANCEL);
  mfc::ScopedUserDriver installed(&driver);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(window.seen, (std::vector<std::string>{"timer 322", "timer 322"}));
}

// Shared by the UI thread and the worker. sent is atomic because the worker writes it and the test
// reads it after the dialog ends.
struct WorkerJob {
  HWND progress;
  HWND dialog;
  std::atomic<int> sent{0};
};

// Runs on a worker thread: five synchronous WM_SETTEXT sends (20, 40, 60, 80, 100) to the edit,
// then a posted IDOK that ends the dialog.
UINT worker(void* param) {
  auto* job = static_cast<WorkerJob*>(param);
  for (int percent = 20; percent <= 100; percent += 20) {
    // The temporary string lives until the end of this statement, and SendMessage returns only
    // after the UI thread has handled the message, so the pointer is valid for the whole handler.
    SendMessage(job->progress, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(std::to_string(percent).c_str()));
    ++job->sent;
  }
  PostMessage(job->dialog, WM_COMMAND, IDOK, 0);
  return 0;
}

TEST(WorkerThreads, SendMessageWorksWhileTheUiThreadRunsAModalLoop) {
  mfctest::ResourceScope resources(kPanel);
  CDialog dialog(230);
  // Lives on the test's stack. The wait for worker threads at the end keeps it in scope until the
  // worker has ended.
  WorkerJob job;
  mfctest::StepDriver driver;
  mfc::ScopedUserDriver installed(&driver);
  struct Starter : CDialog {
    WorkerJob* job;
    Starter(WorkerJob* j) : CDialog(230), job(j) {}
    // The worker starts only once the dialog and its edit exist, so both handles are filled in
    // before the thread reads them.
    BOOL OnInitDialog() override {
      job->progress = GetDlgItem(1001)->m_hWnd;
      job->dialog = m_hWnd;
      AfxBeginThread(worker, job);
      return TRUE;
    }
  } starter(&job);
  EXPECT_EQ(starter.DoModal(), IDOK);
  EXPECT_EQ(job.sent.load(), 5);
  // The driver has no steps, so the dialog can end only through the worker's posted IDOK.
  EXPECT_TRUE(driver.waited().empty()) << "the loop waited for the worker instead of asking the driver";
  EXPECT_TRUE(mfc::waitForWorkerThreads(kHangMs));
}

// A suspended worker runs only once resumed, and the auto-delete choice made before resuming holds
// even when the worker ends at once (the object must still be there to read).
TEST(WorkerThreads, ASuspendedWorkerWaitsForResumeAndKeepsItsObject) {
  // Static because the thread function must be a capture-less lambda. It is reset on each run
  // because a static keeps its value between repeated runs.
  static std::atomic<int> runs{0};
  runs = 0;
  CWinThread* thread = AfxBeginThread(
      [](void*) -> UINT {
        ++runs;
        return 17;
      },
      nullptr, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(thread, nullptr);
  // A worker that was not really suspended gets time to run here, so the next check would catch
  // it.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(runs.load(), 0) << "the worker ran before ResumeThread";
  EXPECT_FALSE(thread->ended());
  // Set before ResumeThread. From here on, freeing the object is the test's job (the delete at the
  // end).
  thread->m_bAutoDelete = FALSE;
  // ResumeThread returns the previous suspend count, which is 1 for a thread created suspended.
  EXPECT_EQ(thread->ResumeThread(), 1u);
  EXPECT_TRUE(mfc::waitForWorkerThreads(kHangMs));
  EXPECT_EQ(runs.load(), 1);
  EXPECT_TRUE(thread->ended());
  EXPECT_EQ(thread->m_exitCode, 17u);
  EXPECT_EQ(thread->ResumeThread(), 0u);
  delete thread;
}

TEST(WorkerThreads, AnExceptionEndsOnlyTheWorkerAndIsLogged) {
  mfc::clearLog();
  // The exception leaves the worker function, yet the wait below still sees every worker end.
  AfxBeginThread([](void*) -> UINT { throw std::runtime_error("bad input"); }, nullptr);
  EXPECT_TRUE(mfc::waitForWorkerThreads(kHangMs));
  auto lines = mfc::logLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "worker thread ended by an exception: bad input");
}

}  // namespace

namespace {

int callbackFirings = 0;
// Counts only firings that arrive with no window, as WM_TIMER, with id 5.
void countFiring(HWND hwnd, UINT message, UINT_PTR id, DWORD) {
  if (!hwnd && message == WM_TIMER && id == 5) ++callbackFirings;
}

TEST(ThreadTimers, ACallbackTimerWithoutAWindowFires) {
  mfc::useTestClock(true);
  callbackFirings = 0;
  UINT_PTR id = SetTimer(nullptr, 5, 500, countFiring);
  EXPECT_EQ(id, 5u);
  mfc::advanceClock(500);
  mfc::pumpMessages();
  EXPECT_EQ(callbackFirings, 1);
  // After the kill, a further full interval brings no firing.
  EXPECT_TRUE(KillTimer(nullptr, 5));
  mfc::advanceClock(500);
  mfc::pumpMessages();
  EXPECT_EQ(callbackFirings, 1);
  mfc::useTestClock(false);
}

}  // namespace

namespace {

class Geometry : public CWnd {
 public:
  std::vector<std::string> seen;

 protected:
  void OnMove(int x, int y) { seen.push_back("move " + std::to_string(x) + "," + std::to_string(y)); }
  void OnSize(UINT, int cx, int cy) { seen.push_back("size " + std::to_string(cx) + "x" + std::to_string(cy)); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Geometry, CWnd)
ON_WM_MOVE()
ON_WM_SIZE()
END_MESSAGE_MAP()

TEST(WindowGeometry, PositionsSizesAndScreenCoordinates) {
  Geometry main;
  ASSERT_TRUE(main.Create("Frame", "Main", WS_POPUP, RECT{100, 50, 900, 650}, nullptr, 0));
  Geometry child;
  ASSERT_TRUE(child.Create("Static", "", WS_CHILD, RECT{10, 20, 60, 40}, &main, 7));

  // Centring on the main window, keeping the size and z-order, as the progress box does.
  RECT mainRect, childRect;
  main.GetWindowRect(&mainRect);
  EXPECT_EQ(CRect(mainRect), CRect(100, 50, 900, 650));
  child.GetWindowRect(&childRect);
  // The child is created at {10, 20, 60, 40} inside a parent at (100, 50): 100+10, 50+20, 100+60,
  // 50+40 gives (110, 70, 160, 90).
  EXPECT_EQ(CRect(childRect), CRect(110, 70, 160, 90)) << "window rectangles are on the screen";
  EXPECT_TRUE(main.SetWindowPos(nullptr, 200, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW));
  EXPECT_TRUE(main.IsWindowVisible());
  main.MoveWindow(200, 60, 400, 300);
  // seen holds exactly these two entries, so neither Create nor the SetWindowPos call above added
  // a move or size to it.
  EXPECT_EQ(main.seen, (std::vector<std::string>{"move 200,60", "size 400x300"}));
  CPoint point(5, 5);
  // After the parent moved to (200, 60), the child sits at (210, 80) on the screen, so client
  // point (5, 5) becomes (215, 85).
  child.ClientToScreen(&point);
  EXPECT_EQ(point, CPoint(215, 85));
  // Subtracting the parent's origin (200, 60) gives (15, 25), so this popup's client area starts
  // at its window corner.
  main.ScreenToClient(&point);
  EXPECT_EQ(point, CPoint(15, 25));
  RECT client;
  child.GetClientRect(&client);
  EXPECT_EQ(CRect(client), CRect(0, 0, 50, 20));
  // The parent's centre is (400, 210), so the 50x20 child goes to (375, 200, 425, 220).
  child.CenterWindow();
  child.GetWindowRect(&childRect);
  EXPECT_EQ(CRect(childRect), CRect(375, 200, 425, 220));
  // Both pairs match a factor of 3/2: 182 gives 273 and 66 gives 99.
  EXPECT_EQ(dialogUnitsToPixelsX(182), 273);
  EXPECT_EQ(dialogUnitsToPixelsY(66), 99);
  main.DestroyWindow();
}

}  // namespace
