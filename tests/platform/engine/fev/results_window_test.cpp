// The results window: creation, showing and hiding through the toolkit, printing, closing and
// recreating, view dynamics, and its place as the current display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "amg/CaeEngine.h"
#include "amg/CaeMsgCall.h"
#include "fev/FerWndOGLDisp.h"
#include "mfc/winapi.h"
#include "mfc/wnd.h"

namespace {

// Every text sent to the message routine installed in SetUp lands here, and SetUp clears it first,
// so each test sees only the messages its own calls produced.
std::vector<std::string> g_messages;

class ResultsWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    CaeEngine::ResetState();
    g_messages.clear();
    // The routine ignores the int argument and keeps only the text; the printing test counts on
    // exactly one entry arriving this way.
    CaeMsgCall::SetMsgRoutine([](int, const CaeString& text) { g_messages.push_back(text.Str()); });
  }
  void TearDown() override { CaeEngine::ResetState(); }

  static constexpr DWORD kStyle = 0xCF0000;  // an overlapped window
  // Each test creates with the same geometry and title, which NoHandleUntilCreated reads back
  // through Creation(), so changing them means changing those expectations too; the result is 1 on
  // success and 0 when refused.
  static int Create(FerWndOGLDisp& view, HWND parent = nullptr) {
    return view.CreateResultsView(50, 250, 800, 400, "Results Processor", parent, 0x300, kStyle);
  }
};

TEST_F(ResultsWindowTest, NoHandleUntilCreated) {
  FerWndOGLDisp view;
  EXPECT_EQ(view.GetDisplayHandle(), nullptr);
  EXPECT_EQ(view.CreationCount(), 0);
  ASSERT_EQ(Create(view), 1);
  HWND hwnd = view.GetDisplayHandle();
  ASSERT_NE(hwnd, nullptr);
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_FALSE(IsWindowVisible(hwnd)) << "created hidden";
  const FerViewCreation& c = view.Creation();
  EXPECT_EQ(c.x, 50);
  EXPECT_EQ(c.y, 250);
  EXPECT_EQ(c.width, 800);
  EXPECT_EQ(c.height, 400);
  EXPECT_EQ(c.title, "Results Processor");
  EXPECT_EQ(c.exStyle, 0x300u);
  EXPECT_EQ(c.style, kStyle);
  char title[64] = {};
  GetWindowText(hwnd, title, sizeof title);
  EXPECT_STREQ(title, "Results Processor");

  // A second Create on a view that already has a window still returns 1, but keeps the same handle
  // and leaves CreationCount at 1.
  EXPECT_EQ(Create(view), 1);
  EXPECT_EQ(view.GetDisplayHandle(), hwnd) << "a second creation keeps the window";
  EXPECT_EQ(view.CreationCount(), 1);
}

TEST_F(ResultsWindowTest, ShowingAndHidingThroughTheToolkitAreRecorded) {
  FerWndOGLDisp view;
  ASSERT_EQ(Create(view), 1);
  HWND hwnd = view.GetDisplayHandle();
  ShowWindow(hwnd, SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(hwnd));
  // Showing an already visible window must not count again, so ShowCount and HideCount end at one
  // each.
  ShowWindow(hwnd, SW_SHOW);  // already shown: no change
  ShowWindow(hwnd, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(hwnd));
  EXPECT_EQ(view.ShowCount(), 1);
  EXPECT_EQ(view.HideCount(), 1);
}

TEST_F(ResultsWindowTest, OwnedByAnotherWindow) {
  CWnd main;
  RECT rect{0, 0, 1024, 768};
  ASSERT_TRUE(main.CreateEx(0, "MainFrame", "CAD", 0, rect, nullptr, 0));
  FerWndOGLDisp view;
  ASSERT_EQ(Create(view, main.GetSafeHwnd()), 1);
  EXPECT_EQ(GetParent(view.GetDisplayHandle()), main.GetSafeHwnd());

  // The handle is kept before the owner is destroyed so it can be offered afterwards as an owner
  // that no longer exists.
  HWND dead = main.GetSafeHwnd();
  main.DestroyWindow();
  FerWndOGLDisp orphan;
  EXPECT_EQ(Create(orphan, dead), 0) << "a dead owner is refused";
  EXPECT_EQ(orphan.GetDisplayHandle(), nullptr);
}

