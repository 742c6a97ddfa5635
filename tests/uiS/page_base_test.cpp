// The page base answers the sheet's Help button with the page's own topic and leaves every other
// notification, and pages without a topic, to the property page.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "cadInterface/CadResources.h"
#include "gui/utils/UIPage.h"
#include "mfc/log.h"
#include "res/ResourceIds.h"
#include "uis_fixture.h"

namespace {

class PageBaseTest : public uistest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    productResources_.emplace(1);  // the page templates
  }
  void TearDown() override {
    productResources_.reset();
    FrameTest::TearDown();
  }
  // Runs `page` alone in a sheet, presses `button` and closes the sheet; the WinHelp lines logged.
  std::vector<std::string> PressIn(CUIPage& page, int button) {
    CPropertySheet sheet("Sheet");
    sheet.AddPage(&page);
    driver.add([button](CWnd& running) {
      running.SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
      running.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    mfc::clearLog();
    sheet.DoModal();
    std::vector<std::string> help;
    for (const std::string& line : mfc::logLines())
      if (line.find("WinHelp ") == 0) help.push_back(line);
    return help;
  }

 private:
  std::optional<ResourceSetter> productResources_;
};

TEST_F(PageBaseTest, HelpShowsThePageTopicOnce) {
  const struct {
    UINT templateId;
    DWORD help;
  } cases[] = {
      {IDD_MESH_MESHING, CUIPage::kTemplateHelpBase + IDD_MESH_MESHING},
      {IDD_ATT_RESTRAINT, CUIPage::kTemplateHelpBase + IDD_ATT_RESTRAINT},
      {IDD_MATE_RELATION, 0x8000001B},  // a topic outside the template numbering
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.templateId);
    CUIPage page(c.templateId, c.help);
    const std::vector<std::string> help = PressIn(page, IDHELP);
    char expected[64];
    std::snprintf(expected, sizeof expected, " command 1 data 0x%llx", static_cast<unsigned long long>(c.help));
    ASSERT_EQ(help.size(), 1u);
    EXPECT_NE(help[0].find(expected), std::string::npos) << help[0];
  }
}

TEST_F(PageBaseTest, PageWithoutTopicAndOtherButtonsShowNoHelp) {
  CUIPage withoutTopic(IDD_MESH_MESHING, 0);
  EXPECT_TRUE(PressIn(withoutTopic, IDHELP).empty());
  CUIPage withTopic(IDD_MESH_MESHING, CUIPage::kTemplateHelpBase + IDD_MESH_MESHING);
  EXPECT_TRUE(PressIn(withTopic, ID_APPLY_NOW).empty());
}

TEST_F(PageBaseTest, ShowHelpOnAnswersOnlyTheHelpNotification) {
  NMHDR header{};
  LRESULT result = 0;
  header.code = static_cast<UINT>(PSN_APPLY);
  EXPECT_FALSE(CUIPage::ShowHelpOn(reinterpret_cast<LPARAM>(&header), &result, 0x20001));
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(CUIPage::ShowHelpOn(0, &result, 0x20001));  // no header at all
  header.code = static_cast<UINT>(PSN_HELP);
  EXPECT_TRUE(CUIPage::ShowHelpOn(reinterpret_cast<LPARAM>(&header), &result, 0x20001));
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(CUIPage::ShowHelpOn(reinterpret_cast<LPARAM>(&header), nullptr, 0x20001));  // no result slot
}

}  // namespace
