// The "@" action lines of the host program's front end, driven in-process: a dialog filled in,
// shown with @show and closed; message boxes, file dialogs and popup menus answered; bad lines
// reported with their numbers and ignored.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mfc_fixture.h"

namespace {

const char* const kUnitDialog = R"(
NAME IDC_UNITS 1000
NAME IDC_NAME 1001
NAME IDC_SHELLS 1002
NAME IDC_ASK 1003
NAME IDC_ELSEWHERE 1099
DIALOG 103 "Drawing Length Unit" SIZE 186 90
  LTEXT IDC_STATIC "Select the &unit of length in which the drawing was designed." 7 7 172 18
  COMBOBOX IDC_UNITS "" 7 28 110 70 CBS_DROPDOWNLIST
  EDITTEXT IDC_NAME "" 7 44 110 12
  CHECKBOX IDC_SHELLS "Shells" 7 58 60 10
  PUSHBUTTON IDC_ASK "Ask" 70 58 40 14
  DEFPUSHBUTTON IDOK "OK" 7 73 50 14
  PUSHBUTTON IDCANCEL "Cancel" 68 73 50 14
END
)";

class UnitDialog : public CDialog {
 public:
  UnitDialog() : CDialog(103) {}
  int unit = 0;
  CString name;
  int shells = 0;
  int answer = 0;
  CString file;

