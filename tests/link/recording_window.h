// A minimal LinkWindow that records what the link asked of it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "link/link_window.h"

namespace korvel2::test {

class RecordingWindow : public link::LinkWindow {
 public:
  void appendLog(std::string_view line) override { log.emplace_back(line); }
  void setLinkButtonCaption(int textNumber) override { captions.push_back(textNumber); }
  void setLinkButtonEnabled(bool enabled) override { linkButtonEnabled = enabled; }
  void showFirstPage() override { ++firstPageShown; }
  void focusPages() override { ++pagesFocused; }
  void beforeDisconnect() override {
    ++beforeDisconnectCalls;
    if (onBeforeDisconnect) {
      onBeforeDisconnect();
    }
  }
  void DisConnect() override { ++disconnectResets; }
  void SetupChannel(const link::Report& report) override { setupReports.push_back(report); }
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
  void registerValues(std::span<const link::RegisterPair> pairs) override {
    registerReplies.emplace_back(pairs.begin(), pairs.end());
  }
  void ReadBank2() override { ++readBank2Calls; }
  void exchangeTimedOut(std::string_view exchange) override { timeouts.emplace_back(exchange); }

  std::vector<std::string> log;
  std::vector<int> captions;
  bool linkButtonEnabled = true;
  int firstPageShown = 0;
  int pagesFocused = 0;
  int beforeDisconnectCalls = 0;
  std::function<void()> onBeforeDisconnect;
  int disconnectResets = 0;
  std::vector<link::Report> setupReports;
  std::vector<link::Resolution> inputNotices;
  std::function<void()> onInputResolution;
  std::vector<link::Resolution> outputNotices;
  int registerWritesDone = 0;
  std::vector<std::vector<link::RegisterPair>> registerReplies;
  int readBank2Calls = 0;
  std::vector<std::string> timeouts;
};

}  // namespace korvel2::test