TEST_F(ResultsWindowTest, CloseAndRecreate) {
  FerWndOGLDisp view;
  // With no window, ForceRecreate leaves CreationCount at 0; after one creation it rebuilds (count
  // 2), keeps the shown state and redraws once.
  view.ForceRecreate();  // nothing to rebuild
  EXPECT_EQ(view.CreationCount(), 0);
  ASSERT_EQ(Create(view), 1);
  ShowWindow(view.GetDisplayHandle(), SW_SHOW);
  view.ForceRecreate();
  EXPECT_EQ(view.CreationCount(), 2);
  ASSERT_NE(view.GetDisplayHandle(), nullptr);
  EXPECT_TRUE(IsWindowVisible(view.GetDisplayHandle())) << "a shown window stays shown";
  EXPECT_EQ(view.RedrawCount(), 1);

  HWND old = view.GetDisplayHandle();
  view.Close();
  EXPECT_EQ(view.GetDisplayHandle(), nullptr);
  EXPECT_FALSE(IsWindow(old));
  ASSERT_EQ(Create(view), 1);
  EXPECT_EQ(view.CreationCount(), 3);

  // Going round Close still clears GetDisplayHandle, and a fresh Create then succeeds.
  DestroyWindow(view.GetDisplayHandle());  // destroyed behind the display's back
  EXPECT_EQ(view.GetDisplayHandle(), nullptr);
  EXPECT_EQ(Create(view), 1);
}

TEST_F(ResultsWindowTest, PrintingWithoutAChosenOutputIsRecordedAndSaysSo) {
  FerWndOGLDisp view;
  ASSERT_EQ(Create(view), 1);
  // With no printer chosen, PrintDisplay returns 0 yet records the attempt and reports it once.
  EXPECT_EQ(view.PrintDisplay(), 0);
  EXPECT_EQ(view.PrintCount(), 1);
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_NE(g_messages[0].find("No printer is set for the results window, so nothing was printed"), std::string::npos)
      << g_messages[0];
  EXPECT_EQ(g_messages[0].find("The file"), std::string::npos) << "no file of no name: " << g_messages[0];
}

TEST_F(ResultsWindowTest, DynamicsModeRunsUntilEnded) {
  FerWndOGLDisp view;
  view.StartDynamics();
  view.DoDynamics(2);
  EXPECT_EQ(view.DynamicsMode(), 2);
  // An unknown mode such as 9 leaves DynamicsMode at -1; EndDynamics(0) then discards the changes,
  // while EndDynamics(1) keeps one and redraws.
  view.DoDynamics(9);
  EXPECT_EQ(view.DynamicsMode(), -1) << "no such mode";
  view.DoDynamics(3);
  view.EndDynamics(0);
  EXPECT_EQ(view.DynamicsMode(), -1);
  EXPECT_EQ(view.KeptViewChanges(), 0);
  view.StartDynamics();
  view.DoDynamics(0);
  view.EndDynamics(1);
  EXPECT_EQ(view.KeptViewChanges(), 1);
  EXPECT_EQ(view.RedrawCount(), 1);
}

TEST_F(ResultsWindowTest, DestroyedDisplayIsNoLongerCurrent) {
  HWND hwnd = nullptr;
  {
    FerWndOGLDisp view;
    FerDisplay::SetCurrent(&view);
    ASSERT_EQ(Create(view), 1);
    hwnd = view.GetDisplayHandle();
    EXPECT_EQ(FerDisplay::GetCurrent(), &view);
  }
  EXPECT_EQ(FerDisplay::GetCurrent(), nullptr);
  EXPECT_FALSE(IsWindow(hwnd)) << "the window goes with its display";
}

}  // namespace
