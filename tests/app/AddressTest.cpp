#include "app/Address.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AddressTest, SchemesAreCaseInsensitive) {
  EXPECT_TRUE(hasScheme("FILE:///etc/hostname", "file"));
  EXPECT_TRUE(hasScheme("file:", "file"));
  EXPECT_TRUE(isWebAddress("HTTPS://host/"));
  EXPECT_TRUE(isContactAddress("MailTo:help@host"));
}

TEST(AddressTest, ComparesTheWholeScheme) {
  EXPECT_FALSE(hasScheme("files:/x", "file"));
  EXPECT_FALSE(hasScheme("file", "file"));
  EXPECT_FALSE(hasScheme("fil:/x", "file"));
  EXPECT_FALSE(hasScheme("", "file"));
}

TEST(AddressTest, WebAndContactAddressesMayOpenOutside) {
  for (const char* address : {"http://host/", "HTTPS://host/", "mailto:help@host", "tel:+49301234"})
    EXPECT_TRUE(mayOpenOutside(address)) << address;
}

TEST(AddressTest, OtherAddressesMayNotOpenOutside) {
  for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "data:text/html,x", "ssh://host", "app:run",
                              "/relative", "httpx://host", " http://host", ""})
    EXPECT_FALSE(mayOpenOutside(address)) << address;
}

TEST(MayFollow, AcceptsRequestsToOtherPlaces) {
  for (const char* address : {"http://host/", "HTTPS://host/", "corp:/host", "ftp://host/", "relative", "datax:1", ""})
    EXPECT_TRUE(mayFollow(address, "https://host/start")) << address;
}

TEST(MayFollow, RefusesWhatRunsInTheEngine) {
  for (const char* address :
       {"javascript:alert(1)", "data:text/html,x", "blob:https://host/1", "about:blank", "webkit://gpu",
        "resource:///org/x", "inspector-resource:///Main.html", "file:///etc/hosts", "FILE:/etc/hosts"})
    EXPECT_FALSE(mayFollow(address, "https://host/start")) << address;
}

TEST(MayFollow, IgnoresCharactersThatTheEngineRemoves) {
  for (const char* address : {"JavaScript:1", " javascript:1", "\x01\x1f javascript:1", "java\tscr\nipt\r:1",
                              "\njavascript\n:1", "fi\tle:///etc/hosts"})
    EXPECT_FALSE(mayFollow(address, "https://host/start")) << address;
}

TEST(MayFollow, AFileMayLeadToAFile) {
  EXPECT_TRUE(mayFollow("file:///opt/next.html", "file:///opt/start.html"));
  EXPECT_FALSE(mayFollow("javascript:1", "file:///opt/start.html"));
}

TEST(LoggableAddress, KeepsAnAddressWithoutCredentials) {
  for (const char* address :
       {"", "?", "#", "cb:", "https://user@host:8443/p;code=1/a@b:c?state=1&nonce=2&encoded=a%3Fcodes%3D2&=&==&x#top",
        "https://host/?codes=1&xcode=2&next=code=3", "mailto:code=1", "https://host/code=1"})
    EXPECT_EQ(loggableAddress(address, {}), address);
}

TEST(LoggableAddress, HidesThePasswordOfTheUserInfo) {
  EXPECT_EQ(loggableAddress("https://user:se:c@ret@host:8443/p?q", {}), "https://user:…@host:8443/p?q");
  EXPECT_EQ(loggableAddress("cb://:secret@host", {}), "cb://:…@host");
  EXPECT_EQ(loggableAddress("https://user:secret@host?x=@", {}), "https://user:…@host?x=@");
  EXPECT_EQ(loggableAddress("https://host:80/a:b@c", {}), "https://host:80/a:b@c");
}

class CredentialTest : public testing::TestWithParam<const char*> {};

TEST_P(CredentialTest, IsHiddenInQueryAndFragment) {
  const std::string name = GetParam();
  EXPECT_EQ(loggableAddress("https://host/?a=1&" + name + "=x;y=z&b=2#" + name + "=secret", {}),
            "https://host/?a=1&" + name + "=…&b=2#" + name + "=…");
}

INSTANTIATE_TEST_SUITE_P(OfTheName, CredentialTest,
                         testing::Values("code", "access_token", "id_token", "refresh_token", "token", "assertion",
                                         "client_assertion", "client_secret", "code_verifier", "device_code",
                                         "id_token_hint", "logout_token", "SAMLResponse", "SAMLart", "ticket", "sid",
                                         "session", "password", "passwd", "pwd", "pin", "otp", "key", "sig",
                                         "signature", "CODE", "c%6fde", "%43%4F%44%45"));

TEST(LoggableAddress, HidesCredentialsBehindOtherSeparators) {
  EXPECT_EQ(loggableAddress("https://host/?a=1;code=2;b=3&c=4", {}), "https://host/?a=1;code=…&c=4");
  EXPECT_EQ(loggableAddress("https://host/#/route?code=2&c=4#code=1", {}), "https://host/#/route?code=…&c=4#code=…");
  EXPECT_EQ(loggableAddress("https://host/?next=http://x/?code=2", {}), "https://host/?next=http://x/?code=…");
}

