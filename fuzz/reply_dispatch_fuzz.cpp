// The reply dispatch of a connected link, fed any sequence of input reports. Each input gets a
// fresh link on a fresh virtual clock, connected to a silent box: it never answers, so the only
// replies are the fuzzer's, delivered on this thread as the reader's hand-over would deliver
// them. Between reports the input may start exchanges, switch channels or let time pass.
//
// The box is a silent one with no thread of its own (silent_box.h), so that a run with a fixed
// seed takes the same course every time.
//
// Checked on every input: nothing crashes or reads out of bounds (ASan, UBSan); every reply
// code is consumed; ChunkIndex never goes negative; the register tool never gets more pairs
// than a report holds; and no chunk beyond the end of a table is ever sent.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "link/clock.h"
#include "link/device_link.h"
#include "link/link_window.h"
#include "silent_box.h"

namespace korvel2::fuzz {
namespace {

constexpr std::uint32_t kReplyCodes[] = {0x0000, 0x0001, 0x0002, 0x0004, 0x0005, 0x0401, 0x1001,
                                         0x1002, 0x1003, 0x1004, 0x1005, 0x2001, 0x2002, 0x3001};

class CheckingWindow final : public link::LinkWindow {
 public:
  void appendLog(std::string_view) override {}
  void boxPresenceChanged(bool) override {}
  void connecting() override {}
  void connectionChanged(bool) override {}
  void beforeDisconnect() override {}
  void DisConnect() override {}
  void SetupChannel(const link::BoxInformation&) override {}
  void inputResolutionChanged(const link::Resolution&) override {}
  void outputResolutionChanged(const link::Resolution&) override {}
  void registerWriteDone() override {}
  void registerValues(std::span<const box::RegisterPair> pairs) override {
    FUZZ_CHECK(pairs.size() <= box::kMaxRegisterPairs);
  }
  void ReadBank2() override {}
  void exchangeTimedOut(std::string_view) override {}
};

// An input report: a reply code (one the link knows, or any 32 bits), the three header bytes
// that carry channel, counts and version, and the start of the payload.
link::Report reportFrom(FuzzInput& input) {
  link::Report report{};
  const std::uint8_t selector = input.byte();
  if (selector < 2 * std::size(kReplyCodes)) {
    link::putU32(report, link::offset::kWord, kReplyCodes[selector % std::size(kReplyCodes)]);
  } else {
    std::uint32_t code = 0;
    for (std::uint8_t byte : input.take(4)) {
      code = (code << 8) | byte;
    }
    link::putU32(report, link::offset::kWord, code);
  }
  report[link::offset::kChannel] = input.byte();
  report[link::offset::kParam1] = input.byte();
  report[link::offset::kParam2] = input.byte();
  const auto payload = input.take(input.byte());
  std::copy(payload.begin(), payload.end(), report.begin() + link::offset::kPayload);
  return report;
}

void checkSentChunks(const std::vector<link::Report>& sent) {
  for (const link::Report& report : sent) {
    const std::uint8_t chunk = report[link::offset::kChannel];
    switch (link::getU32(report, link::offset::kWord)) {
      case 0x1001:
      case 0x1002:
        FUZZ_CHECK(chunk < link::kWarpTableRows);
        break;
      case 0x1004:
      case 0x1005:
        FUZZ_CHECK(chunk < link::kUniformityChunks);
        break;
      default:
        break;
    }
  }
}

}  // namespace
}  // namespace korvel2::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvel2;
  using namespace std::chrono_literals;
  fuzz::FuzzInput input(data, size);

  link::VirtualClock clock;
  fuzz::SilentBox box;
  fuzz::CheckingWindow window;
  link::WarpTable xTable{};
  link::WarpTable yTable{};
  link::PerChannelUniformity gain{};
  link::PerChannelUniformity bias{};
  link::DeviceLink deviceLink(box, clock, window,
                              {xTable, yTable, gain, bias, [](int channel) { return channel; }});
  deviceLink.uiQueue().drain();  // the transport's first device-change notice
  deviceLink.LinkBtnClick();
  FUZZ_CHECK(deviceLink.Connected());
  box.waitForReader();

  while (!input.empty()) {
    const std::uint8_t action = input.byte();
    switch (action % 12) {
      case 0:
        deviceLink.SendTable();
        break;
      case 1:
        deviceLink.StartSaveToBox(input.byte() % 10);
        break;
      case 2:
        deviceLink.readBank(input.byte());
        break;
      case 3:
        deviceLink.writeRegister(input.byte(), input.byte());
        break;
      case 4:
        deviceLink.setCurrentChannel(input.byte() % 4);
        break;
      case 5:
        deviceLink.SetColorGain(input.byte() % 3, input.byte());
        break;
      case 6:
        clock.advance(input.byte() * 100ms);
        deviceLink.checkExchangeTimeouts();
        break;
      default:
        deviceLink.deliverReport(fuzz::reportFrom(input));
        FUZZ_CHECK(link::getU32(deviceLink.InputReport(), link::offset::kWord) == 0);
        break;
    }
    FUZZ_CHECK(deviceLink.ChunkIndex() >= 0);
  }
  fuzz::checkSentChunks(box.written());
  return 0;
}
