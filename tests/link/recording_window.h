// A minimal LinkWindow that records what the link asked of it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "link/link_window.h"

namespace korvel2::test {

// Localised text numbers of the connect button's captions.
inline constexpr int kTextConnect = 78;
inline constexpr int kTextDisConnect = 79;

class RecordingWindow : public link::LinkWindow {
 public:
  void appendLog(std::string_view line) override { log.emplace_back(line); }
  // What a window shows for each state: the connect button's caption (its localised text
  // number), the first page when a connection starts, the focus on the pages once it is up.
  void boxPresenceChanged(bool present) override { linkButtonEnabled = present; }
  void connecting() override {
    captions.push_back(kTextDisConnect);
    ++firstPageShown;
  }
  void connectionChanged(bool connected) override {
    if (connected) {
      ++pagesFocused;
    } else {
      captions.push_back(kTextConnect);
    }
  }
  void beforeDisconnect() override {
    ++beforeDisconnectCalls;
    if (onBeforeDisconnect) {
      onBeforeDisconnect();
    }
  }
  void DisConnect() override { ++disconnectResets; }
  void SetupChannel(const link::BoxInformation& information) override {
    setupReports.push_back(information);
  }
  void inputResolutionChanged(const link::Resolution& input) override {
    inputNotices.push_back(input);
    if (onInputResolution) {
      onInputResolution();
    }
  }
  void outputResolutionChanged(const link::Resolution& output) override {
    outputNotices.push_back(output);
  }
  void registerWriteDone() override { ++registerWritesDone; }
  void registerValues(std::span<const box::RegisterPair> pairs) override {
    registerReplies.emplace_back(pairs.begin(), pairs.end());
  }
  void ReadBank2() override { ++readBank2Calls; }
  void exchangeTimedOut(std::string_view exchange) override {
    timeouts.emplace_back(exchange);
    if (onTimeout) {
      onTimeout(exchange);
    }
  }

  std::vector<std::string> log;
  std::vector<int> captions;
  bool linkButtonEnabled = true;
  int firstPageShown = 0;
  int pagesFocused = 0;
  int beforeDisconnectCalls = 0;
  std::function<void()> onBeforeDisconnect;
  int disconnectResets = 0;
  std::vector<link::BoxInformation> setupReports;
  std::vector<link::Resolution> inputNotices;
  std::function<void()> onInputResolution;
  std::function<void(std::string_view)> onTimeout;
  std::vector<link::Resolution> outputNotices;
  int registerWritesDone = 0;
  std::vector<std::vector<box::RegisterPair>> registerReplies;
  int readBank2Calls = 0;
  std::vector<std::string> timeouts;
};

}  // namespace korvel2::test
