// Something that wants to see every report that crosses the link: the protocol trace
// (`--trace FILE`), or a view that mirrors the box from what the program tells it.
#pragma once

#include "link/report.h"

namespace korvel2::link {

class ReportObserver {
 public:
  virtual ~ReportObserver() = default;

  // Writer thread: `report` is about to be written to the box (the whole output report, report
  // ID first; a box with shorter reports receives only its report length of it). Called for
  // every write the link makes, also one that then fails.
  virtual void reportWritten(const Report& report) = 0;
  // Writer thread: the write of `report` has ended (the box has the whole report, or the write
  // failed). A box acts on a report only now, so whoever reads the box's own state waits for
  // this rather than for reportWritten.
  virtual void reportDelivered(const Report& report) { static_cast<void>(report); }
  // Reader thread: a report from the box is being handed to the UI thread, before it is
  // dispatched (bytes past a short report are zero). A report the dispatcher then ignores, or
  // one dropped by a disconnect, has still been seen here.
  virtual void reportReceived(const Report& report) = 0;
};

}  // namespace korvel2::link
