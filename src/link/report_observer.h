// Something that wants to see every report that crosses the link: the protocol trace
// (`--trace FILE`), or a view that mirrors the box from what the program tells it.
#pragma once

#include "link/report.h"

namespace korvel2::link {

class ReportObserver {
 public:
  virtual ~ReportObserver() = default;

  // UI thread: `report` is about to be written to the box (the whole output report, report ID
  // first; a box with shorter reports receives only its report length of it). Called for every
  // write the link makes, also one that then fails.
  virtual void reportWritten(const Report& report) = 0;
  // Reader thread: a report from the box is being handed to the UI thread, before it is
  // dispatched (bytes past a short report are zero). A report the dispatcher then ignores, or
  // one dropped by a disconnect, has still been seen here.
  virtual void reportReceived(const Report& report) = 0;
};

}  // namespace korvel2::link