 protected:
  BOOL OnInitDialog() override {
    auto* combo = static_cast<CComboBox*>(GetDlgItem(1000));
    for (const char* u : {"meter", "centimeter", "millimeter", "inch", "foot"}) combo->AddString(u);
    return CDialog::OnInitDialog();
  }
  void DoDataExchange(CDataExchange* dx) override {
    DDX_CBIndex(dx, 1000, unit);
    DDX_Text(dx, 1001, name);
    DDX_Check(dx, 1002, shells);
  }
  void OnAsk() {
    answer = AfxMessageBox("Replace the mesh?", MB_YESNO | MB_ICONQUESTION);
    CFileDialog save(FALSE, "txt", "History.txt", OFN_HIDEREADONLY, "Text Files(*.txt)|*txt|All Files(*.*)|*.*||");
    if (save.DoModal() == IDOK) file = save.GetPathName();
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(UnitDialog, CDialog)
ON_BN_CLICKED(1003, OnAsk)
END_MESSAGE_MAP()

// Feeds script lines to the driver and collects what it prints.
struct Script {
  explicit Script(std::vector<std::string> lines) {
    int number = 0;
    for (auto& text : lines) pending.push_back(mfc::ActionLine{text, ++number});
  }
  std::optional<mfc::ActionLine> next() {
    if (pending.empty()) return std::nullopt;
    auto line = pending.front();
    pending.pop_front();
    return line;
  }
  mfc::ActionLineDriver driver() {
    return mfc::ActionLineDriver([this] { return next(); }, [this](const std::string& t) { output += t; });
  }
  std::deque<mfc::ActionLine> pending;
  std::string output;
};

TEST(ActionLines, DriveADialogAndShowIt) {
  mfctest::ResourceScope resources(kUnitDialog);
  Script script({
      "@select IDC_UNITS inch",
      "@set IDC_NAME \"Bracket 2\"",
      "@check 1002 on",
      "@show",
      "@show IDC_NAME",
      "@click IDOK",
  });
  mfc::ActionLineDriver driver = script.driver();
  mfc::ScopedUserDriver installed(&driver);
  UnitDialog dialog;

  EXPECT_EQ(dialog.DoModal(), IDOK);

  EXPECT_EQ(dialog.unit, 3);
  EXPECT_EQ(dialog.name, "Bracket 2");
  EXPECT_EQ(dialog.shells, 1);
  EXPECT_EQ(script.output,
            "dialog 103 \"Drawing Length Unit\"\n"
            "  static -1 \"Select the &unit of length in which the drawing was designed.\"\n"
            "  combo 1000 IDC_UNITS \"inch\" [meter|centimeter|millimeter|*inch|foot]\n"
            "  edit 1001 IDC_NAME \"Bracket 2\"\n"
            "  check 1002 IDC_SHELLS \"Shells\" checked focus\n"
            "  button 1003 IDC_ASK \"Ask\"\n"
            "  button 1 IDOK \"OK\" default\n"
            "  button 2 IDCANCEL \"Cancel\"\n"
            "edit 1001 IDC_NAME \"Bracket 2\"\n");
}

TEST(ActionLines, BadLinesAreReportedWithTheirNumbersAndIgnored) {
  mfctest::ResourceScope resources(kUnitDialog);
  Script script({
      "@set 4711 text",
      "@select IDC_UNITS furlong",
      "@check IDC_SHELLS maybe",
      "@click IDC_NOWHERE",
      "@frobnicate",
      "@file /tmp/x.txt",
      "@set IDC_UNITS typed",
      "@show 4711",
      "@show IDC_NOWHERE",
      "@click IDC_ELSEWHERE",
      "@set IDC_NAME Typed",
      "@select IDC_NAME entry",
      "@click IDCANCEL",
  });
  mfc::ActionLineDriver driver = script.driver();
  std::vector<int> failed;
  driver.setFailedLineSink([&](const mfc::ActionLine& line) { failed.push_back(line.number); });
  mfc::ScopedUserDriver installed(&driver);
  UnitDialog dialog;
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(script.output,
            "line 1: the window has no control 4711; ignored\n"
            "line 2: combo box IDC_UNITS (1000) has no entry 'furlong'; ignored\n"
            "line 3: @check needs 'on' or 'off'\n"
            "line 4: unknown control id 'IDC_NOWHERE'\n"
            "line 5: unknown action '@frobnicate'\n"
            "line 6: no file dialog is waiting; ignored\n"
            "line 7: combo box IDC_UNITS (1000) is a drop-down list: select an entry; ignored\n"
            "line 8: the window has no control 4711\n"
            "line 9: unknown control id 'IDC_NOWHERE'\n"
            "line 10: the window has no control IDC_ELSEWHERE (1099); its buttons are IDC_ASK (1003) \"Ask\", IDOK (1) "
            "\"OK\", IDCANCEL (2) \"Cancel\"; ignored\n"
            "line 12: control IDC_NAME (1001) is an edit box: it has nothing to select; ignored\n");
  // Each reported line is a failed line for the host; the lines carried out are not.
  EXPECT_EQ(failed, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}));
}

const char* const kGoDialog = R"(
NAME IDC_GO 1010
NAME IDC_GO_HELP 1011
NAME IDC_GO_HIDDEN 1012
DIALOG 104 "Go Ahead" SIZE 120 40
  DEFPUSHBUTTON IDC_GO "&Go" 7 20 50 14
  PUSHBUTTON IDC_GO_HELP "Help" 63 20 50 14
  PUSHBUTTON IDC_GO_HIDDEN "Hidden" 63 20 50 14
END
)";

// A dialog whose work is done by its own button, with neither OK nor Cancel.
class GoDialog : public CDialog {
 public:
  GoDialog() : CDialog(104) {}
  bool went = false;

