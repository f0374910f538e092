// Sliders that each edit one per-channel picture value (edge blend, blend gamma and black level,
// colour, video wall). A row names its slider's handlers as the rest of the program knows them
// and says what its scroll handler sends; the table gives every row the same behaviour:
//
// - change handler: on any change of the position, the value is stored into the current
//   channel and shown in the row's value text; nothing is sent;
// - scroll handler: when the user ends a scroll gesture on the slider (PictureScrollBar), the
//   current channel's stored value is sent once. The program's own changes (channel update,
//   resets) end no gesture and send nothing.
#pragma once

#include <QObject>
#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "adjust/channel_picture.h"
#include "value_texts.h"
#include "window_context.h"

class QLabel;

namespace korvel2 {

class PictureScrollBar;

// How a slider position becomes the stored value.
enum class SliderStore {
  Position,   // the position itself
  EdgeWidth,  // a blend width: the lowest notch (49) means no blend and stores 0
};

using PictureValue = std::int32_t adjust::ChannelPicture::*;

struct PictureSlider {
  PictureSlider(const char* changeHandler, const char* scrollHandler, PictureScrollBar* slider,
                QLabel* valueText, PictureValue value, SliderText text,
                std::function<void(std::int32_t)> send, SliderStore store = SliderStore::Position,
                std::function<void(int)> afterChange = nullptr)
      : changeHandler(changeHandler),
        scrollHandler(scrollHandler),
        slider(slider),
        valueText(valueText),
        value(value),
        text(text),
        send(std::move(send)),
        store(store),
        afterChange(std::move(afterChange)) {}

  // The change handler of the slider (e.g. "SBEdgeLeftChange").
  const char* changeHandler;
  // The scroll handler of the slider (e.g. "SBEdgeLeftScroll"): it runs `send`.
  const char* scrollHandler;
  PictureScrollBar* slider;
  QLabel* valueText;
  PictureValue value;
  SliderText text;
  // Sends a stored value of this row to the box for the current channel (e.g. SetEdgeBlend for
  // the left side).
  std::function<void(std::int32_t)> send;
  SliderStore store;
  // What the change handler does after storing and showing, if anything (a new zoom resets the
  // pan of its direction). Gets the new position.
  std::function<void(int)> afterChange;
};

// One command of a reset: the value goes back to `resetTo` and is sent; then the reset pauses
// for `pauseAfter` (none for the last command, or where two commands follow at once).
struct ResetStep {
  PictureValue value;
  std::int32_t resetTo;
  std::chrono::milliseconds pauseAfter{0};
};

// When a reset moves its sliders: with each command, or all of them after the last one.
enum class ResetShows { EachStep, AtEnd };

class PictureSliderTable {
 public:
  // Connects every row's change and scroll handlers; `owner` is the controller the connections
  // belong to. The rows are kept in this order, which is the order showChannel() sets them in.
  PictureSliderTable(WindowContext& context, QObject& owner, std::vector<PictureSlider> rows);

  // Moves every slider to the current channel's value. A slider that moves runs its change
  // handler, exactly as a user's move would; the text is written either way, from the value the
  // channel holds afterwards (a width of 0 shows "0" at the lowest notch).
  void showChannel() const;

  // Stores `stored` as the current channel's `value` and shows it on the row's slider and
  // text, as the resets do. Sends nothing.
  void setStored(PictureValue value, std::int32_t stored) const;

  // Runs the commands of a reset of the current channel in order, with their pauses, and moves
  // the sliders when `shows` says. The user's input is held off from the first command to the
  // last, so no second action (another reset, a channel switch, a disconnect) starts halfway.
  void reset(std::initializer_list<ResetStep> steps, ResetShows shows) const;

  const std::vector<PictureSlider>& rows() const { return m_rows; }

 private:
  const PictureSlider& rowOf(PictureValue value) const;
  // The change handler of every row.
  void change(const PictureSlider& row, int position) const;
  // The scroll handler of every row, at the end of a gesture.
  void scrollEnded(const PictureSlider& row) const;
  // The slider and the text show the current channel's value of the row.
  void show(const PictureSlider& row) const;

  WindowContext& m_context;
  std::vector<PictureSlider> m_rows;
};

}  // namespace korvel2
