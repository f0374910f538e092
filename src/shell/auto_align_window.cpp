/*
 * Builds the Auto Align tool window beside the main window and serves as its view. request() turns
 * the controls into an AlignmentRequest, and the buttons are passed on as signals for the owner to
 * act on. The owner reports back through showSceneFile(), showPicture(), showRunning(),
 * showProgress(), showOutcome() and showApplied(). showRunning(true) clears progress, message and
 * report, so it wipes whatever was shown before it. showWallFields() keeps the corner fields and
 * the picture's dashed wall rectangle in step, whether the user types or clicks corners.
 */
#include "auto_align_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "alignment_picture.h"
#include "alignment_report.h"
#include "beside_main_window.h"

namespace korvel2 {

namespace {

constexpr QSize kDefaultSize{900, 600};
constexpr QSize kMinimumSize{600, 440};
constexpr int kControlColumnWidth = 320;
// The largest camera picture the corner fields take.
constexpr int kLargestCameraSide = 8192;

// The point lattices offered, the default first. 3x3 is a quick check of a set-up.
const char* const kPointChoices[] = {"9x9", "5x5", "17x17", "3x3"};

// Sets the range before the value, because QSpinBox's default range of 0..99 would otherwise clamp
// an initial value such as 1728.
QSpinBox* spinBox(QWidget* parent, const char* name, int minimum, int maximum, int value,
                  const QString& tip) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setRange(minimum, maximum);
  box->setValue(value);
  box->setToolTip(tip);
  return box;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, const QString& tip) {
  auto* made = new QPushButton(text, parent);
  made->setObjectName(QString::fromLatin1(name));
  made->setToolTip(tip);
  return made;
}

// m_chooseScene starts as this function. A cancelled dialog returns an empty path, which
// chooseScene() ignores.
QString chooseSceneWithDialog(QWidget& parent) {
  return QFileDialog::getOpenFileName(&parent, AutoAlignWindow::tr("Scene for the simulated camera"),
                                      QString(), AutoAlignWindow::tr("Scene (*.json);;All files (*)"));
}

}  // namespace

// Qt::Tool with the main window as parent keeps this window above the main window and deleted with
// it. The camera list is copied so camera() can map the combo box index back to a choice.
AutoAlignWindow::AutoAlignWindow(QWidget& mainWindow, const std::vector<CameraChoice>& cameras)
    : QWidget(&mainWindow, Qt::Tool),
      m_mainWindow(mainWindow),
      m_cameras(cameras),
      m_chooseScene(chooseSceneWithDialog) {
  setObjectName(QStringLiteral("AutoAlignWindow"));
  setWindowTitle(tr("Auto Align"));
  setMinimumSize(kMinimumSize);
  resize(kDefaultSize);
  buildControls(cameras);
}

AutoAlignWindow::~AutoAlignWindow() = default;