 protected:
  BOOL OnInitDialog() override {
    GetDlgItem(1012)->ShowWindow(SW_HIDE);  // a hidden button is not offered
    return CDialog::OnInitDialog();
  }
  void OnGo() {
    went = true;
    EndDialog(IDOK);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(GoDialog, CDialog)
ON_BN_CLICKED(1010, OnGo)
END_MESSAGE_MAP()

// A click of OK on a dialog without one is reported with the buttons shown there and leaves the
// dialog waiting: ending it as OK would skip the work of the button meant. Cancel still closes it,
// as Esc does.
TEST(ActionLines, ClickOfAMissingOkNamesTheButtonsAndTheDialogWaits) {
  const struct {
    const char* what;
    std::vector<std::string> lines;
    int ended;
    bool went;
    std::string printed;
  } cases[] = {
      {"OK, then the dialog's own button",
       {"@click IDOK", "@click IDC_GO"},
       IDOK,
       true,
       "line 1: the window has no control IDOK (1); its buttons are IDC_GO (1010) \"Go\", IDC_GO_HELP (1011) "
       "\"Help\"; ignored\n"},
      {"Cancel, as Esc", {"@click IDCANCEL"}, IDCANCEL, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    mfctest::ResourceScope resources(kGoDialog);
    Script script(c.lines);
    mfc::ActionLineDriver driver = script.driver();
    std::vector<int> failed;
    driver.setFailedLineSink([&](const mfc::ActionLine& line) { failed.push_back(line.number); });
    mfc::ScopedUserDriver installed(&driver);
    GoDialog dialog;
    EXPECT_EQ(dialog.DoModal(), c.ended);
    EXPECT_EQ(dialog.went, c.went);
    EXPECT_EQ(script.output, c.printed);
    EXPECT_EQ(failed.empty(), c.printed.empty());
    EXPECT_TRUE(script.pending.empty());
  }
}

// "@savecopy FILE" hands FILE to the host's copier while a dialog waits, and the dialog waits on
// with what was typed into it; the host's failure, a missing file and a host without a copier
// are reported and ignored.
TEST(ActionLines, SaveCopyAsksTheHostForACopyWhileTheDialogWaits) {
  mfctest::ResourceScope resources(kUnitDialog);
  Script script({
      "@set IDC_NAME Typed",
      "@savecopy copy.dwg",
      "@savecopy \"two words.dwg\"",
      "@savecopy",
      "@savecopy /full/disk.dwg",
      "@click IDOK",
  });
  mfc::ActionLineDriver driver = script.driver();
  std::vector<std::string> copies;
  driver.setDrawingCopier([&](const std::string& path) {
    copies.push_back(path);
    return path == "/full/disk.dwg" ? std::string("the disk is full") : std::string();
  });
  mfc::ScopedUserDriver installed(&driver);
  UnitDialog dialog;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.name, "Typed");
  EXPECT_EQ(copies, (std::vector<std::string>{"copy.dwg", "two words.dwg", "/full/disk.dwg"}));
  EXPECT_EQ(script.output,
            "line 4: @savecopy needs a file; ignored\n"
            "line 5: the disk is full; ignored\n");

  // With no window waiting the line still reaches the host; a host without a copier says so.
  Script bare({});
  mfc::ActionLineDriver plain = bare.driver();
  EXPECT_TRUE(plain.handleLineWithoutWindow({"@savecopy a.dwg", 7}));
  EXPECT_EQ(bare.output, "line 7: @savecopy needs a host that writes its drawing; ignored\n");
  plain.setDrawingCopier([&](const std::string& path) {
    copies.push_back(path);
    return std::string();
  });
  EXPECT_TRUE(plain.handleLineWithoutWindow({"@savecopy b.dwg", 8}));
  EXPECT_EQ(copies.back(), "b.dwg");
}

TEST(ActionLines, MessageBoxesAndFileDialogsAreAnsweredInTurn) {
  mfctest::ResourceScope resources(kUnitDialog);
  Script script({
      "@click 1003",
      "@set IDC_NAME too early",
      "@show",
      "@show IDYES",
      "@click IDYES",
      "@file /tmp/report",
      "@click IDOK",
  });
  mfc::ActionLineDriver driver = script.driver();
  mfc::ScopedUserDriver installed(&driver);
  UnitDialog dialog;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.answer, IDYES);
  EXPECT_EQ(dialog.file, "/tmp/report.txt") << "the default extension is added";
  EXPECT_EQ(script.output,
            "line 2: a message box is waiting: answer it with @click; ignored\n"
            "message box \"Kestrum Inside\" \"Replace the mesh?\" buttons Yes No\n"
            "line 4: a message box is waiting, which has no controls to show: @show alone prints it\n");
}

TEST(ActionLines, HostLinesAndTheEndOfInputCancelTheWaitingWindow) {
  mfctest::ResourceScope resources(kUnitDialog);
  Script script({"@set IDC_NAME partial", "MESH", "@click IDOK"});
  mfc::ActionLineDriver driver = script.driver();
  mfc::ScopedUserDriver installed(&driver);
  UnitDialog dialog;
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  auto putBack = driver.takePutBack();
  ASSERT_TRUE(putBack.has_value());
  EXPECT_EQ(putBack->text, "MESH");
  EXPECT_EQ(putBack->number, 2);
  EXPECT_FALSE(driver.takePutBack().has_value());

  // With no window waiting the host hands its lines over: "@" lines are reported and ignored.
  auto remaining = script.next();
  ASSERT_TRUE(remaining.has_value());
  EXPECT_TRUE(driver.handleLineWithoutWindow(*remaining));
  EXPECT_FALSE(driver.handleLineWithoutWindow(mfc::ActionLine{"LINE 0,0 1,1", 4}));
  EXPECT_EQ(script.output, "line 3: no window is waiting; ignored\n");
  EXPECT_EQ(dialog.DoModal(), IDCANCEL) << "end of input cancels";
}

TEST(ActionLines, PopupMenusArePickedByText) {
  mfctest::ResourceScope resources(kUnitDialog);
  Script script({"@show", "@menu nothing", "@menu &grid"});
  mfc::ActionLineDriver driver = script.driver();
  mfc::ScopedUserDriver installed(&driver);
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, 40060, "&Print...");
  menu.AppendMenu(MF_STRING | MF_CHECKED, 40062, "&Grid");
  EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, nullptr), 40062);
  EXPECT_EQ(script.output,
            "popup menu\n"
            "  \"&Print...\" 40060\n"
            "  \"&Grid\" 40062 checked\n"
            "line 2: the menu has no item 'nothing'; ignored\n");
}

