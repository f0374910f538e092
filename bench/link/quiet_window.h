// A window for the link benches: it ignores everything but notes when the channels are set up.
#pragma once

#include "link/link_window.h"

namespace korvel2 {

class QuietWindow final : public link::LinkWindow {
 public:
  void appendLog(std::string_view) override {}
  void boxPresenceChanged(bool) override {}
  void connecting() override {}
  void connectionChanged(bool) override {}
  void beforeDisconnect() override {}
  void DisConnect() override {}
  void SetupChannel(const link::BoxInformation&) override { setUp = true; }
  void inputResolutionChanged(const link::Resolution&) override {}
  void outputResolutionChanged(const link::Resolution&) override {}
  void registerWriteDone() override {}
  void registerValues(std::span<const box::RegisterPair>) override {}
  void ReadBank2() override {}
  void exchangeTimedOut(std::string_view) override {}
  bool setUp = false;
};

}  // namespace korvel2
