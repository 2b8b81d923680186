#include "app/SignInFlow.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "app/CommandLine.h"
#include "app/SpinnerPage.h"
#include "applog/Logger.h"

namespace {

std::string text(const Frame& frame) {
  std::ostringstream out;
  out << frame.x << "," << frame.y << " " << frame.width << "x" << frame.height;
  return out.str();
}

// Records its calls, one line per call.
class RecordingWindow : public SignInWindow {
 public:
  Frame windowFrame() const override { return window; }
  void setWindowFrame(const Frame& frame) override {
    window = frame;
    note("window " + text(frame));
  }
  Frame webViewFrame() const override { return webView; }
  void setWebViewFrame(const Frame& frame) override {
    webView = frame;
    note("view " + text(frame));
  }
  void setTitle(const std::string& title) override { note("title " + title); }
  void setMinimumSize(double width, double height) override { note("minimum " + text({0, 0, width, height})); }
  void enableZoomButton() override { note("zoom"); }
  void makeResizable() override { note("resizable"); }
  void loadHTML(const std::string& html, const std::string& path) override {
    note((html == spinnerHTMLSource ? "spinner " : "html ") + path);
  }
  void loadAddress(const std::string& address) override { note("load " + address); }
  void forbidMainFrameScrolling() override { note("no scrolling"); }
  void openInBrowser(const std::string& address) override { note("browser " + address); }
  void terminate() override { note("terminate"); }

  std::vector<std::string> taken() { return std::exchange(calls_, {}); }

  Frame window{100, 300, 640, 480};
  Frame webView{0, 5, 600, 400};

 private:
  void note(const std::string& line) { calls_.push_back(line); }

  std::vector<std::string> calls_;
};

using Calls = std::vector<std::string>;

class SignInFlowTest : public testing::Test {
 protected:
  SignInFlowTest() : home_(std::getenv("HOME")), pipe_(home_ + "/pipe") {
    EXPECT_EQ(::mkfifo(pipe_.c_str(), 0600), 0);
    reader_ = ::open(pipe_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    CommandLine& options = *CommandLine::GetInstance();
    options = CommandLine();
    options.zel_url = "cb:/Host/Login";
    options.redirect_url = "cb:/done";
    options.redirect_type3_url = "t3:/start";
    options.pipe_name = pipe_;
  }
  ~SignInFlowTest() override {
    ::close(reader_);
    ::unlink(pipe_.c_str());
  }

  // Brings the flow to the point where the sign-in page is requested.
  void signIn() {
    flow.launch("/opt/kelvo");
    flow.mainFrameFinished(spinnerHTMLBaseURL);
    window.taken();
  }

  std::string message() const {
    std::string bytes(4096, '\0');
    const ssize_t count = ::read(reader_, bytes.data(), bytes.size());
    bytes.resize(count < 0 ? 0 : static_cast<std::size_t>(count));
    return bytes;
  }

  std::vector<std::string> linesSince(std::size_t previous) const {
    std::ifstream file(home_ + "/Library/Logs/Kelvo.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
      lines.push_back(line);
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(previous, lines.size())));
    return lines;
  }

  std::vector<std::string> loggedSince(std::size_t previous) const {
    std::vector<std::string> messages = linesSince(previous);
    for (std::string& line : messages)
      line.erase(0, line.rfind(" | ") + 3);
    return messages;
  }