// Every control is created as a child of this window or one of its group boxes, so Qt deletes them
// with the window; the member pointers do not own them.
void AutoAlignWindow::buildControls(const std::vector<CameraChoice>& cameras) {
  // --- Camera
  auto* cameraBox = new QGroupBox(tr("Camera"), this);
  m_cameraList = new QComboBox(cameraBox);
  m_cameraList->setObjectName(QStringLiteral("CBCamera"));
  for (const CameraChoice& camera : cameras) {
    m_cameraList->addItem(camera.name);
  }
  m_cameraList->setToolTip(
      tr("The camera that looks at the wall: a V4L2 camera (taken at 1920 x 1080), or the "
         "simulated camera, which looks at the box's output through a scene file (Alt+M)"));
  auto* cameraLabel = new QLabel(tr("Ca&mera:"), cameraBox);
  cameraLabel->setBuddy(m_cameraList);
  m_sceneButton = button(cameraBox, "BtnScene", tr("&Scene…"),
                         tr("Chooses the scene file of the simulated camera (Alt+S)"));
  m_sceneName = new QLabel(tr("No scene chosen"), cameraBox);
  m_sceneName->setObjectName(QStringLiteral("STSceneFile"));
  m_sceneName->setToolTip(tr("The scene file the simulated camera looks through"));
  m_takePicture = button(cameraBox, "BtnTakePicture", tr("&Take picture"),
                         tr("Shows what the camera sees now; click the wall's four corners on "
                            "the picture to set the corner fields (Alt+T)"));
  auto* cameraLayout = new QGridLayout(cameraBox);
  cameraLayout->addWidget(cameraLabel, 0, 0);
  cameraLayout->addWidget(m_cameraList, 0, 1, 1, 2);
  cameraLayout->addWidget(m_sceneButton, 1, 0);
  cameraLayout->addWidget(m_sceneName, 1, 1, 1, 2);
  cameraLayout->addWidget(m_takePicture, 2, 0, 1, 3);

  // --- Layout
  auto* layoutBox = new QGroupBox(tr("Layout"), this);
  // The defaults describe two projectors side by side overlapping by 20 %; request() divides the
  // overlap by 100.
  m_columns = spinBox(layoutBox, "SBColumns", 1, 4, 2, tr("Projectors side by side (Alt+O)"));
  m_rows = spinBox(layoutBox, "SBRows", 1, 4, 1, tr("Projectors one above the other (Alt+W)"));
  m_overlap = spinBox(layoutBox, "SBOverlap", 0, 50, 20,
                      tr("How much neighbouring projectors overlap, in percent of a tile's "
                         "width or height; the overlap gets the edge blend (Alt+V)"));
  m_overlap->setSuffix(QStringLiteral(" %"));
  m_tiles = new QLineEdit(layoutBox);
  m_tiles->setObjectName(QStringLiteral("EdTiles"));
  m_tiles->setPlaceholderText(tr("row by row: 1,2,3,4"));
  m_tiles->setToolTip(tr("The channel of each tile, row by row from the top left, such as "
                         "\"2,1\"; empty: CH 1, CH 2, ... in order (Alt+I)"));
  m_points = new QComboBox(layoutBox);
  m_points->setObjectName(QStringLiteral("CBPoints"));
  // The first item added is the combo box's initial selection, so kPointChoices' order sets the
  // default lattice.
  for (const char* points : kPointChoices) {
    m_points->addItem(QString::fromLatin1(points));
  }
  m_points->setToolTip(tr("How many grid points of each channel the camera looks at: more "
                          "points follow a curved wall better and take longer (Alt+P)"));
  auto* layoutForm = new QFormLayout(layoutBox);
  layoutForm->addRow(tr("C&olumns:"), m_columns);
  layoutForm->addRow(tr("Ro&ws:"), m_rows);
  layoutForm->addRow(tr("O&verlap:"), m_overlap);
  layoutForm->addRow(tr("T&iles:"), m_tiles);
  layoutForm->addRow(tr("&Points:"), m_points);

  // --- Wall corners
  auto* wallBox = new QGroupBox(tr("Wall corners (camera pixels)"), this);
  const QString cornerTip =
      tr("%1 of the wall in the camera picture, in camera pixels; clicking four corners on the "
         "picture sets all four fields");
  // The defaults frame the middle 80 % of a 1920 x 1080 picture: 192 = 1920 × 0.1, 108 = 1080 ×
  // 0.1, 1728 = 1920 × 0.9, 972 = 1080 × 0.9.
  m_wallX0 = spinBox(wallBox, "EdWallX0", 0, kLargestCameraSide, 192, cornerTip.arg(tr("Left edge")));
  m_wallY0 = spinBox(wallBox, "EdWallY0", 0, kLargestCameraSide, 108, cornerTip.arg(tr("Top edge")));
  m_wallX1 = spinBox(wallBox, "EdWallX1", 0, kLargestCameraSide, 1728, cornerTip.arg(tr("Right edge")));
  m_wallY1 = spinBox(wallBox, "EdWallY1", 0, kLargestCameraSide, 972, cornerTip.arg(tr("Bottom edge")));
  auto* wallLayout = new QGridLayout(wallBox);
  wallLayout->addWidget(new QLabel(QStringLiteral("x0"), wallBox), 0, 0);
  wallLayout->addWidget(m_wallX0, 0, 1);
  wallLayout->addWidget(new QLabel(QStringLiteral("y0"), wallBox), 0, 2);
  wallLayout->addWidget(m_wallY0, 0, 3);
  wallLayout->addWidget(new QLabel(QStringLiteral("x1"), wallBox), 1, 0);
  wallLayout->addWidget(m_wallX1, 1, 1);
  wallLayout->addWidget(new QLabel(QStringLiteral("y1"), wallBox), 1, 2);
  wallLayout->addWidget(m_wallY1, 1, 3);

  // --- Run
  m_run = button(this, "BtnRunAlign", tr("&Run"),
                 tr("Shows cursors on the box, finds them with the camera and solves the "
                    "wall; the box gets back what it showed when the run ends (Alt+R)"));
  m_cancel = button(this, "BtnCancelAlign", tr("&Cancel"),
                    tr("Stops the run and gives the box back what it showed before (Alt+C)"));
  // showRunning() enables Cancel only while a run is going, and showOutcome() enables Apply only
  // for a solved outcome.
  m_cancel->setEnabled(false);
  m_apply = button(this, "BtnApplyAlign", tr("&Apply"),
                   tr("Loads the solved warp and blend into the window and sends them to the "
                      "box; Undo on each channel takes them back (Alt+A)"));
  m_apply->setEnabled(false);
  m_progress = new QProgressBar(this);
  m_progress->setObjectName(QStringLiteral("PBAlignProgress"));
  // The 0..1000 range matches alignmentProgressPermille().
  m_progress->setRange(0, 1000);
  m_progress->setValue(0);
  m_progress->setTextVisible(false);
  m_progress->setToolTip(tr("How far the run has come"));
  m_progressText = new QLabel(this);
  m_progressText->setObjectName(QStringLiteral("STAlignProgress"));
  m_progressText->setToolTip(tr("What the run is doing now"));
  m_message = new QLabel(this);
  m_message->setObjectName(QStringLiteral("STAlignMessage"));
  m_message->setWordWrap(true);
  m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_message->setToolTip(tr("A problem, or how the last run ended"));
  auto* runButtons = new QHBoxLayout;
  runButtons->addWidget(m_run);
  runButtons->addWidget(m_cancel);
  runButtons->addWidget(m_apply);

  // --- Picture and report
  m_picture = new AlignmentPicture(this);
  m_picture->setToolTip(
      tr("The camera's picture: green crosses where cursors were seen, red lines from where a "
         "point should be seen towards where it was seen, drawn ten times as long; click the "
         "wall's four corners to set the corner fields"));
  m_report = new QPlainTextEdit(this);
  m_report->setObjectName(QStringLiteral("AlignmentReport"));
  m_report->setReadOnly(true);
  // Keeps at most 2000 paragraphs, dropping the oldest from the top.
  m_report->setMaximumBlockCount(2000);
  m_report->setToolTip(tr("Residuals per channel, the points the camera missed and the "
                          "solution's notes"));

  // The controls keep one width, so long progress lines wrap instead of moving the picture.
  auto* controlColumn = new QWidget(this);
  controlColumn->setFixedWidth(kControlColumnWidth);
  m_progressText->setWordWrap(true);
  auto* controls = new QVBoxLayout(controlColumn);
  controls->setContentsMargins(0, 0, 0, 0);
  controls->addWidget(cameraBox);
  controls->addWidget(layoutBox);
  controls->addWidget(wallBox);
  controls->addLayout(runButtons);
  controls->addWidget(m_progress);
  controls->addWidget(m_progressText);
  controls->addWidget(m_message);
  controls->addStretch();
  auto* results = new QVBoxLayout;
  results->addWidget(m_picture, 3);
  results->addWidget(m_report, 1);
  auto* whole = new QHBoxLayout(this);
  whole->setContentsMargins(6, 6, 6, 6);
  whole->addWidget(controlColumn, 0);
  whole->addLayout(results, 1);

  // These are disabled during a run. Cancel is not among them because it is the one control a run
  // needs.
  m_heldWhileRunning = {cameraBox, layoutBox, wallBox, m_run, m_apply};

  // The scene controls follow the camera choice before cameraChanged() is emitted, so a receiver
  // sees the window already updated.
  connect(m_cameraList, &QComboBox::currentIndexChanged, this, [this] {
    showCameraChoice();
    emit cameraChanged();
  });
  connect(m_sceneButton, &QPushButton::clicked, this, &AutoAlignWindow::chooseScene);
  connect(m_takePicture, &QPushButton::clicked, this, &AutoAlignWindow::takePictureRequested);
  connect(m_run, &QPushButton::clicked, this, &AutoAlignWindow::runRequested);
  connect(m_cancel, &QPushButton::clicked, this, &AutoAlignWindow::cancelRequested);
  connect(m_apply, &QPushButton::clicked, this, &AutoAlignWindow::applyRequested);
  // A picked wall only fills the corner fields.
  connect(m_picture, &AlignmentPicture::wallPicked, this, &AutoAlignWindow::wallPicked);
  // Editing any corner redraws the wall rectangle on the picture.
  for (QSpinBox* corner : {m_wallX0, m_wallY0, m_wallX1, m_wallY1}) {
    connect(corner, &QSpinBox::valueChanged, this, &AutoAlignWindow::showWallFields);
  }
  // The combo box's first item and the corner defaults were set before these connections existed,
  // so the scene controls and the drawn wall are brought in line here.
  showCameraChoice();
  showWallFields();
}

