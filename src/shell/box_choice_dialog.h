// Which box a window connects to when several are present: a list of their serial numbers
// (with the channel count of a box the window has had before), the first one chosen. It is
// window-modal and does not block: open() returns at once and boxChosen tells the choice; Cancel
// tells nothing, so nothing is connected.
#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <vector>

class QListWidget;

namespace korvel2 {

struct BoxChoice {
  QString serial;
  // The box's channels, when the window has been connected to it before.
  std::optional<int> channelCount;
};

class BoxChoiceDialog : public QDialog {
  Q_OBJECT

 public:
  // `boxes` in the order they are listed; the first one is chosen until the user picks another.
  BoxChoiceDialog(const std::vector<BoxChoice>& boxes, QWidget* parent);

  // The serial number of the box chosen in the list.
  QString chosenSerial() const;

 signals:
  // OK (or a double click on a box): connect to the box with `serial`.
  void boxChosen(const QString& serial);

 private:
  QListWidget* m_list = nullptr;
};

}  // namespace korvel2