  std::string home_;
  std::string pipe_;
  int reader_ = -1;
  RecordingWindow window;
  SignInFlow flow{window};
};

TEST_F(SignInFlowTest, LaunchSizesTheWindowAndKeepsItsOrigin) {
  flow.launch("/opt/kelvo");
  EXPECT_EQ(window.taken(),
            (Calls{"window 100,300 680x570", "view 0,5 680x550", "spinner /opt/kelvospinner_html.html"}));
  EXPECT_FALSE(flow.resizingDone());
}

TEST_F(SignInFlowTest, LaunchTitlesTheWindowWithTheProductName) {
  CommandLine::GetInstance()->app_name = "My App";
  flow.launch("/opt/kelvo");
  EXPECT_EQ(window.taken().back(), "title My App");
}

TEST_F(SignInFlowTest, LaunchSetsTheSpinnerPagesAddress) {
  flow.launch("/opt/my kelvo");
  EXPECT_EQ(spinnerHTMLBaseURL, "file:///opt/my%20kelvospinner_html.html");
}

TEST_F(SignInFlowTest, TheFinishedSpinnerPageStartsTheSignIn) {
  flow.launch("/opt/kelvo");
  window.taken();
  flow.mainFrameFinished(spinnerHTMLBaseURL);
  EXPECT_EQ(window.taken(), (Calls{"no scrolling", "load cb:/Host/Login"}));
}

TEST_F(SignInFlowTest, AReloadedSpinnerPageRestartsTheSignIn) {
  signIn();
  flow.mainFrameFinished(spinnerHTMLBaseURL);
  EXPECT_EQ(window.taken(), (Calls{"no scrolling", "load cb:/Host/Login"}));
}

TEST_F(SignInFlowTest, EachMissingAddressEndsTheRunWith255) {
  for (std::string CommandLine::*option :
       {&CommandLine::zel_url, &CommandLine::redirect_url, &CommandLine::redirect_type3_url}) {
    const std::string kept = std::exchange(CommandLine::GetInstance()->*option, "");
    SignInFlow run(window);
    run.launch("/opt/kelvo");
    window.taken();
    run.mainFrameFinished(spinnerHTMLBaseURL);
    EXPECT_EQ(window.taken(), (Calls{"no scrolling", "terminate"}));
    EXPECT_EQ(message(), "<errorNo><error>255</error></errorNo>");
    CommandLine::GetInstance()->*option = kept;
  }
}

TEST_F(SignInFlowTest, ARedirectPageReportsItsWholeAddress) {
  signIn();
  flow.mainFrameFinished("cb:/done?code=1&s=2");
  EXPECT_EQ(window.taken(), (Calls{"no scrolling", "terminate"}));
  EXPECT_EQ(message(), "<result><URL>cb:/done?code=1&amp;s=2</URL></result>");
  EXPECT_TRUE(flow.hasEnded());
}

TEST_F(SignInFlowTest, TheRedirectAddressIsCaseSensitive) {
  signIn();
  flow.mainFrameFinished("cb:/Done?code=1");
  EXPECT_EQ(window.taken(), (Calls{"no scrolling"}));
  EXPECT_EQ(message(), "");
}

TEST_F(SignInFlowTest, TheRedirectAddressMustBeAPrefix) {
  signIn();
  flow.mainFrameFinished("cb:/page?next=cb:/done");
  EXPECT_EQ(window.taken(), (Calls{"no scrolling"}));
}

TEST_F(SignInFlowTest, APageWithoutAnAddressIsIgnored) {
  signIn();
  flow.mainFrameFinished(std::nullopt);
  EXPECT_EQ(window.taken(), (Calls{"no scrolling"}));
}

TEST_F(SignInFlowTest, TheFirstEnterprisePageEnlargesTheWindow) {
  signIn();
  CommandLine::GetInstance()->type3_window_title = "My Company";
  window.window = {100, 300, 680, 570};
  flow.mainFrameFinished("t3:/start?redirect_uri=next:/x&y=1");
  EXPECT_EQ(window.taken(), (Calls{"no scrolling", "title My Company", "view 0,5 800x600", "window 100,270 800x620",
                                   "minimum 0,0 800x620", "zoom", "resizable", "load next:/x&y=1"}));
  EXPECT_TRUE(flow.resizingDone());
}

TEST_F(SignInFlowTest, ASecondEnterprisePageIsOnlyFollowed) {
  signIn();
  flow.mainFrameFinished("t3:/start?redirect_uri=one");
  window.taken();
  CommandLine::GetInstance()->type3_window_title = "Other";
  flow.mainFrameFinished("t3:/start?redirect_uri=two");
  EXPECT_EQ(window.taken(), (Calls{"no scrolling", "load two"}));
}

TEST_F(SignInFlowTest, AMissingEnterpriseTitleKeepsTheTitle) {
  signIn();
  flow.mainFrameFinished("t3:/start");
  EXPECT_EQ(window.taken().at(1).substr(0, 5), "view ");
}

TEST_F(SignInFlowTest, ARedirectUriThatRunsIsNotFollowed) {
  signIn();
  flow.mainFrameFinished("t3:/start");
  window.taken();
  Logger::getInstance()->setLogLevel(Log_Level_Info, nullptr, nullptr);
  const std::size_t previous = loggedSince(0).size();
  flow.mainFrameFinished("t3:/start?redirect_uri=javascript:alert(1)");
  EXPECT_EQ(window.taken(), (Calls{"no scrolling"}));
  EXPECT_EQ(loggedSince(previous),
            (Calls{"The redirect_uri of the enterprise page is not followed: its scheme is refused"}));
  EXPECT_FALSE(flow.hasEnded());
}

TEST_F(SignInFlowTest, BothPrefixesMeanAnEnterprisePage) {
  CommandLine::GetInstance()->redirect_url = "cb:/done";
  CommandLine::GetInstance()->redirect_type3_url = "cb:/done/t3";
  signIn();
  flow.mainFrameFinished("cb:/done/t3?redirect_uri=next");
  EXPECT_EQ(window.taken().back(), "load next");
  EXPECT_EQ(message(), "");
}

TEST_F(SignInFlowTest, AFailedLoadEndsTheRunWith2) {
  signIn();
  Logger::getInstance()->setLogLevel(Log_Level_Info, nullptr, nullptr);
  const std::size_t previous = loggedSince(0).size();
  flow.loadFailed({"http://host/", -1003, 7, false});
  EXPECT_EQ(window.taken(), (Calls{"terminate"}));
  EXPECT_EQ(message(), "<errorNo><error>2</error></errorNo>");
  EXPECT_EQ(loggedSince(previous),
            (Calls{"didFailLoadWithError for URL http://host/", "didFailLoadWithError Error code -1003",
                   "didFailLoadWithError Error domain 7"}));
}

TEST_F(SignInFlowTest, AProvisionalFailureHasItsOwnLogLines) {
  signIn();
  Logger::getInstance()->setLogLevel(Log_Level_Info, nullptr, nullptr);
  const std::size_t previous = loggedSince(0).size();
  flow.loadFailed({"http://host/", -1003, 7, true});
  EXPECT_EQ(loggedSince(previous), (Calls{"didFailProvisionalLoadWithError for URL http://host/",
                                          "didFailProvisionalLoadWithError Error code -1003",
                                          "didFailProvisionalLoadWithError Error domain 7"}));
}

TEST_F(SignInFlowTest, FailingAddressesAreLoggedWithoutCredentials) {
  signIn();
  Logger::getInstance()->setLogLevel(Log_Level_Info, nullptr, nullptr);
  const std::size_t previous = loggedSince(0).size();
  flow.loadFailed({"http://user:secret@host/?code=1&state=2", -999, 7, false});
  flow.loadFailed({"t3:/start?redirect_uri=x", -999, 7, true});
  EXPECT_EQ(loggedSince(previous)[0], "didFailLoadWithError for URL http://user:…@host/?code=…&state=2");
  EXPECT_EQ(loggedSince(previous)[3], "didFailProvisionalLoadWithError for URL t3:/start?…");
}

TEST_F(SignInFlowTest, FailuresAreLoggedAtInfoLevel) {
  signIn();
  Logger::getInstance()->setLogLevel(Log_Level_Trace, nullptr, nullptr);
  const std::size_t previous = linesSince(0).size();
  for (const bool provisional : {false, true})
    flow.loadFailed({"http://host/", -999, 7, provisional});
  EXPECT_EQ(linesSince(previous).size(), 6u);
  for (const std::string& line : linesSince(previous)) {
    EXPECT_NE(line.find(" | [INFO] |  | QSU | "), std::string::npos) << line;
    EXPECT_NE(line.find(" | SVO |  |  | "), std::string::npos) << line;
  }
}

TEST_F(SignInFlowTest, AFailureWithoutAddressLogsCodeAndDomain) {
  signIn();
  Logger::getInstance()->setLogLevel(Log_Level_Info, nullptr, nullptr);
  const std::size_t previous = loggedSince(0).size();
  flow.loadFailed({std::nullopt, 102, 7, false});
  EXPECT_EQ(loggedSince(previous),
            (Calls{"didFailLoadWithError Error code 102", "didFailLoadWithError Error domain 7"}));
}

TEST_F(SignInFlowTest, ACancelledLoadDoesNotEndTheRun) {
  signIn();
  Logger::getInstance()->setLogLevel(Log_Level_Info, nullptr, nullptr);
  const std::size_t previous = loggedSince(0).size();
  flow.loadFailed({"http://host/", -999, 7, true});
  EXPECT_EQ(loggedSince(previous).size(), 3u);
  EXPECT_EQ(window.taken(), Calls{});
  EXPECT_EQ(message(), "");
}

TEST_F(SignInFlowTest, ALostConnectionDoesNotEndTheRun) {
  signIn();
  flow.loadFailed({"http://host/", -1005, 7, false});
  EXPECT_FALSE(flow.hasEnded());
}

TEST_F(SignInFlowTest, AClosedWindowReports1WithoutTerminating) {
  signIn();
  flow.mainFrameFinished("t3:/start");
  window.taken();
  flow.lastWindowClosed();
  EXPECT_EQ(message(), "<errorNo><error>1</error></errorNo>");
  EXPECT_EQ(window.taken(), Calls{});
}

TEST_F(SignInFlowTest, ANewWindowOpensInTheBrowser) {
  signIn();
  flow.newWindowRequested("http://host/help");
  EXPECT_EQ(window.taken(), (Calls{"browser http://host/help"}));
}

TEST_F(SignInFlowTest, AClickedContactAddressOpensOutside) {
  signIn();
  EXPECT_TRUE(flow.linkClicked("mailto:help@host"));
  EXPECT_TRUE(flow.linkClicked("tel:+4912345"));
  EXPECT_EQ(window.taken(), (Calls{"browser mailto:help@host", "browser tel:+4912345"}));
}

TEST_F(SignInFlowTest, OtherClickedLinksStayInThePage) {
  signIn();
  EXPECT_FALSE(flow.linkClicked("http://host/"));
  EXPECT_FALSE(flow.linkClicked("cb:/done"));
  EXPECT_EQ(window.taken(), Calls{});
}

TEST_F(SignInFlowTest, NothingFollowsTheMessageOfTheRun) {
  signIn();
  flow.mainFrameFinished("cb:/done?1");
  message();
  window.taken();
  flow.mainFrameFinished("cb:/done?2");
  flow.mainFrameFinished(spinnerHTMLBaseURL);
  flow.loadFailed({"http://host/", -1003, 7, true});
  flow.newWindowRequested("http://host/help");
  flow.lastWindowClosed();
  EXPECT_EQ(window.taken(), Calls{});
  EXPECT_EQ(message(), "");
}

TEST_F(SignInFlowTest, AnUndeliveredMessageEndsTheRunWithoutLogging) {
  CommandLine::GetInstance()->pipe_name = home_ + "/missing";
  signIn();
  Logger::getInstance()->setLogLevel(Log_Level_Trace, nullptr, nullptr);
  const std::size_t previous = linesSince(0).size();
  flow.mainFrameFinished("cb:/done");
  EXPECT_EQ(window.taken(), (Calls{"no scrolling", "terminate"}));
  EXPECT_EQ(linesSince(previous), Calls{});
}

TEST(ExtracyEnterpriseURL, ReturnsTheTextAfterTheKey) {
  EXPECT_EQ(ExtracyEnterpriseURL("t3:/start?redirect_uri=next:/x&y=1"), "next:/x&y=1");
  EXPECT_EQ(ExtracyEnterpriseURL("t3:/start?my_redirect_uriXhttp%3A//a#b"), "http%3A//a#b");
}

TEST(ExtracyEnterpriseURL, UsesTheFirstKey) {
  EXPECT_EQ(ExtracyEnterpriseURL("t3:/?redirect_uri=a&redirect_uri=b"), "a&redirect_uri=b");
}

TEST(ExtracyEnterpriseURL, NeedsTwoCharactersOfText) {
  EXPECT_EQ(ExtracyEnterpriseURL("t3:/?redirect_uri"), "");
  EXPECT_EQ(ExtracyEnterpriseURL("t3:/?redirect_uri="), "");
  EXPECT_EQ(ExtracyEnterpriseURL("t3:/?redirect_uri=a"), "");
  EXPECT_EQ(ExtracyEnterpriseURL("t3:/?redirect_uri=ab"), "ab");
}

TEST(ExtracyEnterpriseURL, IsEmptyWithoutAKey) {
  EXPECT_EQ(ExtracyEnterpriseURL(""), "");
  EXPECT_EQ(ExtracyEnterpriseURL("t3:/start?Redirect_URI=abc"), "");
}

}  // namespace