TEST(ActionLines, InteractiveUsePrintsTheWaitingWindowBeforeEachLine) {
  mfctest::ResourceScope resources(kUnitDialog);
  Script script({"@set IDC_NAME x", "@click IDCANCEL"});
  mfc::ActionLineDriver driver = script.driver();
  driver.setInteractive(true);
  mfc::ScopedUserDriver installed(&driver);
  UnitDialog dialog;
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  size_t first = script.output.find("dialog 103 \"Drawing Length Unit\"\n");
  ASSERT_NE(first, std::string::npos);
  size_t second = script.output.find("dialog 103 \"Drawing Length Unit\"\n", first + 1);
  ASSERT_NE(second, std::string::npos) << script.output;
  EXPECT_NE(script.output.find("edit 1001 IDC_NAME \"x\"", second), std::string::npos)
      << "the second view shows the typed text";
}

TEST(ActionLines, WithoutAModalWindowLinesActOnTheNewestModelessPanel) {
  mfctest::ResourceScope resources(kUnitDialog);
  Script script({});
  mfc::ActionLineDriver driver = script.driver();
  mfc::ScopedUserDriver installed(&driver);
  UnitDialog panel;
  ASSERT_TRUE(panel.Create(103));
  panel.ShowWindow(SW_SHOW);
  EXPECT_EQ(mfc::waitingModelessWindow(), panel.m_hWnd);

  EXPECT_TRUE(driver.handleLineWithoutWindow(mfc::ActionLine{"@set IDC_NAME Panel text", 1}));
  EXPECT_TRUE(driver.handleLineWithoutWindow(mfc::ActionLine{"@click IDOK", 2}));
  EXPECT_EQ(panel.name, "Panel text") << "OK exchanged the data";
  EXPECT_FALSE(panel.IsWindowVisible()) << "EndDialog hides a modeless dialog";
  EXPECT_EQ(mfc::waitingModelessWindow(), nullptr);
  EXPECT_TRUE(driver.handleLineWithoutWindow(mfc::ActionLine{"@click IDOK", 3}));
  EXPECT_EQ(script.output, "line 3: no window is waiting; ignored\n");
  panel.DestroyWindow();
}

