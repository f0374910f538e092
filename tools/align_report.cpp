/*
 * Turns an alignment run into text for a person. AlignmentProgressLines prints stage lines while
 * the run reports progress, and formatAlignmentReport builds the closing summary. The summary
 * first gathers per-channel counts and distance spreads from the capture's sightings, the fit's
 * residuals and the verification points into an ordered map, so channels print in ascending order.
 * It then appends run-wide lines for the solution, fit, check and notes, and ends with every
 * missed point. Spread keeps sums instead of distances, so any number of points costs constant
 * memory.
 */
#include "align_report.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace korvel2::tools {

namespace {

// Root mean square and largest of a set of distances.
struct Spread {
  int count = 0;
  // Sum of squared distances, from which rms() takes the root of the mean: distances 3 and 4 give
  // 25 over 2, an RMS of about 3.54.
  double squares = 0.0;
  // Starts at 0, so an empty spread reports a largest of 0.
  double largest = 0.0;

  void add(double distance) {
    ++count;
    squares += distance * distance;
    largest = std::max(largest, distance);
  }
  // A zero count gives 0 instead of dividing by zero, so a channel with no points reads RMS 0.00.
  double rms() const { return count == 0 ? 0.0 : std::sqrt(squares / count); }
};

// Fixed-point text with `decimals` digits after the point, e.g. number(2.5) gives "2.50"; longer
// text is cut to the 32-byte buffer.
std::string number(double value, int decimals = 2) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Reads, for example, "RMS 1.20, max 3.40 camera pixels"; the unit is written once, after the max.
std::string spreadText(const Spread& spread, const char* unit) {
  return "RMS " + number(spread.rms()) + ", max " + number(spread.largest) + " " + unit;
}

// What is known of one channel across the run.
struct ChannelNumbers {
  int seen = 0;
  int missed = 0;
  Spread fit;
  Spread checkCamera;
  Spread checkOutput;
};

// operator[] creates a channel's entry on first use, so a channel appears when it was seen, missed
// or checked, and the map iterates channels in ascending order.
std::map<int, ChannelNumbers> channelNumbers(const alignment::AlignmentOutcome& outcome) {
  std::map<int, ChannelNumbers> channels;
  const auto& sightings = outcome.capture.sightings;
  // Index i pairs each sighting with the fit residual at the same index. Residuals past the last
  // sighting are ignored, and sightings past the last residual add nothing to the fit spread.
  for (std::size_t i = 0; i < sightings.size(); ++i) {
    ChannelNumbers& numbers = channels[sightings[i].channel];
    ++numbers.seen;
    // The fit's residuals follow the sightings it was made from, which are those kept.
    if (outcome.fit && i < outcome.fit->residuals.size()) {
      numbers.fit.add(outcome.fit->residuals[i]);
    }
  }
  for (const alignment::MissedPoint& missed : outcome.capture.missed) {
    ++channels[missed.channel].missed;
  }
  if (outcome.verification) {
    for (const align::PointResidual& point : outcome.verification->points) {
      channels[point.channel].checkCamera.add(point.cameraPixels);
      channels[point.channel].checkOutput.add(point.outputPixels);
    }
  }
  return channels;
}

// Channel 2, column 3, row 1 gives "CH 2 point (3, 1)".
std::string pointName(int channel, const warp::CursorPosition& point) {
  return "CH " + std::to_string(channel) + " point (" + std::to_string(point.column) + ", " +
         std::to_string(point.row) + ")";
}

}  // namespace

