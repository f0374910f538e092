#include "job/picture_parameter_send.h"

#include "link/parameter_command.h"

namespace korvel2::job {

// Lead: DeviceLink::SendPictureParameter(channel, row, value) does the same; once both are on
// one branch, this file goes and the upload calls the link's sender.
void sendPictureParameter(link::DeviceLink& link, int channel, const adjust::PictureParameter& row,
                          std::int32_t value) {
  const link::ValueField field = row.encoding == adjust::ValueEncoding::Tenths
                                     ? link::encodeDecimalFraction(value)
                                     : link::EncodeParameterValue(value);
  link.SendParameterCommand(channel, row.code, field);
  if (row.busyAfter) {
    link.pause(link::DeviceLink::kBusyCommandWait);
  }
}

}  // namespace korvel2::job