const char* const kSpinSheet = R"(
NAME IDC_COUNT 1100
NAME IDC_COUNT_SPIN 1101
DIALOG 311 "Count" SIZE 120 60
  EDITTEXT IDC_COUNT "" 7 7 40 12
  SPIN IDC_COUNT_SPIN "" 48 7 10 12
END
DIALOG 312 "Other" SIZE 120 60
  LTEXT IDC_STATIC "Nothing here" 7 7 100 8
END
)";

// A page whose up-down control steps a number shown in the edit beside it.
class CountPage : public CPropertyPage {
 public:
  CountPage() : CPropertyPage(311) {}
  std::vector<int> deltas;  // iDelta of every UDN_DELTAPOS

 protected:
  BOOL OnInitDialog() override {
    CPropertyPage::OnInitDialog();
    auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(1101));
    spin->SetRange(0, 10);
    spin->SetPos(5);
    return TRUE;
  }
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header && static_cast<int>(header->code) == UDN_DELTAPOS) {
      deltas.push_back(reinterpret_cast<NMUPDOWN*>(lParam)->iDelta);
      *result = 0;
      return TRUE;
    }
    return CPropertyPage::OnNotify(wParam, lParam, result);
  }
};

class OtherPage : public CPropertyPage {
 public:
  OtherPage() : CPropertyPage(312) {}
  bool activated = false;

 protected:
  BOOL OnSetActive() override {
    activated = true;
    return CPropertyPage::OnSetActive();
  }
};

TEST(ActionLines, SpinArrowsAndSheetTabsByName) {
  mfctest::ResourceScope resources(kSpinSheet);
  Script script({
      "@spin IDC_COUNT_SPIN up",
      "@spin IDC_COUNT_SPIN up",
      "@spin IDC_COUNT_SPIN down",
      "@spin IDC_COUNT_SPIN sideways",
      "@spin IDC_COUNT up",
      "@select IDC_SHEET_TABS Other",
      "@select IDC_SHEET_TABS Nowhere",
      "@click IDOK",
  });
  mfc::ActionLineDriver driver = script.driver();
  mfc::ScopedUserDriver installed(&driver);
  CountPage count;
  OtherPage other;
  CPropertySheet sheet("Sheet");
  sheet.AddPage(&count);
  sheet.AddPage(&other);
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(count.deltas, (std::vector<int>{1, 1, -1}));
  EXPECT_TRUE(other.activated) << "the tab chosen by name became the active page";
  EXPECT_EQ(script.output,
            "line 4: @spin needs 'up' or 'down'\n"
            "line 5: control IDC_COUNT (1100) is not an up-down control; ignored\n"
            "line 7: tab control IDC_SHEET_TABS (12320) has no tab 'Nowhere'; ignored\n");
}

