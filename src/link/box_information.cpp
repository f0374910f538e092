/*
 * Reads the two box replies into values through the offsets in field::information_reply and
 * field::version_reply.
 */
#include "link/box_information.h"

namespace korvel2::link {

BoxInformation parseInformationReply(const Report& reply) {
  using namespace field::information_reply;
  BoxInformation information;
  information.edgeBlendCapable = reply[kEdgeBlendCapable] != 0;
  information.boxType = getU16(reply, kBoxType);
  information.output = readResolutions(reply, kOutputResolutions);
  information.input = readResolutions(reply, kInputResolutions);
  return information;
}

unsigned parseVersionReply(const Report& reply) {
  using namespace field::version_reply;
  // For example, bytes 0, 2 and 5 give 0*65536 + 2*256 + 5 = 517.
  return reply[kHigh] * 65536U + reply[kMiddle] * 256U + reply[kLow];
}

}  // namespace korvel2::link
