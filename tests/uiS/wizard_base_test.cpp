// The wizard page base, the page picture and the guarded page event: pages build from a private
// copy of their template in the localised library, pictures keep their bitmap and palette, and
// Dispatch leaves the host's transactions as it found them whatever the handler did.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "amg/CaeExcept.h"
#include "cadInterface/CadCommands.h"
#include "cadInterface/CadResources.h"
#include "gui/wizard/UIPageEventAdapter.h"
#include "gui/wizard/UIPagePicture.h"
#include "gui/wizard/UIWizBasePP.h"
#include "mfc/global_memory.h"
#include "mfc/window_drawing.h"
#include "res/ResourceIds.h"
#include "uis_fixture.h"

namespace {

using uistest::FrameTest;

// A transaction stack that also records what was printed.
class StackCad : public uistest::RecordingCad {
 public:
  // Each start raises `open`, and each end or abort lowers it. NumActiveTransactions reports
  // `open`, so the depth Dispatch reads is exactly what a test set plus what the handler did.
  // `aborts` counts aborts only, so a case can tell an abort from an end.
  void StartTransaction() override { ++open; }
  void EndTransaction() override { --open; }
  void AbortTransaction() override {
    ++aborts;
    --open;
  }
  int NumActiveTransactions() override { return open; }
  int open = 0;
  int aborts = 0;
};

// A page event adapter whose only behaviour is the handler it was built with. OnPageEvent ignores
// the event code and returns the handler's value, so Dispatch can be checked against handlers that
// return, throw, or leave transactions open.
class EventPage : public CPageEventAdapter {
 public:
  explicit EventPage(std::function<int()> handler) : handler_(std::move(handler)) {}
  int OnPageEvent(PageEventCode) override { return handler_(); }

 private:
  std::function<int()> handler_;
};

TEST_F(FrameTest, APageBuildsFromItsOwnCopyOfTheLocalisedTemplateWhateverModuleIsCurrent) {
  // The add-in's own module (no templates) is what MFC has current while the page is made.
  AfxSetResourceHandle(nullptr);
  // Declared outside the block so the handle can still be checked after the page's destructor has
  // run.
  HGLOBAL copy = nullptr;
  {
    CWizBasePP page(0x10000 | IDD_GUIDE_UNITS);  // only the low 16 bits are the id
    EXPECT_EQ(page.TemplateId(), static_cast<UINT>(IDD_GUIDE_UNITS));
    ASSERT_TRUE(page.HasTemplateCopy());
    copy = page.TemplateCopy();
    // GlobalFlags gives the lock count in its low byte, so 1 means the copy holds exactly one lock
    // while the page exists.
    EXPECT_EQ(GlobalFlags(copy), 1u) << "locked for the page's whole life";
    EXPECT_TRUE(page.m_psp.dwFlags & PSP_DLGINDIRECT);
    EXPECT_EQ(page.caption(), "Units");
    EXPECT_FALSE(page.OnSetActive()) << "no window yet: the activation does not run";

    // The sheet runs modally, and the queued step runs while it waits. The step finds a control of
    // the units template on the active page, then ends the sheet with IDOK, which DoModal returns.
    CPropertySheet sheet("Sheet");
    sheet.AddPage(&page);
    driver.add([](CWnd& window) {
      EXPECT_NE(static_cast<CPropertySheet&>(window).GetActivePage()->GetDlgItem(IDC_GUIDE_UNITS_BUTTON), nullptr)
          << "the page was made from the copy";
      static_cast<CPropertySheet&>(window).EndDialog(IDOK);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
  }
  // The block has closed, so the page is destroyed. GlobalFlags on the released handle answers
  // GMEM_INVALID_HANDLE, which shows the copy went with the page.
  EXPECT_EQ(GlobalFlags(copy), static_cast<UINT>(GMEM_INVALID_HANDLE)) << "the copy is freed with the page";
}

TEST_F(FrameTest, APageWithoutATemplateHoldsNoCopyAndItsSheetCannotShowIt) {
  CWizBasePP page(9);  // no dialog 9 in the library
  // With no template there is nothing to copy: no copy, no PSP_DLGINDIRECT flag, and LoadTemplate
  // gives 0, so a sheet has nothing to build this page from.
  EXPECT_FALSE(page.HasTemplateCopy());
  EXPECT_FALSE(page.m_psp.dwFlags & PSP_DLGINDIRECT);
  EXPECT_EQ(page.LoadTemplate(), 0);
}

// A module with one 8-bit and one 24-bit picture, and a window with a placeholder.
class PictureTest : public FrameTest {
 protected:
  // Builds a resource module from text. Bitmap 501 is 40x30 at 8 bits, 502 is 20x10 at 24 bits,
  // and dialog 600 holds placeholder 1005 at 30,20 sized 40x30. Registering the module yields the
  // HINSTANCE the pictures load from.
  void SetUp() override {
    FrameTest::SetUp();
    auto module = std::make_shared<mfc::ResourceModule>();
    module->parse(
        "BITMAP 501 SIZE 40 30 BITS 8\n"
        "BITMAP 502 SIZE 20 10 BITS 24\n"
        "DIALOG 600 \"Page\" SIZE 200 100\n"
        "  PICTURE 1005 \"\" 30 20 40 30\n"
        "END\n",
        "pictures");
    pictures_ = mfc::registerModule(module, "pictures");
    // The pictures module is current only while the dialog is created, so dialog 600 is found
    // there. The handle the base fixture set is back for the test body.
    const HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(pictures_);
    ASSERT_TRUE(page_.Create(600, nullptr));
    AfxSetResourceHandle(previous);
  }
  // Destroys the page window before freeing the module whose dialog template built it, then lets
  // the base fixture reset.
  void TearDown() override {
    page_.DestroyWindow();
    FreeLibrary(pictures_);
    FrameTest::TearDown();
  }
  // The drawing calls recorded on the page window, one text line each, in order.
  std::vector<std::string> Drawn() { return mfc::windowDrawing(page_.m_hWnd); }

  HINSTANCE pictures_ = nullptr;
  CDialog page_;
};

// Attach takes the module, the parent window, the placeholder's id and the bitmap's id. An 8-bit
// bitmap yields a 256-entry palette. The picture's position is the placeholder's top-left,
// converted from screen coordinates to the page's client coordinates.
TEST_F(PictureTest, AnEightBitPictureKeepsItsPaletteAndPaintsWithItAtThePlaceholder) {
  CPagePicture picture;
  picture.Attach(pictures_, &page_, 1005, 501);
  ASSERT_TRUE(picture.HasBitmap());
  ASSERT_NE(picture.Palette(), nullptr);
  EXPECT_EQ(picture.Palette()->entries, 256);
  RECT placeholder;
  page_.GetDlgItem(1005)->GetWindowRect(&placeholder);
  page_.ScreenToClient(&placeholder);
  EXPECT_EQ(picture.Position().x, placeholder.left);
  EXPECT_EQ(picture.Position().y, placeholder.top);

  // Paint selects and realizes the palette first, then blits the 40x30 bitmap at the placeholder's
  // client position, giving exactly three recorded lines.
  picture.Paint();
  const std::string blt = "blt bitmap dib 40x30 at " + std::to_string(placeholder.left) + "," +
                          std::to_string(placeholder.top) + " size 40x30";
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"select palette 256", "realize 256", blt}));
}

