// What the Auto Align window says about an alignment: the run's progress as one number, and
// the outcome in sentences (the outcome, the residuals of the check per channel, the points
// the camera missed and the solution's notes).
#pragma once

#include <QString>
#include <vector>

#include "alignment/alignment_run.h"

namespace korvel2 {

// How far the run has come, 0..1000: preparing, capturing, checking and restoring take their
// share in that order, the captures by channel and point.
int alignmentProgressPermille(const alignment::AlignmentProgress& progress, bool verifying);

// The check's residuals of one channel: root mean square and largest, in camera pixels and in
// the channel's output pixels.
struct ChannelResiduals {
  int channel = 1;
  int points = 0;
  double rmsCamera = 0.0;
  double maxCamera = 0.0;
  double rmsOutput = 0.0;
  double maxOutput = 0.0;
};
std::vector<ChannelResiduals> residualsPerChannel(const align::VerificationReport& report);

// One sentence on how the run ended ("Solved and checked: ..."), for the window's message line.
QString alignmentOutcomeSentence(const alignment::AlignmentOutcome& outcome);

// The report under the picture: residuals per channel, missed points with the camera's
// reason, and the solution's notes.
QString alignmentReport(const alignment::AlignmentOutcome& outcome);

}  // namespace korvel2
