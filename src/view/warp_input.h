// The picture the warp reads: the test card (or its grid) enlarged and panned by the video-wall
// zoom, or the box's test pattern, with the box's cursor drawn in. Built once and kept, so the
// renderer's inner loop reads one pixel per output pixel with no zoom tables and no cursor test.
// A moved cursor only repaints the two 16 x 16 squares it leaves and enters.
#pragma once

#include <optional>
#include <vector>

#include "view/channel_output.h"
#include "view/picture.h"
#include "view/test_card.h"

namespace korvel2::view {

// The cursor: a 16 x 16 pixel square outline, 2 pixels wide, its top-left corner where the
// program placed it (8 pixels up and left of an inner grid point, so centred on the point).
inline constexpr int kCursorSize = 16;
inline constexpr int kCursorLine = 2;

class WarpInput {
 public:
  // Brings the picture up to date with what `output` selects and returns it: output.width x
  // output.height pixels, valid until the next call.
  const Picture& update(const ChannelOutput& output, SourcePicture kind);

 private:
  // Everything the picture depends on except the cursor.
  struct Content {
    SourcePicture kind = SourcePicture::TestCard;
    int channel = -1;
    int width = 0;
    int height = 0;
    std::optional<Rgb> pattern;
    VideoWallView zoom;  // only the zoom and pan steps are kept; overlap is zeroed

    friend bool operator==(const Content&, const Content&) = default;
  };

  void rebuild(const Content& content);
  // Pixel (x, y) as the source shows it without the cursor.
  Pixel underlying(int x, int y) const;
  void paintCursorSquare(const BoxCursor& cursor, bool drawCursor);

  std::optional<Content> content_;
  BoxCursor drawnCursor_;  // the cursor drawn in picture_ (shown = false: none)
  Picture card_;           // the unzoomed card, kept while kind, channel and size stay
  Picture picture_;
  std::vector<int> sourceColumn_;   // warp input x -> card column
  std::vector<int> sourceRowBase_;  // warp input y -> index of the card row
};

}  // namespace korvel2::view