// A 24-bit bitmap has no colour table, so Paint issues only the blit: no palette is selected or
// realized.
TEST_F(PictureTest, ATrueColourPictureHasNoPaletteAndStillPaints) {
  CPagePicture picture;
  picture.Attach(pictures_, &page_, 1005, 502);
  ASSERT_TRUE(picture.HasBitmap());
  EXPECT_EQ(picture.Palette(), nullptr);
  picture.Paint();
  const std::vector<std::string> drawn = Drawn();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].rfind("blt bitmap dib 20x10 at ", 0), 0u) << drawn[0];
}

// Bitmap 599 is not in the module, so this picture stays empty. Both pictures are then checked by
// one look at the recorded drawing.
TEST_F(PictureTest, AMissingBitmapOrANeverAttachedPictureDrawsNothing) {
  CPagePicture missing;
  missing.Attach(pictures_, &page_, 1005, 599);
  EXPECT_FALSE(missing.HasBitmap());
  missing.Paint();

  CPagePicture never;
  never.Reload(pictures_, 501);  // never attached: no load, no paint
  EXPECT_FALSE(never.HasBitmap());
  EXPECT_TRUE(Drawn().empty());
}

// Reload draws at once: the drawing holds a 20x10 blit even though Paint is never called, and the
// 8-bit bitmap's palette is gone.
TEST_F(PictureTest, ReloadReplacesThePictureAndDrawsItAtOnce) {
  CPagePicture picture;
  picture.Attach(pictures_, &page_, 1005, 501);
  picture.Reload(pictures_, 502);
  EXPECT_EQ(picture.Palette(), nullptr) << "the new picture's own (absent) palette";
  const std::vector<std::string> drawn = Drawn();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].rfind("blt bitmap dib 20x10", 0), 0u) << drawn[0];
}

