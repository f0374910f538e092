// What korvel2-cli align says about a run: progress lines on standard error while it goes, and
// at the end the numbers that tell how well the wall came out.
#pragma once

#include <cstdio>
#include <string>

#include "alignment/alignment_run.h"

namespace korvel2::tools {

// Progress of a run on one stream. Into a file or a pipe one line per stage and channel (the
// point counts would drown a log); on a terminal the line also counts the points in place.
class AlignmentProgressLines {
 public:
  AlignmentProgressLines(std::FILE* stream, bool terminal) : stream_(stream), terminal_(terminal) {}
  ~AlignmentProgressLines() { finishLine(); }

  void show(const alignment::AlignmentProgress& progress);
  // Ends a line the terminal was overwriting, before anything else is printed.
  void finishLine();

 private:
  std::FILE* stream_;
  bool terminal_;
  // The line last printed, for a stage and channel seen again.
  std::string last_;
  bool lineOpen_ = false;
};

// The run's results for a person to read: per channel the points seen and missed, how far the
// camera fit lies from the sightings, the check's residuals in camera and output pixels; then
// the camera's lens term, every note of the solution and every missed point with its reason.
std::string formatAlignmentReport(const alignment::AlignmentOutcome& outcome);

}  // namespace korvel2::tools
