// The prompt dialogs driven as a person drives them: the one-name text dialog, the scale factor,
// the select prompt over the CAD window and the resizable base's remembered rectangles.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cadInterface/CadCommands.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "gui/dialogs/common/UIResizableDlg.h"
#include "gui/dialogs/common/UIScaleFactorDlg.h"
#include "gui/dialogs/common/UISelectPromptDlg.h"
#include "gui/dialogs/common/UITextRetrievalDlg.h"
#include "mfc/afx.h"
#include "uis_fixture.h"

namespace {

// The box text for a name with a space or punctuation: a bad name typed gives one such box, and OK
// with a bad name gives another, so "my model" typed and then OK expects it twice.
constexpr char kInvalidName[] = "Invalid name.  Name cannot include punctuation or spaces.";

// Finds the control by id under the window's handle and asks Windows directly; the BOOL result is
// compared with FALSE because any non-zero value means enabled.
bool enabled(CWnd& window, int id) { return ::IsWindowEnabled(mfc::findControl(window.GetSafeHwnd(), id)) != FALSE; }

// A CAD with a main window where the tests place it, and a pending request it completes or
// refuses as told.
class PromptCad : public CadInterface {
 public:
  // A visible top-level window at (0, 0), 1000 by 700, which the tests move and the select prompt
  // places itself against.
  PromptCad() { window.CreateEx(0, "AcadMainWindow", "cad", WS_VISIBLE, CRect(0, 0, 1000, 700), nullptr, 0); }
  ~PromptCad() override {
    if (window.GetSafeHwnd()) window.DestroyWindow();
  }
  HWND GetMainWindow() override { return window.GetSafeHwnd(); }
  // Records each cancel argument in order, and answers acceptRequest so a test can make the CAD
  // refuse or complete the pending request.
  bool ProcessPendingRequest(bool cancel) override {
    requests.push_back(cancel);
    return acceptRequest;
  }
  CWnd window;
  bool acceptRequest = true;
  std::vector<bool> requests;
};

class PromptDialogTest : public uistest::FrameTest {
 protected:
  // The remembered rectangles are shared by every resizable dialog, so they are forgotten here, or
  // one test's moves would place the next test's dialogs.
  void TearDown() override {
    resources_.reset();
    CResizableDlg::ForgetRectangles();
    FrameTest::TearDown();
  }

  // Runs the dialog with `steps`, then answers the dialog's result.
  INT_PTR Run(CTextRetrievalDlg& dialog, const std::vector<uistest::RecordingDriver::Step>& steps) {
    // DoModal returns only when the dialog ends, so every step must be queued before it starts.
    for (const auto& step : steps) driver.add(step);
    return dialog.DoModal();
  }
  void SetUp() override {
    FrameTest::SetUp();
    resources_ = std::make_unique<ResourceSetter>(1);
  }
  // The texts of the message boxes the driver recorded while the dialog ran, in the order they
  // appeared.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : driver.boxes()) texts.push_back(box.text);
    return texts;
  }

 private:
  std::unique_ptr<ResourceSetter> resources_;
};

uistest::RecordingDriver::Step Type(std::string text) {
  // userSetText answers an empty string on success and an error text otherwise, so any failure to
  // type shows in the expectation.
  return [text](CWnd& w) { EXPECT_EQ(mfc::userSetText(w, IDC_TEXT_RETRIEVAL_EDIT, text), ""); };
}
uistest::RecordingDriver::Step Click(int id, std::string expected = "") {
  // `expected` is empty for a click that goes through; a click on a disabled button passes the
  // driver's error text instead.
  return [id, expected](CWnd& w) { EXPECT_EQ(mfc::userClick(w, id), expected) << id; };
}

