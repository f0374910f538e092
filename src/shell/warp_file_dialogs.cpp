/*
 * Runs each file prompt as one modal QFileDialog over the parent. Each public method passes an
 * accept mode and object name to ask. ask offers both file kinds and keeps the default suffix in
 * step with the chosen filter. It remembers the chosen file's folder in m_folder, so the next
 * dialog of any kind opens there.
 */
#include "warp_file_dialogs.h"

#include <QFileInfo>

namespace korvel2 {

QtWarpFileDialogs::QtWarpFileDialogs(QWidget& parent) : m_parent(parent) {}

QString QtWarpFileDialogs::SaveDialog1() {
  return ask(QFileDialog::AcceptSave, QStringLiteral("SaveDialog1"));
}

QString QtWarpFileDialogs::OpenDialog1() {
  return ask(QFileDialog::AcceptOpen, QStringLiteral("OpenDialog1"));
}

QString QtWarpFileDialogs::SaveJobDialog() {
  return ask(QFileDialog::AcceptSave, QStringLiteral("SaveJobDialog"), true);
}

QString QtWarpFileDialogs::ask(QFileDialog::AcceptMode mode, const QString& dialogName,
                               bool jobFirst) {
  // Both kinds of settings file; a name typed without an extension takes the chosen kind's.
  const QString warpFiles = QStringLiteral("Tavrix Warp File (*.twf)");
  const QString jobFiles = QStringLiteral("Korvel2 Job (*.k2job)");
  QFileDialog dialog(&m_parent, QString(), m_folder);
  dialog.setNameFilters({warpFiles, jobFiles});
  dialog.setObjectName(dialogName);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                     : QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QStringLiteral("twf"));
  // Only the job dialog preselects the job filter, so its suffix must switch with it; otherwise
  // the warp filter comes first and ".twf" applies.
  if (jobFirst) {
    dialog.selectNameFilter(jobFiles);
    dialog.setDefaultSuffix(QStringLiteral("k2job"));
  }
  // Follows filter changes made inside the dialog; the connection ends with the dialog that the
  // lambda refers to.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                   [&dialog, jobFiles](const QString& filter) {
                     dialog.setDefaultSuffix(filter == jobFiles ? QStringLiteral("k2job")
                                                                : QStringLiteral("twf"));
                   });
  // Cancelling, or accepting with no file, returns empty and leaves m_folder as it was.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return QString();
  }
  const QString file = dialog.selectedFiles().constFirst();
  m_folder = QFileInfo(file).absolutePath();
  return file;
}

}  // namespace korvel2
