// The search against a local service: the request it sends, the checks of
// the answer, and the page of items it makes.

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <set>

#include "app/app_globals.h"
#include "app/list_item_template.h"
#include "kit/control_attributes.h"
#include "kit/format/layout_schema.h"
#include "kit/icon_list.h"
#include "kit/kernel.h"
#include "kit/images.h"
#include "service_window.h"

namespace bz {
namespace {

using testing::SearchAnswer;
using testing::ServiceWindowTest;
using T = ListItemTemplate;

// A window searches once while it is built, so in these tests SearchTargets()[0] is that first
// search and the one a test starts itself is SearchTargets()[1].
class SearchTest : public ServiceWindowTest {
 protected:
  // Reads the global screenSizeText at the time of the call, so the tests call it only after a
  // window has been built.
  std::string FirstQuery() const {
    return "/api/v1/search?categories=110&purity=110&atleast=" + Utf16ToUtf8(screenSizeText) +
           "&sorting=toplist&order=desc&page=1";
  }
  // A window whose first page of `count` results is on screen.
  std::unique_ptr<MainWindow> WindowWithPage(int count) {
    // The answer must be set before Build, because building the window already sends the first
    // search.
    service.AnswerSearch(200, SearchAnswer(service.BaseUrl(), "first", count));
    auto window = MakeWindow();
    Build(*window);
    // EXPECT and not ASSERT, as a fatal assertion cannot be used in a function that returns a
    // value. A test therefore runs on even if the page never fills.
    EXPECT_TRUE(PumpUntil([&] { return ItemCount(*window) == count; }));
    return window;
  }
  static Text ElementText(const MainWindow& window, int32_t item, int32_t element) {
    return kit::ControlGetElemData_Text(window.图标列表框EX_壁纸.handle(), item, element);
  }
};

TEST_F(SearchTest, TheFirstSearchAsksForPageOneOfTheTopListAtTheScreenSizeWithoutKey) {
  auto window = WindowWithPage(0);
  EXPECT_EQ(Utf16ToUtf8(screenSizeText), std::to_string(QGuiApplication::primaryScreen()->size().width()) + "x" +
                                            std::to_string(QGuiApplication::primaryScreen()->size().height()));
  // Comparing the whole list also proves that building the window sent one search and no more.
  EXPECT_EQ(service.SearchTargets(), std::vector<std::string>{FirstQuery()});
}

TEST_F(SearchTest, AKeyGoesLastExactlyAsTyped) {
  auto window = WindowWithPage(0);
  kit::SetAttribute_EditboxEx(window->编辑框EX_APIkey.handle(), kit::edit_attribute::kText, u"K=1");
  window->SearchPage(u"1");
  Settle(*window);
  ASSERT_EQ(service.SearchTargets().size(), 2u);
  EXPECT_EQ(service.SearchTargets()[1], FirstQuery() + "&apikey=K=1");
  // The page is sent as it reads, query characters and all.
  window->SearchPage(u"3&x=y");
  Settle(*window);
  ASSERT_EQ(service.SearchTargets().size(), 3u);
  EXPECT_TRUE(service.SearchTargets()[2].ends_with("&order=desc&page=3&x=y&apikey=K=1"));
}

TEST_F(SearchTest, TogglesSearchNothingThemselvesAndTheNextSearchSendsTheirState) {
  auto window = WindowWithPage(0);
  // Both groups start as 110. Switching 工作场合 and 粗略 off turns purity into 000; switching 常规 off
  // and 真人 on turns categories into 011.
  window->OnButtonClick(window->超级按钮EX_工作场合);
  window->OnButtonClick(window->超级按钮EX_粗略);
  window->OnButtonClick(window->超级按钮EX_真人);
  window->OnButtonClick(window->超级按钮EX_常规);
  // Requests are recorded only once answered, so a search started by a toggle might not show here
  // yet. The exact count of 2 after the next settled search would catch it.
  EXPECT_EQ(service.SearchTargets().size(), 1u);
  window->OnButtonClick(window->超级按钮EX_下一页);
  Settle(*window);
  ASSERT_EQ(service.SearchTargets().size(), 2u);
  EXPECT_EQ(service.SearchTargets()[1], "/api/v1/search?categories=011&purity=000&atleast=" +
                                            Utf16ToUtf8(screenSizeText) + "&sorting=toplist&order=desc&page=2");
}

// Items come in result order, each with its own result's texts.
TEST_F(SearchTest, APageOfResultsGivesOneHiddenTextItemPerResultInOrder) {
  auto window = WindowWithPage(5);
  const kit::Handle list = window->图标列表框EX_壁纸.handle();
  // Item 3, for example, must hold /full/first-3.jpg and 1920x3, and since 3 is odd the service
  // called it anime and sketchy, which the window shows as 二次元 and 粗略.
  for (int32_t item = 0; item < 5; ++item) {
    const std::string i = std::to_string(item);
    EXPECT_EQ(Utf16ToUtf8(ElementText(*window, item, T::imageUrlElement)), service.BaseUrl() + "/full/first-" + i + ".jpg");
    EXPECT_EQ(Utf16ToUtf8(ElementText(*window, item, T::resolutionTextElement)), "1920x" + i);
    EXPECT_EQ(ElementText(*window, item, T::categoryTextElement), item % 2 ? u"二次元" : u"常规");
    EXPECT_EQ(ElementText(*window, item, T::purityTextElement), item % 2 ? u"粗略" : u"适合工作场景");
    // These elements are already filled in but must start hidden; on a fresh page only the
    // thumbnail is seen.
    for (const int32_t element : {T::resolutionTextElement, T::imageUrlElement, T::categoryTextElement,
                                  T::purityTextElement, T::hoverOverlayElement, T::downloadButtonElement,
                                  T::downloadedBadgeElement, T::wallpaperButtonElement})
      EXPECT_FALSE(kit::ControlGetElemState(list, item, element)->visible) << item << " " << element;
    const auto thumbnail = kit::ControlGetElemState(list, item, T::thumbnailElement);
    EXPECT_TRUE(thumbnail->visible);
    EXPECT_TRUE(thumbnail->hasPicture);
  }
  EXPECT_EQ(window->LiveThumbnailImageCount(), 5u);
  // One fetch per result: a thumbnail asked for twice would raise this count even though the page
  // looked right.
  EXPECT_EQ(service.RequestsFor("/thumb/"), 5u);
}

TEST_F(SearchTest, AThumbnailThatFailsStillGivesItsItemWithItsTexts) {
  // The replaced text thumb/first-1 is 13 characters long. The second result's thumbnail becomes
  // /thumb/missing.png, which the local service answers with 404, while its other fields stay as
  // they were.
  std::string answer = SearchAnswer(service.BaseUrl(), "first", 2);
  answer.replace(answer.find("thumb/first-1"), 13, "thumb/missing");
  service.AnswerSearch(200, answer);
  auto window = MakeWindow();
  Build(*window);
  ASSERT_TRUE(PumpUntil([&] { return ItemCount(*window) == 2; }));
  // Collected in a set, so the check does not depend on which of the two items comes first.
  const std::set<Text> resolutions = {ElementText(*window, 0, T::resolutionTextElement),
                                      ElementText(*window, 1, T::resolutionTextElement)};
  EXPECT_EQ(resolutions, (std::set<Text>{u"1920x0", u"1920x1"}));
}

// One way for a search to fail, with the message box it must bring. When refused is set, the
// window searches another address, so status and body play no part. The name becomes part of the
// test's name, so it must be unique and hold only letters, digits and underscores.
struct FailedAnswer {
  const char* name;
  int status;
  const char* body;
  bool refused;
  const char16_t* text;
  const char16_t* caption;
};

class SearchFailureTest : public SearchTest, public ::testing::WithParamInterface<FailedAnswer> {};

TEST_P(SearchFailureTest, TellsTheUserAndKeepsThePreviousPage) {
  auto window = WindowWithPage(3);
  // Taken while the first page is up, so the comparison at the end shows whether the failed search
  // released any of that page's images.
  const int64_t released = kit::GetImageCounts().released;
  service.AnswerSearch(GetParam().status, GetParam().body);
  // Changed only after the first page has loaded, so it is the second search alone that finds no
  // service.
  if (GetParam().refused) window->serviceAddress = testing::kRefusingServiceAddress;
  window->SearchPage(u"2");
  Settle(*window);
  // Must be an ASSERT: the lines below read the first box, which does not exist if none was shown.
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, GetParam().text);
  EXPECT_EQ(boxes.boxes()[0].caption, GetParam().caption);
  EXPECT_EQ(ItemCount(*window), 3);
  // The stored results must stay in step with the items on screen; clearing them before the new
  // answer is known to be good would leave three items without their URLs.
  EXPECT_EQ(resultUrls.size(), 3u);
  EXPECT_EQ(kit::GetImageCounts().released, released);
  EXPECT_EQ(window->LiveThumbnailImageCount(), 3u);
}

// 42 is valid JSON but not an object, and it is treated like text that does not parse. The 401
// answer has a message of its own, and its caption differs from the others by the closing
// exclamation mark.
INSTANTIATE_TEST_SUITE_P(
    Answers, SearchFailureTest,
    ::testing::Values(FailedAnswer{"NotJson", 200, "<html>busy</html>", false, u"解析失败！", u"提示"},
                      FailedAnswer{"Empty", 200, "", false, u"解析失败！", u"提示"},
                      FailedAnswer{"ScalarRoot", 200, "42", false, u"解析失败！", u"提示"},
                      FailedAnswer{"Refused", 200, "", true, u"解析失败！", u"提示"},
                      FailedAnswer{"Unauthorized", 401, "{\"error\":\"Unauthorized\"}", false,
                                   u"APIkey应该不对，请换一换！", u"提示！"}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike the failures above, an object with status 200 but no data counts as a page without
// results: the old items go and no box appears.
TEST_F(SearchTest, AnyOtherObjectEmptiesThePageWithoutAWord) {
  auto window = WindowWithPage(2);
  service.AnswerSearch(200, "{\"error\":\"Too many requests\"}");
  window->SearchPage(u"2");
  Settle(*window);
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_EQ(ItemCount(*window), 0);
  EXPECT_TRUE(resultPaths.empty());
}

TEST_F(SearchTest, TwoSearchesInARowReleaseTheFirstPagesImagesOnce) {
  auto window = WindowWithPage(4);
  // The counts already include earlier work, so the checks below compare differences, not totals.
  const kit::ImageCounts before = kit::GetImageCounts();
  service.AnswerSearch(200, SearchAnswer(service.BaseUrl(), "second", 2));
  window->SearchPage(u"2");
  Settle(*window);
  ASSERT_TRUE(PumpUntil([&] { return ItemCount(*window) == 2; }));
  const kit::ImageCounts after = kit::GetImageCounts();
  // Exactly the first page's four images: fewer would mean that some were left behind, more that
  // one was released twice.
  EXPECT_EQ(after.released - before.released, 4);
  EXPECT_EQ(after.refused, before.refused);
  EXPECT_EQ(window->LiveThumbnailImageCount(), 2u);
  EXPECT_TRUE(Utf16ToUtf8(ElementText(*window, 0, T::imageUrlElement)).find("/full/second-") != std::string::npos);
  window.reset();  // the window's end releases the page on screen
  EXPECT_EQ(kit::GetImageCounts().released - after.released, 2);
}

TEST_F(SearchTest, ASortEntryOutOfRangeSearchesNothing) {
  auto window = WindowWithPage(1);
  // With -1 there is no entry to take a sort key from. The search must stop before it sends
  // anything or touches the page, so the one item stays.
  kit::SetAttribute_ComboboxEx(window->组合框EX_分类.handle(), kit::combo_attribute::kSelection, -1);
  window->SearchPage(u"1");
  EXPECT_EQ(service.SearchTargets().size(), 1u);
  EXPECT_EQ(ItemCount(*window), 1);
}

TEST_F(SearchTest, EachSortEntryAsksForItsKey) {
  auto window = WindowWithPage(0);
  // In the order of the box's entries. Entry 2, toplist, is the one a new window starts with.
  const char* keys[] = {"hot", "date_added", "toplist", "random", "favorites"};
  for (int32_t entry = 0; entry < 5; ++entry) {
    kit::SetAttribute_ComboboxEx(window->组合框EX_分类.handle(), kit::combo_attribute::kSelection, entry);
    window->SearchPage(u"1");
    Settle(*window);
    // The & on both sides makes the whole value match, so a longer key that merely begins with the
    // expected one would fail.
    EXPECT_NE(service.SearchTargets().back().find(std::string("&sorting=") + keys[entry] + "&"), std::string::npos);
  }
}

// A window whose first item's making starts a search of another page, the
// way a page button pressed while the page fills does.
class NestingWindow : public MainWindow {
 public:
  // The base class fills the item first, so the nested search starts when the outer page is partly
  // made.
  int32_t FillListItem(const kit::ControlEx& sender, int32_t taskCode, int32_t value) override {
    const int32_t result = MainWindow::FillListItem(sender, taskCode, value);
    // The member is emptied before the call. The nested page's items come through here too, and
    // would otherwise start the search again and again.
    if (nestedSearch) std::exchange(nestedSearch, nullptr)();
    return result;
  }
  std::function<void()> nestedSearch;
};

TEST_F(SearchTest, ASearchStartedWhileAPageFillsReplacesIt) {
  service.AnswerSearch(200, SearchAnswer(service.BaseUrl(), "outer", 6));
  auto window = MakeWindow<NestingWindow>();
  // By the time this runs the outer search has its six results, so the changed answer reaches only
  // the inner search.
  window->nestedSearch = [&] {
    service.AnswerSearch(200, SearchAnswer(service.BaseUrl(), "inner", 2));
    window->SearchPage(u"2");
  };
  Build(*window);
  // Waits for at least 2, not exactly 2, so that leftover outer items end the wait and fail the
  // exact check below instead of running out the time limit.
  ASSERT_TRUE(PumpUntil([&] { return ItemCount(*window) >= 2; }));
  // Gives late items of the outer page time to turn up before the exact counts are taken.
  kit::PumpEventsFor(std::chrono::milliseconds(200));
  EXPECT_EQ(ItemCount(*window), 2);
  const std::set<std::string> urls = {Utf16ToUtf8(ElementText(*window, 0, T::imageUrlElement)),
                                      Utf16ToUtf8(ElementText(*window, 1, T::imageUrlElement))};
  EXPECT_EQ(urls, (std::set<std::string>{service.BaseUrl() + "/full/inner-0.jpg",
                                         service.BaseUrl() + "/full/inner-1.jpg"}));
  // Images of the outer page that were loaded but never released would show up here.
  EXPECT_EQ(window->LiveThumbnailImageCount(), 2u);
}

}  // namespace
}  // namespace bz
