#include "app/gtk/page/Site.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>

#include "app/gtk/Strip.h"

namespace {

using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using Kind = Site::Kind;

Kind kindOf(const std::string& address, bool overTls = false) {
  return siteOf(address, overTls).kind;
}

std::string hostOf(const std::string& address) {
  return siteOf(address, true).host;
}

TEST(SiteTest, TlsIsEncrypted) {
  EXPECT_EQ(kindOf("https://signin.example/", true), Kind::kEncrypted);
  EXPECT_EQ(kindOf("https://127.0.0.1/", true), Kind::kEncrypted);
}

TEST(SiteTest, WithoutTlsItIsPlain) {
  EXPECT_EQ(kindOf("http://signin.example/"), Kind::kPlain);
  EXPECT_EQ(kindOf("https://signin.example/"), Kind::kPlain);
}

TEST(SiteTest, TheLoopbackIsThisMachine) {
  for (const char* host : {"127.0.0.1", "127.1.2.3", "localhost", "app.localhost", "[::1]", "LOCALHOST"})
    EXPECT_EQ(kindOf("http://" + std::string(host) + ":8080/"), Kind::kLoopback) << host;
}

TEST(SiteTest, NamesLikeTheLoopbackArePlain) {
  for (const char* host : {"127.0.0.1.evil.example", "localhost.evil.example", "notlocalhost", "[::2]", "10.0.0.1",
                           "0.0.0.0", "127.example"})
    EXPECT_EQ(kindOf("http://" + std::string(host) + "/"), Kind::kPlain) << host;
}

TEST(SiteTest, APageWithoutAHostIsNowhere) {
  for (const char* address : {"about:blank", "data:text/html,hello", "blob:https://signin.example/1", "", "garbage"})
    EXPECT_EQ(kindOf(address, true), Kind::kNowhere) << address;
}

TEST(SiteTest, AFileIsAFile) {
  EXPECT_EQ(kindOf("file:///usr/share/doc/index.html"), Kind::kFile);
}

TEST(SiteTest, OnlyTheHostIsNamed) {
  EXPECT_EQ(hostOf("https://bank.example@evil.example:8443/bank.example?bank.example#bank.example"), "evil.example");
  EXPECT_EQ(hostOf("https://bank.example:pass@evil.example/"), "evil.example");
  EXPECT_EQ(hostOf("https://EVIL.example/"), "evil.example");
  EXPECT_EQ(hostOf("https://[2001:db8::1]:8443/"), "[2001:db8::1]");
}

class InternationalTest : public testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(InternationalTest, IsShownInItsOwnScript) {
  EXPECT_EQ(displayHost(GetParam().first), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, InternationalTest,
    testing::Values(std::pair{"signin.example", "signin.example"},
                    std::pair{"xn--bcher-kva.example", "b\u00FCcher.example"},
                    std::pair{"xn--caf-dma.example", "caf\u00E9.example"},
                    std::pair{"xn--80arbjktj.xn--p1ai", "\u043C\u043E\u0439\u0441\u0430\u0439\u0442.\u0440\u0444"},
                    std::pair{"xn--r8jz45g.jp", "\u4F8B\u3048.jp"}, std::pair{"xn--fiqs8s", "\u4E2D\u56FD"},
                    std::pair{"xn--5ckp3n.example", "\u30C7\u30FC\u30BF.example"},
                    std::pair{"xn--wgv71a119e.example", "\u65E5\u672C\u8A9E.example"},
                    std::pair{"xn--4dbrk0ce.example", "\u05D9\u05E9\u05E8\u05D0\u05DC.example"}));

class LookAlikeTest : public testing::TestWithParam<const char*> {};

TEST_P(LookAlikeTest, StaysInItsAsciiForm) {
  EXPECT_EQ(displayHost(GetParam()), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Hosts, LookAlikeTest,
                         testing::Values("xn--80ak6aa92e.com",          // Cyrillic letters that read "apple"
                                         "xn--pypal-4ve.com",           // "paypal" with a Cyrillic a
                                         "xn--google-yri.com",          // "google" with marks that are easily missed
                                         "xn--paypa-fgg.example",       // Latin letters and an Armenian one
                                         "xn--banklogin-y75n.example",  // a Chinese one that looks like a dash
                                         "xn--banklogin-ol5h.example",  // a Japanese long vowel
                                         "xn--bankx-dr4d.example",      // a kana among Latin letters
                                         "xn--example-wma.example",     // a dot in the middle
                                         "xn--bankcom-5q1b.example",    // a rune like a dot
                                         "xn--bank-x2c.example",        // an underline
                                         "xn--ank-33a.example",         // "bank" with a tone letter like a b
                                         "xn--microsot-x9b.example",    // "microsoft" with an f with a hook
                                         "xn--paypa-rnb.example",       // "paypal" with a bar through the l
                                         "xn--paypa-o7a.example",       // "paypal" with a stroke through the l
                                         "xn--aypal-439a.example",      // "paypal" with a small capital
                                         "xn--elvo-423a.example",       // "kelvo" with a small capital
                                         "xn--elvo-k0a.example",        // "kelvo" with a kra
                                         "xn--j1ahw.xn--p1ai",          // Cyrillic letters that read "okx"
                                         "xn--bnk-sgz.example",         // "bank" with a dot below the a
                                         "xn--ank-uqa.example",         // "dank" with a stroke through the d
                                         "xn--facebok-v1a.example",     // "facebook" with a stroke through the o
                                         "xn--bnk-nnb.example",         // "bank" with a dot above the a
                                         "www.xn--80ak6aa92e.com",      // one ambiguous label
                                         "xn--zz",                      // no name at all
                                         "xn--"));

TEST(SiteTest, EveryKindHasItsText) {
  EXPECT_THAT(stripText({Kind::kNone, ""}).host, IsEmpty());
  EXPECT_THAT(stripText({Kind::kNone, ""}).warning, IsEmpty());
  EXPECT_STREQ(stripText({Kind::kEncrypted, "signin.example"}).icon, "channel-secure-symbolic");
  EXPECT_THAT(stripText({Kind::kEncrypted, "signin.example"}).warning, IsEmpty());
  EXPECT_EQ(stripText({Kind::kLoopback, "127.0.0.1"}).icon, nullptr);
  EXPECT_THAT(stripText({Kind::kPlain, "signin.example"}).warning, HasSubstr("Not encrypted"));
  EXPECT_THAT(stripText({Kind::kNowhere, ""}).warning, Not(IsEmpty()));
}

TEST(SiteTest, TheSpokenTextHasHostAndWarning) {
  EXPECT_THAT(stripText({Kind::kPlain, "signin.example"}).accessibleText, HasSubstr("signin.example is not encrypted"));
  EXPECT_THAT(stripText({Kind::kEncrypted, "signin.example"}).accessibleText, HasSubstr("signin.example"));
}

TEST(SiteTest, LabelsKeepTheirOrder) {
  EXPECT_EQ(leftToRight("a.example"), "\u200Ea\u200E.\u200Eexample");
  EXPECT_EQ(leftToRight("localhost"), "\u200Elocalhost");
}

TEST(InPromptTest, KeepsTheEndOfALongHost) {
  const std::string host = std::string(71, 'a') + ".b\u00E9.test";
  EXPECT_EQ(inPrompt(host.substr(0, 71)), "\u200E" + host.substr(0, 71));
  EXPECT_EQ(inPrompt(host.substr(1)), leftToRight(host.substr(1)));
  EXPECT_EQ(inPrompt("login." + host), leftToRight("\u2026." + host));
}

}  // namespace