// Esc on a control of a page and the title bar's Close each leave a sheet as its Cancel does;
// Enter on the page's edit presses the sheet's default button; "@sys" names only what it knows.
TEST(ActionLines, EscOnAPageAndTheTitleBarsCloseCancelTheSheetEnterPressesItsDefault) {
  const struct {
    const char* way;
    std::vector<std::string> lines;
    int ended;
  } cases[] = {
      // Each ends with the other button: a sheet the key left open takes that line instead.
      {"Esc on the page's edit", {"@key IDC_COUNT Escape", "@click IDOK"}, IDCANCEL},
      {"Close in the title bar", {"@sys close", "@click IDOK"}, IDCANCEL},
      {"Enter on the page's edit", {"@key IDC_COUNT Enter", "@click IDCANCEL"}, IDOK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.way);
    mfctest::ResourceScope resources(kSpinSheet);
    Script script(c.lines);
    mfc::ActionLineDriver driver = script.driver();
    mfc::ScopedUserDriver installed(&driver);
    CountPage count;
    CPropertySheet sheet("Sheet");
    sheet.AddPage(&count);
    EXPECT_EQ(sheet.DoModal(), c.ended);
    EXPECT_EQ(script.output, "");
    EXPECT_EQ(script.pending.size(), 1u) << "the button line is left over";
  }
  mfctest::ResourceScope resources(kUnitDialog);
  Script script({"@sys shut", "@sys close"});
  mfc::ActionLineDriver driver = script.driver();
  mfc::ScopedUserDriver installed(&driver);
  UnitDialog dialog;
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(script.output, "line 1: @sys needs minimize, maximize, dblclick or close\n");
}

// "@png FILE" writes the waiting window as it stands, "@png TITLE FILE" the window of that title;
// a line without a file, or naming no window, is reported and writes nothing.
TEST(ActionLines, PngWritesTheWaitingWindowOrTheNamedOne) {
  mfctest::ResourceScope resources(kUnitDialog);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "action_lines_png";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string waiting = (folder / "waiting.png").string();
  const std::string named = (folder / "named.png").string();
  Script script({
      "@png " + waiting,
      "@png \"Drawing Length Unit\" " + named,
      "@png",
      "@png Nowhere " + (folder / "nowhere.png").string(),
      "@click IDOK",
  });
  mfc::ActionLineDriver driver = script.driver();
  mfc::ScopedUserDriver installed(&driver);
  UnitDialog dialog;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(script.output,
            "line 3: @png needs a file, after a window title or alone for the waiting window; ignored\n"
            "line 4: there is no window \"Nowhere\"; ignored\n");
  // A PNG file: its signature, then the header chunk with the window's width and height.
  auto header = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes(24);
    in.read(reinterpret_cast<char*>(bytes.data()), 24);
    return in ? bytes : std::vector<unsigned char>();
  };
  const std::vector<unsigned char> first = header(waiting);
  ASSERT_EQ(first.size(), 24u);
  EXPECT_EQ(std::vector<unsigned char>(first.begin(), first.begin() + 8),
            (std::vector<unsigned char>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}));
  const auto bigEndian = [&](int at) {
    return (first[at] << 24) | (first[at + 1] << 16) | (first[at + 2] << 8) | first[at + 3];
  };
  EXPECT_GT(bigEndian(16), 186) << "the dialog's width in pixels";
  EXPECT_GT(bigEndian(20), 90);
  EXPECT_EQ(header(named), first) << "the same window";
  EXPECT_FALSE(std::filesystem::exists(folder / "nowhere.png"));
  std::filesystem::remove_all(folder);
}

// A dialog whose result comes from a 3000 ms timer, as a page polls a run: the poll's tick is
// the only thing that ends the host's pending work.
class PollDialog : public UnitDialog {
 public:
  int ticks = 0;

 protected:
  BOOL OnInitDialog() override {
    SetTimer(77, 3000);
    return UnitDialog::OnInitDialog();
  }
  void OnTimer(UINT_PTR) { ++ticks; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PollDialog, UnitDialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

struct WaitCase {
  const char* name;
  const char* line;
  bool reporter;       // the host reports its pending work
  int ticks;           // timer ticks seen when OK is clicked
  bool asked;          // the host was asked for its pending work (it then says what its runs are doing)
  const char* output;  // what the driver printed
  friend void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }
};

class ActionLineWait : public ::testing::TestWithParam<WaitCase> {
 protected:
  void SetUp() override { mfc::useTestClock(true); }
  void TearDown() override { mfc::useTestClock(false); }
};

TEST_P(ActionLineWait, PumpsTheWaitingWindowUntilThenOrUntilNoWorkIsPending) {
  const WaitCase& c = GetParam();
  mfctest::ResourceScope resources(kUnitDialog);
  Script script({c.line, "@click IDOK"});
  mfc::ActionLineDriver driver = script.driver();
  PollDialog dialog;
  int asked = 0;
  if (c.reporter)
    driver.setPendingWork([&dialog, &asked] {
      ++asked;
      return dialog.ticks == 0 ? 1 : 0;
    });
  mfc::ScopedUserDriver installed(&driver);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.ticks, c.ticks);
  EXPECT_EQ(asked > 0, c.asked);
  EXPECT_EQ(script.output, c.output);
}

