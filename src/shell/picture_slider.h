// Sliders that each edit one per-channel picture value (edge blend, blend gamma and black level,
// colour, video wall). A row names its slider, its value text, its handlers as the rest of the
// program knows them and how its text shows the value; which picture parameter it edits, the
// command that parameter goes out as, its range, its default and its place in a reset all come
// from the picture-parameter table. The table gives every row the same behaviour:
//
// - change handler: on any change of the position, the value is stored into the current
//   channel and shown in the row's value text; nothing is sent. A zoom that changes resets the
//   pan it limits to 0 and lets that pan's bar reach the new zoom only;
// - scroll handler: when the user ends a scroll gesture on the slider (PictureScrollBar), the
//   current channel's stored value is sent once. The program's own changes (channel update,
//   resets) end no gesture and send nothing.
#pragma once

#include <QObject>
#include <cstdint>
#include <vector>

#include "adjust/channel_picture.h"
#include "adjust/picture_parameters.h"
#include "value_texts.h"
#include "window_context.h"

class QLabel;

namespace korvel2 {

class PictureScrollBar;

using PictureValue = adjust::PictureField;

struct PictureSlider {
  // Throws std::logic_error when `value` is not a picture parameter of the table.
  PictureSlider(const char* changeHandler, const char* scrollHandler, PictureScrollBar* slider,
                QLabel* valueText, PictureValue value, SliderText text);

  // The change handler of the slider (e.g. "SBEdgeLeftChange").
  const char* changeHandler;
  // The scroll handler of the slider (e.g. "SBEdgeLeftScroll"): it sends the stored value.
  const char* scrollHandler;
  PictureScrollBar* slider;
  QLabel* valueText;
  SliderText text;
  // The parameter's row of the picture-parameter table.
  adjust::PictureParameter parameter;
};

// When a reset moves its sliders: all of them before the first command, with each command, or
// all of them after the last one.
enum class ResetShows { First, EachStep, AtEnd };

class PictureSliderTable {
 public:
  // Connects every row's change and scroll handlers; `owner` is the controller the connections
  // belong to. Each slider's range becomes its parameter's (a pan's reaches the current
  // channel's zoom only). The rows are kept in this order, which is the order showChannel() sets
  // them in.
  PictureSliderTable(WindowContext& context, QObject& owner, std::vector<PictureSlider> rows);

  // Moves every slider to the current channel's value. A slider that moves runs its change
  // handler, exactly as a user's move would; the text is written either way, from the value the
  // channel holds afterwards (a width of 0 shows "0" at the lowest notch). A pan's bar is first
  // fitted to the channel's zoom, so the channel's own pan shows unchanged; nothing is stored
  // or sent by the fitting.
  void showChannel() const;

  // Puts the current channel's parameters of `group` back to their defaults and sends them, in
  // the table's order with the table's gaps after each, moving the sliders when `shows` says.
  // The commands queue on the link as one run, so nothing the user does meanwhile goes out
  // halfway through it.
  void reset(adjust::ResetGroup group, ResetShows shows) const;

  const std::vector<PictureSlider>& rows() const { return m_rows; }

 private:
  const PictureSlider& rowOf(PictureValue value) const;
  // The row of the pan that `zoom`'s row limits; null for any other row.
  const PictureSlider* panLimitedBy(const PictureSlider& zoom) const;
  // The change handler of every row.
  void change(const PictureSlider& row, int position) const;
  // The scroll handler of every row, at the end of a gesture.
  void scrollEnded(const PictureSlider& row) const;
  // The slider's range as the current channel allows it, without running its change handler.
  void fitRange(const PictureSlider& row) const;
  // The slider and the text show the current channel's value of the row.
  void show(const PictureSlider& row) const;

  WindowContext& m_context;
  std::vector<PictureSlider> m_rows;
};

}  // namespace korvel2
