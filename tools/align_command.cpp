/*
 * The align command turns the command line into an AlignRequest, then runs one alignment against
 * the box. runAlign checks the output folder and opens the camera before it connects, so a bad
 * file or device never touches the box. It then builds the starting job from the box's last
 * remembered session and drives an AlignmentRun inside the session's event loop until the run
 * reports an outcome. Afterwards it prints the report, remembers the channels left on the box,
 * saves any solution to the job file and turns the outcome into an exit code.
 */
#include "align_command.h"

#include <unistd.h>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

#include "adjust/uniformity_tables.h"
#include "align_camera.h"
#include "align_report.h"
#include "alignment/alignment_run.h"
#include "box_last_session.h"
#include "job/job_file.h"
#include "job/job_state.h"

namespace korvel2::tools {

namespace {

constexpr std::string_view kTool = "korvel2-cli";

// Every failure is reported under the tool's name, so messages stay uniform.
int fail(const std::string& problem) {
  return reportFailure(kTool, problem);
}

// Absent options give nullopt, while an option given with an empty value gives an empty string;
// callers rely on this difference, as with --out.
std::optional<std::string> option(const ToolCommandLine& line, std::string_view name) {
  const auto found = line.options.find(name);
  return found == line.options.end() ? std::nullopt : std::optional(found->second);
}

// This succeeds only if the whole non-empty text is one number. For a double, "0.25" parses, but
// "0.25x" fails because the parse stops before the end.
template <typename Number>
bool parseWhole(std::string_view text, Number& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return !text.empty() && error == std::errc() && stop == end;
}

// "CxR": columns and rows of tiles, each 1..4 (the layout check then limits the tiles to 4).
bool parseLayout(std::string_view text, int& columns, int& rows) {
  // The text splits at the first 'x': "2x1" gives 2 columns and 1 row. "2x" fails on the empty
  // rows part and "5x1" fails the 1..4 range.
  const std::size_t x = text.find('x');
  return x != std::string_view::npos && parseWhole(text.substr(0, x), columns) &&
         parseWhole(text.substr(x + 1), rows) && columns >= 1 && columns <= 4 && rows >= 1 &&
         rows <= 4;
}

// Set by Ctrl-C (or a polite kill): the run is cancelled, which gives the box back what it had.
// A second one ends the program at once.
volatile std::sig_atomic_t interruptRequested = 0;

// The handler only sets the flag and restores the default action, so a second signal gets the
// default behaviour and ends the process.
extern "C" void onInterrupt(int signal) {
  interruptRequested = 1;
  std::signal(signal, SIG_DFL);
}

// This installs the interrupt handlers for the lifetime of one scope and clears any stale flag,
// then puts the previous handlers back on destruction. It cannot be copied, so the handlers are
// restored only once.
class InterruptCancelsRun {
 public:
  InterruptCancelsRun() {
    interruptRequested = 0;
    previousInt_ = std::signal(SIGINT, onInterrupt);
    previousTerm_ = std::signal(SIGTERM, onInterrupt);
  }
  ~InterruptCancelsRun() {
    std::signal(SIGINT, previousInt_);
    std::signal(SIGTERM, previousTerm_);
  }
  InterruptCancelsRun(const InterruptCancelsRun&) = delete;
  InterruptCancelsRun& operator=(const InterruptCancelsRun&) = delete;