// A page whose window is made again (a wizard sheet run once more) attaches its picture again:
// the first bitmap and palette are freed (LSan), the second is drawn.
TEST_F(PictureTest, AttachingAgainFreesTheFirstPicture) {
  CPagePicture picture;
  picture.Attach(pictures_, &page_, 1005, 501);
  // The same placeholder again, now with the 24-bit bitmap, on a picture that already holds bitmap
  // 501 and its palette.
  picture.Attach(pictures_, &page_, 1005, 502);
  ASSERT_TRUE(picture.HasBitmap());
  EXPECT_EQ(picture.Palette(), nullptr) << "the second picture's own (absent) palette";
  picture.Paint();
  const std::vector<std::string> drawn = Drawn();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].rfind("blt bitmap dib 20x10", 0), 0u) << drawn[0];
}

// A bitmap resource whose header asks for more than its bytes hold (or for what no bitmap is)
// leaves the picture empty: nothing is read past the resource's end (ASan) and nothing is drawn.
TEST_F(PictureTest, ADamagedBitmapResourceLeavesThePictureEmpty) {
  // FindResource's handle is cast straight to the bitmap's header here. The cases below therefore
  // write into the same bytes Attach reads.
  const HRSRC resource = FindResource(pictures_, MAKEINTRESOURCE(501), RT_BITMAP);
  ASSERT_NE(resource, nullptr);
  // The module's own bytes, damaged in place for each case and mended after it.
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(const_cast<void*>(static_cast<const void*>(resource)));
  // The whole header is kept so it can be put back after each case and for the final check.
  const BITMAPINFOHEADER whole = *header;
  // The height matches the 30 rows bitmap 501 was declared with. The heights 31 and -31 below
  // therefore each ask for one row more than the bytes hold.
  ASSERT_EQ(whole.biHeight, 30);
  const struct {
    const char* damage;
    std::function<void(BITMAPINFOHEADER&)> apply;
  } cases[] = {
      {"one row more than the resource holds", [](BITMAPINFOHEADER& h) { h.biHeight = 31; }},
      {"one row more, top-down", [](BITMAPINFOHEADER& h) { h.biHeight = -31; }},
      {"a row wider than the resource's rows", [](BITMAPINFOHEADER& h) { h.biWidth = 44; }},
      {"a deeper pixel than the rows were made for", [](BITMAPINFOHEADER& h) { h.biBitCount = 24; }},
      {"a header longer than the resource", [](BITMAPINFOHEADER& h) { h.biSize = 0x7FFFFFFF; }},
      {"a header shorter than a header", [](BITMAPINFOHEADER& h) { h.biSize = 12; }},
      {"a depth no bitmap has", [](BITMAPINFOHEADER& h) { h.biBitCount = 7; }},
      {"no columns", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }},
      {"no rows", [](BITMAPINFOHEADER& h) { h.biHeight = 0; }},
  };
  // Each case applies its damage, attaches a fresh picture and expects it empty with nothing
  // drawn. The loop uses only EXPECT, so the header is restored even when a case fails.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damage);
    c.apply(*header);
    CPagePicture picture;
    picture.Attach(pictures_, &page_, 1005, 501);
    EXPECT_FALSE(picture.HasBitmap());
    EXPECT_EQ(picture.Palette(), nullptr);
    picture.Paint();
    EXPECT_TRUE(Drawn().empty());
    *header = whole;
  }
  // With the header restored, the same resource loads again, so each earlier failure came from its
  // own damage alone.
  CPagePicture mended;
  mended.Attach(pictures_, &page_, 1005, 501);
  EXPECT_TRUE(mended.HasBitmap()) << "the same bytes whole give the picture";
}

// The palette is sized from the bit depth alone: 4 bits give 16 entries, whatever biClrUsed says.
// The count comes back through the second argument; above 8 bits no palette is made and the count
// is 0.
TEST(CPagePicture, ThePaletteCopiesTheColourTableAndHasNoneAboveEightBits) {
  // A 4-bit header with its 16-entry table.
  std::vector<unsigned char> bytes(sizeof(BITMAPINFOHEADER) + 16 * sizeof(RGBQUAD));
  auto* info = reinterpret_cast<BITMAPINFO*>(bytes.data());
  info->bmiHeader = BITMAPINFOHEADER();
  info->bmiHeader.biBitCount = 4;
  info->bmiHeader.biClrUsed = 3;  // not consulted
  int colours = -1;
  HPALETTE palette = CPagePicture::CreateDibPalette(info, colours);
  EXPECT_EQ(colours, 16);
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->entries, 16);
  // The caller owns the palette it is handed and deletes it.
  DeleteObject(palette);

  // The same header at 24 bits gives no palette, and the count is reset to 0 rather than left at
  // 16.
  info->bmiHeader.biBitCount = 24;
  EXPECT_EQ(CPagePicture::CreateDibPalette(info, colours), nullptr);
  EXPECT_EQ(colours, 0);
}

// The fixture's StackCad, whose `open` each test sets before a Dispatch and reads after it.
class DispatchTest : public FrameTest {
 protected:
  StackCad cad;
};