const WaitCase kWaitCases[] = {
    {"BareUntilTheTimerEndedTheWork", "@wait", true, 1, true, ""},
    {"SecondsShortOfTheTimer", "@wait 2.999", true, 0, true, ""},
    {"SecondsUpToTheTick", "@wait 3", false, 1, false, ""},
    {"SecondsPastTheEndOfTheWork", "@wait 4", true, 1, true, ""},
    {"BareWithoutAReporterIsRefused", "@wait", false, 0, false,
     "line 1: @wait without seconds needs a host that reports its pending work; ignored\n"},
    {"NotANumber", "@wait soon", true, 0, false, "line 1: @wait needs seconds 0 to 600 or nothing; ignored\n"},
    {"Negative", "@wait -1", true, 0, false, "line 1: @wait needs seconds 0 to 600 or nothing; ignored\n"},
    {"NotFinite", "@wait nan", true, 0, false, "line 1: @wait needs seconds 0 to 600 or nothing; ignored\n"},
    {"BeyondTheLongestWait", "@wait 600.001", true, 0, false,
     "line 1: @wait needs seconds 0 to 600 or nothing; ignored\n"},
};
INSTANTIATE_TEST_SUITE_P(Lines, ActionLineWait, ::testing::ValuesIn(kWaitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A dialog whose timer's every tick takes longer than its interval, as an animation's frame of a
// large mesh does: the timer is due again as soon as a tick ends. It stops after kLastTick ticks,
// as an animation of a few repetitions ends.
class SlowFramesDialog : public UnitDialog {
 public:
  static constexpr int kIntervalMs = 100;
  static constexpr std::uint64_t kFrameMs = 250;
  static constexpr int kLastTick = 1000;
  int ticks = 0;

 protected:
  BOOL OnInitDialog() override {
    SetTimer(78, kIntervalMs);
    return UnitDialog::OnInitDialog();
  }
  void OnTimer(UINT_PTR id) {
    mfc::advanceClock(kFrameMs);
    if (++ticks == kLastTick) KillTimer(id);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SlowFramesDialog, UnitDialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

// The script's lines come while such a timer runs: "@wait 1" lasts its second, ending with the
// frame under way, and the click after it is taken within a few frames (the wait's last pump and
// the dialog's own two before the driver's turn), not after the timer has stopped of itself.
TEST_F(ActionLineWait, TheNextLineComesWhileATimerIsDueAgainAsSoonAsItIsHandled) {
  mfctest::ResourceScope resources(kUnitDialog);
  Script script({"@wait 1", "@click IDOK"});
  mfc::ActionLineDriver driver = script.driver();
  mfc::ScopedUserDriver installed(&driver);
  SlowFramesDialog dialog;
  const std::uint64_t start = mfc::clockNow();
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_LE(dialog.ticks, 1000 / static_cast<int>(SlowFramesDialog::kFrameMs) + 4);
  EXPECT_LE(mfc::clockNow() - start, 1000 + 4 * SlowFramesDialog::kFrameMs);
  EXPECT_EQ(script.output, "");
}

const char* const kBusyDialog = R"(
DIALOG 900 "Working" SIZE 120 40
  LTEXT IDC_STATIC "Solving" 7 7 100 8
  PUSHBUTTON IDCANCEL "Cancel" 35 20 50 14
END
)";

// A progress dialog: modeless, up while work runs; Cancel only counts.
class BusyDialog : public CDialog {
 public:
  BusyDialog() : CDialog(900) {}
  int cancels = 0;
  void OnCancel() override { ++cancels; }
};

struct BusyCase {
  const char* name;
  const char* line;
  bool cancelEnabled;
  bool acted;
  int cancels;
  const char* leftForTheHost;  // what takePutBack gives after two offers
  const char* printed = "";    // what the line printed
};

class ActionLineBusy : public ::testing::TestWithParam<BusyCase> {};

// A busy window takes only its own enabled buttons' clicks, a look at one of its controls and
// timed waits; every other line is kept, unreported, for whoever reads next, and no further line
// is read meanwhile.
TEST_P(ActionLineBusy, TakesOnlyLinesMeantForIt) {
  const BusyCase& c = GetParam();
  mfctest::ResourceScope resources(kBusyDialog);
  Script script({c.line, "@click IDOK"});
  mfc::ActionLineDriver driver = script.driver();
  mfc::ScopedUserDriver installed(&driver);
  BusyDialog busy;
  ASSERT_TRUE(busy.Create(900));
  busy.ShowWindow(SW_SHOW);
  busy.GetDlgItem(IDCANCEL)->EnableWindow(c.cancelEnabled ? TRUE : FALSE);
  EXPECT_EQ(mfc::offerBusyWindow(busy), c.acted);
  // A kept line is not read again; after an act the next offer reads the next line and keeps it.
  EXPECT_FALSE(mfc::offerBusyWindow(busy));
  EXPECT_EQ(busy.cancels, c.cancels);
  EXPECT_EQ(script.pending.size(), c.acted ? 0u : 1u);
  const auto left = driver.takePutBack();
  EXPECT_EQ(left ? left->text : std::string(), c.leftForTheHost);
  EXPECT_EQ(script.output, c.printed);
  busy.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Lines, ActionLineBusy,
                         ::testing::Values(BusyCase{"Cancel", "@click IDCANCEL", true, true, 1, "@click IDOK"},
                                           BusyCase{"Wait", "@wait 0", true, true, 0, "@click IDOK"},
                                           BusyCase{"DisabledCancel", "@click IDCANCEL", false, false, 0,
                                                    "@click IDCANCEL"},
                                           BusyCase{"AControlItHasNot", "@click IDOK", true, false, 0, "@click IDOK"},
                                           BusyCase{"BareWait", "@wait", true, false, 0, "@wait"},
                                           BusyCase{"Show", "@show", true, false, 0, "@show"},
                                           BusyCase{"ShowItsControl", "@show IDCANCEL", true, true, 0, "@click IDOK",
                                                    "button 2 IDCANCEL \"Cancel\" focus\n"},
                                           BusyCase{"ShowAControlItHasNot", "@show IDOK", true, false, 0, "@show IDOK"},
                                           BusyCase{"HostLine", "MESH", true, false, 0, "MESH"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A line the busy window kept answers the next box, before any later line.
TEST(ActionLines, ALineKeptByABusyWindowAnswersTheNextBox) {
  mfctest::ResourceScope resources(kBusyDialog);
  Script script({"@click IDNO", "@click IDYES"});
  mfc::ActionLineDriver driver = script.driver();
  mfc::ScopedUserDriver installed(&driver);
  BusyDialog busy;
  ASSERT_TRUE(busy.Create(900));
  EXPECT_FALSE(mfc::offerBusyWindow(busy));
  busy.DestroyWindow();
  EXPECT_EQ(AfxMessageBox("Replace the mesh?", MB_YESNO), IDNO);
  EXPECT_EQ(AfxMessageBox("Replace the mesh?", MB_YESNO), IDYES);
}

}  // namespace
