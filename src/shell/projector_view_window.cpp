/*
 * Runs the projector view window. A refresh is requested through scheduleRefresh() by a wall-mode
 * toggle, a canvas resize, a show, or a caller. refresh() snapshots the box output and hands a
 * request to the render worker. The worker's callback, which runs on its own thread, queues
 * takeFrame() on the window's thread. takeFrame() describes the frame in the status line and
 * passes it to the canvas. The destructor stops the worker before anything else is torn down, so
 * no queued callback can target a dead window.
 */
#include "projector_view_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "beside_main_window.h"
#include "value_texts.h"
#include "view/box_output_source.h"
#include "view/render_worker.h"
#include "view/view_help.h"

namespace korvel2 {

namespace {

constexpr QSize kDefaultSize{800, 500};
constexpr QSize kMinimumSize = kSmallestProjectorViewBeside;

// The result is rounded to a whole percent and never drops below 1. For example, 0.256 gives "26
// %", and 0.004 gives "1 %" rather than "0 %".
QString percentOf(double scale) {
  return QStringLiteral("%1 %").arg(std::max(1L, std::lround(scale * 100)));
}

// Why a channel is left out of the picture.
QString whyNotShown(const view::ViewFrame& frame, int channel) {
  // The checks run in order: no output at all; a resolution the renderer can handle but that was
  // not placed, which means the area was too small; otherwise a resolution beyond the render
  // limits.
  const link::Resolution output = frame.outputResolution.at(static_cast<std::size_t>(channel));
  if (output.width == 0 || output.height == 0) {
    return ProjectorViewWindow::tr("CH %1: the box reports no output on this channel.")
        .arg(channel + 1);
  }
  if (view::isRenderableResolution(output.width, output.height)) {
    return ProjectorViewWindow::tr("CH %1: the window is too small to show it.").arg(channel + 1);
  }
  return ProjectorViewWindow::tr(
             "CH %1: output %2 is larger than the warp tables cover (%3); it is not shown.")
      .arg(channel + 1)
      .arg(resolutionText(output.width, output.height),
           resolutionText(view::kMaxRenderWidth, view::kMaxRenderHeight));
}

// Returns true when every channel has a zero width or height, and also when the list is empty.
bool boxReportsNoChannel(const view::ViewFrame& frame) {
  for (const link::Resolution& output : frame.outputResolution) {
    if (output.width != 0 && output.height != 0) {
      return false;
    }
  }
  return true;
}

// The status line under the pictures: what is shown and at what size, or why nothing is.
QString describeFrame(const view::ViewFrame& frame) {
  // A render problem takes precedence over everything else, then a box with no channel; only after
  // those is the mode's own description given.
  if (!frame.problem.empty()) {
    return ProjectorViewWindow::tr("The view could not be drawn: %1")
        .arg(QString::fromStdString(frame.problem));
  }
  if (boxReportsNoChannel(frame)) {
    return ProjectorViewWindow::tr("No output to show: the box has reported no channel yet.");
  }
  const auto& places = frame.layout.places;
  if (frame.shows == view::ViewShows::CurrentChannel) {
    const int channel = frame.currentChannel;
    if (places.empty()) {
      return whyNotShown(frame, channel);
    }
    const link::Resolution output = frame.outputResolution.at(static_cast<std::size_t>(channel));
    return ProjectorViewWindow::tr("CH %1: output %2, shown at %3.")
        .arg(channel + 1)
        .arg(resolutionText(output.width, output.height), percentOf(frame.layout.scale));
  }
  QStringList shown;
  QStringList notes;
  // A channel with zero output that is not placed gets neither a name nor a note, so absent
  // channels are skipped silently.
  for (int channel = 0; channel < view::kBoxChannels; ++channel) {
    const link::Resolution output = frame.outputResolution.at(static_cast<std::size_t>(channel));
    const bool placed = std::any_of(places.begin(), places.end(),
                                    [&](const auto& place) { return place.channel == channel; });
    if (placed) {
      shown << ProjectorViewWindow::tr("CH %1").arg(channel + 1);
    } else if (output.width != 0 && output.height != 0) {
      notes << whyNotShown(frame, channel);
    }
  }
  // When no channel is placed, the text starts with the first note; each following note is joined
  // with a single space.
  QString text = shown.isEmpty()
                     ? QString()
                     : ProjectorViewWindow::tr("Wall: %1 side by side, shown at %2.")
                           .arg(shown.join(QStringLiteral(", ")), percentOf(frame.layout.scale));
  for (const QString& note : notes) {
    text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + note;
  }
  return text;
}

}  // namespace

ProjectorViewWindow::ProjectorViewWindow(QWidget& mainWindow, ProjectorViewInputs inputs)
    : QWidget(&mainWindow, Qt::Tool), m_mainWindow(mainWindow), m_inputs(std::move(inputs)) {
  setObjectName(QStringLiteral("ProjectorViewWindow"));
  setWindowTitle(tr("Projector View"));
  setMinimumSize(kMinimumSize);
  resize(kDefaultSize);

  m_showChannel = new QRadioButton(tr("Current channel"), this);
  m_showChannel->setObjectName(QStringLiteral("RBViewChannel"));
  m_showChannel->setChecked(true);
  m_showWall = new QRadioButton(tr("All channels (wall)"), this);
  m_showWall->setObjectName(QStringLiteral("RBViewWall"));
  // The group is exclusive, so every switch toggles m_showWall, and connecting only that button is
  // enough to catch both directions.
  auto* shows = new QButtonGroup(this);
  shows->addButton(m_showChannel);
  shows->addButton(m_showWall);
  m_gridOverlay = new QCheckBox(tr("Grid overlay"), this);
  m_gridOverlay->setObjectName(QStringLiteral("CBGridOverlay"));
  m_gridOverlay->setToolTip(
      tr("Draws the warp preview's points of the current channel over its picture"));
  auto* help = new QToolButton(this);
  help->setObjectName(QStringLiteral("BtnViewHelp"));
  help->setText(QStringLiteral("?"));
  help->setToolTip(tr("What the view shows, and which parts of it are models"));
  m_canvas = new ProjectorCanvas(m_inputs.gridOverlay, this);
  m_status = new QLabel(this);
  m_status->setObjectName(QStringLiteral("STViewStatus"));
  m_status->setWordWrap(true);

  auto* controls = new QHBoxLayout;
  controls->addWidget(m_showChannel);
  controls->addWidget(m_showWall);
  controls->addSpacing(12);
  controls->addWidget(m_gridOverlay);
  controls->addStretch();
  controls->addWidget(help);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addLayout(controls);
  layout->addWidget(m_canvas, 1);
  layout->addWidget(m_status);

  connect(m_showWall, &QRadioButton::toggled, this, &ProjectorViewWindow::scheduleRefresh);
  // The overlay checkbox only repaints the canvas, because the canvas asks for the scene at each
  // paint; no frame is requested.
  connect(m_gridOverlay, &QCheckBox::toggled, m_canvas, &ProjectorCanvas::setGridOverlay);
  connect(help, &QToolButton::clicked, this, &ProjectorViewWindow::showHelp);
  // A new size changes renderArea(), so the frame is rendered again at the new resolution.
  connect(m_canvas, &ProjectorCanvas::areaResized, this, &ProjectorViewWindow::scheduleRefresh);

  // Called on the worker's thread: the frame is taken on this one.
  m_worker = std::make_unique<view::RenderWorker>([this] {
    // The queued invocation moves the call onto the window's thread, where takeFrame() may touch
    // widgets.
    QMetaObject::invokeMethod(this, &ProjectorViewWindow::takeFrame, Qt::QueuedConnection);
  });
}

ProjectorViewWindow::~ProjectorViewWindow() {
  // The worker goes first: once it has stopped, nothing calls back into the window.
  m_worker.reset();
}

void ProjectorViewWindow::scheduleRefresh() {
  // Several calls within one handler collapse into a single queued refresh.
  if (m_refreshScheduled) {
    return;
  }
  m_refreshScheduled = true;
  QMetaObject::invokeMethod(this, &ProjectorViewWindow::refresh, Qt::QueuedConnection);
}

bool ProjectorViewWindow::settled() const {
  return !m_refreshScheduled && m_worker->idle();
}

void ProjectorViewWindow::refresh() {
  // The flag is cleared before the visibility check, so a hidden window can schedule again later;
  // showEvent() schedules a refresh when the window appears.
  m_refreshScheduled = false;
  if (!isVisible()) {
    return;
  }
  ++m_refreshCount;
  const QSize area = m_canvas->renderArea();
  // The request holds the box output snapshot, the chosen mode, the current channel, the canvas
  // area in device pixels, and the test card as the source picture.
  m_worker->request(
      {m_inputs.boxOutput.snapshot(),
       m_showWall->isChecked() ? view::ViewShows::Wall : view::ViewShows::CurrentChannel,
       m_inputs.currentChannel(), area.width(), area.height(), view::SourcePicture::TestCard});
}

void ProjectorViewWindow::takeFrame() {
  std::optional<view::ViewFrame> frame = m_worker->takeFrame();
  // When the worker has no frame to hand over, the canvas, the status line and m_framesShown are
  // all left unchanged.
  if (!frame) {
    return;
  }
  const QString status = describeFrame(*frame);
  m_status->setText(status);
  // The canvas only draws this message when the frame places no picture, so there it explains why
  // nothing is drawn.
  m_canvas->setMessage(status);
  m_canvas->showFrame(std::move(*frame));
  ++m_framesShown;
}

void ProjectorViewWindow::showHelp() {
  // WA_DeleteOnClose deletes the box once it is closed, and the QPointer then becomes null, so the
  // next call builds the box again; while it is still open, it is only raised.
  if (!m_help) {
    const QString text =
        QString::fromUtf8(view::viewHelpText().data(),
                          static_cast<qsizetype>(view::viewHelpText().size())) +
        tr("\nThe view is drawn again after each transfer the box applies and each command that "
           "changes what it shows, after a channel switch and a page change. \"Current "
           "channel\" shows the channel being adjusted; \"All channels (wall)\" shows every "
           "channel the box has side by side, the current one outlined in orange. \"Grid "
           "overlay\" draws the warp preview's points of the current channel over its picture: "
           "they lie where the card's grid lines cross. Where the view is smaller than the "
           "output, each of its pixels is the mean of the output pixels under it.");
    m_help = new QMessageBox(QMessageBox::Information, windowTitle(), text, QMessageBox::Ok, this);
    m_help->setObjectName(QStringLiteral("ProjectorViewHelp"));
    m_help->setWindowModality(Qt::NonModal);
    m_help->setAttribute(Qt::WA_DeleteOnClose);
  }
  m_help->show();
  m_help->raise();
}

void ProjectorViewWindow::open() {
  // Placement happens only on the first open; later opens leave the window where it was.
  if (!m_placed) {
    m_placed = true;
    // Below first: the view is wide, and a wide window fits best under the main window. It
    // leaves the warp preview room unless that is open already.
    const bool previewOpen =
        isOpenBesideMainWindow(m_mainWindow, QStringLiteral("WarpPreviewWindow"));
    // The edges are tried starting below the main window. Room for the warp preview is reserved
    // only while that preview is closed.
    placeBesideMainWindow(m_mainWindow, *this,
                          {kDefaultSize, kMinimumSize, false,
                           {Qt::BottomEdge, Qt::RightEdge, Qt::LeftEdge, Qt::TopEdge},
                           previewOpen ? QSize() : kSmallestPreviewBeside});
  }
  show();
  raise();
}

void ProjectorViewWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // refresh() does nothing while the window is hidden, so each show asks for a frame that reflects
  // the current state.
  scheduleRefresh();
}

void ProjectorViewWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  emit closed();
}

}  // namespace korvel2
