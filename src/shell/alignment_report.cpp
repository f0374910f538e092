/*
 * Turns an alignment run's progress and outcome into what the Auto Align window shows: a permille
 * for the progress bar, per-channel residual statistics, a one-line outcome sentence and the
 * multi-line report. alignmentProgressPermille() picks the stage's band of the bar and places the
 * current channel and point inside it. alignmentReport() takes its check lines from
 * residualsPerChannel(). Texts are translated under the AutoAlign context.
 */
#include "alignment_report.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <map>

namespace korvel2 {

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("AutoAlign", text);
}

QString fromStd(const std::string& text) {
  return QString::fromStdString(text);
}

// Where the stages begin, in permille of the run, when the run checks its solution and when
// it does not: the captures take nearly all the time.
struct StageShares {
  int preparing, capturing, verifying, restoring;
};
// Each field is where that stage begins, and the next field, or 1000 for restoring, is where it
// ends. Without a check, verifying begins and ends at 950, so capturing gets 50..950.
constexpr StageShares kChecked{0, 50, 500, 950};
constexpr StageShares kUnchecked{0, 50, 950, 950};

}  // namespace

int alignmentProgressPermille(const alignment::AlignmentProgress& progress, bool verifying) {
  const StageShares shares = verifying ? kChecked : kUnchecked;
  int begin = 0;
  int end = 1000;
  switch (progress.stage) {
    case alignment::AlignmentStage::Preparing:
      begin = shares.preparing;
      end = shares.capturing;
      break;
    case alignment::AlignmentStage::Capturing:
      begin = shares.capturing;
      end = shares.verifying;
      break;
    case alignment::AlignmentStage::Verifying:
      begin = shares.verifying;
      end = shares.restoring;
      break;
    case alignment::AlignmentStage::Restoring:
      begin = shares.restoring;
      end = 1000;
      break;
  }
  // At least one channel, so a channel count of 0 does not divide by zero.
  const int channels = std::max(progress.channelCount, 1);
  // With a check, capturing spans 50..500. Channel 2 of 3 at point 40 of 81 gives within = 1/3 +
  // 40/81/3 ≈ 0.498, so the result is 50 + round(0.498 × 450) = 274.
  double within = (progress.channelNumber - 1) / static_cast<double>(channels);
  if (progress.pointCount > 0) {
    within += progress.point / static_cast<double>(progress.pointCount) / channels;
  }
  // Clamping keeps a channel number of 0, or one past the count, inside the stage's band.
  return begin + static_cast<int>(std::lround(std::clamp(within, 0.0, 1.0) * (end - begin)));
}

std::vector<ChannelResiduals> residualsPerChannel(const align::VerificationReport& report) {
  // std::map orders channels by number, so the result lists them ascending whatever order the
  // points come in.
  std::map<int, ChannelResiduals> byChannel;
  for (const align::PointResidual& point : report.points) {
    ChannelResiduals& sums = byChannel[point.channel];
    sums.channel = point.channel;
    ++sums.points;
    // The rms fields first collect sums of squares and become root mean squares below. Every map
    // entry has at least one point, so that division is never by zero.
    sums.rmsCamera += point.cameraPixels * point.cameraPixels;
    sums.rmsOutput += point.outputPixels * point.outputPixels;
    sums.maxCamera = std::max(sums.maxCamera, point.cameraPixels);
    sums.maxOutput = std::max(sums.maxOutput, point.outputPixels);
  }
  std::vector<ChannelResiduals> channels;
  for (auto& [channel, sums] : byChannel) {
    sums.rmsCamera = std::sqrt(sums.rmsCamera / sums.points);
    sums.rmsOutput = std::sqrt(sums.rmsOutput / sums.points);
    channels.push_back(sums);
  }
  return channels;
}

QString alignmentOutcomeSentence(const alignment::AlignmentOutcome& outcome) {
  QStringList parts;
  // Only the first matching case describes how the run ended; whether the box was restored is
  // added as a separate sentence.
  if (outcome.cancelled) {
    parts << tr("Cancelled.");
  } else if (outcome.disconnected) {
    parts << tr("The box was disconnected during the run.");
  } else if (outcome.unansweredExchange) {
    parts << tr("The box did not answer (%1).").arg(fromStd(*outcome.unansweredExchange));
  } else if (!outcome.problem.empty()) {
    parts << tr("Not solved: %1.").arg(fromStd(outcome.problem));
  } else if (outcome.solved()) {
    parts << (outcome.verification ? tr("Solved and checked.") : tr("Solved."));
    parts << tr("Apply sends the solution to the box (one Undo per channel takes it back).");
  }
  if (outcome.restored) {
    parts << tr("The box shows what it showed before the run.");
  } else if (outcome.disconnected || outcome.unansweredExchange) {
    parts << tr("The box may still show the alignment's pictures.");
  }
  return parts.join(QLatin1Char(' '));
}

QString alignmentReport(const alignment::AlignmentOutcome& outcome) {
  QStringList lines;
  lines << tr("Cursors seen: %1, missed: %2.")
               .arg(outcome.capture.sightings.size())
               .arg(outcome.capture.missed.size());
  if (outcome.verification) {
    lines << tr("Check after solving (residual: where a point was seen, against where the wall "
                "wants it):");
    for (const ChannelResiduals& channel : residualsPerChannel(*outcome.verification)) {
      lines << tr("  CH %1: RMS %2 px, max %3 px in the camera; RMS %4 px, max %5 px on the "
                  "output (%6 points)")
                   .arg(channel.channel)
                   .arg(channel.rmsCamera, 0, 'f', 2)
                   .arg(channel.maxCamera, 0, 'f', 2)
                   .arg(channel.rmsOutput, 0, 'f', 2)
                   .arg(channel.maxOutput, 0, 'f', 2)
                   .arg(channel.points);
    }
  }
  const auto listMissed = [&lines](const alignment::CaptureResult& capture, const QString& when) {
    for (const alignment::MissedPoint& missed : capture.missed) {
      lines << tr("  CH %1 point (%2, %3)%4: %5")
                   .arg(missed.channel)
                   .arg(missed.point.column)
                   .arg(missed.point.row)
                   .arg(when, fromStd(missed.message));
    }
  };
  // The heading appears when either the main capture or the check's capture missed points; misses
  // from the check are tagged " in the check".
  if (!outcome.capture.missed.empty() ||
      (outcome.verifyCapture && !outcome.verifyCapture->missed.empty())) {
    lines << tr("Points the camera did not find:");
    listMissed(outcome.capture, QString());
    if (outcome.verifyCapture) {
      listMissed(*outcome.verifyCapture, tr(" in the check"));
    }
  }
  if (outcome.solution) {
    for (const align::ChannelSolution& channel : outcome.solution->channels) {
      lines << tr("CH %1: largest distance of the built grid from the solution %2 px.")
                   .arg(channel.channel)
                   .arg(channel.largestGridError, 0, 'f', 2);
      for (const std::string& note : channel.notes) {
        lines << QStringLiteral("  ") + fromStd(note);
      }
    }
  }
  if (!outcome.problem.empty()) {
    lines << tr("Problem: %1").arg(fromStd(outcome.problem));
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace korvel2