void AutoAlignWindow::open() {
  // Places the window on its first opening only; later openings leave it wherever the user moved
  // or resized it.
  if (!m_placed) {
    m_placed = true;
    // Right of the main window first: the window is taller than it is wide for a picture.
    placeBesideMainWindow(m_mainWindow, *this,
                          {kDefaultSize, kMinimumSize, false,
                           {Qt::RightEdge, Qt::BottomEdge, Qt::LeftEdge, Qt::TopEdge}, QSize()});
  }
  show();
  raise();
  activateWindow();
}

// An index out of range, such as -1 for an empty list, gives a default CameraChoice, whose empty
// path reads as the simulated camera.
CameraChoice AutoAlignWindow::camera() const {
  const int index = m_cameraList->currentIndex();
  if (index < 0 || index >= static_cast<int>(m_cameras.size())) {
    return {};
  }
  return m_cameras[static_cast<std::size_t>(index)];
}

warp::WarpResult<AlignmentRequest> AutoAlignWindow::request() const {
  AlignmentRequest request;
  align::WallLayout& layout = request.layout;
  // The corners go in as typed, in x0, y0, x1, y1 order; nothing here orders or compares them.
  layout.wall = {static_cast<double>(m_wallX0->value()), static_cast<double>(m_wallY0->value()),
                 static_cast<double>(m_wallX1->value()), static_cast<double>(m_wallY1->value())};
  layout.columns = m_columns->value();
  layout.rows = m_rows->value();
  layout.overlap = m_overlap->value() / 100.0;
  const QString tiles = m_tiles->text().trimmed();
  if (tiles.isEmpty()) {
    // An empty Tiles field means the default channel order for this grid size.
    layout.tileChannels = align::defaultTileChannels(layout.columns, layout.rows);
  } else {
    auto parsed = align::parseTileChannels(tiles.toStdString());
    if (!parsed) {
      return warp::WarpStatus::failure("Tiles: " + parsed.message());
    }
    layout.tileChannels = parsed.value();
  }
  // The check runs after tileChannels is filled in, so it sees the finished layout. Its message is
  // passed on without a field prefix, unlike the Tiles and Points failures.
  if (const warp::WarpStatus checked = align::checkWallLayout(layout); !checked) {
    return warp::WarpStatus::failure(checked.message());
  }
  auto points = alignment::parsePointLattice(m_points->currentText().toStdString());
  if (!points) {
    return warp::WarpStatus::failure("Points: " + points.message());
  }
  request.points = points.value();
  return request;
}