TEST_F(PromptDialogTest, TextDialogAcceptsOnlyValidNamesAndStaysOpenOtherwise) {
  struct Case {
    const char* name;
    std::vector<std::string> typed;  // each typed in turn, then OK
    int maxLength;
    INT_PTR expectedResult;  // after OK (and a Cancel when OK was refused)
    std::vector<std::string> boxes;
    const char* expectedText;
  };
  // With a limit of 249, 249 characters pass and 250 give "Invalid Input"; a limit of 0 lets 250
  // through.
  const std::string longest(249, 'a');
  const std::string tooLong(250, 'a');
  const Case cases[] = {
      {"plain name", {"Bracket_2"}, 0, IDOK, {}, "Bracket_2"},
      {"space reported when typed and at OK", {"my model"}, 0, IDCANCEL, {kInvalidName, kInvalidName}, "my model"},
      {"punctuation", {"a.b"}, 0, IDCANCEL, {kInvalidName, kInvalidName}, "a.b"},
      {"corrected after a bad character", {"a b", "ab"}, 0, IDOK, {kInvalidName}, "ab"},
      {"at the length limit", {longest}, 249, IDOK, {}, longest.c_str()},
      {"over the length limit", {tooLong}, 249, IDCANCEL, {"Invalid Input"}, tooLong.c_str()},
      {"no limit", {tooLong}, 0, IDOK, {}, tooLong.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    driver = uistest::RecordingDriver();
    CTextRetrievalDlg dialog("Create New Model", "New model name");
    dialog.m_text = "Model1";
    dialog.SetMaxLength(c.maxLength);
    std::vector<uistest::RecordingDriver::Step> steps;
    for (const auto& text : c.typed) steps.push_back(Type(text));
    steps.push_back(Click(IDOK));
    // A refused OK leaves the dialog open, so a Cancel is queued to end DoModal with IDCANCEL.
    if (c.expectedResult == IDCANCEL) steps.push_back(Click(IDCANCEL));
    EXPECT_EQ(Run(dialog, steps), c.expectedResult);
    EXPECT_EQ(BoxTexts(), c.boxes);
    if (c.expectedResult == IDOK) {
      EXPECT_EQ(std::string(dialog.m_text), c.expectedText);
    }
  }
}

TEST_F(PromptDialogTest, TextDialogDisablesOkWhileEmptyAndShowsCaptionAndPrompt) {
  CTextRetrievalDlg dialog("Create New Load Set", "New Load Set Name");
  dialog.m_text = "drawing_LS";
  std::vector<bool> okEnabled;
  auto look = [&](CWnd& w) { okEnabled.push_back(enabled(w, IDOK)); };
  auto texts = [&](CWnd& w) {
    CString caption, prompt, edit;
    w.GetWindowText(caption);
    w.GetDlgItemText(IDC_TEXT_RETRIEVAL_PROMPT, prompt);
    w.GetDlgItemText(IDC_TEXT_RETRIEVAL_EDIT, edit);
    EXPECT_EQ(std::string(caption), "Create New Load Set");
    EXPECT_EQ(std::string(prompt), "New Load Set Name");
    EXPECT_EQ(std::string(edit), "drawing_LS");
    EXPECT_TRUE(::IsWindowVisible(mfc::findControl(w.GetSafeHwnd(), IDC_TEXT_RETRIEVAL_HELP)));
  };
  // OK starts enabled on the preset text, is disabled once the edit is emptied (so the click is
  // refused with the driver's message), and is enabled again after "x": {true, false, true}.
  EXPECT_EQ(Run(dialog, {texts, look, Type(""), look, Click(IDOK, "control IDOK (1) is disabled"), Type("x"), look,
                         Click(IDOK)}),
            IDOK);
  EXPECT_EQ(okEnabled, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(std::string(dialog.m_text), "x");
  EXPECT_TRUE(driver.boxes().empty());
}

TEST_F(PromptDialogTest, TextDialogRefusesANameTheCallerReportsTaken) {
  CTextRetrievalDlg dialog("Create New Restraint Set", "New Restraint Set Name");
  dialog.m_text = "Fixed";
  // The first OK on "Fixed" is refused with the caller's text "taken" and the dialog stays;
  // "Fixed2" then passes.
  dialog.SetNameTaken([](const CString& name) { return std::string(name) == "Fixed"; }, "taken");
  EXPECT_EQ(Run(dialog, {Click(IDOK), Type("Fixed2"), Click(IDOK)}), IDOK);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"taken"});
  EXPECT_EQ(std::string(dialog.m_text), "Fixed2");
}

TEST_F(PromptDialogTest, HelpContextFollowsTheCaptionAndHelpIsHiddenWithoutOne) {
  const struct {
    const char* caption;
    DWORD_PTR context;
  } cases[] = {{"Create New Model", 0x8000000d},
               {"Create New Load Set", 0x8000000e},
               {"Create New Restraint Set", 0x8000000f},
               {"Rename", 0},
               {"create new model", 0}};
  // The context follows only an exact caption: "create new model" in lower case gets 0, as
  // "Rename" does.
  for (const auto& c : cases) EXPECT_EQ(CTextRetrievalDlg(c.caption, "").m_helpContext, c.context) << c.caption;

  CTextRetrievalDlg dialog("Rename", "Name");
  dialog.m_text = "a";
  bool helpVisible = true;
  // The only queued step looks at the help control; the dialog still ends with IDCANCEL and no box
  // is shown.
  driver.add(
      [&](CWnd& w) { helpVisible = ::IsWindowVisible(mfc::findControl(w.GetSafeHwnd(), IDC_TEXT_RETRIEVAL_HELP)); });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_FALSE(helpVisible);
  EXPECT_TRUE(driver.boxes().empty());
}

