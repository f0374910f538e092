#include "link_services.h"

#include "link/hidapi_transport.h"
#include "sim/virtual_box.h"

namespace korvel2 {

LinkServices hardwareLinkServices() {
  LinkServices services;
  services.clock = std::make_unique<link::SystemClock>();
  services.transport = link::makeHidapiTransport();
  return services;
}

LinkServices virtualBoxLinkServices() {
  LinkServices services;
  services.clock = std::make_unique<link::SystemClock>();
  services.transport = std::make_unique<sim::VirtualBox>(
      *services.clock, sim::VirtualBoxConfig::fourChannelPreset());
  return services;
}

}  // namespace korvel2
