// Puts a job into the window and sends it to the box: what Load Setting does with a ".k2job"
// file, and what restoring the box's last session does on Connect.
//
// The job is checked and taken into the window's models whole (or refused with a message
// naming the field, and nothing changes); the controls show the current channel; when a box is
// connected the job upload sends every job channel the box has, with a progress dialog
// (channel n of m, step k of K) that can cancel it, and a closing summary that says what reached
// the box and what did not. One load at a time.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <string_view>

#include "job/job.h"
#include "warp/channel_snapshot.h"
#include "window_context.h"

#include <QProgressDialog>

namespace korvel2::job {
class JobUpload;
struct UploadSummary;
}  // namespace korvel2::job

namespace korvel2 {

class JobLoader : public QObject {
  Q_OBJECT

 public:
  JobLoader(WindowContext& context, QWidget& window, QObject* parent = nullptr);
  ~JobLoader() override;

  // Loads `job`; `origin` names where it came from in every message ("job.k2job", "the box's
  // last session"). Each channel it changes gets one undo step that puts back its warp, picture
  // values and uniformity nodes. False, with the reason shown and nothing changed, when the job
  // cannot be loaded or another load is still running.
  bool load(const job::Job& job, const QString& origin);

  // The window's whole state as a job (every laid-out channel), for Save Setting and the
  // session.
  job::Job currentJob() const;

  // The laid-out channels that hold adjustments (not at their defaults), as a job; empty when
  // every channel is at its defaults.
  std::optional<job::Job> adjustedWork() const;

  // --- Changes in no job file --------------------------------------------------------------
  // What the window holds now is in a job file (it was just saved, loaded or restored).
  void markInJobFile();
  // Whether the window holds adjustments that no job file holds: edits since the last job file,
  // where a channel still at its defaults counts as holding nothing.
  bool hasChangesInNoJobFile() const;

  bool running() const { return m_upload != nullptr; }
  // Stops the running upload after the step the box is working on.
  void cancel();
  // The window forwards the link's time-outs here.
  void exchangeTimedOut(std::string_view exchange);

  // The progress dialog while an upload runs (tests look at it).
  QProgressDialog* progressDialog() const { return m_progress; }

 signals:
  // The load is over: everything the job holds for the box's channels reached it (or no box
  // was connected and the window holds it), or not.
  void finished(bool complete);

 private:
  void uploadFinished(const job::UploadSummary& summary);

  // A channel's whole state (warp, picture values, uniformity nodes), as its undo step keeps it.
  warp::ChannelSnapshot snapshotOf(int channel) const;

  WindowContext& m_context;
  QWidget& m_window;
  // The adjustments of the last job file, channels at their defaults left out.
  job::Job m_inJobFile;
  std::unique_ptr<job::JobUpload> m_upload;
  QPointer<QProgressDialog> m_progress;
  QString m_origin;
};

}  // namespace korvel2