TEST_F(PromptDialogTest, ScaleFactorReturnsTheEditedValueOrTheGivenOne) {
  auto setFactor = [](std::string text) {
    return [text](CWnd& w) { EXPECT_EQ(mfc::userSetText(w, IDC_SCALE_FACTOR, text), ""); };
  };
  std::string shown;
  driver.add([&](CWnd& w) {
    CString text;
    w.GetDlgItemText(IDC_SCALE_FACTOR, text);
    shown = text;
  });
  driver.add(setFactor("2.5"));
  driver.add([](CWnd& w) { mfc::userClick(w, IDOK); });
  EXPECT_DOUBLE_EQ(UIGetScaleFactor(1.0), 2.5);
  // The given 1.0 is shown in the edit as "1".
  EXPECT_EQ(shown, "1");

  driver.add(setFactor("3"));
  driver.add([](CWnd& w) { mfc::userClick(w, IDCANCEL); });
  EXPECT_DOUBLE_EQ(UIGetScaleFactor(0.75), 0.75);

  // Not a number: the toolkit refuses it and the dialog stays until a number is given.
  bool stillOpen = false;
  driver.add(setFactor("two"));
  driver.add([](CWnd& w) { mfc::userClick(w, IDOK); });
  // Runs after the refused OK, so it sees the dialog still visible before the valid "-4e-1" is
  // typed.
  driver.add([&](CWnd& w) { stillOpen = w.IsWindowVisible() != FALSE; });
  driver.add(setFactor("-4e-1"));
  driver.add([](CWnd& w) { mfc::userClick(w, IDOK); });
  EXPECT_DOUBLE_EQ(UIGetScaleFactor(1.0), -0.4);
  EXPECT_TRUE(stillOpen);
  ASSERT_EQ(driver.boxes().size(), 1u);
  EXPECT_EQ(driver.boxes()[0].text, "Please enter a number.");
}

// The resume handler is a plain function, so its count lives at namespace scope and is reset
// before use.
int resumed = 0;
int countResume() { return ++resumed; }

TEST_F(PromptDialogTest, SelectPromptSitsAtTheCadWindowAndResumesOnlyWhenTheRequestCompletes) {
  PromptCad cad;
  cmdInitRunTimeEntries();
  // The old handler is kept and put back at the end, so later tests resume as before.
  const CadCommandHandler previous = cmdReplaceHandler(kCmdResume, countResume);
  resumed = 0;
  ::SetWindowPos(cad.GetMainWindow(), nullptr, -30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);

  // Not deleted here: the object goes with its window once the request completes.
  auto* prompt = new CSelectPromptDlg(&cad.window);
  ASSERT_TRUE(prompt->Show());
  HWND window = prompt->GetSafeHwnd();
  RECT placed{};
  ::GetWindowRect(window, &placed);
  EXPECT_EQ(placed.left, 0);  // clamped
  EXPECT_EQ(placed.top, 40);
  EXPECT_TRUE(::IsWindowVisible(window));

  // A refused request leaves the prompt open and does not resume; each OK click asks the CAD with
  // cancel set to true.
  cad.acceptRequest = false;
  EXPECT_EQ(mfc::userClick(window, IDOK), "");
  EXPECT_TRUE(::IsWindow(window));
  EXPECT_EQ(resumed, 0);

  cad.acceptRequest = true;
  EXPECT_EQ(mfc::userClick(window, IDOK), "");
  EXPECT_FALSE(::IsWindow(window));  // the object went with its window
  EXPECT_EQ(resumed, 1);
  EXPECT_EQ(cad.requests, (std::vector<bool>{true, true}));
  cmdReplaceHandler(kCmdResume, previous);
}

// A resizable dialog whose layout asks to be remembered only when told.
class Resizable : public CResizableDlg {
 public:
  explicit Resizable(CWnd* parent, bool rememberSizes)
      : CResizableDlg(IDD_TEXT_RETRIEVAL, parent), remember_(rememberSizes) {}
  // Records every size the layout is given; answering 1 asks for the size to be remembered as well
  // as the place.
  int ResizeContents(int width, int height) override {
    layouts.push_back({width, height});
    return remember_ ? 1 : 0;
  }
  // Empty, so destroying the window does nothing to these objects, which live on the stack until
  // their scope ends.
  void PostNcDestroy() override {}
  // Exposes the tooltip control so a test can read which mouse events were passed to it.
  const CToolTipCtrl& Tips() const { return m_toolTip; }
  std::vector<std::pair<int, int>> layouts;

