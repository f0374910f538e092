#include "link/box_information.h"

namespace korvel2::link {

BoxInformation parseInformationReply(const Report& reply) {
  BoxInformation information;
  information.edgeBlendCapable = reply[offset::kChannel] != 0;
  information.boxType = getU16(reply, offset::kParam2);
  information.output = readResolutions(reply, offset::kPayload);
  information.input = readResolutions(reply, offset::kInputResolutions);
  return information;
}

unsigned parseVersionReply(const Report& reply) {
  return reply[offset::kChannel] * 65536U + reply[offset::kParam1] * 256U + reply[offset::kParam2];
}

}  // namespace korvel2::link
