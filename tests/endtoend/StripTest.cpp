// The strip above the page: its site and whether the connection is encrypted.
//
// If SVO_PICTURES names a folder, each test saves a picture of its window there.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "tests/endtoend/Certificate.h"
#include "tests/endtoend/EndToEndTest.h"
#include "tests/endtoend/Proxy.h"
#include "tests/endtoend/SystemRoots.h"

namespace endtoend {
namespace {

constexpr int kLineHeight = 2;
constexpr unsigned kPageColor = 0xffe9d6;
constexpr char kPageStyle[] = "<style>html { background: #ffe9d6 }</style>";

// The relative luminance of 0xRRGGBB (Web Content Accessibility Guidelines 2.1).
double luminance(unsigned color) {
  const auto linear = [](unsigned channel) {
    const double value = channel / 255.0;
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(color >> 16 & 0xff) + 0.7152 * linear(color >> 8 & 0xff) + 0.0722 * linear(color & 0xff);
}

std::map<unsigned, int> colorsOf(const Picture& picture) {
  std::map<unsigned, int> counts;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x)
      ++counts[picture.colorAt(x, y)];
  }
  return counts;
}

unsigned backgroundOf(const Picture& picture) {
  const std::map<unsigned, int> counts = colorsOf(picture);
  return std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}

// The contrast ratio of text and background: 1 for no text, 21 for black on white.
double contrastOf(const Picture& picture) {
  const double background = luminance(backgroundOf(picture));
  double most = 1;
  for (const auto& [color, count] : colorsOf(picture)) {
    const double other = luminance(color);
    most = std::max(most, (std::max(background, other) + 0.05) / (std::min(background, other) + 0.05));
  }
  return most;
}

bool isDark(const Picture& picture) {
  return luminance(backgroundOf(picture)) < 0.2;
}

// The width of the text, from the left.
int writtenWidth(const Picture& picture) {
  const unsigned background = backgroundOf(picture);
  for (int x = picture.width(); x > 0; --x) {
    for (int y = 0; y < picture.height(); ++y) {
      if (picture.colorAt(x - 1, y) != background) return x;
    }
  }
  return 0;
}

class StripTest : public EndToEndTest {
 protected:
  explicit StripTest(const tools::ScreenSize& screenSize = {}, int scale = 1)
      : EndToEndTest(screenSize), scale_(scale) {
    for (const char* path : {"/signin", "/other"})
      site.serve(path, page(kPageStyle));
  }

  ~StripTest() override {
    const char* const folder = std::getenv("SVO_PICTURES");
    if (folder == nullptr || !run || run->ended()) return;
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    screen.picture(window().frame).savePng(std::string(folder) + "/" + name + ".png");
  }

  // Starts at an address and waits until its page is shown.
  void show(const std::string& address) {
    options.signIn = address;
    start();
    untilPageIsShown();
  }

  void untilPageIsShown() {
    until("the page", [&] { return pageArea().has_value(); });
    until("the end of the line", [&] { return colorsOf(line()).size() == 1; });
  }

  std::optional<Area> pageArea() { return screen.picture(window().frame).find(kPageColor, 1000); }

  // The text area of the strip, without the progress line.
  Picture strip() { return part(0, kStripHeight - kLineHeight); }
  Picture line() { return part(kStripHeight - kLineHeight, kLineHeight); }

 private:
  Picture part(int top, int height) {
    const Area frame = window().frame;
    return screen.picture({frame.x, frame.y + scale_ * top, frame.width, scale_ * height});
  }

  int scale_;
};

class ProxiedStripTest : public StripTest {
 protected:
  explicit ProxiedStripTest(const tools::ScreenSize& screenSize = {}, int scale = 1) : StripTest(screenSize, scale) {
    options.environment.merge(proxy.environment());
  }

