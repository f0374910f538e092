#include "warp_file_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>

namespace korvel2 {

namespace {

const QString kFilter = QStringLiteral("Tavrix Warp File (*.twf)");
const QString kDefaultSuffix = QStringLiteral("twf");

QString askForFile(QWidget& parent, const QString& folder, QFileDialog::AcceptMode mode,
                   const QString& objectName) {
  QFileDialog dialog(&parent, QString(), folder, kFilter);
  dialog.setObjectName(objectName);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                     : QFileDialog::AnyFile);
  dialog.setDefaultSuffix(kDefaultSuffix);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return QString();
  }
  return dialog.selectedFiles().constFirst();
}

}  // namespace

QtWarpFileDialogs::QtWarpFileDialogs(QWidget& parent) : m_parent(parent) {}

QString QtWarpFileDialogs::SaveDialog1() {
  const QString file =
      askForFile(m_parent, m_folder, QFileDialog::AcceptSave, QStringLiteral("SaveDialog1"));
  if (!file.isEmpty()) {
    m_folder = QFileInfo(file).absolutePath();
  }
  return file;
}

QString QtWarpFileDialogs::OpenDialog1() {
  const QString file =
      askForFile(m_parent, m_folder, QFileDialog::AcceptOpen, QStringLiteral("OpenDialog1"));
  if (!file.isEmpty()) {
    m_folder = QFileInfo(file).absolutePath();
  }
  return file;
}

}  // namespace korvel2