// The test starts with no resource module and no transaction. Inside the handler, ResourceSetter's
// module is current and one transaction is open. Afterwards the depth is 0 again, the null handle
// is back, Dispatch returns the handler's 7, and no box appears.
TEST_F(DispatchTest, AnEventRunsInsideOneTransactionWithTheLocalisedResources) {
  AfxSetResourceHandle(nullptr);
  // Both values are preset to ones the handler overwrites, so the checks below see what the
  // handler saw.
  HINSTANCE during = reinterpret_cast<HINSTANCE>(1);
  int openDuring = -1;
  EventPage page([&] {
    during = AfxGetResourceHandle();
    openDuring = cad.open;
    return 7;
  });
  EXPECT_EQ(page.Dispatch(PageEventCode::Shown), 7);
  EXPECT_EQ(during, ResourceSetter::ResourceModule());
  EXPECT_EQ(openDuring, 1);
  EXPECT_EQ(cad.open, 0);
  EXPECT_EQ(AfxGetResourceHandle(), nullptr) << "the previous resource module is back";
  EXPECT_TRUE(driver.boxes().empty());
}

// Each case starts at depth 1, and Dispatch opens one (2). The first handler opens two more (4)
// and throws; three aborts bring it back to 1, the message is printed after a newline, and the
// result is 0. A handler that leaves one open keeps its 5, ends at depth 2 and gets a box. A
// non-engine exception gets one abort and a box with the code E06D7363. A handler that ended two
// (depth 0) is aborted no further.
TEST_F(DispatchTest, EngineExceptionsFaultsAndLeftOpenTransactionsAreHandledAsByTheDispatcher) {
  const struct {
    const char* name;
    std::function<void(StackCad&)> handler;
    int result;
    int openAfter;
    int aborts;
    std::vector<std::string> printed;
    std::vector<std::string> boxes;
  } cases[] = {
      {"two transactions then an engine exception",
       [](StackCad& c) {
         c.StartTransaction();
         c.StartTransaction();
         throw CaeExcept(CaeString("Bad value"));
       },
       0,
       1,
       3,
       {"\nBad value"},
       {}},
      {"a transaction left open",
       [](StackCad& c) { c.StartTransaction(); },
       5,
       2,
       0,
       {},
       {"A transaction was left open!"}},
      {"a fault", [](StackCad&) { throw std::runtime_error("access violation"); }, 0, 1, 1, {}, {"*"}},
      {"a handler that ended more than it opened, then failed",
       [](StackCad& c) {
         c.EndTransaction();
         c.EndTransaction();
         throw CaeExcept(CaeString("Gone"));
       },
       0,
       0,
       0,
       {"\nGone"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cad.open = 1;  // a command's transaction is already open
    cad.aborts = 0;
    cad.printed.clear();
    // The driver keeps every box of the test, so each case counts only the boxes added after this
    // point.
    const size_t boxesBefore = driver.boxes().size();
    EventPage page([&] {
      c.handler(cad);
      return 5;
    });
    EXPECT_EQ(page.Dispatch(PageEventCode::Next), c.result);
    EXPECT_EQ(cad.open, c.openAfter);
    EXPECT_EQ(cad.aborts, c.aborts) << "aborted while above the depth found, never below it";
    EXPECT_EQ(cad.printed, c.printed);
    ASSERT_EQ(driver.boxes().size() - boxesBefore, c.boxes.size());
    for (size_t i = 0; i < c.boxes.size(); ++i) {
      const std::string& text = driver.boxes()[boxesBefore + i].text;
      // An expected entry of "*" checks only that the box text contains E06D7363; the rest of that
      // text is not checked.
      if (c.boxes[i] == "*") {
        EXPECT_NE(text.find("E06D7363"), std::string::npos) << text;
      } else {
        EXPECT_EQ(text, c.boxes[i]);
      }
    }
  }
}

// Depth traced: the outer event opens 1, the inner event opens 2, and the inner handler opens 3
// and throws. The inner Dispatch aborts down to the 1 it found, leaving the outer's transaction;
// the outer then ends it, reaching 0.
TEST_F(DispatchTest, NestedEventsEachCheckAgainstTheirOwnDepth) {
  EventPage inner([&] {
    cad.StartTransaction();
    throw CaeExcept(CaeString("inner"));
    return 0;
  });
  EventPage outer([&] {
    EXPECT_EQ(inner.Dispatch(PageEventCode::Paint), 0);
    EXPECT_EQ(cad.open, 1) << "the inner event aborted only its own";
    return 3;
  });
  EXPECT_EQ(outer.Dispatch(PageEventCode::Activated), 3);
  EXPECT_EQ(cad.open, 0);
  EXPECT_TRUE(driver.boxes().empty());
}

}  // namespace
