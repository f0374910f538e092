// The Auto Align window: a tool window beside the main window where the user picks a camera,
// describes the wall (tiles, overlap, the wall's corners in the camera picture), runs a camera
// alignment and looks at what it found before applying it.
//
// The window shows and collects; the AutoAlignController runs the camera and the alignment. It
// asks for them with the signals below and tells the window what happened with the show...()
// calls. Every control has a keyboard mnemonic and a tooltip.
#pragma once

#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "align/wall_layout.h"
#include "alignment_cameras.h"
#include "alignment/alignment_run.h"
#include "alignment/point_lattice.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace korvel2 {

class AlignmentPicture;

// What a run is asked to do, as the window's fields say.
struct AlignmentRequest {
  align::WallLayout layout;
  alignment::PointLattice points;
};

class AutoAlignWindow : public QWidget {
  Q_OBJECT

 public:
  // A tool window of `mainWindow`, so it stays in front of it.
  AutoAlignWindow(QWidget& mainWindow, const std::vector<CameraChoice>& cameras);
  ~AutoAlignWindow() override;

  // Shows the window; the first time beside the main window, where the screen has room.
  void open();

  // --- What the user chose -----------------------------------------------------------------
  CameraChoice camera() const;
  // The scene file of the simulated camera, once one was read.
  QString sceneFile() const { return m_sceneFile; }
  // The layout and lattice of the fields, or a message naming the field at fault.
  warp::WarpResult<AlignmentRequest> request() const;

  // How Scene... asks for a file: Qt's file dialog in the program; tests answer themselves.
  void setSceneChooser(std::function<QString(QWidget&)> chooser) {
    m_chooseScene = std::move(chooser);
  }

  // --- What the controller tells it ---------------------------------------------------------
  // The scene file in use now (its name is shown).
  void showSceneFile(const QString& path);
  // One line under the controls: a problem or what happened last.
  void showMessage(const QString& text);
  void showPicture(QImage picture);
  // Running: Run, Take picture and the fields are held; Cancel is offered.
  void showRunning(bool running);
  void showProgress(const alignment::AlignmentProgress& progress);
  // The end of a run: the overview with the sightings and residuals, the report (missed points,
  // residuals per channel, the solution's notes) and Apply when it was solved.
  void showOutcome(const alignment::AlignmentOutcome& outcome);
  void showApplied();

  // --- For the window's tests ---------------------------------------------------------------
  AlignmentPicture& picture() const { return *m_picture; }
  QString message() const;
  QString report() const;

 signals:
  // The user picked another camera in the list.
  void cameraChanged();
  // Scene... chose `path`: the controller reads it and answers with showSceneFile or a message.
  void sceneChosen(const QString& path);
  void takePictureRequested();
  void runRequested();
  void cancelRequested();
  void applyRequested();

 protected:
  // Closing the window during a run cancels it: the main window is held until the run ends,
  // and without this window the user could not end it.
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildControls(const std::vector<CameraChoice>& cameras);
  void chooseScene();
  void wallPicked(QRectF wall);
  // The wall's rectangle drawn over the picture, from the corner fields.
  void showWallFields();
  // Scene... is offered only for the simulated camera.
  void showCameraChoice();

  QWidget& m_mainWindow;
  bool m_placed = false;
  std::vector<CameraChoice> m_cameras;
  QString m_sceneFile;
  std::function<QString(QWidget&)> m_chooseScene;

  QComboBox* m_cameraList = nullptr;
  QPushButton* m_sceneButton = nullptr;
  QLabel* m_sceneName = nullptr;
  QSpinBox* m_columns = nullptr;
  QSpinBox* m_rows = nullptr;
  QSpinBox* m_overlap = nullptr;
  QLineEdit* m_tiles = nullptr;
  QComboBox* m_points = nullptr;
  QSpinBox* m_wallX0 = nullptr;
  QSpinBox* m_wallY0 = nullptr;
  QSpinBox* m_wallX1 = nullptr;
  QSpinBox* m_wallY1 = nullptr;
  QPushButton* m_takePicture = nullptr;
  QPushButton* m_run = nullptr;
  QPushButton* m_cancel = nullptr;
  QPushButton* m_apply = nullptr;
  QProgressBar* m_progress = nullptr;
  QLabel* m_progressText = nullptr;
  QLabel* m_message = nullptr;
  AlignmentPicture* m_picture = nullptr;
  QPlainTextEdit* m_report = nullptr;
  QList<QWidget*> m_heldWhileRunning;
};

}  // namespace korvel2