TEST(LoggableAddress, HidesValuesWithEncodedCredentials) {
  for (const char* value :
       {"https%3A%2F%2Fh%2F%3Fcode%3Dsecret", "%2Fp%3Fa%3D1%26CODE%3Dsecret", "%23a%3D1%3bcode%3dsecret",
        "code%3Dsecret", "https%253A%252F%252Fh%252F%253Fcode%253Dsecret", "https://h/%3Fcode%3Dsecret",
        "https%3A%2F%2Fh%2F%3Fnext%3Dhttps%253A%252F%252Fi%252F%253Fc%25256Fde%253Dsecret", "%3Fx%3DeyJa%252EeyJb"})
    EXPECT_EQ(loggableAddress(std::string("https://host/?a=1&continue=") + value + "&b=2", {}),
              "https://host/?a=1&continue=…&b=2")
        << value;
}

TEST(LoggableAddress, HidesValuesWithPasswordsOfAddresses) {
  for (const char* value : {"https://user:secret@h/", "https://user:a;b@h/", "https%3A%2F%2Fuser%3Aa%26b%40h",
                            "https://h//user@h%2F%2Fuser:secret%40h"})
    EXPECT_EQ(loggableAddress(std::string("https://host/#next=") + value + "&b=2", {}), "https://host/#next=…&b=2")
        << value;
}

TEST(LoggableAddress, HidesValuesWithParametersOfARedirectAddress) {
  for (const char* value : {"cb:/Done?x=1", "cb%3A%2FDone%3Fx%3D1", "cb:/done%23x", "https://h/%3Fnext=cb:/done%253Fx"})
    EXPECT_EQ(loggableAddress(std::string("https://host/?next=") + value + "&b=2", {"", "cb:/done"}),
              "https://host/?next=…&b=2")
        << value;
  EXPECT_EQ(loggableAddress("https://host/?next=cb%3A%2Fdone&b=2", {"cb:/done"}),
            "https://host/?next=cb%3A%2Fdone&b=2");
}

TEST(LoggableAddress, HidesEncodedCredentialsWithoutAName) {
  EXPECT_EQ(loggableAddress("https://host/?a&https%3A%2F%2Fh%2F%3Fcode%3Dsecret", {}), "https://host/?a&…");
  EXPECT_EQ(loggableAddress("https://host/?%3Fcode%3Dsecret=1&b", {}), "https://host/?…&b");
  EXPECT_EQ(loggableAddress("https://host/#/route?next=%3Fcode%3Dsecret", {}), "https://host/#/route?next=…");
}

TEST(LoggableAddress, HidesAnEncodedCredentialBeforeAnother) {
  EXPECT_EQ(loggableAddress("https://host/?next=%3Fcode%3Dsecret;code=2&b", {}), "https://host/?next=…&b");
  EXPECT_EQ(loggableAddress("https://host/?next=https://user:secret@h/?code=2&b", {}), "https://host/?next=…&b");
}

TEST(LoggableAddress, HidesWhatIsEncodedTooOften) {
  std::string value = "%3D";
  for (int i = 0; i < 20; ++i)
    value.insert(1, "25");
  EXPECT_EQ(loggableAddress("https://host/?a=" + value, {}), "https://host/?a=…");
}

TEST(LoggableAddress, KeepsHarmlessEncodedValues) {
  for (const char* value :
       {"https%3A%2F%2Fuser%40h%3A80%2Fa%3A%40%3Fstate%3D2", "100%", "%zz%4", "%25253D", "a%00b", "%26"})
    EXPECT_EQ(loggableAddress(std::string("https://host/?a=") + value + "&b=2", {}),
              std::string("https://host/?a=") + value + "&b=2");
}

TEST(LoggableAddress, HidesAllParametersOfARedirectAddress) {
  EXPECT_EQ(loggableAddress("cb:/Done?x=1#y", {"", "cb:/done"}), "cb:/Done?…#…");
  EXPECT_EQ(loggableAddress("cb:/done#y?z", {"cb:/done", "t3:/start"}), "cb:/done#…");
  EXPECT_EQ(loggableAddress("cb:/done?", {"cb:/done"}), "cb:/done?");
  EXPECT_EQ(loggableAddress("cb:/page?x=1", {"", "cb:/done"}), "cb:/page?x=1");
}

TEST(LoggableAddress, EncodesControlCharacters) {
  EXPECT_EQ(loggableAddress("cb:/\x1b[2J\x7f?a=\n#\r", {}), "cb:/%1B[2J%7F?a=%0A#%0D");
  EXPECT_EQ(loggableAddress(std::string("cb:/\0x", 6), {}), "cb:/%00x");
  EXPECT_EQ(loggableAddress("cb:/\xc2\x9b\xc2\xa0\xc3\x9b", {}), "cb:/%C2%9B\xc2\xa0\xc3\x9b");
}

TEST(LoggableAddress, LeavesATokenToTheLog) {
  EXPECT_EQ(loggableAddress("cb:/done?token=eyJa.eyJb", {"cb:/done"}), "cb:/done?token=eyJa.eyJb");
  EXPECT_EQ(loggableAddress("cb:/page?token=eyJa.b", {}), "cb:/page?token=…");
}

}  // namespace
