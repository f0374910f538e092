// Where the settings-file buttons ask the user for a file: SaveDialog1 for Save Setting,
// OpenDialog1 for Load Setting. The window uses Qt's file dialogs; tests put in their own
// answers, so no modal dialog stands in their way.
#pragma once

#include <QFileDialog>
#include <QString>

namespace korvel2 {

class WarpFileDialogs {
 public:
  virtual ~WarpFileDialogs() = default;

  // The file to save the settings to; empty when the user cancelled.
  virtual QString SaveDialog1() = 0;
  // The file to load the settings from; empty when the user cancelled.
  virtual QString OpenDialog1() = 0;
  // The job file to save the whole adjustment to (before the window lets go of unsaved work);
  // empty when the user cancelled.
  virtual QString SaveJobDialog() { return SaveDialog1(); }
};

// Qt's file dialogs over `parent`, offering warp settings files ("*.twf") and jobs ("*.k2job");
// a name typed without an extension gets the chosen kind's (".twf" at first). Saving over an
// existing file asks first.
class QtWarpFileDialogs final : public WarpFileDialogs {
 public:
  explicit QtWarpFileDialogs(QWidget& parent);

  QString SaveDialog1() override;
  QString OpenDialog1() override;
  QString SaveJobDialog() override;

 private:
  QString ask(QFileDialog::AcceptMode mode, const QString& dialogName, bool jobFirst = false);

  QWidget& m_parent;
  // The folder of the last file chosen, where the next dialog opens.
  QString m_folder;
};

}  // namespace korvel2