void AutoAlignWindow::chooseScene() {
  const QString path = m_chooseScene(*this);
  if (!path.isEmpty()) {
    emit sceneChosen(path);
  }
}

// Only the file name is shown, with the full path in the tool tip; the path itself is kept in
// m_sceneFile.
void AutoAlignWindow::showSceneFile(const QString& path) {
  m_sceneFile = path;
  m_sceneName->setText(QFileInfo(path).fileName());
  m_sceneName->setToolTip(path);
}

void AutoAlignWindow::showMessage(const QString& text) {
  m_message->setText(text);
}

QString AutoAlignWindow::message() const {
  return m_message->text();
}

QString AutoAlignWindow::report() const {
  return m_report->toPlainText();
}

// setPicture() drops the sightings, residuals and clicks; the wall rectangle is set again from the
// corner fields.
void AutoAlignWindow::showPicture(QImage picture) {
  m_picture->setPicture(std::move(picture));
  showWallFields();
}

// Running: holds the settings, enables only Cancel, and clears the last run's progress, message
// and report. Not running: re-enables every held widget, Apply included, and disables Cancel.
// Apply therefore ends up as showOutcome() sets it only when showOutcome() is called after this.
void AutoAlignWindow::showRunning(bool running) {
  for (QWidget* held : m_heldWhileRunning) {
    held->setEnabled(!running);
  }
  m_cancel->setEnabled(running);
  if (running) {
    m_apply->setEnabled(false);
    m_progress->setValue(0);
    m_progressText->clear();
    m_message->clear();
    m_report->clear();
    // Focus moves to Cancel because the focused control may just have been disabled.
    m_cancel->setFocus();
  }
}

