// A configuration read from text, a recording desktop, and the keystrokes written compactly.
#pragma once

#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>
#include <string>

#include "config/configuration_loader.h"
#include "items/holder.h"
#include "platform/recording_desktop.h"

namespace Tsumiki::testing {

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() : installed(desktop) {}

  // Reads `tables` wrapped in a "configuration" element; fails the test if it does not load.
  void load(const std::string& tables) {
    TConfigurationLoad result =
        loadConfigurationText("<configuration>" + tables + "</configuration>", "test.xml");
    ASSERT_TRUE(result.holder) << result.error;
    holder = result.holder;
  }

  // The keystrokes sent since the last call, as "41d 41u 10d", then forgets them.
  std::string sent() {
    std::string text;
    for (const DesktopEffect& effect : desktop.effects()) {
      if (effect.kind != DesktopEffect::Kind::Key) continue;
      char word[16];
      std::snprintf(word, sizeof word, "%s%x%c", text.empty() ? "" : " ", effect.vk,
                    effect.up ? 'u' : 'd');
      text += word;
    }
    desktop.clear();
    return text;
  }

  // handleKey then the keystrokes it sent.
  std::string key(int code, int kind) {
    holder->handleKey(code, kind);
    return sent();
  }

  std::string guide(int code) { return holder->getCurrentGuideWord(code, Down); }

  RecordingDesktop desktop;
  ScopedDesktop installed;
  boost::shared_ptr<THolder> holder;
};

}  // namespace Tsumiki::testing
