// Sliders that each edit one per-channel picture value (edge blend, blend gamma and black level,
// colour, video wall). A row names its slider's handlers as the rest of the program knows them;
// the table gives every row the same behaviour: on any change of the position, the value is
// stored into the current channel and shown in the row's value text; nothing is sent.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "adjust/channel_picture.h"
#include "value_texts.h"
#include "window_context.h"

class QAbstractSlider;
class QLabel;

namespace korvel2 {

// How a slider position becomes the stored value.
enum class SliderStore {
  Position,   // the position itself
  EdgeWidth,  // a blend width: the lowest notch (49) means no blend and stores 0
};

struct PictureSlider {
  PictureSlider(const char* changeHandler, QAbstractSlider* slider, QLabel* valueText,
                std::int32_t adjust::ChannelPicture::*value, SliderText text,
                SliderStore store = SliderStore::Position,
                std::function<void(int)> afterChange = nullptr)
      : changeHandler(changeHandler),
        slider(slider),
        valueText(valueText),
        value(value),
        text(text),
        store(store),
        afterChange(std::move(afterChange)) {}

  // The change handler of the slider (e.g. "SBEdgeLeftChange").
  const char* changeHandler;
  QAbstractSlider* slider;
  QLabel* valueText;
  std::int32_t adjust::ChannelPicture::*value;
  SliderText text;
  SliderStore store;
  // What the change handler does after storing and showing, if anything (a new zoom resets the
  // pan of its direction). Gets the new position.
  std::function<void(int)> afterChange;
};

class PictureSliderTable {
 public:
  // Connects every row's change handler; `owner` is the controller the connections belong to.
  // The rows are kept in this order, which is the order showChannel() sets them in.
  PictureSliderTable(WindowContext& context, QObject& owner, std::vector<PictureSlider> rows);

  // Moves every slider to the current channel's value. A slider that moves runs its change
  // handler, exactly as a user's move would; the text is written either way, from the value the
  // channel holds afterwards (a width of 0 shows "0" at the lowest notch).
  void showChannel() const;

  const std::vector<PictureSlider>& rows() const { return m_rows; }

 private:
  // The change handler of every row.
  void change(const PictureSlider& row, int position) const;

  WindowContext& m_context;
  std::vector<PictureSlider> m_rows;
};

}  // namespace korvel2