 private:
  void (*previousInt_)(int) = SIG_DFL;
  void (*previousTerm_)(int) = SIG_DFL;
};

// A channel nobody has adjusted, at the size the box reports for it.
job::ChannelJob defaultChannel(int channel, const link::Resolution& output) {
  // Channels are numbered from 1, but the uniformity tables are indexed from 0, hence channel - 1.
  job::ChannelJob fresh;
  fresh.channel = channel;
  fresh.warp.OutputWidth = output.width;
  fresh.warp.OutputHeight = output.height;
  adjust::UniformityTables defaults;
  defaults.InitUniformity(channel - 1);
  fresh.uniformityGain = defaults.UniGainTable(channel - 1);
  fresh.uniformityOffset = defaults.UniBiasTable(channel - 1);
  return withFinalGrid(fresh);
}

// What the box holds now, as far as the program knows: every channel of the box as its last
// session left it, or at its defaults where the session does not know it (or knew it at
// another output size).
job::Job baseJob(BoxSession& session, const std::string& boxKey) {
  // The loop covers channels 1..4 and skips any whose bit (channel - 1) is clear in the mask; a
  // mask of 0b0101 yields channels 1 and 3. If the recalled job lists a channel twice, the last
  // entry wins.
  const std::optional<job::Job> kept = recallSession(boxKey);
  job::Job base;
  for (int channel = 1; channel <= 4; ++channel) {
    if (((session.channelMask() >> (channel - 1)) & 1U) == 0) {
      continue;
    }
    const link::Resolution output =
        session.information().output[static_cast<std::size_t>(channel - 1)];
    const job::ChannelJob* known = nullptr;
    if (kept) {
      for (const job::ChannelJob& candidate : kept->channels) {
        if (candidate.channel == channel) {
          known = &candidate;
        }
      }
    }
    // A remembered channel at another output size is not trusted: the channel warns and falls back
    // to the defaults.
    if (known != nullptr &&
        (known->warp.OutputWidth != output.width || known->warp.OutputHeight != output.height)) {
      std::fprintf(stderr,
                   "CH %d: the box's last session has it at %d x %d, the box outputs %d x %d: "
                   "starting from the defaults.\n",
                   channel, known->warp.OutputWidth, known->warp.OutputHeight, output.width,
                   output.height);
      known = nullptr;
    }
    // Channels enter the base job in ascending channel order.
    base.channels.push_back(known != nullptr ? *known : defaultChannel(channel, output));
  }
  return base;
}

// Why the run did not end with the solution on the box; empty when it did.
std::string runProblem(const alignment::AlignmentOutcome& outcome) {
  // Checks run in order of precedence: a disconnection or an unanswered exchange is reported
  // before a cancellation, and a cancellation before a solver problem or a solution that was not
  // applied.
  if (outcome.disconnected) {
    return "the box was disconnected during the alignment";
  }
  if (outcome.unansweredExchange) {
    return "the box did not answer (" + *outcome.unansweredExchange + ")";
  }
  if (outcome.cancelled) {
    return outcome.restored ? "cancelled: the box was given back what it had"
                            : "cancelled before the box could be given back what it had";
  }
  if (!outcome.problem.empty()) {
    return outcome.problem;
  }
  if (!outcome.applied) {
    return "the solution could not be left on the box";
  }
  return {};
}

}  // namespace

bool readAlignRequest(const ToolCommandLine& line, AlignRequest& request, std::string& problem) {
  request.scene = option(line, "scene");
  request.camera = option(line, "camera");
  // Exactly one camera source is accepted: giving both or neither is refused.
  if (request.scene.has_value() == request.camera.has_value()) {
    problem = "align needs one of --scene S.json and --camera /dev/videoN";
    return false;
  }
  const auto wall = option(line, "wall");
  const auto layout = option(line, "layout");
  const auto overlap = option(line, "overlap");
  const auto out = option(line, "out");
  if (!wall || !layout || !overlap || !out) {
    problem = "align needs --wall x0,y0,x1,y1, --layout CxR, --overlap F and --out JOB.k2job";
    return false;
  }
  if (out->empty()) {
    problem = "--out needs a file name";
    return false;
  }
  request.out = *out;
  const auto rect = align::parseWallRect(*wall);
  if (!rect) {
    problem = "--wall: " + rect.message();
    return false;
  }
  request.layout.wall = rect.value();
  if (!parseLayout(*layout, request.layout.columns, request.layout.rows)) {
    problem = "--layout takes columns x rows of tiles, such as 2x1, not \"" + *layout + "\"";
    return false;
  }
  // The check is written as a negation, so a parsed NaN also fails and only 0 <= fraction < 1
  // passes.
  double fraction = -1.0;
  if (!parseWhole(*overlap, fraction) || !(fraction >= 0.0 && fraction < 1.0)) {
    problem = "--overlap takes a fraction of a tile from 0 up to (not including) 1, not \"" +
              *overlap + "\"";
    return false;
  }
  request.layout.overlap = fraction;
  // --tiles is optional; without it, the assignment of channels to tiles follows from the columns
  // and rows.
  if (const auto tiles = option(line, "tiles")) {
    const auto channels = align::parseTileChannels(*tiles);
    if (!channels) {
      problem = "--tiles: " + channels.message();
      return false;
    }
    request.layout.tileChannels = channels.value();
  } else {
    request.layout.tileChannels =
        align::defaultTileChannels(request.layout.columns, request.layout.rows);
  }
  if (const warp::WarpStatus valid = align::checkWallLayout(request.layout); !valid) {
    problem = valid.message();
    return false;
  }
  // Without --points, the lattice is "9x9".
  const auto points = alignment::parsePointLattice(option(line, "points").value_or("9x9"));
  if (!points) {
    problem = "--points: " + points.message();
    return false;
  }
  request.points = points.value();
  return true;
}

int runAlign(const BoxSessionOptions& boxOptions, const AlignRequest& request) {
  // Everything that can be checked without the box is, so that a bad file changes nothing.
  const std::filesystem::path outFolder = request.out.parent_path();
  // A bare file name has an empty parent and is written into the current folder.
  if (!outFolder.empty() && !std::filesystem::is_directory(outFolder)) {
    return fail(request.out.string() + ": there is no folder " + outFolder.string());
  }
  std::unique_ptr<AlignCamera> camera;
  std::string problem;
  if (request.scene) {
    camera = AlignCamera::openScene(*request.scene, boxOptions.virtualBox, problem);
  } else {
    camera = AlignCamera::openDevice(*request.camera, problem);
  }
  if (!camera) {
    return fail(problem);
  }
  // The camera's observer must be in the options before the session is built, because it has to
  // see every report from the connection onwards.
  BoxSessionOptions options = boxOptions;
  if (link::ReportObserver* observer = camera->observer()) {
    options.observers.push_back(observer);
  }
  BoxSession session(options);
  // Finding several boxes is refused as a usage problem, not reported as a failure.
  if (const std::string several = severalBoxesProblem(session, options); !several.empty()) {
    return refuseUsage(kTool, several);
  }
  if (!session.connect(options.serial, problem)) {
    return fail(problem);
  }
  // The box serial is the key under which the last session is recalled and the sent channels are
  // remembered.
  const std::string boxKey = session.link().BoxSerial();

  alignment::AlignmentSettings settings;
  settings.layout = request.layout;
  settings.points = request.points;
  settings.verify = true;
  settings.applyWhenDone = true;
  // The camera is created only now, after connecting, because a simulated camera of the virtual
  // box needs that box.
  alignment::AlignmentRun run(session.link(), {session.xTable(), session.yTable()},
                              camera->camera(session.virtualBox()), baseJob(session, boxKey),
                              session.channelMask(), settings);
  // Progress is shown as interactive lines only when stderr is a terminal.
  AlignmentProgressLines progress(stderr, ::isatty(::fileno(stderr)) == 1);
  run.onProgress([&progress](const alignment::AlignmentProgress& step) { progress.show(step); });
  std::optional<alignment::AlignmentOutcome> outcome;
  run.onFinished([&outcome](const alignment::AlignmentOutcome& done) { outcome = done; });
  session.onTimeout([&run](std::string_view exchange) { run.exchangeTimedOut(exchange); });
  {
    const InterruptCancelsRun interrupts;
    bool cancelling = false;
    run.start();
    // The predicate is polled by the loop. The first interrupt cancels the run exactly once, and
    // the loop keeps going until the cancelled run delivers its outcome.
    session.runUntil([&] {
      if (interruptRequested != 0 && !cancelling) {
        cancelling = true;
        progress.finishLine();
        std::fprintf(stderr, "Cancelling: the box gets back what it had.\n");
        run.cancel();
      }
      return outcome.has_value();
    });
  }
  progress.finishLine();
  // Timeouts are no longer forwarded to the run once the loop is left.
  session.onTimeout({});
  // A loop that ends without an outcome is treated as a lost box.
  if (!outcome) {
    return fail("the box was disconnected during the alignment");
  }
  std::fputs(formatAlignmentReport(*outcome).c_str(), stdout);
  std::fflush(stdout);

  // Only channels that appear in the solution are remembered, taken from the solved job in its own
  // order.
  if (outcome->applied) {
    session.release();
    std::vector<job::ChannelJob> sent;
    for (const align::ChannelSolution& solved : outcome->solution->channels) {
      for (const job::ChannelJob& channel : outcome->solution->job.channels) {
        if (channel.channel == solved.channel) {
          sent.push_back(channel);
        }
      }
    }
    rememberSentChannels(boxKey, session.firmware(), sent);
  }
  // A solution is saved even when runProblem later reports a failure, so a solved but unverified
  // or unapplied result is still written to the file.
  if (outcome->solution) {
    job::Job solved = outcome->solution->job;
    solved.boxSerial = boxKey;
    solved.firmware = session.firmware();
    solved.savedAt = job::currentUtcTime();
    if (const warp::WarpStatus saved = job::saveJobFile(solved, request.out); !saved) {
      return fail(saved.message());
    }
  }
  // A problem still gives a failure exit, after the report and any job file have been written.
  if (const std::string failed = runProblem(*outcome); !failed.empty()) {
    return fail(failed);
  }
  std::fprintf(stderr, "The box shows the solution; wrote %s.\n", request.out.string().c_str());
  return kExitSuccess;
}

}  // namespace korvel2::tools
