/*
 * Lists the boxes, each labelled with its serial and, when known, its channel count. OK or a
 * double click turns the current item into boxChosen with its serial.
 */
#include "box_choice_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvel2 {

BoxChoiceDialog::BoxChoiceDialog(const std::vector<BoxChoice>& boxes, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("BoxChoiceDialog"));
  setWindowTitle(tr("Choose a Box"));
  setWindowModality(Qt::WindowModal);
  // Asked once: whatever the answer, the dialog goes when it is finished (done() only hides).
  connect(this, &QDialog::finished, this, &QObject::deleteLater);

  auto* layout = new QVBoxLayout(this);
  auto* question = new QLabel(
      tr("%n boxes are connected. Which one should this window use?", nullptr,
         static_cast<int>(boxes.size())),
      this);
  question->setWordWrap(true);
  layout->addWidget(question);

  m_list = new QListWidget(this);
  m_list->setObjectName(QStringLiteral("BoxList"));
  // Each item keeps the bare serial under Qt::UserRole, so the choice does not depend on the shown
  // text with its added channel count.
  for (const BoxChoice& box : boxes) {
    const QString text = box.channelCount
                             ? tr("%1 (%n channels)", nullptr, *box.channelCount).arg(box.serial)
                             : box.serial;
    auto* item = new QListWidgetItem(text, m_list);
    item->setData(Qt::UserRole, box.serial);
  }
  // With an empty `boxes` no row becomes current, so chosenSerial is empty and accepting emits
  // nothing.
  m_list->setCurrentRow(0);
  question->setBuddy(m_list);
  layout->addWidget(m_list);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(tr("Connect"));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  // Tied to accepted only, so Cancel, Escape or closing the dialog emits nothing.
  connect(this, &QDialog::accepted, this, [this] {
    if (const QString serial = chosenSerial(); !serial.isEmpty()) {
      emit boxChosen(serial);
    }
  });
}

QString BoxChoiceDialog::chosenSerial() const {
  const QListWidgetItem* item = m_list->currentItem();
  return item ? item->data(Qt::UserRole).toString() : QString();
}

}  // namespace korvel2