// A line equal to the last one shown is dropped, and per-point lines are dropped when the stream
// is not a terminal. On a terminal, point lines rewrite the open line using carriage return and
// erase-line. Any other line first closes that open line and then prints on a line of its own.
void AlignmentProgressLines::show(const alignment::AlignmentProgress& progress) {
  const std::string line = progress.describe();
  if (line == last_) {
    return;  // the steps of one channel's upload all read the same
  }
  // A point line needs both pointCount and point above zero. With point 0 the line counts as a
  // stage line and is printed even into a file.
  const bool isPoint = progress.pointCount > 0 && progress.point > 0;
  if (isPoint && !terminal_) {
    return;
  }
  // Set only when something is printed, so a suppressed point line never hides a later line with
  // the same text.
  last_ = line;
  if (terminal_ && isPoint) {
    // The point count overwrites itself on the channel's line.
    std::fprintf(stream_, "\r\033[K%s", line.c_str());
    lineOpen_ = true;
  } else {
    finishLine();
    std::fprintf(stream_, "%s\n", line.c_str());
  }
  // Flushed at once, so progress shows while the run blocks, even on a buffered stream.
  std::fflush(stream_);
}

// Called before other output and by the destructor, so following text never lands on the end of an
// overwritten point count.
void AlignmentProgressLines::finishLine() {
  if (lineOpen_) {
    std::fputc('\n', stream_);
    lineOpen_ = false;
  }
}

// An outcome without fit, solution or verification yields only the seen and missed lines and the
// missed points; each optional part adds its own section.
std::string formatAlignmentReport(const alignment::AlignmentOutcome& outcome) {
  std::string text;
  for (const auto& [channel, numbers] : channelNumbers(outcome)) {
    text += "CH " + std::to_string(channel) + ": " + std::to_string(numbers.seen) +
            " points seen, " + std::to_string(numbers.missed) + " missed\n";
    // Channels without fit residuals skip the fit line instead of printing RMS 0.00.
    if (numbers.fit.count > 0) {
      text += "  camera fit: " + spreadText(numbers.fit, "camera pixels") + "\n";
    }
    // checkOutput and checkCamera are always added to together, so testing one count covers both.
    if (numbers.checkOutput.count > 0) {
      text += "  check: " + spreadText(numbers.checkOutput, "output pixels") + " (" +
              spreadText(numbers.checkCamera, "camera pixels") + ") over " +
              std::to_string(numbers.checkOutput.count) + " points\n";
    }
  }
  if (outcome.solution) {
    for (const align::ChannelSolution& channel : outcome.solution->channels) {
      text += "CH " + std::to_string(channel.channel) + ": solved grid within " +
              number(channel.largestGridError) + " output pixels of its ideal places (model)\n";
    }
  }
  if (outcome.fit) {
    text += "Camera fit: RMS " + number(outcome.fit->rmsResidual) + ", max " +
            number(outcome.fit->maxResidual) + " camera pixels over " +
            std::to_string(outcome.fit->residuals.size()) + " points, lens k1 " +
            number(outcome.fit->model.lens.k1(), 4) + "\n";
    // One line for each channel whose screen shape the model holds, with shape.largest() as the
    // size of the correction.
    for (const auto& [channel, shape] : outcome.fit->model.screenShape) {
      text += "CH " + std::to_string(channel) + ": the screen is not flat; a smooth correction of "
              "up to " + number(shape.largest()) + " camera pixels follows it\n";
    }
  }
  if (outcome.verification) {
    const align::VerificationReport& check = *outcome.verification;
    text += "Check: RMS " + number(check.rmsOutputPixels) + ", max " +
            number(check.maxOutputPixels) + " output pixels (RMS " + number(check.rmsCameraPixels) +
            ", max " + number(check.maxCameraPixels) + " camera pixels)\n";
  }
  if (outcome.solution) {
    for (const align::ChannelSolution& channel : outcome.solution->channels) {
      for (const std::string& note : channel.notes) {
        text += "Note: " + note + "\n";
      }
    }
  }
  // Capture misses come first, then the verification capture's misses under their own label, each
  // with its message.
  for (const alignment::MissedPoint& missed : outcome.capture.missed) {
    text += "Missed " + pointName(missed.channel, missed.point) + ": " + missed.message + "\n";
  }
  if (outcome.verifyCapture) {
    for (const alignment::MissedPoint& missed : outcome.verifyCapture->missed) {
      text += "Missed in the check " + pointName(missed.channel, missed.point) + ": " +
              missed.message + "\n";
    }
  }
  return text;
}

}  // namespace korvel2::tools
