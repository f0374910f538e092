// What the window's device link runs on: a clock for every wait and a HID transport that finds
// and opens the box. The program uses real time with hidapi, or real time with a virtual box
// (`--virtual-box`); tests hand in a virtual box on virtual time.
#pragma once

#include <memory>

#include "link/clock.h"
#include "link/hid_transport.h"

namespace korvel2 {

struct LinkServices {
  // Made first and destroyed last: a virtual box keeps a reference to it.
  std::unique_ptr<link::Clock> clock;
  std::unique_ptr<link::HidTransport> transport;
};

// Real time and the hidapi transport: the Tavrix box on USB.
LinkServices hardwareLinkServices();

// Real time and a virtual box with four 1920 x 1080 channels and edge blending, listed as a
// present box, so the window can be tried without hardware.
LinkServices virtualBoxLinkServices();

}  // namespace korvel2