 private:
  bool remember_;
};

RECT windowRect(CWnd& w) {
  RECT r{};
  w.GetWindowRect(&r);
  return r;
}

TEST_F(PromptDialogTest, ResizableDialogsReopenWhereTheLastOneWasLeft) {
  PromptCad cad;
  for (bool rememberSizes : {false, true}) {
    SCOPED_TRACE(rememberSizes ? "sizes remembered" : "sizes not remembered");
    // Cleared for each case, so the second case does not open where the first one left its dialog.
    CResizableDlg::ForgetRectangles();
    Resizable first(&cad.window, rememberSizes);
    ASSERT_TRUE(first.Create(IDD_TEXT_RETRIEVAL, &cad.window));
    const RECT initial = windowRect(first);
    RECT remembered{};
    ASSERT_TRUE(CResizableDlg::RememberedRectangle(IDD_TEXT_RETRIEVAL, remembered));
    EXPECT_EQ(remembered.left, initial.left);
    ASSERT_EQ(first.layouts.size(), 1u);
    // Creating the dialog lays it out once, at its initial width.
    EXPECT_EQ(first.layouts[0].first, initial.right - initial.left);

    // The first move changes only the place, the second only the size; the place is remembered
    // either way, the size only when the layout asks.
    first.MoveWindow(100, 120, initial.right - initial.left, initial.bottom - initial.top);
    first.MoveWindow(100, 120, 500, 300);  // a size only
    first.DestroyWindow();

    Resizable second(&cad.window, rememberSizes);
    ASSERT_TRUE(second.Create(IDD_TEXT_RETRIEVAL, &cad.window));
    const RECT reopened = windowRect(second);
    EXPECT_EQ(reopened.left, 100);
    EXPECT_EQ(reopened.top, 120);
    EXPECT_EQ(reopened.right - reopened.left, rememberSizes ? 500 : initial.right - initial.left);
    second.DestroyWindow();
  }
  RECT other{};
  // Only IDD_TEXT_RETRIEVAL was shown, so nothing is remembered for the scale factor dialog.
  EXPECT_FALSE(CResizableDlg::RememberedRectangle(IDD_SCALE_FACTOR, other));
}

TEST_F(PromptDialogTest, ResizableDialogRelaysMouseMovesForTheControlUnderTheCursor) {
  PromptCad cad;
  Resizable dialog(&cad.window, false);
  ASSERT_TRUE(dialog.Create(IDD_TEXT_RETRIEVAL, &cad.window));
  HWND ok = mfc::findControl(dialog.GetSafeHwnd(), IDOK);
  ::EnableWindow(ok, FALSE);  // tools on disabled controls show as well
  RECT okRect{};
  ::GetWindowRect(ok, &okRect);
  // Three pixels right of and two below the button's top-left corner, in screen coordinates,
  // turned into dialog client coordinates for the message.
  POINT inDialog{okRect.left + 3, okRect.top + 2};
  dialog.ScreenToClient(&inDialog);
  MSG move{dialog.GetSafeHwnd(), WM_MOUSEMOVE, 0,
           MAKELPARAM(static_cast<WORD>(inDialog.x), static_cast<WORD>(inDialog.y))};
  dialog.PreTranslateMessage(&move);
  const std::vector<MSG> relayed = dialog.Tips().relayedEvents();
  ASSERT_EQ(relayed.size(), 1u);
  EXPECT_EQ(relayed[0].hwnd, ok);
  EXPECT_EQ(relayed[0].message, static_cast<UINT>(WM_MOUSEMOVE));
  EXPECT_EQ(LOWORD(relayed[0].lParam), 3);
  // The relayed move is addressed to the button, with the point relative to it: (3, 2).
  EXPECT_EQ(HIWORD(relayed[0].lParam), 2);

  MSG click{dialog.GetSafeHwnd(), WM_LBUTTONDOWN, 0, move.lParam};
  dialog.PreTranslateMessage(&click);
  // The button-down leaves the count at one.
  EXPECT_EQ(dialog.Tips().relayedEvents().size(), 1u);  // only moves are relayed
  dialog.DestroyWindow();
}

}  // namespace