  Proxy proxy{site};
};

TEST_F(StripTest, IsEmptyOnTheSpinnerPage) {
  site.hold("/signin");
  start();
  untilRequested("/signin");
  EXPECT_EQ(colorsOf(strip()).size(), 1u);
  until("the line", [&] { return writtenWidth(line()) > 0; });
  const int before = writtenWidth(line());
  until("its next step", [&] { return writtenWidth(line()) != before; });
}

TEST_F(StripTest, NamesThisComputerWithoutAWarning) {
  show(site.address("/signin"));
  EXPECT_GT(writtenWidth(strip()), 0);
  EXPECT_FALSE(isDark(strip()));
  EXPECT_GE(contrastOf(strip()), 7);
}

TEST_F(ProxiedStripTest, WarnsOfAnUnencryptedPage) {
  show("http://shop.example/signin");
  EXPECT_TRUE(isDark(strip()));
  EXPECT_GE(contrastOf(strip()), 7);
}

TEST_F(ProxiedStripTest, WarnsOfALocalNameThroughAProxy) {
  show("http://app.localhost/signin");
  EXPECT_TRUE(isDark(strip()));
  EXPECT_GE(contrastOf(strip()), 7);
}

TEST_F(ProxiedStripTest, UserInfoAndPortAreNotShown) {
  show("http://shop.example/signin");
  const auto plain = colorsOf(strip());
  EXPECT_EQ(messageAfterClosing(), kWindowClosed);
  show("http://bank.example:secret@shop.example:8080/signin");
  EXPECT_EQ(colorsOf(strip()), plain);
}

TEST_F(ProxiedStripTest, LongHostsKeepEndAndWarning) {
  const std::string label(48, 'w');
  show("http://" + label + "." + label + "." + label + "." + label + ".shop/signin");
  EXPECT_EQ(window().frame.width, 680);
  EXPECT_EQ(window().frame.height, 570);
  EXPECT_TRUE(isDark(strip()));
  EXPECT_GT(writtenWidth(strip()), 600);
}

TEST_F(ProxiedStripTest, RightToLeftHostsAreShownInFull) {
  show("http://xn--4dbrk0ce.xn--4dbrk0ce.shop.example/signin");
  EXPECT_GT(writtenWidth(strip()), 0);
}

TEST_F(ProxiedStripTest, NamesTheShownPageNotTheRequestedOne) {
  show("http://shop.example/signin");
  const auto before = colorsOf(strip());
  EXPECT_EQ(messageAfterClosing(), kWindowClosed);

  site.serve("/signin", page(std::string(kPageStyle) +
                             "<script>onclick = () => { location.href = 'http://another.example/other' }</script>"));
  site.hold("/other");
  start();
  untilPageIsShown();
  click();
  untilRequested("/other");
  EXPECT_EQ(colorsOf(strip()), before);
  site.release("/other");
  until("the other host", [&] { return colorsOf(strip()) != before; });
}

TEST_F(StripTest, WarnsOfAPageWithoutAHost) {
  site.serve("/signin", page("<script>onload = () => { location.href = 'about:blank' }</script>"));
  start();
  until("the warning", [&] { return isDark(strip()) && contrastOf(strip()) >= 7; });
}

TEST_F(StripTest, AFinishedPageHidesTheProgressLine) {
  site.serve("/signin", page(std::string(kPageStyle) + "<img src='/image'>"));
  site.hold("/image");
  start();
  untilRequested("/image");
  until("the line", [&] { return colorsOf(line()).size() > 1; });
  site.release("/image");
  untilPageIsShown();
}

TEST_F(ProxiedStripTest, ShowsAPadlockOverTls) {
  const Authority organization(temporary("organization.crt"));
  const Certificate certificate = organization.sign("signin.example", temporary("signin.crt"));
  LoopbackServer secure(certificate.get());
  secure.serve("/signin", page(kPageStyle));
  proxy.tunnelTo(secure);
  const auto wrapper = withSystemRoots(organization.file());
  if (!wrapper) GTEST_SKIP() << "no mount namespace or no root certificates";
  options.wrapper = *wrapper;

  show("https://signin.example/signin");
  EXPECT_FALSE(isDark(strip()));
  EXPECT_GE(contrastOf(strip()), 7);
}

class ThemeTest : public ProxiedStripTest, public testing::WithParamInterface<const char*> {};

TEST_P(ThemeTest, TheWarningIsReadable) {
  options.environment["GTK_THEME"] = GetParam();
  show("http://shop.example/signin");
  EXPECT_GE(contrastOf(strip()), 7);
}

TEST_P(ThemeTest, TheHostIsReadable) {
  options.environment["GTK_THEME"] = GetParam();
  show(site.address("/signin"));
  EXPECT_GE(contrastOf(strip()), 7);
}

INSTANTIATE_TEST_SUITE_P(Themes, ThemeTest,
                         testing::Values("Adwaita", "Adwaita:dark", "HighContrast", "HighContrastInverse"),
                         [](const auto& each) {
                           std::string name = each.param;
                           name.erase(std::remove(name.begin(), name.end(), ':'), name.end());
                           return name;
                         });

class LargeTest : public ProxiedStripTest {
 protected:
  LargeTest() : ProxiedStripTest({1920, 1440}, 2) { options.environment["GDK_SCALE"] = "2"; }
};

TEST_F(LargeTest, EverythingScales) {
  show("http://shop.example/signin");
  EXPECT_EQ(window().frame.width, 2 * 680);
  EXPECT_EQ(window().frame.height, 2 * 570);
  EXPECT_TRUE(isDark(strip()));
  EXPECT_GE(contrastOf(strip()), 7);
}

TEST_F(LargeTest, TheEnterprisePageScales) {
  options.enterprise = "http://shop.example/start";
  site.serve("/start", page(kPageStyle));
  show("http://shop.example/start");
  until("the larger window", [&] { return window().frame.width == 2 * 800 && window().frame.height == 2 * 620; });
  EXPECT_EQ(pageArea()->y, 2 * kStripHeight);
}

TEST_F(ProxiedStripTest, GrowsWithTheUsersFont) {
  options.environment["GDK_DPI_SCALE"] = "2";
  options.signIn = "http://shop.example/signin";
  start();
  until("the page", [&] { return pageArea().has_value(); });
  EXPECT_GT(pageArea()->y, kStripHeight);
  EXPECT_EQ(pageArea()->width, 680);
  EXPECT_EQ(pageArea()->height, 550);
}

}  // namespace
}  // namespace endtoend
