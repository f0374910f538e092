// The warp settings files of the frame: Save Setting writes the warp of all four channels to a
// file, Load Setting reads one back and streams each present channel's tables to the box.
#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "feature_controller.h"

class QPushButton;
class QWidget;

namespace korvel2::warp {
struct WarpFileContents;
class WarpStatus;
}

namespace korvel2 {

class WarpFileDialogs;

class SettingsFileController : public FeatureController {
  Q_OBJECT

 public:
  // `saveSetting` and `loadSetting` are the frame's buttons TntButton1 and TntButton2.
  SettingsFileController(WindowContext& context, QPushButton& saveSetting, QPushButton& loadSetting,
                         QObject* parent);
  ~SettingsFileController() override;

  // Save Setting: asks for a file and writes the four channels' warp to it, replacing it
  // whole. Nothing is sent.
  void TntButton1Click();
  // Load Setting: asks for a file and checks all of it; a valid file then lays out each channel
  // the box has, streams its tables and waits for the box before the next one; the other
  // channels only take the stored values. Ends on the channel that was current, shown again.
  // While it runs, the user's input is held off and a progress window counts the channels.
  void TntButton2Click();

  // Whether a load is running.
  bool loading() const { return m_loading; }
  // Replaces the file dialogs (tests answer them without a modal dialog).
  void setDialogs(std::unique_ptr<WarpFileDialogs> dialogs);

 private:
  enum class FitToBox { Scale, AsItIs };
  // For a file made at another output size than a channel the box has: asks whether to scale
  // it to the box's output (the default) or apply it as it is; empty when cancelled. Asks
  // nothing (AsItIs) when every size matches.
  std::optional<FitToBox> askFitToBox(const warp::WarpFileContents& contents);
  // Each present channel made at another size than the box's, scaled to the box's size.
  warp::WarpFileContents scaledToBox(const warp::WarpFileContents& contents) const;
  // Checks the contents against the channels the box has, then streams them channel by channel.
  void load(const QString& fileName, const warp::WarpFileContents& contents);
  // Once the link has sent every channel of a load: closes the progress and says what went wrong.
  void finishLoad(const QString& fileName, const warp::WarpStatus& loaded,
                  const std::vector<int>& present, const std::vector<int>& queued,
                  const std::vector<std::pair<int, QString>>& unanswered, bool connected);
  // "Load Setting: FILE / the problem / Nothing was changed."
  void refuse(const QString& fileName, const warp::WarpStatus& problem);

  QWidget& m_window;
  std::unique_ptr<WarpFileDialogs> m_dialogs;
  bool m_loading = false;
};

}  // namespace korvel2
