// The reader reads the configuration file and nothing else: no DTD or entity from another file
// or from the network reaches an item.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "config/configuration_loader.h"
#include "platform/recording_desktop.h"
#include "tests/support/scratch_directory.h"

namespace Tsumiki::testing {
namespace {

const char kSecret[] = "TOPSECRETTEXT";

// A scratch folder with a secret file and a DTD that would put the secret into entity "w".
class ExternalEntityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.empty());
    write("secret.txt", kSecret);
    write("local.dtd", "<!ENTITY % s SYSTEM \"" + dir + "/secret.txt\">\n<!ENTITY w \"%s;\">\n");
  }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir + "/" + name, std::ios::binary) << text;
  }

  // Loads `prolog` followed by a table whose key 41 shows and types entity "w".
  TConfigurationLoad load(const std::string& prolog, const std::string& body) {
    write("config.xml", prolog + "<configuration><table id=\"normal\"><keyevent code=\"41\">" +
                            body + "</keyevent></table></configuration>");
    return loadConfigurationFile(dir + "/config.xml");
  }

  Testing::ScratchDirectory scratch{"tsumiki-xxe-"};
  std::string dir = scratch.path();
};

// Either the load fails with one line naming the file and the position, or nothing of the
// secret reaches a label or the desktop.
void expectSecretKept(const TConfigurationLoad& result, const std::string& file) {
  if (!result.holder) {
    EXPECT_EQ(result.error.find('\n'), std::string::npos) << result.error;
    EXPECT_TRUE(std::regex_search(result.error, std::regex("^" + file + ":[0-9]+:[0-9]+: ")))
        << result.error;
    EXPECT_EQ(result.error.find(kSecret), std::string::npos);
    return;
  }
  RecordingDesktop desktop;
  ScopedDesktop installed(desktop);
  EXPECT_EQ(result.holder->getCurrentGuideWord(0x41, 0).find(kSecret), std::string::npos);
  result.holder->handleKey(0x41, 0);
  for (const DesktopEffect& effect : desktop.effects()) {
    EXPECT_EQ(effect.text.find(kSecret), std::string::npos);
  }
}

TEST_F(ExternalEntityTest, NoFileReachesAnItem) {
  const std::string uses = "<sendkey guideword=\"&w;\"/><inputglobalime input=\"&w;\"/>";
  const std::string file = dir + "/config.xml";
  struct Case {
    std::string prolog;
    std::string body;
    bool mustFail;  // the document cannot mean anything without the outside text
  };
  const Case cases[] = {
      // An external DTD: not read, so "w" is undeclared.
      {"<!DOCTYPE configuration SYSTEM \"" + dir + "/local.dtd\">", uses, true},
      {"<!DOCTYPE configuration SYSTEM \"file://" + dir + "/local.dtd\">", uses, true},
      // An external parameter entity in the internal subset.
      {"<!DOCTYPE configuration [<!ENTITY % d SYSTEM \"" + dir + "/local.dtd\"> %d;]>", uses, true},
      // An external general entity in content, where the reader would fetch it.
      {"<!DOCTYPE configuration [<!ENTITY w SYSTEM \"" + dir + "/secret.txt\">]>",
       "&w;<sendkey guideword=\"x\"/>", true},
      // Entities of the document itself still work.
      {"<!DOCTYPE configuration [<!ENTITY w \"inside\">]>", uses, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prolog);
    TConfigurationLoad result = load(c.prolog, c.body);
    EXPECT_EQ(!result.holder, c.mustFail) << result.error;
    expectSecretKept(result, file);
  }
}

#ifndef _WIN32  // the Windows build's Xerces-C has no network access at all
// A loopback server that records whether anyone connected; it answers nothing.
class SilentServer {
 public:
  SilentServer() {
    listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(listener, 4) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      return;
    }
    port = ntohs(address.sin_port);
    watcher = std::thread([this] {
      while (!stop) {
        pollfd wait{listener, POLLIN, 0};
        if (poll(&wait, 1, 20) <= 0) continue;
        int peer = accept(listener, nullptr, nullptr);
        if (peer < 0) continue;
        ++connections;
        close(peer);  // so a reader that did connect is not left waiting
      }
    });
  }
  ~SilentServer() {
    stop = true;
    if (watcher.joinable()) watcher.join();
    close(listener);
  }

  int port = 0;
  std::atomic<int> connections{0};

 private:
  int listener = -1;
  std::atomic<bool> stop{false};
  std::thread watcher;
};

TEST_F(ExternalEntityTest, NothingIsFetchedFromTheNetwork) {
  SilentServer server;
  ASSERT_NE(server.port, 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port);
  const std::string prologs[] = {
      "<!DOCTYPE configuration SYSTEM \"" + url + "/x.dtd\">",
      "<!DOCTYPE configuration [<!ENTITY % d SYSTEM \"" + url + "/y.dtd\"> %d;]>",
  };
  for (const std::string& prolog : prologs) {
    SCOPED_TRACE(prolog);
    TConfigurationLoad result = load(prolog, "<sendkey guideword=\"x\"/>");
    expectSecretKept(result, dir + "/config.xml");
  }
  // A schema hint is for editors: the file loads and the schema is not fetched.
  write("schema.xml",
        "<configuration xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:noNamespaceSchemaLocation=\"" +
            url +
            "/s.xsd\"><table id=\"normal\"/>"
            "</configuration>");
  TConfigurationLoad hinted = loadConfigurationFile(dir + "/schema.xml");
  EXPECT_TRUE(hinted.holder) << hinted.error;
  // A connection made during a load has been accepted by now: the loads are over.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(server.connections, 0);
}

#endif

}  // namespace
}  // namespace Tsumiki::testing