void AutoAlignWindow::showProgress(const alignment::AlignmentProgress& progress) {
  // Always uses the checked run's shares, so capturing fills 50..500 of the bar.
  m_progress->setValue(alignmentProgressPermille(progress, true));
  m_progressText->setText(QString::fromStdString(progress.describe()));
}

void AutoAlignWindow::showOutcome(const alignment::AlignmentOutcome& outcome) {
  // A capture without an overview picture keeps the previous picture but drops its marks.
  if (outcome.capture.overview) {
    m_picture->setPicture(greyPicture(*outcome.capture.overview));
  } else {
    m_picture->clearMarks();
  }
  std::vector<QPointF> sightings;
  for (const align::CursorSighting& sighting : outcome.capture.sightings) {
    sightings.emplace_back(sighting.camera.x(), sighting.camera.y());
  }
  m_picture->setSightings(std::move(sightings));
  std::vector<QLineF> residuals;
  if (outcome.verification) {
    for (const align::PointResidual& point : outcome.verification->points) {
      // Each line runs from the expected camera point to the seen one, the end AlignmentPicture
      // magnifies from.
      residuals.emplace_back(point.expectedCamera.x(), point.expectedCamera.y(),
                             point.seenCamera.x(), point.seenCamera.y());
    }
  }
  m_picture->setResiduals(std::move(residuals));
  showWallFields();
  // The bar fills when the run was solved, failed with a problem, or saw at least one cursor.
  // Otherwise, as for a run stopped before any sighting with no problem set, the bar keeps its
  // last value.
  if (outcome.solved() || !outcome.problem.empty() || !outcome.capture.sightings.empty()) {
    m_progress->setValue(m_progress->maximum());
  }
  m_progressText->clear();
  m_message->setText(alignmentOutcomeSentence(outcome));
  m_report->setPlainText(alignmentReport(outcome));
  m_apply->setEnabled(outcome.solved());
}

void AutoAlignWindow::showApplied() {
  m_apply->setEnabled(false);
  m_message->setText(tr("Applied: the solution is loaded into the window and sent to the box. "
                        "Undo on a channel takes it back."));
}

void AutoAlignWindow::closeEvent(QCloseEvent* event) {
  // Cancel is enabled only during a run, so closing the window mid-run asks for the run to be
  // cancelled.
  if (m_cancel->isEnabled()) {
    emit cancelRequested();
  }
  QWidget::closeEvent(event);
}

void AutoAlignWindow::wallPicked(QRectF wall) {
  // Blocking signals keeps the four setValue() calls from each redrawing the wall with a
  // half-updated rectangle; the single showWallFields() below draws the final one.
  for (QSpinBox* corner : {m_wallX0, m_wallY0, m_wallX1, m_wallY1}) {
    corner->blockSignals(true);
  }
  // Rounds to whole camera pixels: a click at 191.6 becomes 192.
  m_wallX0->setValue(static_cast<int>(std::lround(wall.left())));
  m_wallY0->setValue(static_cast<int>(std::lround(wall.top())));
  m_wallX1->setValue(static_cast<int>(std::lround(wall.right())));
  m_wallY1->setValue(static_cast<int>(std::lround(wall.bottom())));
  for (QSpinBox* corner : {m_wallX0, m_wallY0, m_wallX1, m_wallY1}) {
    corner->blockSignals(false);
  }
  showWallFields();
}

void AutoAlignWindow::showWallFields() {
  // The corner fields and the picture both call this whenever they change, which keeps the dashed
  // rectangle in step with the fields.
  m_picture->setWall(QRectF(QPointF(m_wallX0->value(), m_wallY0->value()),
                            QPointF(m_wallX1->value(), m_wallY1->value())));
}

void AutoAlignWindow::showCameraChoice() {
  // Only the simulated camera uses a scene, so the scene controls are disabled for a real camera.
  const bool simulated = camera().simulated();
  m_sceneButton->setEnabled(simulated);
  m_sceneName->setEnabled(simulated);
}

}  // namespace korvel2
